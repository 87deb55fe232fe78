/*
 * Draws the record player and the cassette of the now-playing view. RetroPicture shows a still
 * picture as a texture, RetroShadow a blurred box, and the two RetroLayer subclasses paint the
 * parts that move or take the track's colours. A layer's frame passes through updatePaintNode,
 * which copies the playhead, tint and cover, and then paint, which works from those copies and
 * places its shapes by fractions of one width W. While playing, a spinning layer asks for its own
 * next frame; otherwise setters and player signals cause the repaints.
 */
#include "app/views/nowplaying/retro_views.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "app/core/app.h"
#include "app/core/frame_clock.h"
#include "app/core/player_state.h"
#include "app/kit/kit.h"
#include "app/kit/retro_pictures.h"
#include "app/retro/cassette_art.h"
#include "app/retro/players.h"
#include "app/retro/render.h"
#include "app/retro/shading.h"
#include "app/retro/turntable_art.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono;

// An empty string means the plain cover, with no player drawn.
QString RetroStyle::playerFor(const QString& style) const {
  switch (retro::playerFor(style.toStdString())) {
    case retro::playerKind::turntable:
      return QStringLiteral("turntable");
    case retro::playerKind::cassette:
      return QStringLiteral("cassette");
    case retro::playerKind::cover:
      break;
  }
  return QString();
}

namespace {

// Replaces the colour's alpha rather than multiplying it, so callers that want to keep the
// colour's own alpha multiply first. The clamp keeps the value in the range Qt accepts.
QColor withAlpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

// The rendered pictures' textures, one per window and picture: made on the
// render thread at the first frame that shows them and dropped with the
// window's scene graph.
class pictureTextures : public QObject {
 public:
  static QSGTexture* of(QQuickWindow* win, const QImage& img) {
    // Shared by every RetroPicture, so two items showing the same picture in one window use a
    // single texture. Textures belong to one window's scene graph and cannot be shared between
    // windows.
    static std::map<QQuickWindow*, pictureTextures*> all;
    auto it = all.find(win);
    if (it == all.end()) {
      auto* made = new pictureTextures;
      it = all.emplace(win, made).first;
      // The direct connection runs this on the thread that emits the signal, the render thread,
      // while the graphics context still exists; a queued call would come too late to free the
      // textures. The next frame then finds no entry and makes new ones.
      QObject::connect(win, &QQuickWindow::sceneGraphInvalidated, made, [win] {
        auto found = all.find(win);
        if (found == all.end()) return;
        found->second->drop();
        found->second->deleteLater();
        all.erase(found);
      }, Qt::DirectConnection);
      // Covers a window that goes away with its entry still present. Removing the entry also keeps
      // a later window at the same address from finding textures that are not its own.
      QObject::connect(win, &QObject::destroyed, made, [win] {
        auto found = all.find(win);
        if (found == all.end()) return;
        found->second->drop();
        delete found->second;
        all.erase(found);
      }, Qt::DirectConnection);
    }
    // The key is the address of the pixels, which implicitly shared copies of a QImage have in
    // common. It holds as long as a picture's pixels stay in memory and unchanged. A new key
    // starts as null, which is what triggers the upload below.
    QSGTexture*& t = it->second->textures_[img.constBits()];
    if (!t)
      t = win->createTextureFromImage(
          img, QQuickWindow::CreateTextureOptions{QQuickWindow::TextureHasAlphaChannel, QQuickWindow::TextureHasMipmaps});
    return t;
  }

 private:
  void drop() {
    for (auto& [key, t] : textures_) delete t;
    textures_.clear();
  }
  std::map<const void*, QSGTexture*> textures_;
};

}  // namespace

// ---- RetroPicture

