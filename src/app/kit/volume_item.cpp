/*
 * Paints two QML items from their properties alone: a level slider, horizontal or vertical, and a
 * glass capsule whose drawing is left to paintFrostedCapsule. The properties share one signal,
 * changed, which the constructors tie to update(), so a new value schedules a repaint. The level
 * is stored as given and clamped only while painting.
 */
#include "app/kit/volume_item.h"

#include <QPainter>

#include <algorithm>

#include "app/kit/paint.h"

namespace vozo::app {

VolumeItem::VolumeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &VolumeItem::changed, this, [this] { update(); });
}

void VolumeItem::paint(QPainter* p) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  const double v = std::clamp<double>(level_, 0, 1);
  if (!vertical_) {
    const double t = thickness_;
    const double top = (height() - t) / 2;
    p->setBrush(track_);
    p->drawRoundedRect(QRectF(0, top, width(), t), t / 2, t / 2);
    p->setBrush(colour_);
    // The fill is at least as wide as the bar is thick, so level 0 still shows a round dot.
    p->drawRoundedRect(QRectF(0, top, std::max(v * width(), t), t), t / 2, t / 2);
    return;
  }
  const double top = 8, bottom = height() - 8;
  if (bottom - top <= 4) return;
  // Level 1 is at the top: at height 116 the travel runs from 8 to 108, and level 0.25 puts ly at
  // 83.
  const double ly = top + (1 - v) * (bottom - top);
  const double cx = width() / 2;
  const QColor yellow(0xf5, 0xd0, 0x33);
  p->setBrush(QColor(255, 255, 255, 61));
  p->drawRoundedRect(QRectF(cx - 1.6, top, 3.2, bottom - top), 1.6, 1.6);
  if (bottom - ly > 0.5) {
    p->setBrush(yellow);
    p->drawRoundedRect(QRectF(cx - 1.6, ly, 3.2, bottom - ly), 1.6, 1.6);
  }
  const double r = pressed_ ? 6.2 : 5.5;
  pointShadow(*p, QPointF(cx, ly + 1), 4, r, QColor(0, 0, 0, 71));
  p->setPen(Qt::NoPen);
  p->setBrush(yellow);
  p->drawEllipse(QPointF(cx, ly), r, r);
}

}  // namespace vozo::app

namespace vozo::app {

FrostedCapsuleItem::FrostedCapsuleItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &FrostedCapsuleItem::changed, this, [this] { update(); });
}

void FrostedCapsuleItem::paint(QPainter* p) {
  p->setRenderHint(QPainter::Antialiasing);
  paintFrostedCapsule(*p, QRectF(0, 0, width(), height()), radius_, top_, bottom_, fill_, rim_);
}

}  // namespace vozo::app

#include "moc_volume_item.cpp"
