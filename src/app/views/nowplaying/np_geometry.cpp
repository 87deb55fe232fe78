/*
 * Derives the now-playing view's sizes from the window and the poses that carry it from the bar
 * cover to the full layout. The morph, corner radius and clip insets weigh their start by 1 − t,
 * so they run out as t reaches 1. Nothing is stored, so matching poses need the same window size,
 * start rectangle and t.
 */
#include "app/views/nowplaying/np_geometry.h"

#include <algorithm>

namespace vozo::app {

double npCoverSize(double w, double h) { return std::min(std::min(0.36 * w, 440.0), h - 436); }

double npColumnWidth(double w, double h) { return std::max(280.0, npCoverSize(w, h)); }

double npSideX(double w) { return std::max(72.0, (w - 1280) / 2); }

QRectF npFromRect(const QRectF& from, double w, double h) {
  if (from.width() > 0) return from;
  const double bar = w <= 0 ? 900 : std::clamp(w - 56, 328.0, 900.0);
  return {(w - bar) / 2 + 8, h - 20 - 60 + 8, 44, 44};
}

double smoothStep(double s) {
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// Dividing by the morph's scale makes the radius seen on screen run from 22 to r while the element
// is drawn shrunk. With s = 364, fromW = 44 and t = 0, scale is about 0.121, and 22 / 0.121 meets
// the cap s / 2 = 182, a circle.
double npRadiusAt(double r, double s, double t, bool still, double fromW) {
  if (t >= 1 || still) return r;
  const double v = 1 - std::clamp(t, 0.0, 1.0);
  const double f = fromW > 0 ? fromW : 44;
  const double scale = std::max(1 + (f / std::max(s, 1.0) - 1) * v, 0.01);
  return std::min(((22 - r) * v + r) / scale, s / 2);
}

risePose npRiseAt(int level, double t, bool still) {
  if (t >= 1 || still) return {};
  // Level 0 rises from t = 0.3 to 0.7, level 4 from 0.58 to 0.98.
  const double start = 0.3 + 0.07 * level;
  const double s = smoothStep((t - start) / 0.4);
  return {s, (1 - s) * 24};
}

morphPose npMorphAt(const QRectF& own, const QRectF& from, double t, bool still) {
  if (t >= 1 || still || own.width() <= 0) return {};
  const double u = 1 - t;
  return {(from.x() - own.x()) * u, (from.y() - own.y()) * u, (from.width() / own.width() - 1) * u + 1};
}

clipInsets npClipAt(const QRectF& from, double w, double h, double t, double shift) {
  const double v = 1 - std::clamp(t, 0.0, 1.0);
  if (v == 0 && shift == 0) return {};
  clipInsets c;
  c.on = true;
  c.top = from.y() * v;
  c.right = (w - from.x() - from.width()) * v;
  c.bottom = (h - from.y() - from.height()) * v;
  c.left = from.x() * v;
  c.radius = 22 * v + 28 * std::clamp(shift / 120, 0.0, 1.0);
  return c;
}

}  // namespace vozo::app
