// The time sources of the playback engine, injectable so that tests can
// drive timed behaviour without waiting.
#pragma once

#include <chrono>
#include <functional>

namespace vozo::player {

using timePoint = std::chrono::steady_clock::time_point;
// Gives the present time.
using Clock = std::function<timePoint()>;

inline timePoint systemNow() { return std::chrono::steady_clock::now(); }

}  // namespace vozo::player
