// Decodes a whole file through our stream as the player does, then the same
// file with FFmpeg's own libraries straight from the file (one thread,
// interleaved float output, as the ffmpeg command's f32le gives), and
// prints both costs in processor time, so the ratio carries no program
// start-up:
//   decode_bench FILE [ROUNDS]
// Each side runs ROUNDS times (3 by default); the medians are printed.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "player/download.h"
#include "player/open_stream.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Our side: the sniffer and the stream over a song complete on disk.
bool ours(const std::filesystem::path& path, int64_t& frames, int& rate) {
  using namespace vozo::player;
  auto f = vozo::fileHandle::openRead(path);
  if (!f.ok()) {
    std::fprintf(stderr, "%s\n", f.error().Message().c_str());
    return false;
  }
  auto dl = download::opened(std::move(*f), static_cast<int64_t>(std::filesystem::file_size(path)));
  auto s = openStream(dl, 0);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().Message().c_str());
    return false;
  }
  // The audio output asks for about 10 ms at a time.
  std::vector<float> buf(2 * 441);
  frames = 0;
  for (;;) {
    auto r = (*s)->Read(buf);
    if (!r.ok()) break;
    frames += static_cast<int64_t>(*r / 2);
  }
  rate = (*s)->SampleRate();
  (*s)->Close();
  return true;
}

// FFmpeg's side: its own file reading, demuxing and decoding, and the
// samples interleaved as float.
bool theirs(const char* path) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0) return false;
  bool ok = false;
  AVCodecContext* ctx = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<float> out;
  const AVCodec* codec = nullptr;
  int st = -1;
  if (avformat_find_stream_info(fmt, nullptr) >= 0) st = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (st >= 0 && (ctx = avcodec_alloc_context3(codec)) != nullptr &&
      avcodec_parameters_to_context(ctx, fmt->streams[st]->codecpar) >= 0) {
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) >= 0) {
      ok = true;
      auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
          const int ch = frame->ch_layout.nb_channels;
          const size_t n = static_cast<size_t>(frame->nb_samples);
          out.resize(n * static_cast<size_t>(ch));
          const auto f = static_cast<AVSampleFormat>(frame->format);
          for (int c = 0; c < ch; c++) {
            for (size_t i = 0; i < n; i++) {
              float v = 0;
              switch (f) {
                case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<const float*>(frame->extended_data[c])[i]; break;
                case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const int16_t*>(frame->extended_data[c])[i] / 32768.0f; break;
                case AV_SAMPLE_FMT_S32P: v = static_cast<float>(reinterpret_cast<const int32_t*>(frame->extended_data[c])[i] / 2147483648.0); break;
                case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(frame->extended_data[0])[i * ch + c] / 32768.0f; break;
                case AV_SAMPLE_FMT_S32: v = static_cast<float>(reinterpret_cast<const int32_t*>(frame->extended_data[0])[i * ch + c] / 2147483648.0); break;
                case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(frame->extended_data[0])[i * ch + c]; break;
                default: break;
              }
              out[i * static_cast<size_t>(ch) + static_cast<size_t>(c)] = v;
            }
          }
          av_frame_unref(frame);
        }
      };
      while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == st) avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        drain();
      }
      avcodec_send_packet(ctx, nullptr);
      drain();
    }
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: decode_bench FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  av_log_set_level(AV_LOG_QUIET);
  std::vector<double> oursCpu, theirsCpu;
  int64_t frames = 0;
  int rate = 1;
  for (int i = 0; i < rounds; i++) {
    double before = cpuSeconds();
    if (!ours(argv[1], frames, rate)) return 1;
    oursCpu.push_back(cpuSeconds() - before);
    before = cpuSeconds();
    if (!theirs(argv[1])) {
      std::fprintf(stderr, "ffmpeg cannot decode %s\n", argv[1]);
      return 1;
    }
    theirsCpu.push_back(cpuSeconds() - before);
  }
  const double o = median(oursCpu), t = median(theirsCpu);
  std::printf("audio_s %.3f\n", static_cast<double>(frames) / rate);
  std::printf("cpu_s %.3f\n", o);
  std::printf("ffmpeg_cpu_s %.3f\n", t);
  std::printf("ratio %.2f\n", t > 0 ? o / t : 0.0);
  return 0;
}
