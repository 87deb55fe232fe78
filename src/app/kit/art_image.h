// ArtImage: one picture of the artwork cache, drawn cover-scaled into a
// rounded rectangle by the item itself, over a fall-back fill while there is
// no picture. Covers, filled covers and collection backdrops are all this
// item (Cover.qml, CoverFillFallback.qml, CollectionBackdrop.qml).
//
// It asks the cache once. A picture already cached shows at once, with no
// animation and nothing else made. Otherwise the fall-back shows (with the
// placeholder glyph, when one is named) and the item waits for the cache's
// call; a picture that arrives fades in over the image fade, after which the
// fall-back and the glyph go. A failed picture leaves the fall-back.
//
//   ArtImage { source: url; px: 96; radius: 8; glyph: "music-2"; fillColor: Kit.pal.hover }
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "app/artwork/art_cache.h"

namespace vozo::app::kit {

class MotionValue;
class IconItem;

class ArtImage : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The artwork cache (an ArtCache); when unset, the shared one.
  Q_PROPERTY(QObject* cache READ cache WRITE setCache NOTIFY cacheChanged)
  // The image address; empty shows the fall-back.
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  // The pixel size the picture is decoded at; it is part of the cache key.
  Q_PROPERTY(int px READ px WRITE setPx NOTIFY pxChanged)
  // The blurred backdrop variant of the picture instead of the picture.
  Q_PROPERTY(bool backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
  // The fall-back: `fillColor`, or the title's gradient (Gradient: when the
  // title is not empty; AlwaysGradient: an empty title too).
  Q_PROPERTY(Fill fill READ fill WRITE setFill NOTIFY lookChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY lookChanged)
  Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
  // The fall-back's opacity, and whether it fades out as the picture fades in
  // (else it stays until the picture is fully there).
  Q_PROPERTY(qreal fillOpacity READ fillOpacity WRITE setFillOpacity NOTIFY lookChanged)
  Q_PROPERTY(bool fillFades READ fillFades WRITE setFillFades NOTIFY lookChanged)
  // The placeholder glyph over the fall-back, 0.3 of the item's width.
  Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY lookChanged)
  Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY lookChanged)

  // What is shown: the cache key asked, whether a picture is held, how far it
  // has faded in (1 for a cached one), whether the fade runs and whether the
  // fall-back shows.
  Q_PROPERTY(QString key READ key NOTIFY stateChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
  Q_PROPERTY(qreal reveal READ reveal NOTIFY stateChanged)
  Q_PROPERTY(bool fading READ fading NOTIFY stateChanged)
  Q_PROPERTY(bool fallbackShown READ fallbackShown NOTIFY stateChanged)
  // The cache answered without a picture (or there is no cache to ask).
  Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

 public:
  enum Fill { Colour, Gradient, AlwaysGradient };
  Q_ENUM(Fill)

  explicit ArtImage(QQuickItem* parent = nullptr);
  ~ArtImage() override;

  // The cache every item without its own asks: set once by the application
  // when it makes its cache, and cleared (nullptr) before the cache goes.
  // UI thread only.
  static void setSharedCache(ArtCache* cache);

  QObject* cache() const { return cache_; }
  void setCache(QObject* cache);
  QString source() const { return source_; }
  void setSource(const QString& source);
  int px() const { return px_; }
  void setPx(int px);
  bool backdrop() const { return backdrop_; }
  void setBackdrop(bool on);
  qreal radius() const { return radius_; }
  void setRadius(qreal r);
  Fill fill() const { return fill_; }
  void setFill(Fill f);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QColor fillColor() const { return fillColor_; }
  void setFillColor(const QColor& c);
  qreal fillOpacity() const { return fillOpacity_; }
  void setFillOpacity(qreal o);
  bool fillFades() const { return fillFades_; }
  void setFillFades(bool on);
  QString glyph() const { return glyph_; }
  void setGlyph(const QString& name);
  QColor glyphColor() const { return glyphColor_; }
  void setGlyphColor(const QColor& c);

  QString key() const { return QString::fromStdString(key_); }
  bool loaded() const { return picture_ != nullptr; }
  qreal reveal() const;
  bool fading() const { return fade_ != nullptr; }
  bool fallbackShown() const;
  bool failed() const { return !key_.empty() && !waiting_ && !picture_; }
  // The fall-back's two corners (the same colour twice for a plain fill).
  std::pair<QColor, QColor> fallbackColours() const;

 Q_SIGNALS:
  void cacheChanged();
  void sourceChanged();
  void pxChanged();
  void backdropChanged();
  void lookChanged();
  void stateChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void componentComplete() override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  ArtCache* resolvedCache() const;
  // Asks the cache for the current key, dropping what was shown.
  void ask();
  QImage imageOf(const ArtworkPtr& art) const;
  void take(const ArtworkPtr& art);
  void arrived(const ArtworkPtr& art);
  // A cached picture whose pixels were made again: shown without the fade
  // of a new arrival.
  void decoded(const ArtworkPtr& art);
  void fadeDone();
  void placeGlyph();

  QPointer<ArtCache> cache_;
  QString source_;
  int px_ = 0;
  bool backdrop_ = false;
  qreal radius_ = 0;
  Fill fill_ = Colour;
  QString title_;
  QColor fillColor_{Qt::transparent};
  qreal fillOpacity_ = 1;
  bool fillFades_ = false;
  QString glyph_;
  QColor glyphColor_{Qt::black};

  std::string key_;
  ArtworkPtr art_;                 // the entry held while shown
  QImage pictureImage_;            // its pixels, until the node took them
  QSize pictureSize_;
  const void* picture_ = nullptr;  // identity of the picture shown
  bool pictureChanged_ = false;
  bool failed_ = false;
  MotionValue* fade_ = nullptr;
  IconItem* glyphItem_ = nullptr;
  QObject* waiting_ = nullptr;  // the context of the cache's call; replaced on each ask
};

}  // namespace vozo::app::kit