RetroPicture::RetroPicture(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

// An unknown name, like an empty one, clears the image, and updatePaintNode then removes the node.
void RetroPicture::setPicture(const QString& p) {
  if (p == picture_) return;
  picture_ = p;
  if (p == QLatin1String("deck")) image_ = kit::turntableForView().deck;
  else if (p == QLatin1String("cassette")) image_ = kit::cassetteForView().cassette;
  else image_ = QImage();
  Q_EMIT pictureChanged();
  update();
}

// Runs on the render thread while the GUI thread waits, so the item's fields can be read here.
QSGNode* RetroPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGImageNode*>(old);
  if (image_.isNull() || width() <= 0 || height() <= 0) {
    // A node that is not returned must be deleted here, or it would leak; deleting null does
    // nothing.
    delete node;
    return nullptr;
  }
  if (!node) {
    node = window()->createImageNode();
    // The texture belongs to pictureTextures. If the node owned it, deleting one item's node would
    // free a texture that other items still draw.
    node->setOwnsTexture(false);
  }
  QSGTexture* t = pictureTextures::of(window(), image_);
  // Set on each update, since a reused node may still carry the texture of the previous picture.
  node->setTexture(t);
  node->setFiltering(QSGTexture::Linear);
  // The picture is usually shown smaller than its pixels; blending between mipmap levels keeps
  // fine detail from shimmering as the size changes.
  node->setMipmapFiltering(QSGTexture::Linear);
  node->setRect(QRectF(0, 0, width(), height()));
  return node;
}

// ---- RetroShadow

RetroShadow::RetroShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &RetroShadow::shapeChanged, this, [this] { update(); });
}

void RetroShadow::setRadius(qreal r) {
  if (r == radius_) return;
  radius_ = r;
  Q_EMIT shapeChanged();
}

void RetroShadow::setMargin(qreal m) {
  if (m == margin_) return;
  margin_ = m;
  Q_EMIT shapeChanged();
}

void RetroShadow::paint(QPainter* p) {
  const QSizeF size(width(), height());
  if (size.isEmpty()) return;
  // A quarter of the size is plenty for a blur this soft, and 16 times less
  // to blur.
  constexpr double kScale = 0.25;
  // Blurring is the costly step, so its result is kept between paints.
  if (blurred_.isNull() || blurredFor_ != size || blurredRadius_ != radius_) {
    blurs++;
    const int w = std::max(1, int(std::ceil(size.width() * kScale)));
    const int h = std::max(1, int(std::ceil(size.height() * kScale)));
    QImage box(w, h, QImage::Format_RGBA8888_Premultiplied);
    box.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the pixels of the box are read below.
      QPainter bp(&box);
      bp.setRenderHint(QPainter::Antialiasing);
      // With the painter scaled, the shape is given in item pixels. An item of 400 × 400 with a
      // margin of 60 draws a box from 72 to 328 across and from 102 to 358 down, into an image of
      // 100 × 100.
      bp.scale(kScale, kScale);
      // The element's box, 30 px down and 12 px in on every side.
      const QRectF shape = QRectF(margin_, margin_, size.width() - 2 * margin_, size.height() - 2 * margin_)
                               .translated(0, 30)
                               .adjusted(12, 12, -12, -12);
      // The corner shrinks by the same 12 px as the box, so it stays parallel to the element's
      // corner; a radius under 12 gives square corners.
      const double r = std::max(0.0, radius_ - 12);
      bp.setPen(Qt::NoPen);
      bp.setBrush(QColor(0, 0, 0, 153));
      bp.drawRoundedRect(shape, r, r);
    }
    retro::Image src;
    src.width = w;
    src.height = h;
    // A copy in one block works because four bytes a pixel leave no padding at the end of a QImage
    // row.
    src.pixels.assign(box.constBits(), box.constBits() + size_t(w) * h * 4);
    // Three box passes of radius 7 at a quarter of the size: a Gaussian of
    // about 30 px, what a blur of 60 asks for.
    const retro::Image soft = retro::blurAlpha(src, 7);
    // The QImage made from soft's buffer does not own it, and soft ends with this block; copy
    // gives the picture its own pixels.
    blurred_ = QImage(soft.pixels.data(), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied).copy();
    blurredFor_ = size;
    blurredRadius_ = radius_;
  }
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(QRectF(QPointF(0, 0), size), blurred_);
}

// ---- RetroLayer

