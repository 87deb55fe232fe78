/*
 * Works out carousel poses and cover sizes by plain arithmetic. A CoverflowPose setter given a new
 * value recomputes the whole pose before changed is emitted, so bindings read position, scale and
 * opacity from one state.
 */
#include "app/views/playlists/coverflow_pose.h"

#include <algorithm>
#include <cmath>

namespace vozo::app {

coverflowPlace coverflowPose(double d, double size, double range) {
  const double a = std::fabs(d);
  const double s = d < 0 ? -1 : 1;
  coverflowPlace p;
  // The first neighbour sits 0.76 cover widths aside, each further one 0.56 more.
  p.x = s * size * (0.76 * std::min(a, 1.0) + 0.56 * std::max(0.0, a - 1));
  p.y = 5 * a;
  p.scale = 760 / (250 * a + 760);
  p.z = static_cast<int>(std::round(100 - 25 * a));
  const double fadeFrom = range - 0.35;
  // With range 2.5 the fade starts at 2.15, so a cover 2.325 away has opacity 0.5.
  if (a <= fadeFrom) p.opacity = 1;
  else if (a <= range) p.opacity = 1 - (a - fadeFrom) / 0.35;
  else p.opacity = 0;
  return p;
}

double carouselCoverSize(double w, double h) {
  if (w <= 0 || h <= 0) return 340;
  // The header, the player bar and the title block with the dots.
  return std::clamp(std::min(0.34 * w, 0.88 * std::max(200.0, h - 52 - 84 - 152)), 200.0, 368.0);
}

double carouselRange(int n) { return n > 4 ? 2.5 : 1.55; }

double compactCardWidth(double w, double h, int n) {
  if (w <= 0 || h <= 0) return 260;
  const double cap = n == 2 ? 260 : 300;
  // At 1000 × 800 the width rules with 0.28 × 1000 = 280, which stands for one card but is cut to
  // 260 for two.
  return std::clamp(std::min(0.28 * w, 0.78 * std::max(200.0, h - 52 - 84 - 130)), 180.0, cap);
}

void CoverflowPose::set(double& field, double v) {
  if (field == v) return;
  field = v;
  pose_ = coverflowPose(d_, size_, range_);
  Q_EMIT changed();
}

}  // namespace vozo::app

#include "moc_coverflow_pose.cpp"
