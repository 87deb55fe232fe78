/*
 * Draws the home cards as Qt Quick items that paint from cached images where they can. A new
 * source goes through ArtWatch, which returns the artwork or calls fetch again once it has loaded,
 * and the item then refreshes its colours or layers. DailyBackdrop steps the shared spin and
 * DailyRecord only reads it, so the record turns only while a backdrop advances. Frame timers are
 * started and stopped through setFrames, since the decision may be made inside paint.
 */
#include "app/views/home/daily_items.h"

#include <QFont>
#include <QQuickWindow>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/core/app.h"
#include "app/kit/kit.h"
#include "app/kit/small_pieces.h"
#include "app/views/home/daily.h"
#include "app/views/home/daily_colors.h"
#include "app/views/home/daily_layer.h"
#include "app/views/home/daily_paint.h"
#include "player/player.h"

namespace vozo::app {

namespace {

std::chrono::steady_clock::time_point frameTime() {
  App* a = App::instance();
  return a ? a->clock() : std::chrono::steady_clock::now();
}

// The spin belongs to the App's Daily, so the backdrop and the record see the same angle; without
// an App, a static one stands in and is shared just the same.
recordSpin& sharedSpin() {
  static recordSpin alone;
  App* a = App::instance();
  return a ? Daily::of(*a)->spin : alone;
}

barState& sharedBars() {
  static barState alone;
  App* a = App::instance();
  return a ? Daily::of(*a)->bars : alone;
}

ArtCache* cacheOf() {
  App* a = App::instance();
  return a ? a->artCache() : nullptr;
}

// Painting may run on the render thread; the frame timer lives on the
// item's.
void setFrames(QQuickItem* item, QTimer& frames, bool more, int interval, const std::function<void()>& changed) {
  // Runs at once when already on the item's thread and is queued otherwise. The lambda copies
  // changed because a queued call outlives this one; frames may go by reference because it is a
  // member of the item that receives the call.
  QMetaObject::invokeMethod(item, [&frames, more, interval, changed] {
    if (more == frames.isActive()) return;
    if (more) {
      frames.start(interval);
    } else {
      frames.stop();
    }
    changed();
  }, Qt::AutoConnection);
}

}  // namespace

// Returns what the cache has now, or null while loading, in which case arrived is called later.
// Callers pass their own fetch as arrived, so get is entered again for the same key and then finds
// the artwork.
ArtworkPtr ArtWatch::get(QObject* owner, const QString& key, bool backdrop, std::function<void()> arrived) {
  ArtCache* cache = cacheOf();
  if (!cache || key.isEmpty()) return nullptr;
  const std::string k = key.toStdString();
  // One watcher per key is enough while it loads.
  if (k == pending_) return cache->get(k, backdrop);
  ArtworkPtr art = cache->watch(k, backdrop, owner, [this, arrived](const ArtworkPtr&) {
    // Cleared before arrived runs, because arrived comes back into get: with the key still
    // pending, that call would take the shortcut above and could not register a new watcher.
    pending_.clear();
    arrived();
  });
  pending_ = art ? std::string() : k;
  return art;
}

DailyArtPaint::DailyArtPaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &DailyArtPaint::coloursChanged, this, [this] { update(); });
}

void DailyArtPaint::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  watch_ = {};
  fetch();
  Q_EMIT sourceChanged();
}

// Reads source_ afresh on each call, so an arrival for an earlier source does no harm. artChanged
// is sent even while art_ is null, which moves the art colours to their fallback until the picture
// is there.
void DailyArtPaint::fetch() {
  art_ = watch_.get(this, source_, true, [this] { fetch(); });
  Q_EMIT artChanged();
  update();
}

QColor DailyArtPaint::artDeep() const { return dailyColors(art_.get()).deep; }
QColor DailyArtPaint::artMid() const { return dailyColors(art_.get()).mid; }
QColor DailyArtPaint::artLight() const { return dailyColors(art_.get()).light; }

DailyBackdrop::DailyBackdrop(QQuickItem* parent) : DailyArtPaint(parent), layer_(new DailyLayer(this)) {
  connect(this, &DailyBackdrop::inputsChanged, this, [this] { update(); });
  // Motion inputs leave out update(), so the painted still part is kept. advance restarts the
  // timer if the target changed, but shows the layer only when the rings move, so sweep,
  // engagement and stack need the explicit showLayer.
  connect(this, &DailyBackdrop::motionChanged, this, [this] {
    advance();
    showLayer();
  });
  connect(this, &DailyArtPaint::coloursChanged, this, [this] { showLayer(); });
  connect(this, &DailyArtPaint::artChanged, this, [this] { showLayer(); });
  connect(&frames_, &QTimer::timeout, this, [this] { advance(); });
}

void DailyBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  DailyArtPaint::geometryChange(newGeometry, oldGeometry);
  layer_->setSize(newGeometry.size());
  showLayer();
}

void DailyBackdrop::advance() {
  // Reduced motion wins over playing, and playing over hover, which turns the record at 12% speed.
  // Calls between timer ticks do not speed it up, as step measures the time that really passed.
  const double target = reducedMotion_ ? 0 : playing_ ? 1 : hovered_ ? 0.12 : 0;
  recordSpin& spin = sharedSpin();
  const bool moving = spin.step(frameTime(), target);
  // The rings sit on whole pixels: a turn that moves them less changes
  // nothing drawn here.
  if (const double ripple = std::floor(spin.ripple); ripple != ripple_) {
    ripple_ = ripple;
    showLayer();
  }
  setFrames(this, frames_, moving, 1000 / 60, [this] { Q_EMIT animatingChanged(); });
}

void DailyBackdrop::showLayer() {
  // The glow's centre follows the record as it slides out: with the stack in a card 1000 wide it
  // runs from 840 at engagement 0 to 886 at 1, and without the stack it stays at 848.
  const double cx = stack_ ? width() - 32 - 300 + 64 + 78 + recordOut(engagement_) : width() - 32 - 120;
  layer_->show({cx, ripple_, sweep_, light_.isValid() ? light_ : artLight()});
}

void DailyBackdrop::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), height());
  // A colour set from QML wins; until one is set, the invalid QColor falls back to the artwork's
  // own.
  const QColor deep = deep_.isValid() ? deep_ : artDeep();
  const QColor mid = mid_.isValid() ? mid_ : artMid();
  const QImage* bitmap = backdropBitmap();
  const double dpr = painter->device()->devicePixelRatioF();
  // Whatever the still image depends on must be in this key, or a change of it would keep showing
  // the old picture. The day counts only while the numeral is shown, so a new day does not repaint
  // a card without it.
  const QList<QVariant> key = {box.size(), dpr, deep.rgba(), mid.rgba(), bitmap ? bitmap->cacheKey() : 0,
                               numeral_ ? day_ : 0};
  if (key != baseKey_ || base_.isNull()) {
    baseKey_ = key;
    // Sized in device pixels, rounded up and at least 1, so an empty item still yields a valid
    // image. A width of 333 at a ratio of 1.5 becomes 500 pixels, and the final drawImage divides
    // by the ratio again so that nothing is rescaled.
    base_ = QImage(std::max(1, static_cast<int>(std::ceil(box.width() * dpr))),
                   std::max(1, static_cast<int>(std::ceil(box.height() * dpr))), QImage::Format_ARGB32_Premultiplied);
    base_.setDevicePixelRatio(dpr);
    base_.fill(Qt::transparent);
    QPainter p(&base_);
    p.setRenderHints(painter->renderHints());
    drawDailyStill(p, bitmap, box, deep, mid);
    drawDailyEdge(p, box);
    // The faint numeral: white like the layers above it, so below them it
    // looks the same.
    if (numeral_) {
      QPainterPath clip;
      clip.addRoundedRect(box, 24, 24);
      p.setClipPath(clip);
      QFont font = painter->font();
      font.setPixelSize(240);
      font.setWeight(QFont::ExtraBold);
      font.setLetterSpacing(QFont::AbsoluteSpacing, -12);
      p.setFont(font);
      p.setPen(QColor(255, 255, 255, 14));
      // Each digit in a cell as wide as the widest, so the numeral keeps its
      // place from day to day.
      const QFontMetricsF metrics(font);
      double cell = 0;
      for (QChar d : QStringLiteral("0123456789")) cell = std::max(cell, metrics.horizontalAdvance(d));
      const QString digits = QString::number(day_);
      const double baseline = box.y() + 0.22 * box.height() + metrics.ascent();
      double x = box.x() + 332;
      for (QChar d : digits) {
        // Centres the digit in its cell: one 90 wide in a cell of 150 starts 30 further right.
        const double w = metrics.horizontalAdvance(d);
        p.drawText(QPointF(x + (cell - w) / 2, baseline), QString(d));
        x += cell - 12;
      }
    }
  }
  painter->drawImage(QRectF(0, 0, base_.width() / dpr, base_.height() / dpr), base_);
}