RetroLayer::RetroLayer(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Held as a replaceable function, so a layer can be driven by another clock. Without an app or a
  // player it gives the default playhead.
  playhead = [] {
    retroPlayhead h;
    App* a = App::instance();
    if (!a || !a->pl()) return h;
    const auto& pl = a->pl();
    h.position = duration<double>(pl->Position()).count();
    h.duration = duration<double>(pl->Duration()).count();
    h.playing = pl->Playing();
    return h;
  };
  reducedMotion = [] { return kit::Kit::instance() && kit::Kit::instance()->reduceMotion(); };
  if (App* a = App::instance()) {
    // A paused layer asks for no frames, so a pause, a seek or a new duration has to request the
    // repaint itself.
    connect(a->ps(), &PlayerState::playingChanged, this, [this] { update(); });
    connect(a->ps(), &PlayerState::seeked, this, [this] { update(); });
    connect(a->ps(), &PlayerState::durChanged, this, [this] { update(); });
  }
  if (kit::Kit* k = kit::Kit::instance()) connect(k, &kit::Kit::reduceMotionChanged, this, [this] { update(); });
}

void RetroLayer::setAddress(const QString& a) {
  if (a == address_) return;
  address_ = a;
  // The old cover goes at once, so that it is not shown under the new address while the new one
  // loads.
  cover_ = QImage();
  watchArt();
  Q_EMIT addressChanged();
  update();
}

void RetroLayer::setTint(const QColor& c) {
  if (c == tint_) return;
  tint_ = c;
  Q_EMIT tintChanged();
  update();
}

// The now-playing artwork's own key, so the picture is the one already
// loaded for the plain cover.
void RetroLayer::watchArt() {
  // Each call makes the earlier tickets stale, so an artwork that arrives late for a previous
  // address is ignored. The number goes up even when the address is empty, which cancels a pending
  // answer too.
  const int ticket = ++artTicket_;
  App* a = App::instance();
  if (address_.isEmpty() || !a || !a->artCache()) return;
  const std::string key = address_.toStdString() + "#600";
  auto take = [this](const ArtworkPtr& art) {
    cover_ = art && art->bmp ? art->bmp->image() : QImage();
    update();
  };
  // Artwork returned directly is used right away; otherwise the callback delivers it.
  if (ArtworkPtr art = a->artCache()->watch(key, false, this, [this, ticket, take](const ArtworkPtr& art) {
        if (ticket == artTicket_) take(art);
      }))
    take(art);
}

// With a threaded render loop, paint runs after the GUI thread has been released, so the values it
// needs are copied here while that thread is still blocked. One frame thus uses one playhead
// throughout: the label's angle and the arm's position belong to the same moment.
QSGNode* RetroLayer::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
  frame_ = playhead ? playhead() : retroPlayhead{};
  reduced_ = reducedMotion && reducedMotion();
  frameTint_ = tint_;
  frameCover_ = cover_;
  return QQuickPaintedItem::updatePaintNode(old, data);
}

double RetroLayer::dpr() const { return window() ? window()->effectiveDevicePixelRatio() : 1; }

// Gives the cover as a square of side device pixels, cut from the middle: a cover of 600 × 400
// loses 100 px left and right. The scaled picture is kept because smooth scaling on every frame of
// a spin would be slow. Without a cover the result is null, which callers test before drawing.
const QImage& RetroLayer::coverAt(int side) {
  const qint64 key = frameCover_.cacheKey();
  if (frameCover_.isNull()) {
    coverScaled_ = QImage();
  } else if (key != coverScaledKey_ || side != coverScaledSide_) {
    // The shorter side sets the square, so the cover is cropped and not stretched.
    const int s = std::min(frameCover_.width(), frameCover_.height());
    const QImage square =
        frameCover_.copy((frameCover_.width() - s) / 2, (frameCover_.height() - s) / 2, s, s);
    coverScaled_ = square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    coverScaledKey_ = key;
    coverScaledSide_ = side;
  }
  return coverScaled_;
}

// The angle comes from the playback position and is not added up frame by frame, so dropped frames
// cause no drift, and a pause holds the record where it is. Calling this during paint is also what
// keeps the animation going: with reduced motion or while paused it asks for no further frame.
double RetroLayer::spinning(double degreesPerSecond) {
  if (reduced_) return 0;
  if (frame_.playing) askFrame(this, next_, FrameClock::kFrame);
  return retro::spinAngle(frame_.position, degreesPerSecond, false);
}

