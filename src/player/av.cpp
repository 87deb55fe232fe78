/*
 * Opens FFmpeg audio decoders and turns the frames they give into interleaved stereo floats. A
 * packetDecoder copies compressed bytes into its packet, sends them to the codec, and passes the
 * frames that come back to its stereoMix. The mix holds a left and a right weight per channel, and
 * append chooses between a straight conversion and weighted mixing by layout and sample format.
 * Calls go through the ffmpeg::fn() table, so openDecoder loads the libraries before it uses them.
 */
#include "player/av.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "music/format.h"

namespace vozo::player::av {

Error avError(const char* what, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg::fn().av_strerror(code, buf, sizeof buf);
  return Error::New(Sprintf("%s: %s", what, buf));
}

void quiet() {
  static std::once_flag once;
  std::call_once(once, [] { ffmpeg::fn().av_log_set_level(AV_LOG_QUIET); });
}

Result<codecPtr> openDecoder(AVCodecID id, const AVCodecParameters* par) {
  if (Error err = ffmpeg::Load()) return Errorf("player: %w", err);
  quiet();
  const AVCodec* codec = ffmpeg::fn().avcodec_find_decoder(id);
  if (!codec) return Error::New(Sprintf("player: no decoder for %s", ffmpeg::fn().avcodec_get_name(id)));
  codecPtr ctx(ffmpeg::fn().avcodec_alloc_context3(codec));
  if (!ctx) return Error::New("player: out of memory");
  // packetDecoder passes no parameters, leaving the codec to learn rate and channels from the
  // frames themselves.
  if (par) {
    if (int rc = ffmpeg::fn().avcodec_parameters_to_context(ctx.get(), par); rc < 0) return avError(codec->name, rc);
  }
  // One thread per stream: decoding is far faster than playback already.
  ctx->thread_count = 1;
  if (int rc = ffmpeg::fn().avcodec_open2(ctx.get(), codec, nullptr); rc < 0) return avError(codec->name, rc);
  return ctx;
}

namespace {

constexpr float kMinus3dB = 0.70710678f;

// Gives the left and right weight of one channel before scaling. The centre goes to both sides at
// -3 dB; a back centre gets 0.5 on each, which is -3 dB split over two sides once more.
std::pair<float, float> weights(AVChannel ch) {
  switch (ch) {
    case AV_CHAN_FRONT_LEFT: case AV_CHAN_WIDE_LEFT: case AV_CHAN_TOP_FRONT_LEFT:
      return {1, 0};
    case AV_CHAN_FRONT_RIGHT: case AV_CHAN_WIDE_RIGHT: case AV_CHAN_TOP_FRONT_RIGHT:
      return {0, 1};
    case AV_CHAN_FRONT_CENTER: case AV_CHAN_TOP_FRONT_CENTER: case AV_CHAN_TOP_CENTER:
      return {kMinus3dB, kMinus3dB};
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
      return {1, 0};
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
      return {0, 1};
    case AV_CHAN_BACK_LEFT: case AV_CHAN_SIDE_LEFT: case AV_CHAN_TOP_BACK_LEFT: case AV_CHAN_STEREO_LEFT:
      return {kMinus3dB, 0};
    case AV_CHAN_BACK_RIGHT: case AV_CHAN_SIDE_RIGHT: case AV_CHAN_TOP_BACK_RIGHT: case AV_CHAN_STEREO_RIGHT:
      return {0, kMinus3dB};
    case AV_CHAN_BACK_CENTER: case AV_CHAN_TOP_BACK_CENTER:
      return {0.5f, 0.5f};
    default:  // LFE and anything unplaced
      return {0, 0};
  }
}

template <class T>
float toFloat(T v) {
  // Unsigned 8-bit audio has its silence at 128, so 0 becomes -1 and 255 becomes 127/128.
  if constexpr (std::is_same_v<T, uint8_t>) return (static_cast<int>(v) - 128) / 128.0f;
  if constexpr (std::is_same_v<T, int16_t>) return v / 32768.0f;
  // Scaling by a power of two after the conversion rounds the same as
  // before it, and stays in single precision.
  if constexpr (std::is_same_v<T, int32_t>) return static_cast<float>(v) * (1.0f / 2147483648.0f);
  if constexpr (std::is_same_v<T, float>) return v;
  if constexpr (std::is_same_v<T, double>) return static_cast<float>(v);
}

template <class T>
void appendAs(const AVFrame* f, bool planar, const stereoMix& m, std::vector<float>& out) {
  const int ch = m.channels();
  const int n = f->nb_samples;
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(n) * 2);
  float* o = out.data() + base;
  // Room for one sample per channel; append turns away more than 64 channels before it gets here.
  float tmp[64];
  for (int i = 0; i < n; i++) {
    for (int c = 0; c < ch; c++) {
      // Planar frames keep one array per channel; packed ones interleave them, so channel c of
      // sample i lies at i * ch + c.
      const T* src = planar ? reinterpret_cast<const T*>(f->extended_data[c]) + i
                            : reinterpret_cast<const T*>(f->extended_data[0]) + static_cast<size_t>(i) * ch + c;
      tmp[c] = toFloat(*src);
    }
    m.mix(tmp, o[2 * i], o[2 * i + 1]);
  }
}

// Stereo (or mono, played on both sides) without mixing.
template <class T>
void appendPlain(const AVFrame* f, bool planar, bool stereo, std::vector<float>& out) {
  const size_t n = static_cast<size_t>(f->nb_samples);
  const size_t base = out.size();
  out.resize(base + n * 2);
  float* o = out.data() + base;
  const T* l = reinterpret_cast<const T*>(f->extended_data[0]);
  if (planar) {
    // A mono frame has a single plane, so the right side reads the left one again.
    const T* r = reinterpret_cast<const T*>(f->extended_data[stereo ? 1 : 0]);
    for (size_t i = 0; i < n; i++) {
      o[2 * i] = toFloat(l[i]);
      o[2 * i + 1] = toFloat(r[i]);
    }
  } else if (stereo) {
    for (size_t i = 0; i < n * 2; i++) o[i] = toFloat(l[i]);
  } else {
    for (size_t i = 0; i < n; i++) o[2 * i] = o[2 * i + 1] = toFloat(l[i]);
  }
}

}  // namespace

