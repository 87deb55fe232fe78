/*
 * Paints the seek bar in layers from one reading of the player: track, buffered band, played fill
 * with its optional glow, then the knob. The play head follows the player's position, or the
 * state's value during a drag. The state also keeps the smoothed sound levels between paints.
 * Changes of a property or of the state's value trigger a repaint, and each paint ends by asking
 * scrubNextFrame whether and when another is due.
 */
#include "app/views/player/scrubber_item.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include "app/core/app.h"
#include "player/player.h"
#include "app/kit/paint.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

ScrubberItem::ScrubberItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Painting may run on the render thread; the timer lives on the item's.
  requestFrame = [this](nanoseconds d) { QMetaObject::invokeMethod(this, [this, d] { askFrame(this, next_, d); }); };
  wallClock = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
  connect(this, &ScrubberItem::changed, this, [this] { update(); });
}

void ScrubberItem::setState(ScrubState* s) {
  if (s == state_) return;
  // The old state may live on with other views, so its signals are cut here or it would keep
  // repainting this item.
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = s;
  if (s) connect(s, &ScrubState::vChanged, this, [this] { update(); });
  Q_EMIT changed();
}

void ScrubberItem::setThickness(qreal t) {
  if (t == thickness_) return;
  thickness_ = t;
  Q_EMIT changed();
}

void ScrubberItem::setKnob(qreal k) {
  if (k == knob_) return;
  knob_ = k;
  Q_EMIT changed();
}

void ScrubberItem::setGlow(qreal g) {
  if (g == glow_) return;
  glow_ = g;
  Q_EMIT changed();
}

playerFeed readFeed(const player::Player* pl) {
  playerFeed in;
  if (!pl) {
    App* a = App::instance();
    pl = a ? a->pl().get() : nullptr;
  }
  if (!pl) return in;
  in.dur = duration<double>(pl->Duration()).count();
  in.pos = duration<double>(pl->Position()).count();
  in.playing = pl->Playing();
  in.buffered = pl->Downloaded();
  const auto [levels, have] = pl->Levels();
  // The shorter length bounds the copy; slots the player doesn't fill stay 0.
  std::copy_n(levels.begin(), std::min(levels.size(), in.levels.first.size()), in.levels.first.begin());
  in.levels.second = have;
  return in;
}

void ScrubberItem::paint(QPainter* painter) {
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
  paintBox(*painter, QRectF(0, 0, width(), height()), scale);
}

void ScrubberItem::paintBox(QPainter& p, const QRectF& box, double scale) {
  const feed in = read();
  const double X = box.x(), Y = box.y(), W = box.width(), H = box.height();
  const bool active = state_ && state_->active;
  const double d = in.dur;
  const double pos = active ? state_->v() : in.pos;
  // 45 s of 180 s gives 0.25. An unknown duration of 0 leaves the head at the start instead of
  // dividing by it.
  const double f = d > 0 ? std::clamp(pos / d, 0.0, 1.0) : 0;
  const double t = thickness_;
  const double top = Y + (H - t) / 2;
  const double r = t / 2;
  const double cy = Y + H / 2;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  p.setBrush(track_);
  p.drawRoundedRect(QRectF(X, top, W, t), r, r);
  // The band reuses the track's brush, so with a translucent colour the overlap shows stronger
  // than the bare track. Once everything is buffered the band is left out.
  if (const auto [q, known] = in.buffered; known && q < 1)
    p.drawRoundedRect(QRectF(X, top, W * std::max(q, 0.0), t), r, r);

  const double kx = X + f * W;
  // Never narrower than the bar is thick, so the fill starts as a full round dot: at position 0
  // and thickness 4 it is 4 px wide.
  const double fw = std::max(kx - X, t);
  const double g = glow_;
  if (g > 0.01 && glowColour_.isValid()) {
    // The fill runs from a faint start, at 30% of its alpha, to a stronger tint of the glow colour
    // at the head; both tints grow with the glow.
    QColor a = mixOklab(fill_, glowColour_, g);
    a.setAlphaF(a.alphaF() * 0.3f);
    const QColor b = mixOklab(fill_, glowColour_, 0.8 * g);
    // The stops are sRGB colours sampled along the Oklab line.
    QLinearGradient grad(X, 0, X + fw, 0);
    constexpr int kStops = 6;
    for (int i = 0; i <= kStops; i++) grad.setColorAt(double(i) / kStops, mixOklab(a, b, double(i) / kStops));
    p.setBrush(grad);
    p.drawRoundedRect(QRectF(X, top, fw, t), r, r);

    // Without a state the levels start afresh in each paint, so nothing is smoothed from one frame
    // to the next.
    kit::barState scratch;
    kit::barState& level = state_ ? state_->level : scratch;
    level.step(steady_clock::now(), in.levels.second, in.levels.first);
    double bass = 0;
    // The mean of the six lowest entries drives the smoke, the halo and the core together.
    for (int i = 0; i < 6; i++) bass += level.h[i];
    bass /= 6;

    drawSmoke(p, wallClock(), kx, cy, bass, g, glowColour_);
    QColor halo = glowColour_;
    halo.setAlphaF(halo.alphaF() * 0.95 * g);
    // Both sizes grow with the bass: 9 and 2.5 at 0, 17 and 5 at 1.
    pointShadow(p, QPointF(kx, cy), 8 * bass + 9, 2.5 * bass + 2.5, halo);
    QColor core = mixOklab(Qt::white, glowColour_, 0.15);
    core.setAlphaF(core.alphaF() * g);
    // At thickness 4 the core is 4 px across in silence and 5 px at full bass.
    const double D = t * (1 + 0.25 * bass);
    p.setPen(Qt::NoPen);
    p.setBrush(core);
    p.drawEllipse(QPointF(kx, cy), D / 2, D / 2);
  } else {
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(X, top, fw, t), r, r);
  }

  if (knob_ > 0.01) {
    const double D = 12 * knob_;
    pointShadow(p, QPointF(kx, cy + 1), 3, D / 2, QColor(0, 0, 0, 77));
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawEllipse(QPointF(kx, cy), D / 2, D / 2);
  }

  // Without a valid glow colour no glow was painted, so 0 is passed and no frames are spent on it.
  if (auto next = scrubNextFrame(glowColour_.isValid() ? g : 0, in.playing, active, d, W, scale); next && requestFrame)
    requestFrame(*next);
}

}  // namespace vozo::app

#include "moc_scrubber_item.cpp"
