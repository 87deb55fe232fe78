// The now-playing backdrop: the playing track's artwork and tint as a calm
// gradient with the blurred artwork over it, or, with `fog` set, a fog in
// the tint's colours that drifts while music plays and swells with the bass.
// It is drawn into a small canvas (one pixel per 8 × 8 points, 3 × 3 for the
// fog under hardware acceleration) that the scene graph stretches over the
// item; a new artwork or tint cross-fades from the old canvas over 700 ms.
// Pointer events pass through it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/artwork/art_cache.h"
#include "app/artwork/backdrop_paint.h"

namespace vozo::app {

class BackdropCanvas;

class Backdrop : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The artwork cache (an ArtCache).
  Q_PROPERTY(QObject* cache READ cache WRITE setCache NOTIFY cacheChanged)
  // The artwork's key without "#backdrop": an address, optionally "#size".
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  // The colour to draw in; when unset, the artwork's own tint.
  Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
  Q_PROPERTY(bool fog READ fog WRITE setFog NOTIFY fogChanged)
  Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
  // The canvas in its own pixels, and whether a cross-fade runs.
  Q_PROPERTY(QSize canvasSize READ canvasSize NOTIFY drawn)
  Q_PROPERTY(bool fading READ fading NOTIFY drawn)

 public:
  using Clock = std::chrono::steady_clock;
  // Fills the player's current spectrum levels; false when there are none.
  using LevelSource = std::function<bool(Levels&)>;

  explicit Backdrop(QQuickItem* parent = nullptr);
  ~Backdrop() override;

  QObject* cache() const { return cache_; }
  void setCache(QObject* cache);
  QString source() const { return source_; }
  void setSource(const QString& source);
  QColor tint() const { return tint_; }
  void setTint(const QColor& tint);
  bool fog() const { return fog_; }
  void setFog(bool fog);
  bool playing() const { return playing_; }
  void setPlaying(bool playing);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduce);
  QSize canvasSize() const;
  bool fading() const;

  void setLevelSource(LevelSource levels) { levels_ = std::move(levels); }

  // Who times the moving fog's next frame: the application hands its one
  // frame clock here at start, so that the fog's frames fall on the same
  // ticks as the other moving painters' instead of adding frames of their
  // own. `fire` runs at the tick; `key` names the asker. Without a pacer,
  // each backdrop keeps its own timer. UI thread.
  using Pacer = std::function<void(const void* key, std::chrono::nanoseconds after, std::function<void()> fire)>;
  static void setPacer(Pacer pacer);
  const BackdropMotion& motion() const { return motion_; }

  // Paints the gradient canvas again under an overlay (the queue wall), in
  // strips whose opacity is alpha(strip centre / overlay height); `overlay`
  // is in this item's coordinates. The fog lives on the graphics card and is
  // not repainted this way.
  void paintOver(QPainter& painter, const std::function<double(double)>& alpha, const QRectF& overlay) const;

 Q_SIGNALS:
  void cacheChanged();
  void sourceChanged();
  void tintChanged();
  void fogChanged();
  void playingChanged();
  void reducedMotionChanged();
  void drawn();

 protected:
  void updatePolish() override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void repaint();
  bool accelerated() const;

  QPointer<ArtCache> cache_;
  QString source_;
  QColor tint_;
  bool fog_ = false;
  bool playing_ = false;
  bool reducedMotion_ = false;
  LevelSource levels_;

  BackdropCanvas* canvas_;  // children of this item
  BackdropCanvas* before_;
  Clock::time_point fadeAt_;
  Clock::time_point at_;
  BackdropMotion motion_;
  QTimer next_;
  bool paced_ = false;  // a frame is asked of the pacer
  std::string pending_;  // the key a watcher waits for
};

}  // namespace vozo::app
