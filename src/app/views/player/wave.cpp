/*
 * Paints the waveform seek strip and keeps it moving. paint() notes the play head's pixel column
 * and hands over to paintBox(), which reads the player, refreshes the cached heights when the
 * track or width calls for it, and draws bars, pointer line and head. It ends by asking for the
 * next frame; the timer's update() leads back to paint(), so motion lasts only as long as paints
 * keep asking. Scrubs, player writes and property changes arrive as signals and call update()
 * themselves.
 */
#include "app/views/player/wave.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/core/app.h"
#include "player/player.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

// Hashes the key with FNV-1a and uses the result as the xorshift state, two draws a bar, so equal
// keys and counts give equal strips. Changing the number or order of draws would change every
// track's pattern.
std::vector<float> waveformHeights(const QByteArray& key, int n) {
  const QByteArray seed = key.isEmpty() ? QByteArray("vozo") : key;
  uint32_t x = 2166136261u;
  for (const char ch : seed) x = (x ^ static_cast<uint8_t>(ch)) * 16777619u;
  const auto xorshift = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  const double phase = static_cast<uint8_t>(seed[0]) % 7;
  std::vector<float> out;
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int j = 0; j < n; j++) {
    const double a = (xorshift() % 1000) / 1000.0;
    const double b = (xorshift() % 1000) / 1000.0;
    // t runs from 0 at the first bar to π at the last; the inner max keeps a single bar from
    // dividing by zero.
    const double t = double(j) / std::max(n - 1, 1) * std::numbers::pi;
    const double base = 0.14 + (0.65 * a + 0.35 * b) * 0.86;
    // The first envelope is 0.38 at both ends and 1 in the middle; the second ripples between 0.52
    // and 1. Their product with a low base can fall to about 0.03, hence the clamp below.
    const double e1 = 0.38 + 0.62 * std::sin(t);
    const double e2 = 0.76 + 0.24 * std::sin(5.2 * t + phase);
    const float h = float(base) * float(e1) * float(e2);
    out.push_back(std::clamp(h, 0.12f, 1.0f));
  }
  return out;
}

std::vector<waveBar> waveBars(const std::vector<float>& heights, const QRectF& box, double c, double hx,
                              bool hovering) {
  static const QColor played(0xe5, 0xe5, 0xea), ahead(0x9e, 0x9e, 0xa6), rest(0x63, 0x63, 0x69);
  const double W = box.width(), H = box.height();
  std::vector<waveBar> out;
  for (size_t i = 0; i < heights.size(); i++) {
    const double x = 3.0 * double(i);
    // Only whole bars are drawn: a width of 10 takes those at 0, 3 and 6, as the one at 9 would
    // end at 10.5.
    if (x + 1.5 > W) break;
    const double b = std::max(double(heights[i]) * (H - 5), 3.0);
    // Played wins over the pointer's colour, so hovering behind the head changes no bar.
    const QColor& colour = c >= x ? played : (hovering && hx >= x ? ahead : rest);
    out.push_back({QRectF(box.x() + x, box.y() + (H - b) / 2, 1.5, b), colour});
  }
  return out;
}

WaveItem::WaveItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  requestFrame = [this](nanoseconds d) { askFrame(this, next_, d); };
  connect(this, &WaveItem::changed, this, [this] { update(); });
}

void WaveItem::setState(ScrubState* s) {
  if (s == state_) return;
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = s;
  if (s) {
    // The mirror's position is written whenever the player's state is; the
    // strip shows it only once the play head reaches another pixel.
    connect(s, &ScrubState::vChanged, this, [this] {
      // During a scrub the shown position is the state's, not the player's, so the column test
      // says nothing and each change repaints.
      if (!state_ || state_->active || headColumn() != paintedColumn_) update();
    });
    connect(s, &ScrubState::heldChanged, this, [this] { update(); });
  }
  Q_EMIT changed();
}

std::pair<playerFeed, QByteArray> WaveItem::read() const {
  if (source) return source();
  const player::Player* pl = player_;
  if (!pl) {
    App* a = App::instance();
    pl = a ? a->pl().get() : nullptr;
  }
  QByteArray key;
  if (pl) {
    if (const auto t = pl->Current()) key = QByteArray::fromStdString(t->ID + t->Name);
  }
  return {readFeed(pl), key};
}

int WaveItem::headColumn() const {
  const auto [in, key] = read();
  if (in.dur <= 0) return 0;
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
  return int(std::floor(std::clamp(in.pos / in.dur, 0.0, 1.0) * width() * scale));
}

void WaveItem::paint(QPainter* painter) {
  paints++;
  // Recorded before drawing, as the vChanged handler compares against it to skip repaints within
  // one column.
  paintedColumn_ = headColumn();
  paintBox(*painter, QRectF(0, 0, width(), height()));
}

void WaveItem::paintBox(QPainter& p, const QRectF& box) {
  const double X = box.x(), Y = box.y(), W = box.width(), H = box.height();
  if (W <= 4 || H <= 4) return;
  const auto [in, key] = read();
  const bool active = state_ && state_->active;
  const bool held = state_ && state_->held();
  const double d = in.dur;
  // A drag shows its own position until it ends; the player's would pull the head back.
  const double pos = active ? state_->v() : in.pos;
  const double f = d > 0 ? std::clamp(pos / d, 0.0, 1.0) : 0;
  const double c = f * W;
  const double hx = fraction_ * W;
  const bool hovering = fraction_ >= 0 && !held;

  // At least 12 heights are made even for a narrow strip; waveBars() leaves out those that don't
  // fit.
  const int n = std::max(int(std::floor(W / 3)), 12);
  const QByteArray k = key.isEmpty() ? QByteArray("vozo") : key;
  if (k != cacheKey_ || n != cacheN_) {
    heights_ = waveformHeights(k, n);
    cacheKey_ = k;
    cacheN_ = n;
    heightRuns++;
  }

  p.setPen(Qt::NoPen);
  for (const waveBar& b : waveBars(heights_, box, c, hx, hovering)) p.fillRect(b.r, b.colour);
  if (hovering) p.fillRect(QRectF(X + std::min(std::max(hx, 0.0), W - 1), Y + 2, 1, H - 4), QColor(255, 255, 255, 107));
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0xf5, 0xd0, 0x33));
  // The 2-wide head is centred on c but kept inside the box: at c = 0 it starts at 0, at c = W it
  // starts at W − 2.
  p.drawRoundedRect(QRectF(X + std::min(std::max(c - 1, 0.0), W - 2), Y, 2, H), 1, 1);

  // The play head is the strip's only motion: the next frame is due when
  // it reaches the next device pixel.
  if (!covered_ && expanded_ && requestFrame) {
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    // No value means no further motion is due, and the strip rests until a signal calls update().
    if (const auto next = scrubNextFrame(0, in.playing, active, d, W, scale)) requestFrame(*next);
  }
}

}  // namespace vozo::app

#include "moc_wave.cpp"
