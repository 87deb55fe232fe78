/*
 * Looks up one picture in the artwork cache and paints it over a fill, with an optional glyph,
 * through a scene graph node. Changes to the address, size, variant or cache go through ask(),
 * which drops the old picture and starts again, while changes of look only repaint. A hit is taken
 * at once, and a later answer comes back through arrived(), which fades it in, or decoded(), which
 * does not. The pixels wait in pictureImage_ until updatePaintNode turns them into a texture. That
 * step runs on the render thread while the UI thread is blocked, so both may use the item's
 * fields.
 */
#include "app/kit/art_image.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>

#include <memory>

#include "app/kit/motion_value.h"
#include "app/kit/cover_fallback.h"
#include "app/kit/cover_material.h"
#include "app/kit/icon_item.h"

namespace vozo::app::kit {
namespace {

ArtCache* sharedCache = nullptr;

// The quad with the textures it draws; a picture's texture lives as long as
// the picture is shown.
class CoverNode : public QSGGeometryNode {
 public:
  // Geometry and material are members, and the node's ownership flags are not set, so Qt does not
  // delete them itself. The four points are the corners of one quad.
  CoverNode() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4) {
    setGeometry(&geometry_);
    setMaterial(&material_);
  }
  QSGGeometry geometry_;
  CoverMaterial material_;
  std::unique_ptr<QSGTexture> picture;
  std::unique_ptr<QSGTexture> blank;  // bound while there is no picture
};

}  // namespace

ArtImage::ArtImage(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
}

ArtImage::~ArtImage() = default;

ArtCache* ArtImage::resolvedCache() const {
  // cache_ is a QPointer, so an own cache that has been destroyed reads as null and the shared one
  // is used.
  if (cache_) return cache_;
  return sharedCache;
}

// Only stores the pointer; items that have already asked do not ask again because of it.
void ArtImage::setSharedCache(ArtCache* cache) { sharedCache = cache; }

void ArtImage::setCache(QObject* cache) {
  // An object of another type casts to null, which means the shared cache.
  auto* art = qobject_cast<ArtCache*>(cache);
  if (art == cache_) return;
  cache_ = art;
  Q_EMIT cacheChanged();
  // While QML is still setting properties nothing is asked; componentComplete() then asks once
  // with all of them in place.
  if (isComponentComplete()) ask();
}

void ArtImage::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  Q_EMIT sourceChanged();
  if (isComponentComplete()) ask();
}

void ArtImage::setPx(int px) {
  if (px == px_) return;
  px_ = px;
  Q_EMIT pxChanged();
  if (isComponentComplete()) ask();
}

void ArtImage::setBackdrop(bool on) {
  if (on == backdrop_) return;
  backdrop_ = on;
  Q_EMIT backdropChanged();
  if (isComponentComplete()) ask();
}

// These setters never reach the cache, so the picture and a running fade survive them. The glyph
// is placed again because its name, colour or presence may depend on the new value.
#define VOZO_ART_LOOK(setter, field, type)   \
  void ArtImage::setter(type value) {        \
    if (field == value) return;              \
    field = value;                           \
    Q_EMIT lookChanged();                    \
    placeGlyph();                            \
    update();                                \
  }
VOZO_ART_LOOK(setRadius, radius_, qreal)
VOZO_ART_LOOK(setFill, fill_, Fill)
VOZO_ART_LOOK(setTitle, title_, const QString&)
VOZO_ART_LOOK(setFillColor, fillColor_, const QColor&)
VOZO_ART_LOOK(setFillOpacity, fillOpacity_, qreal)
VOZO_ART_LOOK(setFillFades, fillFades_, bool)
VOZO_ART_LOOK(setGlyph, glyph_, const QString&)
VOZO_ART_LOOK(setGlyphColor, glyphColor_, const QColor&)
#undef VOZO_ART_LOOK

qreal ArtImage::reveal() const {
  // Without a fade the answer is all or nothing: 1 with a picture, 0 without.
  if (fade_) return fade_->value().toDouble();
  return picture_ ? 1 : 0;
}

// The fall-back stays through the fade, since the picture above it is still partly transparent.
bool ArtImage::fallbackShown() const { return !picture_ || fade_; }

