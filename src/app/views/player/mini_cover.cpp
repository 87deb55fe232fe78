/*
 * Draws the cover picture, or a gradient picked by title, inside a rounded clip and turns it by an
 * angle shared through PlayerViews. A new address or a change of scene starts an asynchronous
 * request, whose finished signal stores the picture and repaints. A paint while the cover turns
 * advances the angle and asks for the next frame, so the animation ends by itself once a paint
 * stops asking.
 */
#include "app/views/player/mini_cover.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QUrl>

#include "app/artwork/art_image_provider.h"
#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "app/kit/cover_gradient.h"
#include "app/kit/kit.h"
#include "player/player.h"
#include "app/views/player/transport.h"
#include "app/views/player/volume.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

MiniCoverItem::MiniCoverItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  requestFrame = [this](nanoseconds d) { askFrame(this, next_, d); };
  connect(this, &MiniCoverItem::changed, this, [this] { update(); });
}

MiniCoverItem::~MiniCoverItem() {
  if (response_) response_->deleteLater();
}

void MiniCoverItem::setArt(const QString& address) {
  if (address == art_) return;
  art_ = address;
  // The old picture goes at once, so the gradient stands in until the new one arrives.
  image = QImage();
  load();
  Q_EMIT changed();
}

void MiniCoverItem::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  // The address can be set before the item has an engine, and load then gives up; a scene change
  // tries again while there is no picture.
  if (change == ItemSceneChange && image.isNull()) load();
}

// The picture comes through the window's artwork provider, as every cover
// does, at 120 px.
void MiniCoverItem::load() {
  if (response_) {
    // Detached before the cancel, so a late finished signal of the old request can't put its
    // picture over the new one.
    response_->disconnect(this);
    response_->cancel();
    response_->deleteLater();
  }
  if (art_.isEmpty()) return;
  QQmlEngine* engine = qmlEngine(this);
  auto* provider = engine ? dynamic_cast<QQuickAsyncImageProvider*>(engine->imageProvider(ArtImageProvider::kName))
                          : nullptr;
  if (!provider) return;
  response_ = provider->requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(art_)), QSize(120, 120));
  connect(response_, &QQuickImageResponse::finished, this, [this, r = response_] {
    if (r != response_) return;
    if (QQuickTextureFactory* f = r->textureFactory()) {
      image = f->image();
      delete f;
    }
    r->deleteLater();
    update();
  });
}

void MiniCoverItem::paint(QPainter* painter) {
  paints++;
  paintBox(*painter, QRectF(0, 0, width(), height()));
}

void MiniCoverItem::paintBox(QPainter& p, const QRectF& box) {
  const bool reduced = kit::Kit::instance()->reduceMotion();
  const bool spins = playing_ && !covered_ && !nowPlayingOpen_ && !reduced;
  spinState* s = spin;
  if (!s) {
    App* a = App::instance();
    s = a ? &PlayerViews::of(*a)->spin : nullptr;
  }
  // Under reduced motion the cover stands upright and step isn't called. When merely paused, step
  // returns the held angle, so the turn resumes where it stopped.
  const double angle = reduced || !s ? 0 : s->step(steady_clock::now(), spins);

  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(box, 22, 22);
  // The outer save guards the clip, the inner one the rotation. The clip is set before rotating,
  // so its outline stands still; the veil comes after the inner restore, clipped but not turned,
  // and the rim after both.
  p.save();
  p.setClipPath(clip);
  p.save();
  p.translate(box.center());
  p.rotate(angle);
  p.translate(-box.center());
  if (!image.isNull()) {
    p.drawImage(box, image);
  } else {
    const auto [from, to] = kit::coverGradientFor(title_);
    // 135°: from the top left to the bottom right.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(box, g);
  }
  p.restore();
  if (hovered_) p.fillRect(box, QColor(0, 0, 0, 56));
  p.restore();
  p.setPen(QPen(QColor(255, 255, 255, 36), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
  // A box 44 wide at scale 2 has a radius of 44 device pixels; its edge moves about 27.6 of them a
  // second, so the next frame is due in about 36 ms.
  if (spins && requestFrame) requestFrame(spinFrame(box.width() / 2 * scale));
}

}  // namespace vozo::app

#include "moc_mini_cover.cpp"
