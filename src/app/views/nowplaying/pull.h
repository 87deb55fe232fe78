// The pull-down gesture that closes the now-playing view: the press, the
// 3 px threshold, the last eight samples, the rubber band and the rule for
// closing on release. Positions are window Y, so the view's own movement
// does not feed back. Pure; times come from the caller's clock.
#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace vozo::app {

struct pullSample {
  std::chrono::steady_clock::time_point at;
  float y = 0;
};

// d kept within [lo, hi]: free inside, resisting past an edge by e pixels
// with edge ± dim·(1 − 1 / (0.55·e / dim + 1)).
double rubberBand(double d, double lo, double hi, double dim);

// Whether a pull of `pull` px released at `velocity` px/s closes a view of
// height h.
bool pullCloses(double pull, double velocity, double h);

class pullGesture {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // A press of the primary button.
  void press(time_point now, float y);
  // A move while pressed: the pull distance once a pull is under way (the
  // finger moved 3 px or more), else none.
  std::optional<double> move(time_point now, float y);
  struct released {
    double pull = 0;
    bool held = false;
    double velocity = 0;
  };
  // A release or cancel while pressed; none when not pressed.
  std::optional<released> release(time_point now);

  bool pressed() const { return pressed_; }
  bool held() const { return held_; }
  // Pixels a second, positive downwards, at `now` from the samples.
  double velocity(time_point now) const;

 private:
  void add(time_point at, float y);

  bool pressed_ = false;
  bool held_ = false;
  float startY_ = 0;
  double pull_ = 0;
  int count_ = 0;
  std::array<pullSample, 8> ring_{};
};

}  // namespace vozo::app