stereoMix::stereoMix(const AVChannelLayout& layout) {
  const int n = layout.nb_channels;
  // Without channels the weights stay empty, channels() is 0, and append adds nothing.
  if (n <= 0) return;
  AVChannelLayout use{};
  // A layout that gives only a count has no channel positions to look up, so the default order for
  // that count stands in.
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    ffmpeg::fn().av_channel_layout_default(&use, n);
  } else {
    ffmpeg::fn().av_channel_layout_copy(&use, &layout);
  }
  left_.resize(n);
  right_.resize(n);
  if (n == 1) {
    left_[0] = right_[0] = 1;
  } else {
    float sumL = 0, sumR = 0;
    for (int c = 0; c < n; c++) {
      auto [l, r] = weights(ffmpeg::fn().av_channel_layout_channel_from_index(&use, c));
      left_[c] = l;
      right_[c] = r;
      sumL += l;
      sumR += r;
    }
    // A layout with no placed channel at all still plays its first two.
    if (sumL == 0 && sumR == 0) {
      left_[0] = 1;
      right_[1] = 1;
      sumL = sumR = 1;
    }
    // Both sides share one divisor, which keeps their balance, and the floor of 1 prevents quiet
    // layouts from being boosted. For 5.1 each side sums to 1 + 0.707 + 0.707 = 2.414, so front
    // left ends at about 0.414 and the centre at about 0.293.
    const float scale = std::max({sumL, sumR, 1.0f});
    for (int c = 0; c < n; c++) {
      left_[c] /= scale;
      right_[c] /= scale;
    }
    // Set only when mixing would change nothing; two channels in other positions still go through
    // the weights.
    plainStereo_ = n == 2 && left_[0] == 1 && right_[1] == 1 && left_[1] == 0 && right_[0] == 0;
  }
  // A copied layout may own a channel map, which this frees.
  ffmpeg::fn().av_channel_layout_uninit(&use);
}

stereoMix stereoMix::forChannels(int channels) {
  AVChannelLayout l{};
  ffmpeg::fn().av_channel_layout_default(&l, channels);
  stereoMix m(l);
  ffmpeg::fn().av_channel_layout_uninit(&l);
  return m;
}

