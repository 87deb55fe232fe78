/*
 * Plays a short burst worked out from elapsed time alone: the drawing function keeps no state
 * between calls, and the item holds little more than a start time and a link to its window's frame
 * signal. Starting stamps the time and hooks that signal; each frame then asks for a repaint and
 * the next frame, until the first one at or past the burst's length unhooks it and clears the
 * stamp. One replaceable clock serves every item.
 */
#include "app/kit/like_burst.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kit/tables.h"

namespace vozo::app::kit {

namespace {

LikeBurst::clockFn& burstClock() {
  static LikeBurst::clockFn clock = [] { return std::chrono::steady_clock::now(); };
  return clock;
}

QColor faded(QColor c, double by) {
  c.setAlpha(static_cast<int>(std::lround(std::clamp(c.alphaF() * by, 0.0, 1.0) * 255)));
  return c;
}

}  // namespace

bool drawBurst(QPainter& p, std::chrono::nanoseconds elapsed, const QRectF& r, double f, const QColor& c) {
  const double t0 = std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(kBurstLength).count();
  if (t0 < 0 || t0 >= 1) return false;
  const QPointF centre = r.center();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (2 * t0 < 1) {
    // m falls from 1 to 0 over the first half, so the radius eases from 0.35 f to f while the pen
    // thins. At t0 = 0.25, m is 0.5, the radius about 0.92 f and the pen 0.11 f wide.
    const double m = 1 - 2 * t0;
    const double radius = ((1 - m * m * m) * 0.65 + 0.35) * f;
    QPen pen(faded(c, 0.9 * m));
    pen.setWidthF(0.22 * f * m);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
  }
  const std::vector<QColor>& colours = packageTables().burstColors;
  p.setPen(Qt::NoPen);
  for (int wave = 0; wave < 2; ++wave) {
    // The waves start at 0.12 and 0.20 of the burst, yet both reach o = 1 at its end, since each
    // divisor is what remains after that start.
    const double o = (t0 - 0.12 - 0.08 * wave) / (0.88 - 0.08 * wave);
    if (o <= 0) continue;
    const double t = std::min(o, 1.0);
    const double u = 1 - t * t;
    const double out = 1 - (1 - t) * (1 - t) * (1 - t);
    const double distance = ((1.15 - 0.25 * wave) * out + 0.55) * f;
    const double dot = (0.16 - 0.04 * wave) * f * u;
    for (int j = 0; j < 7; ++j) {
      // The quarter turn back puts the first wave's first dot at the top; the second wave sits
      // half a step round, between the first one's dots.
      const double turn = j / 7.0 + wave * 0.5 / 7.0 - 0.25;
      const double a = turn * 2 * std::numbers::pi;
      const QPointF at = centre + QPointF(std::cos(a) * distance, std::sin(a) * distance);
      p.setBrush(faded(colours[static_cast<size_t>((j + 3 * wave) % 6)], u));
      p.drawRoundedRect(QRectF(at.x() - dot, at.y() - dot, 2 * dot, 2 * dot), dot, dot);
    }
  }
  p.restore();
  return true;
}

LikeBurst::LikeBurst(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

LikeBurst::~LikeBurst() { disconnect(frames_); }

void LikeBurst::setClock(clockFn clock) {
  burstClock() = clock ? std::move(clock) : clockFn([] { return std::chrono::steady_clock::now(); });
}

void LikeBurst::setGlyphSize(double px) {
  if (px == glyph_) return;
  glyph_ = px;
  Q_EMIT changed();
  update();
}

void LikeBurst::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  Q_EMIT changed();
  update();
}

void LikeBurst::start() {
  const bool was = running();
  started_ = burstClock()();
  // Without this, restarting a running burst would leave two connections and call frame() twice
  // per frame.
  disconnect(frames_);
  if (QQuickWindow* w = window()) {
    frames_ = connect(w, &QQuickWindow::afterAnimating, this, &LikeBurst::frame);
    w->update();
  }
  update();
  if (!was) Q_EMIT runningChanged();
}

void LikeBurst::frame() {
  if (!started_) return;
  if (burstClock()() - *started_ >= kBurstLength) {
    stop();
    return;
  }
  update();
  if (QQuickWindow* w = window()) w->update();
}

void LikeBurst::stop() {
  disconnect(frames_);
  started_.reset();
  update();
  Q_EMIT runningChanged();
}

void LikeBurst::paint(QPainter* painter) {
  if (!started_) return;
  drawBurst(*painter, burstClock()() - *started_, QRectF(0, 0, width(), height()), glyph_, color_);
}

}  // namespace vozo::app::kit

#include "moc_like_burst.cpp"
