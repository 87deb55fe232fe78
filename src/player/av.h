// Owners for the FFmpeg objects the stream decoders use, and the one place
// that turns decoded frames of any sample format and channel layout into
// interleaved stereo floats.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ffmpeg/libraries.h"

#include "music/error.h"
#include "music/result.h"

namespace vozo::player::av {

struct codecFree {
  void operator()(AVCodecContext* c) const { ffmpeg::fn().avcodec_free_context(&c); }
};
struct frameFree {
  void operator()(AVFrame* f) const { ffmpeg::fn().av_frame_free(&f); }
};
struct packetFree {
  void operator()(AVPacket* p) const { ffmpeg::fn().av_packet_free(&p); }
};
using codecPtr = std::unique_ptr<AVCodecContext, codecFree>;
using framePtr = std::unique_ptr<AVFrame, frameFree>;
using packetPtr = std::unique_ptr<AVPacket, packetFree>;

// FFmpeg's error text for a code, prefixed with the decoder's name.
Error avError(const char* what, int code);

// Silences FFmpeg's own logging once per process: damaged frames are
// expected while streaming and are handled here.
void quiet();

// Opens a decoder for `id` with the given parameters (may be null).
Result<codecPtr> openDecoder(AVCodecID id, const AVCodecParameters* par);

// Left/right weights of every channel of a layout: mono plays on both
// sides, more channels are folded down with the usual downmix (centre and
// surrounds at -3 dB, LFE left out), scaled so that no output can clip.
class stereoMix {
 public:
  stereoMix() = default;
  explicit stereoMix(const AVChannelLayout& layout);
  // From a channel count alone, in the default order for that count.
  static stereoMix forChannels(int channels);

  int channels() const { return static_cast<int>(left_.size()); }
  // Appends the frame's samples, as interleaved stereo, to `out`.
  void append(const AVFrame* frame, std::vector<float>& out) const;
  // Mixes one frame of `channels()` samples.
  void mix(const float* in, float& l, float& r) const;

 private:
  std::vector<float> left_, right_;
  bool plainStereo_ = false;
};

// A decoder fed whole compressed frames (MP3, ADTS) that appends what they
// decode to a buffer of interleaved stereo floats.
class packetDecoder {
 public:
  static Result<packetDecoder> open(AVCodecID id);
  // Decodes one frame; returns the stereo frames appended to `out`. A frame
  // that fails to decode gives an error and appends nothing.
  Result<int> decode(std::span<const char> bytes, std::vector<float>& out);
  // Drops all decoding state (after a seek).
  void reset();
  // Channels of the last decoded frame; 0 before the first.
  int channels() const { return mix_.channels(); }
  int sampleRate() const { return ctx_ ? ctx_->sample_rate : 0; }

 private:
  codecPtr ctx_;
  framePtr frame_;
  packetPtr pkt_;
  stereoMix mix_;
};

}  // namespace vozo::player::av