// ---- TurntableLayer

TurntableLayer::TurntableLayer(QQuickItem* parent) : RetroLayer(parent) {
  const kit::turntableImages& art = kit::turntableForView();
  arm_ = art.arm;
  armShadow_ = art.armShadow;
}

void TurntableLayer::setV(qreal v) {
  if (v == v_) return;
  v_ = v;
  Q_EMIT vChanged();
  update();
}

// The spring value is copied first, for the same reason as the base class's frame fields.
QSGNode* TurntableLayer::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
  frameV_ = v_;
  return RetroLayer::updatePaintNode(old, data);
}

// Does the work that depends on the width alone, so that painting a frame only has to draw.
void TurntableLayer::prepare(double w) {
  if (w == preparedFor_) return;
  const double scale = dpr();
  const kit::turntableImages& art = kit::turntableImagesOnce();
  // Sized in device pixels, so the arm stays sharp: at a width of 500 and a ratio of 2 it becomes
  // 830 × 170. The minimum of 1 keeps a tiny item from asking for an empty image.
  const QSize armSize(std::max(1, int(std::lround(0.83 * w * scale))), std::max(1, int(std::lround(0.17 * w * scale))));
  // Scales from the full picture each time, not from the last scaled one, so repeated resizing
  // does not blur the arm.
  arm_ = art.arm.scaled(armSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  armShadow_ = art.armShadow.scaled(armSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The captions: bold, spaced by 0.08 of their size, shaped once per width.
  auto shaped = [](const QString& text, double size) {
    QFont f(QStringLiteral("Inter"));
    // Pixel sizes are whole numbers above zero, hence the rounding and the minimum; the letter
    // spacing keeps the exact size. At a width of 500, START is 8 px with 0.64 px between letters.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.08 * size);
    QStaticText t(text);
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the text out with the font it will be drawn with; drawing with another font would lay
    // it out again, so the font is returned along with the text.
    t.prepare(QTransform(), f);
    return std::pair(t, f);
  };
  std::tie(start_, startFont_) = shaped(QStringLiteral("START"), 0.016 * w);
  std::tie(s33_, speedFont_) = shaped(QStringLiteral("33"), 0.015 * w);
  // Both speeds have the same size, so they share one font.
  std::tie(s45_, speedFont_) = shaped(QStringLiteral("45"), 0.015 * w);
  captionShapes++;
  preparedFor_ = w;
}

void TurntableLayer::paint(QPainter* painter) {
  paints++;
  QPainter& p = *painter;
  const double W = width();
  if (W <= 0) return;
  prepare(W);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setPen(Qt::NoPen);

  // The label, turning with the record.
  const QPointF c(retro::platterCentre.x * W, retro::platterCentre.y * W);
  const double R = retro::labelRadius * W;
  labelAngle = spinning(retro::kRecordDegreesPerSecond);
  QPainterPath circle;
  circle.addEllipse(c, R, R);
  p.save();
  // Moves the origin to the label's centre, turns, and moves back, so what follows can use plain
  // item coordinates.
  p.translate(c);
  p.rotate(labelAngle);
  p.translate(-c);
  p.setClipPath(circle);
  p.fillPath(circle, frameTint_);
  // The diameter in device pixels, rounded up so that the cover is not enlarged when drawn.
  const QImage& cover = coverAt(int(std::ceil(2 * R * dpr())));
  if (!cover.isNull())
    p.drawImage(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), cover);
  else
    p.fillRect(QRectF(c.x() - R, c.y() - 0.16 * R, 2 * R, 0.32 * R), QColor(255, 255, 255, 56));
  // Ends the rotation and the clip, so the light effects drawn next do not turn with the label.
  p.restore();

  // Gloss, standing still: 135°, from the top left to the bottom right.
  QLinearGradient gloss(c - QPointF(R, R), c + QPointF(R, R));
  gloss.setColorAt(0, QColor(255, 255, 255, 31));
  gloss.setColorAt(1, QColor(0, 0, 0, 46));
  p.fillPath(circle, gloss);
  // The label's edge.
  QRadialGradient edge(c, R);
  edge.setColorAt(0, QColor(0, 0, 0, 0));
  // Clear out to 82 % of the radius; the darkening lies wholly in the outer ring.
  edge.setColorAt(0.82, QColor(0, 0, 0, 0));
  edge.setColorAt(1, QColor(0, 0, 0, 89));
  p.fillPath(circle, edge);

  // The spindle and its shadow.
  const double D = 0.011 * W;
  {
    // The shadow falls to the lower right, matching the highlight on the pin, which sits up and to
    // the left of its centre.
    const QPointF sc = c + QPointF(0.4 * D, 0.6 * D);
    QRadialGradient shade(sc, 1.6 * D);
    shade.setColorAt(0, QColor(0, 0, 0, 128));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shade);
    p.drawEllipse(sc, 1.6 * D, 1.6 * D);
    const QRectF box(c.x() - D, c.y() - D, 2 * D, 2 * D);
    QRadialGradient pin(QPointF(box.left() + 0.35 * box.width(), box.top() + 0.3 * box.height()), D);
    pin.setColorAt(0, QColor(0xff, 0xff, 0xff));
    pin.setColorAt(0.45, QColor(0xa5, 0xa5, 0xac));
    pin.setColorAt(1, QColor(0x34, 0x34, 0x3a));
    p.setBrush(pin);
    p.drawEllipse(c, D, D);
  }

  // The lamp, fading with the playing spring.
  const double I = retro::clamp01(frameV_);
  // Below one percent the lamp would be invisible, so its gradients are skipped.
  if (I > 0.01) {
    const QPointF lc(retro::lampCentre.x * W, retro::lampCentre.y * W);
    QRadialGradient glow(lc, 0.06 * W);
    glow.setColorAt(0, withAlpha(QColor(255, 70, 40), 0.75 * I));
    glow.setColorAt(0.3, withAlpha(QColor(255, 60, 30), 0.25 * I));
    glow.setColorAt(1, QColor(255, 60, 30, 0));
    p.setBrush(glow);
    p.drawEllipse(lc, 0.06 * W, 0.06 * W);
    p.setBrush(withAlpha(QColor(255, 190, 160), I));
    p.drawEllipse(lc, 0.009 * W, 0.009 * W);
  }

  // The tonearm and its shadow, which falls farther while the arm is lifted.
  const double played = retro::playedFraction(frame_.position, frame_.duration);
  // Takes the raw spring value, not the clamped one used for the lamp, so a spring that overshoots
  // reaches the arm's angle.
  armAngle = retro::tonearmDegrees(played, frameV_);
  const QPointF pivot(retro::armPivot.x * W, retro::armPivot.y * W);
  // At a width of 500 the shadow lies 13 px lower than the arm when lifted (spring at 0) and 5 px
  // lower when down (spring at 1).
  const double o = (0.01 + 0.016 * (1 - frameV_)) * W;
  // Places the picture so that the arm's pivot falls on the painter's origin; the rotation below
  // then turns it about that point. The size has to match the proportions used in prepare.
  const QRectF armBox(-retro::armOrigin.x * W, -retro::armOrigin.y * W, 0.83 * W, 0.17 * W);
  // The shadow comes first, so the arm is painted over it.
  const std::pair<QPointF, const QImage*> arms[] = {{pivot + QPointF(0.7 * o, o), &armShadow_}, {pivot, &arm_}};
  for (const auto& [anchor, image] : arms) {
    p.save();
    p.translate(anchor);
    p.rotate(armAngle);
    p.drawImage(armBox, *image);
    p.restore();
  }

  // Captions, centred on their points.
  auto caption = [&](const QStaticText& t, const QFont& f, retro::point at, QColor colour) {
    p.setFont(f);
    p.setPen(colour);
    const QSizeF s = t.size();
    p.drawStaticText(QPointF(at.x * W - s.width() / 2, at.y * W - s.height() / 2), t);
  };
  caption(start_, startFont_, retro::startCaption, QColor(0, 0, 0, 140));
  caption(s33_, speedFont_, retro::caption33, QColor(255, 255, 255, 191));
  caption(s45_, speedFont_, retro::caption45, QColor(255, 255, 255, 115));
  // The captions leave a pen set, which would outline the speed light.
  p.setPen(Qt::NoPen);

  // The speed light: lit while playing, dark at once on a pause.
  speedLit = frame_.playing;
  const QPointF sp(retro::speedIndicator.x * W, retro::speedIndicator.y * W);
  const QColor lit(0xff, 0x6a, 0x4a), dark(0x4a, 0x1d, 0x18);
  if (speedLit) {
    QRadialGradient glow(sp, 0.012 * W);
    glow.setColorAt(0, withAlpha(lit, 0.6));
    glow.setColorAt(1, withAlpha(lit, 0));
    p.setBrush(glow);
    p.drawEllipse(sp, 0.012 * W, 0.012 * W);
  }
  p.setBrush(speedLit ? lit : dark);
  p.drawEllipse(sp, 0.0035 * W, 0.0035 * W);
}

