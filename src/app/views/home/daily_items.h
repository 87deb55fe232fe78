// The painters of the home feed's own cards: the daily card's backdrop and
// record, the day cover, the station mode glow and the level bars of their
// play buttons. Each repaints only when its inputs change, and asks for
// frames only while something it draws moves.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <string>

#include "app/artwork/art_cache.h"
#include "app/artwork/bar_state.h"

namespace vozo::app {

// One artwork of the cache by key, waking its owner once when it arrives.
class ArtWatch {
 public:
  // The artwork for key (empty: none), with its blurred backdrop when asked.
  ArtworkPtr get(QObject* owner, const QString& key, bool backdrop, std::function<void()> arrived);

 private:
  std::string pending_;
};

// The colours of dailyColors for a key's artwork, for the views that fade
// to them: {deep, mid, light} follow the artwork once it arrives.
class DailyArtPaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QColor artDeep READ artDeep NOTIFY artChanged)
  Q_PROPERTY(QColor artMid READ artMid NOTIFY artChanged)
  Q_PROPERTY(QColor artLight READ artLight NOTIFY artChanged)
  Q_PROPERTY(QColor deep MEMBER deep_ NOTIFY coloursChanged)
  Q_PROPERTY(QColor mid MEMBER mid_ NOTIFY coloursChanged)
  Q_PROPERTY(QColor light MEMBER light_ NOTIFY coloursChanged)

 public:
  explicit DailyArtPaint(QQuickItem* parent = nullptr);
  QString source() const { return source_; }
  void setSource(const QString& source);
  QColor artDeep() const;
  QColor artMid() const;
  QColor artLight() const;

 Q_SIGNALS:
  void sourceChanged();
  void artChanged();
  void coloursChanged();

 protected:
  const QImage* backdropBitmap() const { return art_ && !art_->backdrop.isNull() ? &art_->backdrop : nullptr; }
  ArtworkPtr art_;
  QColor deep_, mid_, light_;

 private:
  void fetch();
  QString source_;
  ArtWatch watch_;
};

class DailyLayer;

// The daily card's background: it steps the record's spin with the frame
// time and paints the backdrop and the day numeral. What moves (the glow
// behind the record, the rings and the sweep) is a shader layer above the
// painted still part, which repaints only when the colours, the artwork,
// the size or the numeral change.
class DailyBackdrop : public DailyArtPaint {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double sweep MEMBER sweep_ NOTIFY motionChanged)
  Q_PROPERTY(double engagement MEMBER engagement_ NOTIFY motionChanged)
  Q_PROPERTY(bool playing MEMBER playing_ NOTIFY motionChanged)
  Q_PROPERTY(bool hovered MEMBER hovered_ NOTIFY motionChanged)
  Q_PROPERTY(bool stack MEMBER stack_ NOTIFY motionChanged)
  Q_PROPERTY(bool numeral MEMBER numeral_ NOTIFY inputsChanged)
  Q_PROPERTY(int day MEMBER day_ NOTIFY inputsChanged)
  Q_PROPERTY(bool reducedMotion MEMBER reducedMotion_ NOTIFY motionChanged)
  // Whether it asks for frames: only while the record moves.
  Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

 public:
  explicit DailyBackdrop(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  bool animating() const { return frames_.isActive(); }

 Q_SIGNALS:
  void inputsChanged();
  void motionChanged();
  void animatingChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  // Steps the spin on a frame; the rings move when it crosses a pixel.
  void advance();
  // Hands the moving parts to the layer.
  void showLayer();
  double sweep_ = 0, engagement_ = 0;
  bool playing_ = false, hovered_ = false, stack_ = false, numeral_ = false, reducedMotion_ = false;
  int day_ = 1;
  QTimer frames_;
  double ripple_ = 0;  // the whole pixels of the spin's ripple last seen
  DailyLayer* layer_;
  // The still layer (and the numeral), kept until what it shows changes.
  QImage base_;
  QList<QVariant> baseKey_;
};