StillLayer::StillLayer(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void StillLayer::show(QImage image) {
  image_ = std::move(image);
  update();
}

void StillLayer::paint(QPainter* painter) {
  if (!image_.isNull()) painter->drawImage(QRectF(0, 0, width(), height()), image_);
}

// The label is created before the spindle, so it lies below it, and both lie above the disc that
// the record itself paints.
DailyRecord::DailyRecord(QQuickItem* parent)
    : QQuickPaintedItem(parent), label_(new StillLayer(this)), spindle_(new StillLayer(this)) {
  setAntialiasing(true);
  label_->setTransformOrigin(QQuickItem::Center);
  connect(&frames_, &QTimer::timeout, this, [this] { turn(); });
}

void DailyRecord::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  watch_ = {};
  fetch();
  Q_EMIT sourceChanged();
}

void DailyRecord::fetch() {
  art_ = watch_.get(this, source_, false, [this] { fetch(); });
  layers();
}

void DailyRecord::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) layers();
}

// Reached through follow(), as polish() schedules it for the next frame. Once the timer has
// stopped at speed 0 the record no longer looks at the spin, so this is how it wakes when playback
// starts.
void DailyRecord::updatePolish() { turn(); }

// Works on a square of the item's width; the height is not used. Each layer has its own key, so a
// new cover repaints the label and leaves the spindle alone.
void DailyRecord::layers() {
  const QRectF box(0, 0, width(), width());
  const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const auto picture = [dpr](double w, double h, const std::function<void(QPainter&)>& draw) {
    QImage out(std::max(1, static_cast<int>(std::ceil(w * dpr))), std::max(1, static_cast<int>(std::ceil(h * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw(p);
    return out;
  };
  spindle_->setSize(box.size());
  const QList<QVariant> spindleKey = {box.size(), dpr};
  if (spindleKey != spindleKey_) {
    spindleKey_ = spindleKey;
    spindle_->show(box.isEmpty() ? QImage() : picture(box.width(), box.height(), [&](QPainter& p) { drawRecordSpindle(p, box); }));
  }
  // The label cut round once at its size; turned, a round picture needs no
  // clip of its own.
  const double lc = recordLabelRadius(box.width());
  // Centred on the record, and with the transform origin at its own centre, so a rotation keeps
  // the label in place.
  label_->setPosition(box.center() - QPointF(lc, lc));
  label_->setSize(QSizeF(2 * lc, 2 * lc));
  QImage cover;
  if (art_ && art_->bmp) cover = art_->bmp->image();
  // A null cover has cache key 0, so losing the artwork also changes this key and clears the label
  // instead of keeping the previous song's.
  const QList<QVariant> labelKey = {cover.cacheKey(), box.size(), dpr};
  if (labelKey != labelKey_) {
    labelKey_ = labelKey;
    label_->show(cover.isNull() || box.isEmpty() ? QImage() : picture(2 * lc, 2 * lc, [&](QPainter& p) {
      QPainterPath circle;
      circle.addEllipse(QRectF(0, 0, 2 * lc, 2 * lc));
      p.setClipPath(circle);
      p.drawImage(QRectF(0, 0, 2 * lc, 2 * lc), cover);
    }));
  }
  turn();
}

// Copies the spin's angle without stepping it; stepping here as well would give the spin a second
// driver. The timer runs on while speed is above 0, even if one tick finds the angle unchanged.
void DailyRecord::turn() {
  const recordSpin& spin = sharedSpin();
  if (spin.angle != angle_) {
    angle_ = spin.angle;
    label_->setRotation(angle_);
    Q_EMIT turned();
  }
  setFrames(this, frames_, spin.speed > 0, 1000 / 60, [this] { Q_EMIT animatingChanged(); });
}

void DailyRecord::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), width());
  const double dpr = painter->device()->devicePixelRatioF();
  const QSize px(std::max(1, static_cast<int>(std::ceil(box.width() * dpr))),
                 std::max(1, static_cast<int>(std::ceil(box.height() * dpr))));
  // Only size and pixel ratio matter, as the disc does not depend on the artwork.
  if (disc_.size() != px || disc_.devicePixelRatio() != dpr) {
    disc_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    disc_.setDevicePixelRatio(dpr);
    disc_.fill(Qt::transparent);
    QPainter p(&disc_);
    p.setRenderHints(painter->renderHints());
    drawRecordDisc(p, box);
  }
  painter->drawImage(QRectF(0, 0, px.width() / dpr, px.height() / dpr), disc_);
}

DayCoverPaint::DayCoverPaint(QQuickItem* parent) : DailyArtPaint(parent) {}

void DayCoverPaint::paint(QPainter* painter) {
  const QColor deep = deep_.isValid() ? deep_ : artDeep();
  const QColor mid = mid_.isValid() ? mid_ : artMid();
  drawDayCover(*painter, backdropBitmap(), QRectF(0, 0, width(), height()), deep, mid);
}

StationGlow::StationGlow(QQuickItem* parent) : DailyArtPaint(parent) {
  connect(this, &StationGlow::inputsChanged, this, [this] { update(); });
}

void StationGlow::paint(QPainter* painter) {
  const QSizeF size(width(), height());
  ++paints_;
  lit_ = level_ > 0.01;
  if (lit_) {
    const DailyColors c = dailyColors(art_.get());
    QColor colour = dark_ ? c.light : c.mid;
    // The level scales the opacity: fully lit on a dark theme the centre has 0.22, about 0.077 at
    // 52% of the radius, and nothing at the edge.
    const double strength = (dark_ ? 0.22 : 0.16) * level_;
    const double x = reducedMotion_ ? 0.2 : glowX_, y = reducedMotion_ ? 0.5 : glowY_;
    // The floor keeps the glow broad on narrow cards: a width of 200 would give 124 and gets 160,
    // while 400 gives 248.
    const double radius = std::max(0.62 * size.width(), 160.0);
    QRadialGradient g(QPointF(x * size.width(), y * size.height()), radius);
    const auto at = [&colour](double k) {
      QColor out = colour;
      out.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * k, 0.0, 1.0)));
      return out;
    };
    g.setColorAt(0, at(strength));
    g.setColorAt(0.52, at(0.35 * strength));
    g.setColorAt(1, at(0));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(g);
    painter->drawRoundedRect(QRectF(QPointF(), size), 16, 16);
  }
  // painted_ and its signal are left to the item's thread, since paint may run on another; size is
  // copied for that later call.
  QMetaObject::invokeMethod(this, [this, size] {
    painted_ = size;
    Q_EMIT painted();
  }, Qt::AutoConnection);
}

