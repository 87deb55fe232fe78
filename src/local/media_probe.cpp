// The probes that ask FFmpeg: Ogg Vorbis length and the MP4 audio track.
#include <limits>

#include "local/duration.h"
#include "local/ffmpeg_input.h"
#include "local/m4a_track.h"

#include "ffmpeg/libraries.h"

namespace vozo::local {
namespace {

AVStream* audioStream(AVFormatContext* fmt) {
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      return fmt->streams[i];
    }
  }
  return nullptr;
}

// The codecs the player decodes from an MP4 file. FFmpeg opens decoders for
// many more (AC-3, for one); a file of those would be listed and then fail
// to play.
bool playerDecodes(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_AAC: case AV_CODEC_ID_ALAC: case AV_CODEC_ID_FLAC: case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_OPUS: case AV_CODEC_ID_VORBIS:
      return true;
    default:
      return false;
  }
}

std::string fourCC(uint32_t tag) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) {
    s[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
  }
  return s;
}

}  // namespace

int64_t oggDuration(randomReader& r, int64_t size) {
  auto in = ffmpegInput::Open(r, size, "ogg");
  if (!in) {
    return 0;
  }
  AVStream* st = audioStream(in->context());
  // The demuxer has read the Vorbis identification header that the
  // decoder would start from; its sample rate is the one the decoder reports.
  if (st == nullptr || st->codecpar->codec_id != AV_CODEC_ID_VORBIS || st->codecpar->sample_rate <= 0) {
    return 0;
  }
  int64_t samples = st->duration;
  if (samples == AV_NOPTS_VALUE || samples <= 0) {
    return 0;
  }
  // The stream's time base is one sample for Vorbis; convert generally anyway.
  int64_t rate = st->codecpar->sample_rate;
  samples = ffmpeg::fn().av_rescale_q_rnd(samples, st->time_base, AVRational{1, static_cast<int>(rate)},
                                          AV_ROUND_DOWN);
  if (samples > std::numeric_limits<int64_t>::max() / 1000) {
    return 0;
  }
  return samples * 1000 / rate;
}

std::optional<audioTrack> m4aTrack(randomReader& r, int64_t size) {
  auto in = ffmpegInput::Open(r, size, "mov");
  if (!in) {
    return std::nullopt;
  }
  AVStream* st = audioStream(in->context());
  if (st == nullptr || !playerDecodes(st->codecpar->codec_id) || !decoderOpens(st->codecpar)) {
    return std::nullopt;
  }
  audioTrack t;
  t.codec = fourCC(st->codecpar->codec_tag);
  if (st->codecpar->extradata != nullptr && st->codecpar->extradata_size > 0) {
    t.config.assign(reinterpret_cast<const char*>(st->codecpar->extradata),
                    static_cast<size_t>(st->codecpar->extradata_size));
  }
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    t.duration = std::chrono::microseconds(
        ffmpeg::fn().av_rescale_q_rnd(st->duration, st->time_base, AVRational{1, 1000000}, AV_ROUND_DOWN));
  }
  return t;
}

}  // namespace vozo::local
