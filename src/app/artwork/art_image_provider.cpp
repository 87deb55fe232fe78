#include "app/artwork/art_image_provider.h"

#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGTexture>
#include <QUrl>

#include <algorithm>

#include "app/artwork/art_cache.h"

namespace vozo::app {
namespace {

// Keeps the artwork alive while the view holds its texture.
class ArtTexture : public QQuickTextureFactory {
 public:
  explicit ArtTexture(ArtworkPtr art) : art_(std::move(art)), image_(art_->bmp->image()) {}
  QSGTexture* createTexture(QQuickWindow* window) const override {
    return window->createTextureFromImage(image_);
  }
  QSize textureSize() const override { return image_.size(); }
  int textureByteCount() const override { return int(image_.sizeInBytes()); }
  QImage image() const override { return image_; }

 private:
  ArtworkPtr art_;
  QImage image_;
};

class ArtResponse : public QQuickImageResponse {
 public:
  // Runs on the UI thread. The image loader deletes a response only after
  // its `finished`, so the response outlives the wait.
  void finish(ArtworkPtr art) {
    art_ = std::move(art);
    Q_EMIT finished();
  }
  QQuickTextureFactory* textureFactory() const override {
    if (!art_ || art_->failed || !art_->bmp) return nullptr;
    return new ArtTexture(art_);
  }
  QString errorString() const override {
    if (!art_) return QStringLiteral("the artwork cache is gone");
    if (art_->failed || !art_->bmp) return QStringLiteral("the picture could not be loaded");
    return {};
  }

 private:
  ArtworkPtr art_;
};

}  // namespace

ArtImageProvider::ArtImageProvider(ArtCache* cache) : cache_(cache) {}

std::string ArtImageProvider::keyFor(const QString& id, const QSize& requestedSize) {
  std::string key = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
  const int size = std::max(requestedSize.width(), requestedSize.height());
  if (size > 0) key += "#" + std::to_string(size);
  return key;
}

QQuickImageResponse* ArtImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
  auto* response = new ArtResponse;
  const std::string key = keyFor(id, requestedSize);
  QPointer<ArtCache> cache = cache_;
  if (!cache) {
    // Finished only once the loader has the response and listens.
    QMetaObject::invokeMethod(response, [response] { response->finish(nullptr); }, Qt::QueuedConnection);
    return response;
  }
  QMetaObject::invokeMethod(
      cache.data(),
      [cache, key, response] {
        ArtworkPtr art = cache->watch(key, false, response, [response](const ArtworkPtr& a) { response->finish(a); });
        if (art) response->finish(std::move(art));
        else if (splitSized(key).first.empty()) response->finish(nullptr);
      },
      Qt::QueuedConnection);
  return response;
}

}  // namespace vozo::app
