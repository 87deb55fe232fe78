#include "app/views/nowplaying/wall_strip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/artwork/backdrop_item.h"
#include "app/views/nowplaying/np_geometry.h"

namespace vozo::app {

double wallFrostAlpha(double t) { return 1 - smoothStep((t - 0.1) / 0.75); }

double wallFootAlpha(double t) { return 0.7 * smoothStep(t / 0.9); }

namespace {
// The backdrop's canvas has a pixel for every three points at the finest,
// and the strips fade smoothly: painted at a third of their size and
// stretched, they look the same for a ninth of the pixels, which matters
// when they are painted again at every frame of the fog.
constexpr double kShrink = 3;
}  // namespace

WallStrip::WallStrip(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void WallStrip::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickPaintedItem::geometryChange(now, before);
  if (now.size() == before.size()) return;
  setTextureSize(QSize(std::max(1, int(std::ceil(now.width() / kShrink))),
                       std::max(1, int(std::ceil(now.height() / kShrink)))));
}

QQuickItem* WallStrip::backdrop() const { return backdrop_; }

void WallStrip::setBackdrop(QQuickItem* b) {
  auto* d = qobject_cast<Backdrop*>(b);
  if (d == backdrop_) return;
  disconnect(drawn_);
  backdrop_ = d;
  // A new canvas (a new track, its cross-fade) is painted again here.
  if (d) drawn_ = connect(d, &Backdrop::drawn, this, [this] { update(); });
  Q_EMIT backdropChanged();
  update();
}

void WallStrip::setProfile(Profile p) {
  if (profile_ == p) return;
  profile_ = p;
  Q_EMIT profileChanged();
  update();
}

void WallStrip::paint(QPainter* painter) {
  if (!backdrop_ || width() <= 0 || height() <= 0) return;
  const QRectF overlay = mapRectToItem(backdrop_, QRectF(0, 0, width(), height()));
  painter->save();
  painter->translate(-overlay.topLeft());
  const auto alpha = profile_ == Frost ? wallFrostAlpha : wallFootAlpha;
  backdrop_->paintOver(*painter, alpha, overlay);
  painter->restore();
}

}  // namespace vozo::app

#include "moc_wall_strip.cpp"
