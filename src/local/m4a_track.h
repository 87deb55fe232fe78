// The audio track of an MP4 file, as the scan and the stream answer of the
// local source need it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "local/random_access.h"

namespace vozo::local {

// An MP4 file's audio track.
struct audioTrack {
  std::string codec;   // four-character code of the sample entry: "mp4a", "alac", "fLaC"...
  std::string config;  // the decoder configuration bytes
  std::chrono::microseconds duration{0};
};

// The file's audio track when its codec is one the player decodes (AAC,
// ALAC, FLAC, MP3, Opus, Vorbis) and the platform's decoder for it opens;
// none otherwise (no audio track, a damaged file, a codec we cannot play).
std::optional<audioTrack> m4aTrack(randomReader& r, int64_t size);

}  // namespace vozo::local
