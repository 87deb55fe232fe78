// The ranges that numbers read from songs, plug-ins and devices are held to
// before any arithmetic: a damaged or crafted header must not overflow a
// product or size a buffer.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace vozo::player {

// Sample rates a song may have; any other is refused as a format error.
inline constexpr int64_t kMaxSampleRate = 768'000;
inline bool rateInRange(int64_t rate) { return rate >= 1 && rate <= kMaxSampleRate; }

// The longest duration believed: a week. A longer one is taken as a week.
inline constexpr int64_t kMaxDurationMs = int64_t{7} * 24 * 3600 * 1000;
// A duration or position in milliseconds, held to 0..a week.
inline int64_t saneMs(int64_t ms) { return std::clamp<int64_t>(ms, 0, kMaxDurationMs); }
inline std::chrono::milliseconds saneDuration(int64_t ms) { return std::chrono::milliseconds(saneMs(ms)); }

}  // namespace vozo::player
