/*
 * Shows a track's backdrop through two child canvases, the current one and the one fading out.
 * Property changes, resizes, a new window and frame ticks only request a polish, and updatePolish
 * then works in order: find the artwork, settle tint and size, swap canvases if the look changed,
 * advance the motion, redraw if needed, and ask for another frame while something moves or fades.
 * A canvas remembers what it was last drawn with, and updatePolish compares against that. The
 * scene graph then reads the same fields in updatePaintNode.
 */
#include "app/artwork/backdrop_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGSimpleTextureNode>

#include <cmath>
#include <utility>

#include "app/artwork/fog_material.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

constexpr auto kFade = 700ms;
// Slightly under kFrame, so that a tick arriving a little early still passes the redraw check.
constexpr auto kRedrawEvery = std::chrono::nanoseconds(31'333'333);
constexpr auto kFrame = 33ms;

// Shared by all backdrops and empty until setPacer fills it; updatePolish takes an empty one to
// mean the item's own timer.
Backdrop::Pacer& pacer() {
  static Backdrop::Pacer p;
  return p;
}

}  // namespace

void Backdrop::setPacer(Pacer p) { pacer() = std::move(p); }

// One off-screen canvas of the backdrop, stretched over its parent: the
// gradient as a small bitmap, or the fog shader rendered through a layer of
// the canvas's size.
class BackdropCanvas : public QQuickItem {
 public:
  explicit BackdropCanvas(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setVisible(false);
  }

  bool exists = false;
  ArtworkPtr art;
  QColor tint;
  bool fog = false;
  QSize size;
  QImage image;  // the gradient canvas
  float time = 0, bass = 0;

  // Hides the canvas and lets go of its image and artwork. Size, tint and fog keep stale values,
  // so they count only while exists is true.
  void drop() {
    exists = false;
    art.reset();
    image = QImage();
    setVisible(false);
  }

  void drawGradient(const ArtworkPtr& artwork, const QColor& colour, QSize canvas) {
    // The new image starts with undefined pixels, so drawBackdrop has to cover all of it with
    // opaque rows. The painter must end before the image is moved away.
    QImage next(canvas, QImage::Format_RGB32);
    QPainter painter(&next);
    drawBackdrop(painter, artwork.get(), QRectF(QPointF(0, 0), QSizeF(canvas)), colour);
    painter.end();
    image = std::move(next);
    setLayer(false, canvas);
    settle(artwork, colour, false, canvas);
  }

  void drawFog(const ArtworkPtr& artwork, const QColor& colour, QSize canvas, double drift, double level) {
    time = float(drift);
    bass = float(std::min(level, 1.0));
    image = QImage();
    setLayer(true, canvas);
    settle(artwork, colour, true, canvas);
  }

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    if (!exists) {
      delete old;
      return nullptr;
    }
    const QRectF rect = boundingRect();
    if (!fog) {
      auto* node = dynamic_cast<QSGSimpleTextureNode*>(old);
      if (!node) {
        delete old;
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
      }
      if (imageChanged_ || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(image));
        imageChanged_ = false;
      }
      node->setRect(rect);
      return node;
    }
    auto* node = dynamic_cast<QSGGeometryNode*>(old);
    // A simple texture node is itself a geometry node, so the first cast also accepts the
    // gradient's node. The second check rejects it; otherwise its material would be taken for a
    // FogMaterial below.
    if (!node || dynamic_cast<QSGSimpleTextureNode*>(old)) {
      delete old;
      node = new QSGGeometryNode;
      node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4));
      node->setFlag(QSGNode::OwnsGeometry);
      node->setMaterial(new FogMaterial);
      node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry::updateTexturedRectGeometry(node->geometry(), rect, QRectF(0, 0, 1, 1));
    auto* material = static_cast<FogMaterial*>(node->material());
    material->time = time;
    material->bass = bass;
    material->size = QSizeF(size);
    std::tie(material->deep, material->fog) = fogColors(tint);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
  }

 private:
  void settle(const ArtworkPtr& artwork, const QColor& colour, bool isFog, QSize canvas) {
    exists = true;
    art = artwork;
    tint = colour;
    fog = isFog;
    size = canvas;
    imageChanged_ = !isFog;
    setVisible(true);
    update();
  }

  // The fog renders into a texture of the canvas's size, which the scene
  // graph then stretches; the gradient is such a texture already.
  void setLayer(bool on, QSize canvas) {
    auto* layer = qvariant_cast<QObject*>(property("layer"));
    if (!layer) return;
    layer->setProperty("enabled", on);
    if (on) {
      layer->setProperty("textureSize", canvas);
      layer->setProperty("smooth", true);
    }
  }

  bool imageChanged_ = false;
};

Backdrop::Backdrop(QQuickItem* parent)
    : QQuickItem(parent), canvas_(new BackdropCanvas(this)), before_(new BackdropCanvas(this)) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  next_.setSingleShot(true);
  connect(&next_, &QTimer::timeout, this, &Backdrop::repaint);
}

Backdrop::~Backdrop() = default;

void Backdrop::setCache(QObject* cache) {
  auto* art = qobject_cast<ArtCache*>(cache);
  if (art == cache_) return;
  cache_ = art;
  Q_EMIT cacheChanged();
  repaint();
}

void Backdrop::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  Q_EMIT sourceChanged();
  repaint();
}