HomeBars::HomeBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &HomeBars::inputsChanged, this, [this] { update(); });
  connect(&frames_, &QTimer::timeout, this, [this] { update(); });
}

void HomeBars::keepFrames(bool more, int interval) {
  setFrames(this, frames_, more, interval, [this] { Q_EMIT animatingChanged(); });
}

void HomeBars::paint(QPainter* painter) {
  const double W = width(), H = height();
  if (station_ && reducedMotion_) {
    // Four bars with three gaps of 2: a width of 22 leaves 4 for each bar. The heights are fixed,
    // so no frames are needed.
    const double bw = (W - 6) / 4;
    const double heights[] = {0.45, 0.9, 0.65, 0.8};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour_);
    for (int i = 0; i < 4; ++i) {
      const double h = heights[i] * H;
      painter->drawRoundedRect(QRectF(i * (bw + 2), (H - h) / 2, bw, h), bw / 2, bw / 2);
    }
    keepFrames(false, 0);
    return;
  }
  // Starts at zero, so without a player the bars see silence and valid stays false.
  std::array<float, 24> levels{};
  bool valid = false;
  if (App* a = App::instance(); a && a->pl()) {
    const auto [bands, on] = a->pl()->Levels();
    std::copy_n(bands.begin(), std::min(levels.size(), bands.size()), levels.begin());
    valid = on;
  }
  const auto now = frameTime();
  if (station_) {
    const float top = *std::max_element(levels.begin(), levels.end());
    if (!valid || top < 0.05f) {
      // Silence would lay the bars flat; a slow wave keeps the badge alive.
      const double t = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
      // Swings between 0.10 and 0.80, once in about 1.5 s, each band 0.55 radians ahead of the one
      // before so that the wave travels.
      for (int j = 0; j < 24; ++j) levels[static_cast<size_t>(j)] = static_cast<float>(0.35 * std::sin(t / 240 + 0.55 * j) + 0.45);
    }
    // Passed as valid even in silence, because the levels then hold the wave.
    own_.step(now, true, levels);
    kit::drawBars(*painter, own_, 4, 0, 0, W, H, 3, colour_);
    keepFrames(true, 1000 / 24);
    return;
  }
  barState& bars = sharedBars();
  bars.step(now, valid, levels);
  kit::drawBars(*painter, bars, 4, 0, 0, W, H, 2.5, colour_);
  float mean = 0;
  for (float h : bars.h) mean += h;
  mean /= static_cast<float>(bars.h.size());
  // After the levels stop being valid, frames go on until the mean height falls to 0.01, so the
  // bars sink instead of freezing halfway. Under reduced motion no timer runs, and they move only
  // when something else causes a repaint.
  keepFrames((valid || mean > 0.01f) && !reducedMotion_, 1000 / 60);
}

}  // namespace vozo::app
