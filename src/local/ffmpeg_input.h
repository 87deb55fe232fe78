// An FFmpeg demuxer over a randomReader, for the probes that leave the
// reading of a format to the platform's decoders. Internal to the area.
#pragma once

#include <cstdint>
#include <memory>

#include "local/random_access.h"

extern "C" {
struct AVFormatContext;
struct AVIOContext;
struct AVCodecParameters;
struct AVCodecContext;
}

namespace vozo::local {

// Owns the I/O context and the opened demuxer; reads go through the reader
// and never past `size`. The reader must outlive it. Not thread-safe.
class ffmpegInput {
 public:
  // Opens the input with the named demuxer ("ogg", "mov"); none when FFmpeg
  // refuses the data.
  static std::unique_ptr<ffmpegInput> Open(randomReader& r, int64_t size, const char* format);
  ~ffmpegInput();
  ffmpegInput(const ffmpegInput&) = delete;
  ffmpegInput& operator=(const ffmpegInput&) = delete;

  AVFormatContext* context() const { return fmt_; }

 private:
  ffmpegInput(randomReader& r, int64_t size) : reader_(r), size_(size) {}
  static int readPacket(void* opaque, uint8_t* buf, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  randomReader& reader_;
  int64_t size_;
  int64_t pos_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
};

// Whether FFmpeg's decoder for these codec parameters opens.
bool decoderOpens(const AVCodecParameters* par);

}  // namespace vozo::local
