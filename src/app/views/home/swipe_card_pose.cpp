/*
 * Turns a card's signed distance into its place in the deck: the curves use the absolute distance,
 * and the sign mirrors the sideways shift and the tilt.
 */
#include "app/views/home/swipe_card_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vozo::app {

swipeCardPlace radioSwipeCardPose(float delta) {
  const float sign = delta < 0 ? -1.0f : 1.0f;
  const float d = std::fabs(delta);
  swipeCardPlace p;
  // At 1 the sine is back at about zero, which gives x 24 and scale 0.92, the values the next
  // branch starts from, so nothing jumps; at 0.5 x reaches 84.
  if (d <= 1) {
    const float s = static_cast<float>(std::sin(std::numbers::pi * static_cast<double>(d)));
    p.x = (72 * s + 24 * d) * sign;
    p.y = 4 * d - 6 * s;
    p.scale = 1 - 0.08f * d;
    p.rotate = (9 * s + 4.5f * d) * sign;
    p.dim = 0.24f * d;
    p.opacity = 1;
  } else if (d <= 2.2f) {
    const float h = std::min(d - 1, 1.0f);
    p.x = (24 + 18 * h) * sign;
    p.y = 4 + 4 * h;
    p.scale = 0.92f - 0.08f * h;
    p.rotate = (4.5f + 4 * h) * sign;
    p.dim = 0.24f + 0.16f * h;
    // Falls linearly to 0 at 2.2, where the last branch takes over.
    p.opacity = d <= 1.85f ? 1.0f : std::max(0.0f, 1 - (d - 1.85f) / 0.35f);
  } else {
    p.x = 42 * sign;
    p.y = 8;
    p.scale = 0.84f;
    p.rotate = 8.5f * sign;
    p.dim = 0.4f;
    p.opacity = 0;
  }
  p.z = static_cast<int>(std::round(60 - 20 * d));
  return p;
}

void SwipeCardPose::setDelta(double d) {
  if (delta_ == d) return;
  delta_ = d;
  pose_ = radioSwipeCardPose(static_cast<float>(d));
  Q_EMIT changed();
}

}  // namespace vozo::app

#include "moc_swipe_card_pose.cpp"
