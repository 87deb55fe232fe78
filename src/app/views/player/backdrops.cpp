/*
 * Draws the two decorations with free functions that take time, fade or progress as arguments, and
 * wraps each in a thin painted item that repaints when a property changes. The aurora also keeps
 * itself moving: a paint that wants more asks for a frame 33 ms later, and this goes on until the
 * fade is nearly gone or motion is reduced. The neck has no clock and follows only its rise and
 * growth.
 */
#include "app/views/player/backdrops.h"

#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/artwork/backdrop_paint.h"
#include "app/kit/kit.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

namespace {
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smoothstep(double x) { return x * x * (3 - 2 * x); }
}  // namespace

void playbarAuroraState::reseed(double now) {
  QRandomGenerator* g = QRandomGenerator::global();
  // One draw shared by the blobs turns the whole palette. They sit 40 degrees of hue apart (320 /
  // 8) with a jitter below 24, so consecutive blobs never take the same hue.
  const double u0 = g->generateDouble();
  for (size_t i = 0; i < blobs.size(); i++) {
    const double f = double(i) / 8;
    auroraBlob& b = blobs[i];
    b.hue = std::fmod(320 * f + 360 * u0 + 24 * g->generateDouble(), 360.0);
    b.baseX = 0.88 * f + 0.06 + 0.04 * (g->generateDouble() - 0.5);
    b.drift = 0.04 + 0.035 * g->generateDouble();
    b.speed = 0.5 + 0.45 * g->generateDouble();
    b.phase = 2 * std::numbers::pi * g->generateDouble();
  }
  origin = now;
  seeded = true;
}

bool paintPastelAuroraMist(QPainter& p, playbarAuroraState& s, const QRectF& r, double fade, double now,
                           bool reducedMotion, bool dark) {
  if (fade <= 0.005 || r.isEmpty()) return false;
  if (!s.seeded) s.reseed(now);
  // Reduced motion holds the time at 0, so each blob keeps its seeded hue and place.
  const double t = reducedMotion ? 0 : now - s.origin;
  const double strength = fade * (dark ? 0.28 : 0.38);
  p.setPen(Qt::NoPen);
  for (size_t i = 0; i < s.blobs.size(); i++) {
    const auroraBlob& b = s.blobs[i];
    QColor c = hsvColor(std::fmod(24 * t + b.hue + 10 * double(i), 360.0), 0.58, 0.99);
    // The centre lies below the bottom edge, so only the upper part of each glow shows. In a
    // rectangle 100 high it is at 115 with a radius of 112, which reaches up to 3 from the top.
    const QPointF centre(r.x() + (b.baseX + b.drift * std::sin(t * b.speed + b.phase)) * r.width(),
                         r.y() + 1.15 * r.height());
    QRadialGradient g(centre, 1.12 * r.height());
    const auto at = [&](double stop, double alpha) {
      QColor k = c;
      k.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
      g.setColorAt(stop, k);
    };
    at(0, strength);
    at(0.44, 0.54 * strength);
    at(0.76, 0.14 * strength);
    at(1, 0);
    p.fillRect(r, g);
  }
  return !reducedMotion && fade > 0.01;
}

// Full from rise 0.14 to 0.58 while growth is at most 0.18; gone by rise 0.92 or growth 0.56. Rise
// 0.75 with growth 0 gives b = smoothstep(0.5) = 0.5, so half of it shows.
double neckStrength(double rise, double grow) {
  const double r = clamp01(rise), q = clamp01(grow);
  const double a = smoothstep(clamp01((q - 0.18) / 0.38));
  const double b = smoothstep(clamp01((r - 0.58) / 0.34));
  const double c = smoothstep(clamp01((r - 0.02) / 0.12));
  return (1 - a) * (1 - b) * c;
}

QPainterPath liquidDropletNeck(const QRectF& rect, double rise, double grow) {
  QPainterPath path;
  if (neckStrength(rise, grow) <= 0.005) return path;
  const double r = clamp01(rise), q = clamp01(grow);
  const double bottom = rect.bottom();
  const double h = 44 + 16 * q;
  const double top = bottom - 20 - 0.5 * h + 54 * (1 - r) + 0.2 * h;
  // The neck can be too short to draw although its strength is above 0. With growth 0, rise 0.5
  // puts the top 6.2 above the bottom, but rise 0.4 only 0.8, so the path stays empty.
  if (bottom <= top + 2) return path;
  const double cx = rect.center().x();
  const double k = clamp01((r - 0.08) / 0.74);
  // As the rise goes from 0.08 to 0.82 the neck thins: its half-width shrinks from 38 to 20 at the
  // top and from 74 to 24 at the foot.
  const double topHalf = 38 - 18 * k, baseHalf = 74 - 50 * k, w = 28 - 23 * k;
  const double mid = (top + bottom) / 2;
  const double y1 = top + 0.65 * (mid - top), y2 = mid + 0.55 * (bottom - mid);
  path.moveTo(cx - topHalf, top);
  path.cubicTo(cx - 0.72 * w, y1, cx - 0.92 * w, y2, cx - baseHalf, bottom);
  path.lineTo(cx + baseHalf, bottom);
  path.cubicTo(cx + 0.92 * w, y2, cx + 0.72 * w, y1, cx + topHalf, top);
  path.closeSubpath();
  return path;
}

void paintLiquidDropletNeck(QPainter& p, const QRectF& r, double rise, double grow, const QColor& fill) {
  const QPainterPath path = liquidDropletNeck(r, rise, grow);
  if (path.isEmpty()) return;
  QColor c = fill;
  c.setAlphaF(float(std::min(1.0, c.alphaF() * neckStrength(rise, grow))));
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(path, c);
}

AuroraItem::AuroraItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  clock_.start();
  requestFrame = [this](nanoseconds d) { askFrame(this, next_, d); };
  connect(this, &AuroraItem::changed, this, [this] { update(); });
}

void AuroraItem::reseed() {
  state.reseed(clock_.nsecsElapsed() / 1e9);
  update();
}

void AuroraItem::paint(QPainter* painter) {
  auto* kit = kit::Kit::instance();
  // The mist is painted first, and only its result decides whether another frame is asked for.
  // Once the loop has ended, a change of `fade_` starts it again through `changed`.
  if (paintPastelAuroraMist(*painter, state, QRectF(0, 0, width(), height()), fade_, clock_.nsecsElapsed() / 1e9,
                            kit->reduceMotion(), kit->dark()) &&
      requestFrame)
    requestFrame(33ms);
}

NeckItem::NeckItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &NeckItem::changed, this, [this] { update(); });
}

void NeckItem::paint(QPainter* painter) {
  paintLiquidDropletNeck(*painter, QRectF(0, 0, width(), height()), rise_, grow_, fill_);
}

}  // namespace vozo::app

#include "moc_backdrops.cpp"