void Backdrop::setTint(const QColor& tint) {
  if (tint == tint_) return;
  tint_ = tint;
  Q_EMIT tintChanged();
  repaint();
}

void Backdrop::setFog(bool fog) {
  if (fog == fog_) return;
  fog_ = fog;
  Q_EMIT fogChanged();
  repaint();
}

void Backdrop::setPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  Q_EMIT playingChanged();
  repaint();
}

void Backdrop::setReducedMotion(bool reduce) {
  if (reduce == reducedMotion_) return;
  reducedMotion_ = reduce;
  Q_EMIT reducedMotionChanged();
  repaint();
}

QSize Backdrop::canvasSize() const { return canvas_->exists ? canvas_->size : QSize(); }

bool Backdrop::fading() const { return before_->exists; }

void Backdrop::repaint() { polish(); }

bool Backdrop::accelerated() const {
  const QQuickWindow* w = window();
  return w && w->rendererInterface() &&
         w->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
}

void Backdrop::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  for (BackdropCanvas* c : {canvas_, before_}) c->setSize(now.size());
  repaint();
}

void Backdrop::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // updatePolish returns early without a window, and the window decides the renderer, so entering
  // one needs a new pass.
  if (change == ItemSceneChange) repaint();
}

void Backdrop::updatePolish() {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0 || !window()) return;

  ArtworkPtr art;
  if (cache_ && !source_.isEmpty()) {
    const std::string key = source_.toStdString();
    // One watcher per key is enough while it loads.
    if (key == pending_) {
      art = cache_->get(key, true);
    } else {
      art = cache_->watch(key, true, this, [this](const ArtworkPtr&) {
        pending_.clear();
        repaint();
      });
      // Set only when nothing came back at once. The callback clears it, so the pass that follows
      // goes through watch again.
      if (!art) pending_ = key;
    }
  }
  QColor tint = tint_;
  if (!tint.isValid()) tint = art && !art->failed ? art->tint : QColor(0x33, 0x33, 0x33);
  const bool acc = accelerated();

  // The software renderer runs no shaders: there the gradient stands in for
  // the fog.
  const bool fog = fog_ && acc;
  // A width of 400 gives the gradient floor(50) + 1 = 51 pixels and the fog floor(133.3) + 1 =
  // 134.
  const int k = fog ? 3 : 8;
  const QSize size(std::max(1, int(std::floor(w / k)) + 1), std::max(1, int(std::floor(h / k)) + 1));
  // Both canvases go together, so a change of size is never cross-faded; with exists now false,
  // the draw below runs at once.
  if (canvas_->exists && canvas_->size != size) {
    canvas_->drop();
    before_->drop();
  }

  const Clock::time_point now = Clock::now();
  if (canvas_->exists && (canvas_->art != art || canvas_->tint != tint)) {
    // The old look moves to before_ and fades out on top, while the other canvas takes the new
    // look beneath, at the full opacity it may have lost in an earlier fade. This must precede the
    // drawing, which would overwrite the old look.
    std::swap(canvas_, before_);
    fadeAt_ = now;
    before_->setZ(1);
    canvas_->setZ(0);
    canvas_->setOpacity(1);
  }

  const bool animate = fog && !reducedMotion_;
  Levels levels{};
  const bool valid = levels_ && levels_(levels);
  // Must run before the draw, which reads the drift and bass it advances. Without fog or with
  // reduced motion, both speed and bass ease down to rest.
  const bool moving = motion_.step(now, animate && playing_, valid && animate, levels);

  if (!canvas_->exists || canvas_->art != art || canvas_->tint != tint || canvas_->fog != fog ||
      (moving && now - at_ >= kRedrawEvery)) {
    at_ = now;
    if (fog) {
      canvas_->drawFog(art, tint, size, motion_.drift, motion_.level.group(0, 4));
    } else {
      canvas_->drawGradient(art, tint, size);
    }
  }

  bool again = moving;
  if (before_->exists) {
    const double r = std::chrono::duration<double>(now - fadeAt_) / kFade;
    if (r < 1) {
      // The cube drops fast at first: after 350 ms, r is 0.5 and the old canvas is at 0.125.
      before_->setOpacity(std::pow(1 - r, 3));
      again = true;
    } else {
      before_->drop();
    }
  }
  // paced_ allows one outstanding request; the tick clears it before repainting so that the next
  // pass can ask again. The tick may come after the item is gone, hence the QPointer.
  if (again && pacer() && !paced_) {
    paced_ = true;
    pacer()(this, kFrame, [self = QPointer<Backdrop>(this)] {
      if (!self) return;
      self->paced_ = false;
      self->repaint();
    });
  } else if (again && !pacer() && !next_.isActive()) {
    next_.start(kFrame);
  }
  Q_EMIT drawn();
}

void Backdrop::paintOver(QPainter& painter, const std::function<double(double)>& alpha, const QRectF& overlay) const {
  if (!canvas_->exists || canvas_->fog) return;
  double fade = 0;
  if (before_->exists && !before_->fog) {
    const double r = std::chrono::duration<double>(Clock::now() - fadeAt_) / kFade;
    if (r < 1) fade = std::pow(1 - r, 3);
  }
  backdropOver(painter, canvas_->image, before_->image, fade, alpha, QRectF(0, 0, width(), height()), overlay);
}

}  // namespace vozo::app

#include "moc_backdrop_item.cpp"