// ---- CassetteLayer

CassetteLayer::CassetteLayer(QQuickItem* parent) : RetroLayer(parent) { hub_ = kit::cassetteForView().hub; }

void CassetteLayer::setOver(bool o) {
  if (o == over_) return;
  over_ = o;
  Q_EMIT overChanged();
  update();
}

// The width that all fractions are taken from, for an item that covers only part of the cassette;
// at 0 the item's own width is used.
void CassetteLayer::setUnit(qreal u) {
  if (u == unit_) return;
  unit_ = u;
  Q_EMIT overChanged();
  update();
}

void CassetteLayer::paint(QPainter* painter) {
  paints++;
  const double W = unit_ > 0 ? unit_ : width();
  if (W <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setPen(Qt::NoPen);
  if (over_)
    paintOver(*painter, W);
  else
    paintUnder(*painter, W);
}

// Beneath the shell: this item covers the tape window alone, so its origin
// is the window's corner.
void CassetteLayer::paintUnder(QPainter& p, double W) {
  if (W != preparedFor_) {
    // The hub is kHubPixels wide on a cassette 1024 wide, scaled here to W and then to device
    // pixels.
    const int side = std::max(1, int(std::lround(double(retro::kHubPixels) / 1024 * W * dpr())));
    hub_ = kit::cassetteImagesOnce().hub.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    preparedFor_ = W;
  }
  // Lets the rest of this method use coordinates of the whole cassette. It is set before the save
  // below, so it still holds for the hubs after the restore.
  p.translate(-retro::windowRect[0] * W, -retro::windowRect[1] * W);
  const QRectF window(retro::windowRect[0] * W, retro::windowRect[1] * W, retro::windowRect[2] * W,
                      retro::windowRect[3] * W);
  const double wr = retro::windowCornerRadius * W;
  p.setBrush(QColor(0x15, 0x15, 0x17));
  p.drawRoundedRect(window, wr, wr);

  QPainterPath clip;
  clip.addRoundedRect(window, wr, wr);
  p.save();
  p.setClipPath(clip);
  const double played = retro::playedFraction(frame_.position, frame_.duration);
  const double a = retro::kBareHub * W;
  // The conic sheen starts at 90° + sheenAngle, clockwise from 3 o'clock on
  // screen; Qt's conical gradient turns the other way, so its angle is
  // negated and its stops mirrored.
  const double sheenStart = 90 + retro::sheenAngle * 180 / std::numbers::pi;
  const std::pair<double, int> sheenStops[] = {{0, 0}, {0.25, 56}, {0.4, 0}, {0.6, 0}, {0.75, 41}, {0.9, 0}};
  for (int reel = 0; reel < 2; reel++) {
    // The tape moves from the left reel to the right: a quarter of the way through, the left holds
    // 0.75 and the right 0.25.
    const double f = reel == 0 ? 1 - played : played;
    const double w = retro::tapePackRadius(f) * W;
    (reel == 0 ? leftPack : rightPack) = w / W;
    const QPointF c(retro::reelCentres[reel].x * W, retro::reelCentres[reel].y * W);
    QRadialGradient shade(c + QPointF(2, 3), w + 6);
    shade.setColorAt(0, QColor(0, 0, 0, 153));
    // Solid beneath the pack, then fading over the last 6 px: for a pack radius of 54 the fade
    // starts at 54 / 60 = 0.9.
    shade.setColorAt(w / (w + 6), QColor(0, 0, 0, 153));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shade);
    p.drawEllipse(c + QPointF(2, 3), w + 6, w + 6);
    p.setBrush(QColor(0x2c, 0x1e, 0x16));
    p.drawEllipse(c, w, w);
    QConicalGradient sheen(c, -sheenStart);
    // Mirroring turns the stop at 0.25 into one at 0.75. The stop at 0 lands on 1, so the line
    // below adds its twin at 0, and the sheen meets itself without a seam.
    for (const auto& [t, alpha] : sheenStops) sheen.setColorAt(1 - t, QColor(255, 220, 190, alpha));
    sheen.setColorAt(0, QColor(255, 220, 190, 0));
    p.setBrush(sheen);
    p.drawEllipse(c, w, w);
    // Without this, each ring would be filled with the sheen again.
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 5; k++) {
      // Five rings at sixths of the way from the bare hub to the edge: with 12 and 72 px they lie
      // at 22, 32, 42, 52 and 62. They draw closer together as the pack shrinks.
      const double r = a + (w - a) * k / 6;
      p.setPen(QPen(QColor(0, 0, 0, k % 2 ? 46 : 31), 0.5));
      p.drawEllipse(c, r, r);
    }
    p.setPen(QPen(QColor(0, 0, 0, 128), 1));
    p.drawEllipse(c, w, w);
    // The next reel's filled circles must not get this outline.
    p.setPen(Qt::NoPen);
  }
  // Lifts the window's clip, so the hubs are drawn whole.
  p.restore();

  // The hubs turn together.
  hubAngle = spinning(retro::kHubDegreesPerSecond);
  const double side = double(retro::kHubPixels) / 1024 * W;
  for (const retro::point& at : retro::reelCentres) {
    const QPointF c(at.x * W, at.y * W);
    p.save();
    p.translate(c);
    p.rotate(hubAngle);
    p.drawImage(QRectF(-side / 2, -side / 2, side, side), hub_);
    p.restore();
  }
}

