// Level bands smoothed frame by frame, as the level bars and the backdrop's
// pulse draw them. Plain computation; one state per painter.
#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace vozo::app {

// 24 smoothed level bands, each 0 (silence) … 1, owned by each painter that
// animates level bars.
struct barState {
  std::array<float, 24> h{};
  std::optional<std::chrono::steady_clock::time_point> last;

  // Moves every band toward its target (toward 0 when not active), rising
  // three times as fast as falling. A gap of more than 0.2 s, or a clock
  // that went back, counts as one 16 ms frame.
  void step(std::chrono::steady_clock::time_point now, bool active, const std::array<float, 24>& targets);
  // The mean of the bands that bar i of n stands for.
  float group(int i, int n) const;
};

}  // namespace vozo::app
