/*
 * Turns elapsed time into animation progress and converts colours for blending. easeAt inverts the
 * Bézier's x curve numerically to find the parameter for a given time, then reads the y curve
 * there. springAdvance steps a displacement and velocity by the exact solution of the damped
 * spring, so frame length does not affect the path beyond rounding. The Oklab pair goes through
 * linear light in both directions. Nothing is kept between calls; the spring's state belongs to
 * the caller.
 */
#include "app/kit/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vozo::app::kit {
namespace {

// One coordinate of a curve whose ends are fixed at 0 and 1, so only the two control values vary:
// p1 = 0, p2 = 1, t = 0.5 gives 0.375 + 0.125 = 0.5.
double bezier(double p1, double p2, double t) {
  double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
double bezierSlope(double p1, double p2, double t) {
  double u = 1 - t;
  return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toGamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

}  // namespace

double easeAt(const cubicEase& e, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // Solve bezier_x(t) = x: Newton first, bisection when the slope is flat.
  double t = x;
  for (int i = 0; i < 8; ++i) {
    double err = bezier(e.x1, e.x2, t) - x;
    if (std::fabs(err) < 1e-9) return bezier(e.y1, e.y2, t);
    double slope = bezierSlope(e.x1, e.x2, t);
    // Dividing by a nearly flat slope would throw t far away. Bisection then starts afresh from x,
    // as it also does when eight Newton steps have not converged.
    if (std::fabs(slope) < 1e-6) break;
    t -= err / slope;
  }
  // The bracket relies on the x curve rising with t, which holds while x1 and x2 lie in 0 … 1.
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 60; ++i) {
    double v = bezier(e.x1, e.x2, t);
    if (std::fabs(v - x) < 1e-9) break;
    (v < x ? lo : hi) = t;
    t = (lo + hi) / 2;
  }
  return bezier(e.y1, e.y2, t);
}

void springAdvance(springState& s, double dt, double durationSeconds, double bounce) {
  if (dt <= 0) return;
  if (durationSeconds <= 0) {
    s = {};
    return;
  }
  double w = 2 * std::numbers::pi / durationSeconds;
  double zeta = 1 - bounce;
  double x0 = s.x, v0 = s.v;
  if (zeta < 1) {
    double wd = w * std::sqrt(1 - zeta * zeta), a = zeta * w;
    // B is chosen so that the derivative at dt = 0 equals v0, which carries the speed over from
    // one step to the next.
    double B = (v0 + a * x0) / wd;
    double e = std::exp(-a * dt), c = std::cos(wd * dt), sn = std::sin(wd * dt);
    s.x = e * (x0 * c + B * sn);
    s.v = e * (v0 * c - (x0 * wd + a * B) * sn);
  } else if (zeta == 1) {
    // Critical damping needs its own form, because wd above would be zero and B would divide by
    // it.
    double C = v0 + w * x0, e = std::exp(-w * dt);
    s.x = e * (x0 + C * dt);
    s.v = e * (v0 - w * C * dt);
  } else {
    // Negative bounce gives two decaying rates and no oscillation: bounce -0.25 makes zeta 1.25
    // and root 0.75, so the rates are -0.5w and -2w.
    double root = std::sqrt(zeta * zeta - 1);
    double r1 = -w * (zeta - root), r2 = -w * (zeta + root);
    double c1 = (v0 - r2 * x0) / (r1 - r2), c2 = x0 - c1;
    double e1 = std::exp(r1 * dt), e2 = std::exp(r2 * dt);
    s.x = c1 * e1 + c2 * e2;
    s.v = c1 * r1 * e1 + c2 * r2 * e2;
  }
}

std::array<double, 3> toOklab(double r, double g, double b) {
  r = toLinear(r);
  g = toLinear(g);
  b = toLinear(b);
  double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

std::array<double, 3> fromOklab(double L, double a, double b) {
  double l = L + 0.3963377774 * a + 0.2158037573 * b;
  double m = L - 0.1055613458 * a - 0.0638541728 * b;
  double s = L - 0.0894841775 * a - 1.2914855480 * b;
  l = l * l * l;
  m = m * m * m;
  s = s * s * s;
  // Oklab mixes can fall outside sRGB, so each component is clamped. Negative values take
  // toGamma's linear branch and never reach pow.
  auto clamp = [](double v) { return std::clamp(toGamma(v), 0.0, 1.0); };
  return {clamp(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
          clamp(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
          clamp(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

}  // namespace vozo::app::kit
