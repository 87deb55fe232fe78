// Hands the artwork cache's pictures to QML images. A view shows a cover as
//   Image { source: "image://art/" + encodeURIComponent(address); sourceSize: ... }
// and the picture is asked of the cache under "address#size", the size
// being the longer side of `sourceSize` (none when unset). The response
// holds the artwork while the view shows it, so an evicted picture still on
// screen is found again without a fetch. A failed picture ends as an image
// error, on which views show their fallbacks.
#pragma once

#include <QPointer>
#include <QQuickAsyncImageProvider>

#include <string>

namespace vozo::app {

class ArtCache;

class ArtImageProvider : public QQuickAsyncImageProvider {
 public:
  // The provider's name under "image://".
  static constexpr const char* kName = "art";

  explicit ArtImageProvider(ArtCache* cache);
  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

  // The cache key for an image id and the size the view asked for.
  static std::string keyFor(const QString& id, const QSize& requestedSize);

 private:
  QPointer<ArtCache> cache_;
};

}  // namespace vozo::app