// Over the shell: the label's coloured band and the cover square.
void CassetteLayer::paintOver(QPainter& p, double W) {
  const QRectF label(retro::labelRect[0] * W, retro::labelRect[1] * W, retro::labelRect[2] * W,
                     retro::labelRect[3] * W);
  QPainterPath clip;
  clip.addRoundedRect(label, retro::labelCornerRadius * W, retro::labelCornerRadius * W);
  p.save();
  p.setClipPath(clip);
  const QColor tint = frameTint_;
  // The alpha is 88 % of the tint's own, so a translucent tint stays translucent. The pale stripe
  // below starts at 0.418, exactly where this one ends.
  p.fillRect(QRectF(0.06 * W, 0.398 * W, 0.88 * W, 0.02 * W), withAlpha(tint, tint.alphaF() * 0.88));
  QColor pale = tint;
  // Moves each channel 40 % of the way to white: 0.5 becomes 0.7.
  pale.setRgbF(tint.redF() + (1 - tint.redF()) * 0.4f, tint.greenF() + (1 - tint.greenF()) * 0.4f,
               tint.blueF() + (1 - tint.blueF()) * 0.4f, tint.alphaF());
  p.fillRect(QRectF(0.06 * W, 0.418 * W, 0.88 * W, 0.012 * W), withAlpha(pale, pale.alphaF() * 0.88));
  p.restore();

  const QRectF square(0.088 * W, 0.262 * W, 0.095 * W, 0.095 * W);
  // The tint fills the square first, so it shows in place of a missing cover and through a
  // translucent one.
  p.fillRect(square, tint);
  const QImage& cover = coverAt(int(std::ceil(square.width() * dpr())));
  if (!cover.isNull()) p.drawImage(square, cover);
  // Drawn last, so the cover does not hide the inner half of the outline.
  p.setPen(QPen(QColor(0, 0, 0, 64), 0.75));
  p.setBrush(Qt::NoBrush);
  p.drawRect(square);
}

}  // namespace vozo::app

#include "moc_retro_views.cpp"
