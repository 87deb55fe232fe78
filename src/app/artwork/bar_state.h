// Band heights that follow the player's spectrum levels, rising fast and
// falling slowly. The backdrop keeps one and reads its first six bands as
// the bass.
#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace vozo::app {

inline constexpr int kBands = 24;
using Levels = std::array<float, kBands>;

struct BarState {
  std::array<double, kBands> h{};
  std::optional<std::chrono::steady_clock::time_point> last;

  // Moves each band toward its level (toward 0 without valid levels).
  void step(std::chrono::steady_clock::time_point now, bool valid, const Levels& levels);
  // The mean of the first six bands.
  double bass() const;
};

}  // namespace vozo::app
