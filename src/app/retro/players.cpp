#include "app/retro/players.h"

#include <cmath>
#include <numbers>

#include "app/retro/shading.h"
#include "app/retro/turntable_art.h"

namespace vozo::app::retro {

namespace {

// The direction of armRest from the pivot: π/2 − 0.08.
constexpr double kRestRadians = 1.4907963;

// The groove under the stylus: from 95.5 % of the record's radius at the
// start to 43.2 %, the inner edge of the grooves, at the end.
double grooveRadius(double played) { return recordRadius * (0.955 - 0.523 * played); }

}  // namespace

double spinAngle(double positionSeconds, double degreesPerSecond, bool reducedMotion) {
  if (reducedMotion || !std::isfinite(positionSeconds)) return 0;
  double a = std::fmod(positionSeconds * degreesPerSecond, 360.0);
  if (a < 0) a += 360;
  return a >= 360 ? 0 : a;
}

double playedFraction(double positionSeconds, double durationSeconds) {
  if (!(durationSeconds > 0) || !std::isfinite(positionSeconds)) return 0;
  return clamp01(positionSeconds / durationSeconds);
}

double tonearmDegrees(double played, double v) {
  const point stylus = armStylus();
  const double j = std::hypot(stylus.x, stylus.y);
  const double phi = std::atan2(stylus.y, stylus.x);
  // The platter centre seen from the pivot.
  const double px = platterCentre.x - armPivot.x, py = platterCentre.y - armPivot.y;
  const double dp = std::hypot(px, py);
  const double beta = std::atan2(py, px);
  const double rs = grooveRadius(clamp01(played));
  const double c = clampF((j * j + dp * dp - rs * rs) / (2 * j * dp), -1, 1);
  const double theta = beta - (std::numbers::pi / 2 - std::asin(c)) - phi;
  return (kRestRadians + (theta - kRestRadians) * v) * 180 / std::numbers::pi;
}

double tonearmRestDegrees() { return kRestRadians * 180 / std::numbers::pi; }

double tapePackRadius(double fraction) {
  const double f = clamp01(fraction);
  return std::sqrt(kBareHub * kBareHub + (kFullPack * kFullPack - kBareHub * kBareHub) * f);
}

playerKind playerFor(std::string_view style) {
  if (style.empty()) return playerKind::cover;
  if (style == "cassette") return playerKind::cassette;
  return playerKind::turntable;
}

}  // namespace vozo::app::retro
