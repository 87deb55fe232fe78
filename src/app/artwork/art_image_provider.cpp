#include "app/artwork/art_image_provider.h"

#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGTexture>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <mutex>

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

// Made on the image loader's thread, which also deletes it, only after its
// `finished`; answered on the UI thread. What the UI thread answers through
// is shared, so that an answer after the loader gave up on the response (and
// deleted it) finds it gone instead of touching freed memory.
class ArtResponse : public QQuickImageResponse {
 public:
  struct Link {
    std::mutex lock;
    ArtResponse* response = nullptr;
    bool answered = false;
  };

  ArtResponse() : link_(std::make_shared<Link>()) { link_->response = this; }
  ~ArtResponse() override {
    std::lock_guard hold(link_->lock);
    link_->response = nullptr;
  }

  std::shared_ptr<Link> link() const { return link_; }

  // From any thread; the first answer counts. The loader deletes the
  // response on its own thread, which waits on the lock until the answer
  // has gone out.
  static void finish(const std::shared_ptr<Link>& link, ArtworkPtr art) {
    std::lock_guard hold(link->lock);
    if (link->response == nullptr || link->answered) return;
    link->answered = true;
    link->response->art_ = std::move(art);
    Q_EMIT link->response->finished();
  }

  // The loader no longer wants the picture (its image went, or the loader
  // stops): a response is deleted only after `finished`, so it still ends,
  // as a failure; a later answer from the cache finds it answered.
  void cancel() override {
    {
      std::lock_guard hold(link_->lock);
      if (link_->answered) return;
      link_->answered = true;
    }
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
  std::shared_ptr<Link> link_;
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
  std::shared_ptr<ArtResponse::Link> link = response->link();
  const std::string key = keyFor(id, requestedSize);
  QPointer<ArtCache> cache = cache_;
  if (!cache) {
    // Finished only once the loader has the response and listens.
    QMetaObject::invokeMethod(response, [link] { ArtResponse::finish(link, nullptr); }, Qt::QueuedConnection);
    return response;
  }
  QMetaObject::invokeMethod(
      cache.data(),
      [cache, key, link] {
        ArtworkPtr art = cache->watch(key, false, cache.data(), [link](const ArtworkPtr& a) { ArtResponse::finish(link, a); });
        if (art) ArtResponse::finish(link, std::move(art));
        else if (splitSized(key).first.empty()) ArtResponse::finish(link, nullptr);
      },
      Qt::QueuedConnection);
  return response;
}

}  // namespace vozo::app