std::pair<QColor, QColor> ArtImage::fallbackColours() const {
  // With an empty title, Gradient gives the plain fillColor_, while AlwaysGradient still asks for
  // a gradient.
  const bool gradient = fill_ == AlwaysGradient || (fill_ == Gradient && !title_.isEmpty());
  if (!gradient) return {fillColor_, fillColor_};
  return fallbackGradient(title_.toStdString());
}

void ArtImage::componentComplete() {
  QQuickItem::componentComplete();
  ask();
}

void ArtImage::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  placeGlyph();
  update();
}

void ArtImage::ask() {
  // The old context and fade belong to the previous key, so they go before anything new is asked.
  delete waiting_;
  waiting_ = nullptr;
  delete fade_;
  fade_ = nullptr;
  art_.reset();
  picture_ = nullptr;
  pictureImage_ = {};
  // Set even if no picture follows, so that the node drops the old texture.
  pictureChanged_ = true;
  key_.clear();
  if (!source_.isEmpty()) {
    key_ = source_.toStdString();
    // Source "a.jpg" with px 96 gives "a.jpg#96"; px 0 or less adds no suffix.
    if (px_ > 0) key_ += "#" + std::to_string(px_);
  }
  ArtCache* cache = resolvedCache();
  if (!key_.empty() && cache) {
    ArtworkPtr found = cache->get(key_, backdrop_);
    if (!found) {
      waiting_ = new QObject(this);
      // The entry may also come straight back from watch(); it is then treated as a hit and shown
      // without a fade.
      found = cache->watch(key_, backdrop_, waiting_, [this](const ArtworkPtr& art) { arrived(art); });
    }
    // A bitmap that let its pixels go is shown once they are made again.
    if (found && !backdrop_ && found->bmp && found->bmp->released()) {
      if (!waiting_) waiting_ = new QObject(this);
      // A true result means decoded() will bring the picture, so the entry is held back and
      // waiting_ is kept. On false the entry is taken as it is.
      if (cache->decodeAgain(found, waiting_, [this](const ArtworkPtr& art) { decoded(art); })) found = nullptr;
    }
    if (found) {
      delete waiting_;
      waiting_ = nullptr;
      take(found);
    }
  }
  placeGlyph();
  update();
  Q_EMIT stateChanged();
}

QImage ArtImage::imageOf(const ArtworkPtr& art) const {
  if (!art) return {};
  // The release check in ask() covers only bmp, as this variant reads another image of the entry.
  if (backdrop_) return art->backdrop;
  return art->bmp ? art->bmp->image() : QImage();
}

void ArtImage::decoded(const ArtworkPtr& art) {
  // Deleted later because this runs inside the call that was given this object as its context.
  if (waiting_) waiting_->deleteLater();
  waiting_ = nullptr;
  take(art);
  placeGlyph();
  update();
  Q_EMIT stateChanged();
}

void ArtImage::take(const ArtworkPtr& art) {
  QImage image = imageOf(art);
  // An entry without pixels changes nothing. After ask() that leaves picture_ null, and with
  // waiting_ cleared the item reports failed.
  if (image.isNull()) return;
  art_ = art;
  picture_ = art.get();
  pictureImage_ = std::move(image);
  pictureChanged_ = true;
}

void ArtImage::arrived(const ArtworkPtr& art) {
  if (waiting_) waiting_->deleteLater();
  waiting_ = nullptr;
  take(art);
  // When no usable picture came, no fade is made and the fall-back stays.
  if (picture_) {
    // Parented after construction, so that the animator sees its window.
    fade_ = new MotionValue;
    fade_->setParentItem(this);
    fade_->setParent(this);
    fade_->setMotionName(QStringLiteral("imageFadeIn"));
    connect(fade_, &MotionValue::valueChanged, this, [this] {
      // Only the opacity follows each step; at a reveal of 0.25 the glyph stands at 0.75.
      if (glyphItem_) glyphItem_->setOpacity(1 - reveal());
      update();
      Q_EMIT stateChanged();
    });
    connect(fade_, &MotionValue::atRestChanged, this, [this] {
      if (fade_ && fade_->atRest()) fadeDone();
    });
    fade_->run(0.0, 1.0);
    // Under reduced motion the fade jumps to its end at once.
    if (fade_->atRest()) fadeDone();
  }
  placeGlyph();
  update();
  Q_EMIT stateChanged();
}

