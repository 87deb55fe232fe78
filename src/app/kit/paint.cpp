/*
 * Draws soft and translucent shapes with gradients, and blends colours. pointShadow approximates a
 * Gaussian falloff by a radial gradient, and drawSmoke builds each puff from one such shadow. The
 * smoke keeps no particles: every call works out the living puffs from the time alone. The drawing
 * functions change the painter's pen and brush and do not restore them.
 */
#include "app/kit/paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "app/kit/motion.h"

namespace vozo::app {

void pointShadow(QPainter& p, QPointF c, double blur, double spread, const QColor& colour) {
  if (colour.alpha() == 0) return;
  // The floor keeps the exponent below from dividing by zero when blur is 0.
  const double sigma = std::max(blur / 2, 0.01);
  // The disc ends three sigmas past the spread, where about 1 % of the alpha is left: blur 8 and
  // spread 2 give sigma 4 and radius 14.
  const double outer = std::max(spread, 0.0) + 3 * sigma;
  if (outer <= 0) return;
  QRadialGradient g(c, outer);
  const double inner = std::max(spread, 0.0) / outer;
  constexpr int kStops = 8;
  QColor col = colour;
  g.setColorAt(0, col);
  if (inner > 0) g.setColorAt(inner, col);
  for (int i = 1; i <= kStops; i++) {
    const double d = 3 * sigma * i / kStops;
    col.setAlphaF(colour.alphaF() * std::exp(-d * d / (2 * sigma * sigma)));
    // Rounding could push the last stop just past 1, which QGradient does not accept.
    g.setColorAt(std::min(inner + d / outer, 1.0), col);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, outer, outer);
}

void drawSmoke(QPainter& p, double t, double x, double y, double level, double amount, const QColor& colour) {
  constexpr double kEvery = 7.0 / 120;
  constexpr double kLife = 1.4;
  const auto n0 = static_cast<int64_t>(std::floor(t / kEvery));
  // A puff is born every 7/120 s and lives 1.4 s, which is 24 intervals, so the last 24 births
  // cover all that can be visible.
  for (int64_t n = n0; n > n0 - 24; n--) {
    const double a = t - kEvery * static_cast<double>(n);
    if (a < 0 || a > kLife) continue;
    double r[6];
    for (int k = 1; k <= 5; k++) {
      // Pseudo-random fractions that depend only on the birth number, so a puff keeps its path and
      // size from frame to frame.
      const double s = std::sin(static_cast<double>(k + n)) * 10000;
      r[k] = s - std::floor(s);
    }
    // At level 0 roughly 60 % of the puffs appear, at level 1 all of them.
    if (r[5] > 0.6 + 0.4 * level) continue;
    const double life = a / kLife;
    const double xn = x - (22 * r[1] + 12) * a;
    // The sway is scaled by life, so each puff starts exactly at (x, y).
    const double yn = y - (18 * r[2] + 12) * a + 6 * std::sin(2 * M_PI * r[4] + (2.5 + 2 * r[3]) * a) * life;
    double alpha = std::pow(1 - life, 1.4) * 0.5 * amount * (0.75 + 0.5 * level);
    if (alpha < 0.01) continue;
    alpha *= colour.alphaF();
    // The blur grows from 3 at birth to between 15 and 25 at the end.
    const double b = 3 + life * (10 * r[4] + 12);
    QColor c = colour;
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    pointShadow(p, QPointF(xn, yn), b, 0.45 * b, c);
  }
}

void paintFrostedCapsule(QPainter& p, const QRectF& r, double radius, double top, double bottom, const QColor& fill,
                         const QColor& rim) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
  QLinearGradient sheen(r.topLeft(), r.bottomLeft());
  // top and bottom are fractions in 0 … 1: 0.2 becomes alpha 51.
  sheen.setColorAt(0, QColor(255, 255, 255, static_cast<int>(std::lround(255 * top))));
  sheen.setColorAt(1, QColor(255, 255, 255, static_cast<int>(std::lround(255 * bottom))));
  p.setBrush(sheen);
  p.drawRoundedRect(r, radius, radius);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(rim, 1));
  // A one-pixel pen straddles its path, so the half-pixel inset keeps the rim inside r.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// t is expected in 0 … 1: colour components are clamped, but alpha is not.
QColor mixOklab(const QColor& a, const QColor& b, double t) {
  const auto la = kit::toOklab(a.redF(), a.greenF(), a.blueF());
  const auto lb = kit::toOklab(b.redF(), b.greenF(), b.blueF());
  const auto m = kit::fromOklab(la[0] + (lb[0] - la[0]) * t, la[1] + (lb[1] - la[1]) * t, la[2] + (lb[2] - la[2]) * t);
  QColor out;
  out.setRgbF(std::clamp(static_cast<float>(m[0]), 0.f, 1.f), std::clamp(static_cast<float>(m[1]), 0.f, 1.f),
              std::clamp(static_cast<float>(m[2]), 0.f, 1.f),
              static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
  return out;
}

}  // namespace vozo::app
