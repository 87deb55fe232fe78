/*
 * Serves one picture to QML by id, stretched without keeping its proportions when a different
 * valid size is asked; the size reported back stays the picture's own, before any scaling.
 */
#include "app/kit/kit_pictures.h"

#include "app/kit/small_pieces.h"

namespace vozo::app::kit {

KitPictures::KitPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage KitPictures::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  QImage picture;
  if (id == QLatin1String("vozo-avatar")) picture = vozoAvatar();
  if (size) *size = picture.size();
  if (picture.isNull() || !requestedSize.isValid() || requestedSize == picture.size()) return picture;
  return picture.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vozo::app::kit
