// The kit's own pictures for QML images, by name under "image://kit/":
//   Image { source: "image://kit/vozo-avatar"; sourceSize.width: 84; sourceSize.height: 84 }
// An image with a file or resource address makes Qt list the image formats
// it can read, which loads every image plug-in there is (TIFF, SVG, WebP,
// JPEG 2000…) into the process for the rest of the run; a provider's image
// loads none. Any thread.
#pragma once

#include <QQuickImageProvider>

namespace vozo::app::kit {

class KitPictures : public QQuickImageProvider {
 public:
  // The provider's name under "image://".
  static constexpr const char* kName = "kit";

  KitPictures();
  // "vozo-avatar": the program's picture, scaled to `requestedSize` when
  // one is asked. An unknown name gives a null image.
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace vozo::app::kit
