#include "local/ffmpeg_input.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ffmpeg/libraries.h"

namespace vozo::local {
namespace {

constexpr int kIOBuffer = 32 * 1024;

// Decoder set-ups already tried, and whether they opened.
constexpr size_t kOpenedLimit = 256;
std::mutex openedMu;  // guards opened
std::unordered_map<std::string, bool> opened;

struct codecContextFree {
  void operator()(AVCodecContext* c) const { ffmpeg::fn().avcodec_free_context(&c); }
};

// FFmpeg reports odd files on standard error ("timescale not set" for every
// M4A with a cover); a library scan meets plenty of them and says nothing.
void quiet() {
  static std::once_flag once;
  std::call_once(once, [] { ffmpeg::fn().av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

std::unique_ptr<ffmpegInput> ffmpegInput::Open(randomReader& r, int64_t size, const char* format) {
  if (ffmpeg::Load()) return nullptr;
  quiet();
  const AVInputFormat* demuxer = ffmpeg::fn().av_find_input_format(format);
  if (demuxer == nullptr || size <= 0) {
    return nullptr;
  }
  std::unique_ptr<ffmpegInput> in(new ffmpegInput(r, size));
  auto* buffer = static_cast<unsigned char*>(ffmpeg::fn().av_malloc(kIOBuffer));
  if (buffer == nullptr) {
    return nullptr;
  }
  in->io_ = ffmpeg::fn().avio_alloc_context(buffer, kIOBuffer, 0, in.get(), &ffmpegInput::readPacket, nullptr,
                                            &ffmpegInput::seek);
  if (in->io_ == nullptr) {
    ffmpeg::fn().av_free(buffer);
    return nullptr;
  }
  in->fmt_ = ffmpeg::fn().avformat_alloc_context();
  if (in->fmt_ == nullptr) {
    return nullptr;
  }
  in->fmt_->pb = in->io_;
  in->fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the context it was given.
  if (ffmpeg::fn().avformat_open_input(&in->fmt_, nullptr, demuxer, nullptr) < 0) {
    in->fmt_ = nullptr;
    return nullptr;
  }
  return in;
}

ffmpegInput::~ffmpegInput() {
  if (fmt_ != nullptr) {
    ffmpeg::fn().avformat_close_input(&fmt_);
  }
  if (io_ != nullptr) {
    ffmpeg::fn().av_freep(&io_->buffer);
    ffmpeg::fn().avio_context_free(&io_);
  }
}

int ffmpegInput::readPacket(void* opaque, uint8_t* buf, int size) {
  auto* in = static_cast<ffmpegInput*>(opaque);
  if (in->pos_ >= in->size_) {
    return AVERROR_EOF;
  }
  auto want = static_cast<size_t>(std::min<int64_t>(size, in->size_ - in->pos_));
  auto n = in->reader_.ReadAt(std::span<char>(reinterpret_cast<char*>(buf), want), in->pos_);
  if (!n.ok()) {
    return AVERROR(EIO);
  }
  if (*n == 0) {
    return AVERROR_EOF;
  }
  in->pos_ += static_cast<int64_t>(*n);
  return static_cast<int>(*n);
}

int64_t ffmpegInput::seek(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<ffmpegInput*>(opaque);
  int64_t to = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return in->size_;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = in->pos_ + offset; break;
    case SEEK_END: to = in->size_ + offset; break;
    default: return AVERROR(EINVAL);
  }
  if (to < 0) {
    return AVERROR(EINVAL);
  }
  in->pos_ = to;
  return to;
}

bool decoderOpens(const AVCodecParameters* par) {
  // Opening a decoder builds its transform tables, which costs more than
  // reading the file's headers; a library holds many files of the same
  // codec set-up, so each distinct set-up is opened once.
  std::string key = std::to_string(par->codec_id) + ':' + std::to_string(par->sample_rate) + ':' +
                    std::to_string(par->ch_layout.nb_channels) + ':' + std::to_string(par->bits_per_coded_sample) +
                    ':' + std::to_string(par->format) + ':';
  if (par->extradata != nullptr && par->extradata_size > 0) {
    key.append(reinterpret_cast<const char*>(par->extradata), static_cast<size_t>(par->extradata_size));
  }
  {
    std::lock_guard lock(openedMu);
    if (auto it = opened.find(key); it != opened.end()) return it->second;
  }
  bool opens = false;
  if (const AVCodec* codec = ffmpeg::fn().avcodec_find_decoder(par->codec_id)) {
    std::unique_ptr<AVCodecContext, codecContextFree> ctx(ffmpeg::fn().avcodec_alloc_context3(codec));
    opens = ctx && ffmpeg::fn().avcodec_parameters_to_context(ctx.get(), par) >= 0 &&
            ffmpeg::fn().avcodec_open2(ctx.get(), codec, nullptr) >= 0;
  }
  std::lock_guard lock(openedMu);
  if (opened.size() >= kOpenedLimit) opened.clear();
  opened.emplace(std::move(key), opens);
  return opens;
}

}  // namespace vozo::local
