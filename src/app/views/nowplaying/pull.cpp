/*
 * Follows one press from start to release and turns its samples into a distance and a speed. Each
 * press starts afresh, and release hands back the result and clears the state.
 */
#include "app/views/nowplaying/pull.h"

#include <algorithm>
#include <cmath>

namespace vozo::app {

double rubberBand(double d, double lo, double hi, double dim) {
  dim = std::max(dim, 1.0);
  // Approaches dim without reaching it: with dim 100, 100 px past the edge moves about 35 px.
  const auto resist = [dim](double e) { return dim * (1 - 1 / (0.55 * e / dim + 1)); };
  if (d < lo) return lo - resist(lo - d);
  if (d > hi) return hi + resist(d - hi);
  return d;
}

bool pullCloses(double pull, double velocity, double h) { return pull > 0.2 * h || (pull > 24 && velocity > 700); }

void pullGesture::press(time_point now, float y) {
  pressed_ = true;
  held_ = false;
  startY_ = y;
  pull_ = 0;
  count_ = 0;
  add(now, y);
}

std::optional<double> pullGesture::move(time_point now, float y) {
  if (!pressed_) return std::nullopt;
  const double d = y - startY_;
  // The threshold applies only until the pull is held; afterwards a return to the start still
  // reports.
  if (!held_ && std::fabs(d) < 3) return std::nullopt;
  held_ = true;
  pull_ = d;
  add(now, y);
  return d;
}

std::optional<pullGesture::released> pullGesture::release(time_point now) {
  if (!pressed_) return std::nullopt;
  released r{pull_, held_, held_ ? velocity(now) : 0};
  pressed_ = false;
  held_ = false;
  pull_ = 0;
  return r;
}

void pullGesture::add(time_point at, float y) {
  if (count_ == static_cast<int>(ring_.size())) {
    // Shifts the oldest sample out, keeping the ring in time order for velocity.
    std::move(ring_.begin() + 1, ring_.end(), ring_.begin());
    --count_;
  }
  ring_[count_++] = {at, y};
}

double pullGesture::velocity(time_point now) const {
  using namespace std::chrono;
  if (count_ < 2) return 0;
  const pullSample& last = ring_[count_ - 1];
  // A finger that rested over 100 ms before release has no speed.
  if (now - last.at > milliseconds(100)) return 0;
  int from = 0;
  // Measures from the newest sample at least 60 ms before the last, else from the oldest.
  for (int i = count_ - 2; i >= 0; --i) {
    if (last.at - ring_[i].at >= milliseconds(60)) {
      from = i;
      break;
    }
  }
  const double dt = duration<double>(last.at - ring_[from].at).count();
  if (dt <= 0.001) return 0;
  return (last.y - ring_[from].y) / dt;
}

}  // namespace vozo::app
