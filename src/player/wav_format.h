// The parts of a RIFF/WAVE or RF64 header the WAV stream reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/result.h"

namespace vozo::player {

class download;

struct wavFormat {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  int align = 0;  // bytes per frame, all channels
  bool isFloat = false;
  uint32_t mask = 0;  // speaker positions of an extensible format; 0 when not given
};

struct wavHeaderInfo {
  wavFormat format;
  int64_t start = 0;  // offset of the first sample byte
  int64_t size = 0;   // bytes of samples; 0 when not known
};

// Walks the chunks up to "data", waiting for the bytes.
Result<wavHeaderInfo> wavHeader(download& d);
// Reads a format chunk (at most its first 64 bytes).
Result<wavFormat> parseWAVFormat(std::string_view chunk);
// Converts one stored sample of one channel.
float sample(const wavFormat& f, const char* bytes);

}  // namespace vozo::player
