// An FFmpeg demuxer and decoder that read a download through our own
// reader and nothing else: the container format is forced to the one the
// sniffer saw, no protocol can be opened and no other file reached, so a
// crafted song cannot make the decoder fetch or read anything.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "music/result.h"
#include "player/av.h"
#include "player/download.h"
#include "player/flac_frames.h"
#include "player/sample_queue.h"

namespace vozo::player {

class demuxer {
 public:
  // Opens `format` ("mp4", "flac" or "ogg") over the download. A seekable
  // demuxer may jump around the file (waiting for those bytes); one that is
  // not reads strictly in order.
  static Result<std::unique_ptr<demuxer>> open(std::shared_ptr<download> dl, const char* format, bool seekable);
  ~demuxer();
  demuxer(const demuxer&) = delete;
  demuxer& operator=(const demuxer&) = delete;

  int sampleRate() const { return rate_; }
  // Channels stored in the file (the output is always stereo).
  int channels() const { return channels_; }
  // Length in frames; negative when unknown.
  int64_t length() const { return length_; }

  // Fills `dst` with interleaved stereo frames; fewer only at the end.
  // Returns the floats written, or ErrEOF() / the read's error when none.
  Result<size_t> read(std::span<float> dst);
  // Positions the next read exactly at `frame` (seekable demuxers only).
  Error seek(int64_t frame);

 private:
  struct key {};

 public:
  explicit demuxer(key) {}

 private:
  bool decodeMore();
  Error seekArriving(int64_t frame);
  static int readPacket(void* opaque, uint8_t* buf, int size);
  static int64_t seekBytes(void* opaque, int64_t offset, int whence);

  std::shared_ptr<download> dl_;
  downloadFile file_;
  Error readErr_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
  av::codecPtr codec_;
  av::framePtr frame_;
  av::packetPtr pkt_;
  av::stereoMix mix_;
  int stream_ = -1;
  AVRational timeBase_{1, 1};
  int rate_ = 0;
  int channels_ = 0;
  int64_t length_ = -1;
  // Frames before this one are dropped after a seek; -1 when none.
  int64_t dropBefore_ = -1;
  // Decoded frames still to drop after a seek that found its frame itself.
  int64_t skip_ = 0;
  // A FLAC stream's frame sizes, and where its first frame starts (-1
  // until a seek needs it).
  std::optional<flacInfo> flac_;
  int64_t audioStart_ = -1;
  bool eof_ = false;
  Error err_;
  sampleQueue out_;
};

}  // namespace vozo::player
