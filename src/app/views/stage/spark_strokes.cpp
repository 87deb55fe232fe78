/*
 * Computes the burst from its arguments alone, so the same word and moment give the same strokes
 * on every repaint.
 */
#include "app/views/stage/spark_strokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/views/stage/stage_math.h"

namespace vozo::app::stage {

bool sparkActive(double elapsed) { return elapsed >= 0 && elapsed < 0.6; }

sparkBurst sparkStrokes(double x, double y, double w, double h, double elapsed, bool last, double seed) {
  sparkBurst b;
  if (!sparkActive(elapsed)) return b;
  const double p = elapsed / 0.6;
  const double q = 1 - p;
  const double cx = x + w / 2;
  const double cy = y + h / 2;
  double reach = 0.75 * std::max(w, h);
  int n = 9;
  if (last) {
    n = 16;
    reach *= 1.6;
  }
  b.white = 0.6 * q;
  // Growth is fast at first: halfway through, at 0.3 s, q is 0.5 and grow is already 0.875.
  const double grow = 1 - q * q * q;
  b.width = 0.8 + 1.6 * q;
  const double trail = 0.3 * reach * q;
  b.alpha = 0.9 * q * q;
  const double ax = 0.35 * w;
  const double by = 0.35 * h;
  for (int i = 0; i < n; ++i) {
    // Each stroke strays at most 0.7 of its sector: with 9 strokes, under 28 of 40 degrees, so
    // neighbours stay over 12 degrees apart.
    const double angle = (0.7 * lineRandom(i + seed) + i) * 2 * std::numbers::pi / n;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double r0 = std::fabs(c) * ax + std::fabs(s) * by;
    const double outer = (0.55 + 0.45 * lineRandom(50 + i + seed)) * reach * grow + r0;
    // The tail never reaches inside r0, which keeps the strokes off the word.
    const double inner = std::max(r0, outer - trail);
    b.strokes.push_back({cx + inner * c, cy + inner * s, cx + outer * c, cy + outer * s});
  }
  return b;
}

}  // namespace vozo::app::stage
