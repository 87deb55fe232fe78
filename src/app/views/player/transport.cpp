/*
 * Holds the rules for the transport row and the motion shared by the cover and the equaliser. One
 * angle drives both: spinState::step advances it by elapsed time, and eqBars turns it into bar
 * heights. spinFrame and eqFrame work out how long a change takes to reach one device pixel, so
 * painters ask for a frame no sooner than it would show. EqualiserItem only reads the angle; the
 * mini cover's paint advances it.
 */
#include "app/views/player/transport.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "i18n/i18n.h"
#include "app/kit/kit.h"
#include "player/player.h"
#include "app/views/player/volume.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

bool hasNext(int repeat, int64_t at, size_t orderLength) {
  if (repeat == 1) return true;
  // Checked before the cast: -1 plus one would wrap to 0 and count as a place inside the order.
  if (at < 0) return false;
  return static_cast<size_t>(at) + 1 < orderLength;
}

QString shuffleIcon(bool on) { return on ? QStringLiteral("shuffle") : QStringLiteral("outline/shuffle"); }

QString repeatIcon(int mode) {
  if (mode == 1) return QStringLiteral("repeat");
  if (mode == 2) return QStringLiteral("repeat-1");
  return QStringLiteral("outline/repeat");
}

subtitle subtitleOf(const QString& err, bool loading, const QString& album, const QString& artists) {
  // An error wins even while loading, and only this case sets the error flag.
  if (!err.isEmpty()) return {err, true};
  if (loading) return {QString::fromStdString(i18n::T("Buffering…")), false};
  return {album.isEmpty() ? artists : album, false};
}

namespace {
nanoseconds perPixel(double pixelsPerSecond) {
  constexpr nanoseconds frame(33'333'334);
  // Written as a negation so that NaN, like zero or a negative speed, takes the shortest wait and
  // never reaches the division.
  if (!(pixelsPerSecond > 0)) return frame;
  return std::max(duration_cast<nanoseconds>(duration<double>(1 / pixelsPerSecond)), frame);
}
}  // namespace

nanoseconds spinFrame(double radius) { return perPixel(radius * kSpinDegreesPerSecond * std::numbers::pi / 180); }

// A bar's height is 0.32 + 0.34 (1 + sin(1.9 i + pi angle / 28)) of the
// box: at most 0.34 pi (36 / 28) heights a second.
nanoseconds eqFrame(double height) {
  // For 12 device pixels that is about 16.5 px a second, or a frame every 61 ms.
  return perPixel(height * 0.34 * std::numbers::pi * kSpinDegreesPerSecond / 28);
}

double spinState::step(steady_clock::time_point now, bool spinning) {
  if (!spinning) {
    // Forgetting the time makes the first step after a pause only set the clock, so the angle
    // doesn't jump by the time spent still.
    last.reset();
    return angle;
  }
  if (last) {
    const double dt = duration<double>(now - *last).count();
    // 0.1 s adds 3.6°, so 359° wraps to 2.6°. A longer gap adds nothing, but the clock below still
    // moves on, so the next step counts from now.
    if (dt > 0 && dt < 0.25) angle = std::fmod(angle + kSpinDegreesPerSecond * dt, 360.0);
  }
  last = now;
  return angle;
}

std::array<QRectF, 3> eqBars(const QRectF& box, bool playing, bool reducedMotion, double angle) {
  static constexpr std::array<double, 3> still = {0.48, 0.82, 0.56};
  std::array<QRectF, 3> out;
  for (int i = 0; i < 3; i++) {
    double h = 0.28;
    if (playing)
      h = reducedMotion ? still[i] : 0.32 + 0.68 * (0.5 + 0.5 * std::sin(1.9 * i + std::numbers::pi * angle / 28));
    const double b = std::max(h * box.height(), 3.5);
    // Bars grow up from the bottom edge; 2.4 wide and 4.8 apart, they span 12 px.
    out[i] = QRectF(box.x() + 4.8 * i, box.y() + box.height() - b, 2.4, b);
  }
  return out;
}

namespace {
PlayerViews* views() {
  App* a = App::instance();
  return a ? PlayerViews::of(*a) : nullptr;
}
}  // namespace

EqualiserItem::EqualiserItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  angle = [] {
    PlayerViews* v = views();
    return v ? v->spin.angle : 0.0;
  };
  requestFrame = [this](nanoseconds d) { askFrame(this, next_, d); };
  connect(this, &EqualiserItem::changed, this, [this] { update(); });
}

void EqualiserItem::paint(QPainter* painter) {
  paints++;
  paintBox(*painter, QRectF(0, 0, width(), height()));
}

void EqualiserItem::paintBox(QPainter& p, const QRectF& box) {
  const bool on = playing_;
  const bool reduced = kit::Kit::instance()->reduceMotion();
  // Playing but hidden, the bars are still drawn at the current angle; only the request for
  // another frame is dropped. A change of any of these properties repaints, which starts the
  // motion again.
  const bool moving = on && !expanded_ && !covered_ && !nowPlayingOpen_ && !reduced;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf5, 0xd0, 0x33));
  for (const QRectF& r : eqBars(box, on, reduced, angle ? angle() : 0)) p.drawRoundedRect(r, 1.2, 1.2);
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
  if (moving && requestFrame) requestFrame(eqFrame(box.height() * scale));
}

}  // namespace vozo::app

#include "moc_transport.cpp"
