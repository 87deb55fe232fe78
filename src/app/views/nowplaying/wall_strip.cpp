#include "views/nowplaying/wall_strip.h"

#include <QPainter>

#include <algorithm>

#include "artwork/backdrop_item.h"
#include "views/nowplaying/np_geometry.h"

namespace vozo::app {

double wallFrostAlpha(double t) { return 1 - smoothStep((t - 0.1) / 0.75); }

double wallFootAlpha(double t) { return 0.7 * smoothStep(t / 0.9); }

WallStrip::WallStrip(QQuickItem* parent) : QQuickPaintedItem(parent) {}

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
