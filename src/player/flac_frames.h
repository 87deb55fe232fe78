// FLAC frame headers found in a download's bytes, without a decoder: how a
// seek in a song that is still arriving finds the frame holding its target
// while waiting only for the bytes up to that frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "music/result.h"
#include "player/download.h"

namespace vozo::player {

// What the stream's STREAMINFO says about its frames.
struct flacInfo {
  int minBlock = 0;
  int maxBlock = 0;
};

// Reads the 34 bytes of a STREAMINFO block.
std::optional<flacInfo> parseFLACInfo(std::string_view streaminfo);

// The first sample of the frame whose header starts `b`, or none when `b`
// does not start a valid frame header (sync code, reserved values, CRC-8).
std::optional<int64_t> flacFrameSample(std::string_view b, const flacInfo& info);

// A frame: where it starts and its first sample.
struct flacFrame {
  int64_t offset = 0;
  int64_t sample = 0;
};

// The offset of the first frame, after the "fLaC" mark (past any ID3v2
// tag) and the metadata blocks. Waits for those bytes.
Result<int64_t> flacAudioStart(download& d);

// The frame holding sample `target`, or the last frame when the song ends
// before it. Bisects over the bytes that are there, and waits for more only
// while the target lies beyond them.
Result<flacFrame> findFLACFrame(download& d, int64_t audioStart, const flacInfo& info, int64_t target);

}  // namespace vozo::player