// A still picture as a layer of its own, for parts that move by their
// item's transform rather than by painting again.
class StillLayer : public QQuickPaintedItem {
 public:
  explicit StillLayer(QQuickItem* parent);
  void show(QImage image);
  void paint(QPainter* painter) override;

 private:
  QImage image_;
};

// The record of the daily stack: its label is the first song's cover, turned
// by the shared spin. The disc, the label and the spindle are painted once
// each; a turn only rotates the label's layer.
class DailyRecord : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
  // The angle the label shows, for tests.
  Q_PROPERTY(double angle READ angle NOTIFY turned)

 public:
  explicit DailyRecord(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QString source() const { return source_; }
  void setSource(const QString& source);
  bool animating() const { return frames_.isActive(); }
  double angle() const { return angle_; }
  // Follows the spin on the next frame: for a change of what drives it.
  Q_INVOKABLE void follow() { polish(); }

 Q_SIGNALS:
  void sourceChanged();
  void animatingChanged();
  void turned();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;

 private:
  void fetch();
  // Lays out and paints the label and the spindle for the size and the art.
  void layers();
  // Turns the label to the spin's angle; asks for frames while it turns.
  void turn();
  QString source_;
  ArtWatch watch_;
  ArtworkPtr art_;
  QTimer frames_;
  double angle_ = 0;
  // The disc below the label, the same at every angle, kept per size.
  QImage disc_;
  StillLayer* label_;
  StillLayer* spindle_;
  QList<QVariant> labelKey_, spindleKey_;
};

// The day cover's face behind its numeral.
class DayCoverPaint : public DailyArtPaint {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit DayCoverPaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

// A station mode card's glow under the pointer, in its artwork's colours.
class StationGlow : public DailyArtPaint {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double level MEMBER level_ NOTIFY inputsChanged)
  Q_PROPERTY(double glowX MEMBER glowX_ NOTIFY inputsChanged)
  Q_PROPERTY(double glowY MEMBER glowY_ NOTIFY inputsChanged)
  Q_PROPERTY(bool dark MEMBER dark_ NOTIFY inputsChanged)
  Q_PROPERTY(bool reducedMotion MEMBER reducedMotion_ NOTIFY inputsChanged)
  // The size last painted; 0 × 0 before the first paint.
  Q_PROPERTY(QSizeF paintedSize READ paintedSize NOTIFY painted)
  // Paints so far, for tests.
  Q_PROPERTY(int paints READ paints NOTIFY painted)
  // Whether the last paint drew anything.
  Q_PROPERTY(bool lit READ lit NOTIFY painted)

 public:
  explicit StationGlow(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QSizeF paintedSize() const { return painted_; }
  int paints() const { return paints_; }
  bool lit() const { return lit_; }

 Q_SIGNALS:
  void inputsChanged();
  void painted();

 private:
  double level_ = 0, glowX_ = 0.18, glowY_ = 0.5;
  bool dark_ = false, reducedMotion_ = false, lit_ = false;
  QSizeF painted_;
  int paints_ = 0;
};

// Four level bars over the player's levels. The daily button's bars share
// the application's one state and run at 60 frames a second while the
// levels are live or settling; a station badge's keep their own, run at 24
// while shown, and wave slowly when the levels are silent.
class HomeBars : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool station MEMBER station_ NOTIFY inputsChanged)
  Q_PROPERTY(QColor colour MEMBER colour_ NOTIFY inputsChanged)
  Q_PROPERTY(bool reducedMotion MEMBER reducedMotion_ NOTIFY inputsChanged)
  Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

 public:
  explicit HomeBars(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  bool animating() const { return frames_.isActive(); }

 Q_SIGNALS:
  void inputsChanged();
  void animatingChanged();

 private:
  void keepFrames(bool more, int interval);
  bool station_ = false, reducedMotion_ = false;
  QColor colour_ = QColor(0x1d, 0x1d, 0x1f);
  barState own_;
  QTimer frames_;
};

}  // namespace vozo::app