void stereoMix::mix(const float* in, float& l, float& r) const {
  if (plainStereo_) {
    l = in[0];
    r = in[1];
    return;
  }
  float a = 0, b = 0;
  for (size_t c = 0; c < left_.size(); c++) {
    a += in[c] * left_[c];
    b += in[c] * right_[c];
  }
  l = a;
  r = b;
}

void stereoMix::append(const AVFrame* f, std::vector<float>& out) const {
  if (channels() == 0 || channels() > 64) return;
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  // The common cases, stereo or mono as the decoders give them (float from
  // the lossy ones, 16 or 32 bit integers from FLAC), skip the general
  // mixing.
  if (plainStereo_ || channels() == 1) {
    switch (fmt) {
      case AV_SAMPLE_FMT_FLTP: return appendPlain<float>(f, true, plainStereo_, out);
      case AV_SAMPLE_FMT_S16P: return appendPlain<int16_t>(f, true, plainStereo_, out);
      case AV_SAMPLE_FMT_S32P: return appendPlain<int32_t>(f, true, plainStereo_, out);
      case AV_SAMPLE_FMT_S16: return appendPlain<int16_t>(f, false, plainStereo_, out);
      case AV_SAMPLE_FMT_S32: return appendPlain<int32_t>(f, false, plainStereo_, out);
      default: break;
    }
  }
  // Reached by other layouts and by sample formats without a case above, such as packed float
  // stereo. The packed format names the sample type, and planar says how to walk it.
  const bool planar = ffmpeg::fn().av_sample_fmt_is_planar(fmt);
  switch (ffmpeg::fn().av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: appendAs<uint8_t>(f, planar, *this, out); break;
    case AV_SAMPLE_FMT_S16: appendAs<int16_t>(f, planar, *this, out); break;
    case AV_SAMPLE_FMT_S32: appendAs<int32_t>(f, planar, *this, out); break;
    case AV_SAMPLE_FMT_FLT: appendAs<float>(f, planar, *this, out); break;
    case AV_SAMPLE_FMT_DBL: appendAs<double>(f, planar, *this, out); break;
    default: break;
  }
}

Result<packetDecoder> packetDecoder::open(AVCodecID id) {
  auto ctx = openDecoder(id, nullptr);
  if (!ctx.ok()) return ctx.error();
  packetDecoder d;
  d.ctx_ = std::move(*ctx);
  d.frame_.reset(ffmpeg::fn().av_frame_alloc());
  d.pkt_.reset(ffmpeg::fn().av_packet_alloc());
  // On failure the owners inside d free whatever was already allocated.
  if (!d.frame_ || !d.pkt_) return Error::New("player: out of memory");
  return d;
}

Result<int> packetDecoder::decode(std::span<const char> bytes, std::vector<float>& out) {
  ffmpeg::fn().av_packet_unref(pkt_.get());
  // FFmpeg's decoders may read a little beyond the data. av_new_packet allocates that padding,
  // which the caller's span need not have, so the bytes are copied.
  if (int rc = ffmpeg::fn().av_new_packet(pkt_.get(), static_cast<int>(bytes.size())); rc < 0) {
    return avError("decoder", rc);
  }
  std::memcpy(pkt_->data, bytes.data(), bytes.size());
  int rc = ffmpeg::fn().avcodec_send_packet(ctx_.get(), pkt_.get());
  if (rc < 0) return avError(ctx_->codec->name, rc);
  int frames = 0;
  // One packet may give no frame or several, so frames are taken until the decoder asks for more
  // input. A result of 0 is therefore no error.
  for (;;) {
    rc = ffmpeg::fn().avcodec_receive_frame(ctx_.get(), frame_.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) return avError(ctx_->codec->name, rc);
    // mix_ starts with 0 channels, so the first frame builds it; later frames reuse it while the
    // count stays the same.
    if (frame_->ch_layout.nb_channels != mix_.channels()) mix_ = stereoMix(frame_->ch_layout);
    mix_.append(frame_.get(), out);
    frames += frame_->nb_samples;
    ffmpeg::fn().av_frame_unref(frame_.get());
  }
  return frames;
}

// Without the flush, overlap and buffered frames from the old position would run into the audio at
// the new one.
void packetDecoder::reset() {
  if (ctx_) ffmpeg::fn().avcodec_flush_buffers(ctx_.get());
}

}  // namespace vozo::player::av
