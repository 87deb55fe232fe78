/*
 * Eases 24 level bands toward their targets by elapsed time and averages them into wider bars.
 */
#include "app/artwork/bar_state.h"

#include <algorithm>

namespace vozo::app {

void barState::step(std::chrono::steady_clock::time_point now, bool active, const std::array<float, 24>& targets) {
  double dt = 0.016;
  if (last) {
    double gap = std::chrono::duration<double>(now - *last).count();
    if (gap >= 0 && gap <= 0.2) dt = gap;
  }
  last = now;
  for (size_t i = 0; i < h.size(); ++i) {
    float target = active ? targets[i] : 0.0f;
    // Capped at 1 so that a long gap cannot overshoot: rising over 0.1 s gives 1.8, cut to 1.
    double rate = std::min(1.0, dt * (target < h[i] ? 6 : 18));
    h[i] = static_cast<float>(h[i] + (target - h[i]) * rate);
  }
}

float barState::group(int i, int n) const {
  if (n < 1 || n > 24) return 0;
  int k = 24 / n;
  float sum = 0;
  for (int b = k * i; b < k * (i + 1); ++b) sum += h[b];
  return sum / k;
}

}  // namespace vozo::app