void ArtImage::fadeDone() {
  // Lets a repeated call pass without effect.
  if (!fade_) return;
  // This can run from the fade's own signal, so the object must outlive the call. Clearing fade_
  // makes reveal() 1 and fallbackShown() false, and placeGlyph() then removes the glyph.
  fade_->deleteLater();
  fade_ = nullptr;
  placeGlyph();
  update();
  Q_EMIT stateChanged();
}

void ArtImage::placeGlyph() {
  const bool wanted = !glyph_.isEmpty() && fallbackShown();
  if (!wanted) {
    delete glyphItem_;
    glyphItem_ = nullptr;
    return;
  }
  if (!glyphItem_) {
    glyphItem_ = new IconItem;
    glyphItem_->setParentItem(this);
    glyphItem_->setParent(this);
    glyphItem_->setObjectName(QStringLiteral("placeholderGlyph"));
  }
  // The side follows the width alone. An item 100 by 60 gets a glyph of 30 at (35, 15).
  const qreal side = 0.3 * width();
  glyphItem_->setName(glyph_);
  glyphItem_->setColor(glyphColor_);
  glyphItem_->setSize({side, side});
  glyphItem_->setPosition({(width() - side) / 2, (height() - side) / 2});
  glyphItem_->setOpacity(1 - reveal());
}

QSGNode* ArtImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<CoverNode*>(old);
  if (width() <= 0 || height() <= 0 || !window()) {
    // The textures go with the node. Once the item has a size and a window again, a new node is
    // made and filled from art_.
    delete node;
    return nullptr;
  }
  if (!node) {
    node = new CoverNode;
    pictureChanged_ = true;
    // A node made again (the item came back to a window) needs the pixels again.
    if (picture_ && pictureImage_.isNull()) pictureImage_ = imageOf(art_);
  }
  CoverMaterial& m = node->material_;
  // The upload happens once per change of picture, not on each repaint, so the frames of a fade
  // reuse the texture.
  if (pictureChanged_) {
    node->picture.reset();
    if (!pictureImage_.isNull()) {
      node->picture.reset(window()->createTextureFromImage(pictureImage_, QQuickWindow::TextureHasMipmaps));
      node->picture->setFiltering(QSGTexture::Linear);
      node->picture->setMipmapFiltering(QSGTexture::Linear);
      // Kept because the image is dropped next, while coverRect needs its size on every repaint.
      pictureSize_ = pictureImage_.size();
      // The texture holds the pixels now; the cache keeps the encoded bytes.
      pictureImage_ = {};
    }
    pictureChanged_ = false;
  }
  // The material needs some texture bound even without a picture; one clear pixel serves, and
  // imageOpacity is then 0.
  if (!node->picture && !node->blank) {
    QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    node->blank.reset(window()->createTextureFromImage(clear));
  }
  const QSizeF box = size();
  const qreal v = reveal();
  m.texture = node->picture ? node->picture.get() : node->blank.get();
  m.uv = node->picture ? coverRect(pictureSize_, box) : QRectF(0, 0, 1, 1);
  m.size = box;
  // Half the shorter side is the limit: in a box of 100 by 40 a radius of 30 becomes 20.
  m.radius = static_cast<float>(std::min({radius_, box.width() / 2, box.height() / 2}));
  m.imageOpacity = node->picture ? static_cast<float>(v) : 0.f;
  const bool fallback = fallbackShown();
  // With fillOpacity_ 0.8 and a reveal of 0.25, a fading fill is drawn at 0.6. Without fillFades_
  // it stays at 0.8 until the fade ends, then drops to 0.
  m.fillOpacity = fallback ? static_cast<float>(fillOpacity_ * (fillFades_ && picture_ ? 1 - v : 1)) : 0.f;
  std::tie(m.from, m.to) = fallbackColours();
  // The quad's own coordinates run from 0 to 1 over the whole item; the part of the picture to
  // show travels separately in m.uv.
  QSGGeometry::updateTexturedRectGeometry(node->geometry(), QRectF(QPointF(0, 0), box), QRectF(0, 0, 1, 1));
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  return node;
}

}  // namespace vozo::app::kit

#include "moc_art_image.cpp"
