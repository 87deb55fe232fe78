// Durations of audio files read from their headers, in milliseconds; 0 means
// unknown. `size` is the file's size in bytes; no probe reads past it or past
// its own fixed limits, and a malformed file only gives 0.
#pragma once

#include <cstdint>

#include "local/random_access.h"

namespace vozo::local {

// From the FLAC STREAMINFO block, also behind an ID3v2 tag.
int64_t flacDuration(randomReader& r);
// From a Xing, Info or VBRI frame count, else estimated from the bit rate of
// the first frame found within 128 KiB after any ID3v2 tag.
int64_t mp3Duration(randomReader& r, int64_t size);
// From the Vorbis stream's length in samples, through the platform decoder.
int64_t oggDuration(randomReader& r, int64_t size);
// From the data chunk's length and the format's average byte rate.
int64_t wavDuration(randomReader& r, int64_t size);
// The sum of the durations of the ADTS frames.
int64_t adtsDuration(randomReader& r, int64_t size);

}  // namespace vozo::local
