// The liked songs as an endless plane of covers. `LikedCanvasState` is the
// record's part that outlives a built canvas: where the view stands, whether
// a spin is gliding, the spin's random source, and the window keys' asks.
// `LikedCanvas` is one built canvas: it moves the plane by drags, flings,
// the wheel, arrow steps and spins, hands a fixed pool of slots their cells
// as the plane moves (`CanvasSlots`), hit-tests the pointer against the
// covers and plays what is clicked or spun to. UI thread.
#pragma once

#include <QAbstractListModel>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <vector>

#include "app/views/browse/liked_canvas_math.h"
#include "music/music.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;
class Library;
struct scrollDelta;
namespace kit {
class MotionValue;
struct motionSpec;
}

class LikedCanvasState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The last stored view position, in cells: each built canvas starts there.
  Q_PROPERTY(QPointF pos READ pos WRITE setPos NOTIFY posChanged)
  // A spin glides towards its song.
  Q_PROPERTY(bool spin READ spin WRITE setSpin NOTIFY spinChanged)

 public:
  explicit LikedCanvasState(App& app);

  // The record's, made on first use.
  static LikedCanvasState* init(App& app);
  static LikedCanvasState* create(QQmlEngine*, QJSEngine*);

  QPointF pos() const { return pos_; }
  void setPos(QPointF p);
  bool spin() const { return spin_; }
  void setSpin(bool on);

  // The window's keys on the liked page: passed on to the built canvas.
  Q_INVOKABLE void step(int dx, int dy) { Q_EMIT stepAsked(dx, dy); }
  Q_INVOKABLE void spinNow() { Q_EMIT spinAsked(); }
  // The covers' sizes for a window width: slot, gap and pitch.
  Q_INVOKABLE QVariantMap metrics(double width) const;

  // A whole number in 0..n-1, evenly; tests replace it with a seeded one.
  std::function<int(int n)> random;

 Q_SIGNALS:
  void posChanged();
  void spinChanged();
  void stepAsked(int dx, int dy);
  void spinAsked();

 private:
  QPointF pos_;
  bool spin_ = false;
};

// The pool's slots, each with the cell it shows and that cell's song. A
// slot keeps its delegate; only the slots whose cell changed are told.
class CanvasSlots : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the canvas")

 public:
  enum Role { Col = Qt::UserRole, Row, Index, Name, Artists, Image, Unavailable };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Places the pool for the view at (x, y) over the list.
  void place(canvasPool pool, double x, double y, const std::vector<music::Track>& list, bool listChanged);
  const std::vector<canvasCell>& cells() const { return cells_; }
  // How many times a slot took another cell or song (the benchmark's count).
  long long builds() const { return builds_; }

 private:
  const std::vector<music::Track>* list_ = nullptr;
  canvasPool pool_{0, 0};
  std::vector<canvasCell> cells_;
  long long builds_ = 0;
};

class LikedCanvas : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The window's width, which sizes the covers.
  Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY metricsChanged)
  Q_PROPERTY(double slot READ slot NOTIFY metricsChanged)
  Q_PROPERTY(double pitch READ pitch NOTIFY metricsChanged)
  Q_PROPERTY(int count READ count NOTIFY listChanged)
  // The plane's place in this item, so that the view's cell lies centred.
  Q_PROPERTY(QPointF plane READ plane NOTIFY planeChanged)
  // The displayed view position and where it rests or heads, in cells.
  Q_PROPERTY(QPointF shown READ shown NOTIFY planeChanged)
  Q_PROPERTY(QPointF target READ target NOTIFY targetChanged)
  Q_PROPERTY(bool atRest READ atRest NOTIFY atRestChanged)
  Q_PROPERTY(int poolCols READ poolCols NOTIFY poolChanged)
  Q_PROPERTY(int poolRows READ poolRows NOTIFY poolChanged)
  Q_PROPERTY(int hovered READ hovered NOTIFY hoveredChanged)
  Q_PROPERTY(int playing READ playing NOTIFY playingChanged)
  Q_PROPERTY(int pendingSpin READ pendingSpin NOTIFY spinChanged)
  Q_PROPERTY(bool spinning READ spinning NOTIFY spinChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
  // The dock's two lines.
  Q_PROPERTY(QString dockTitle READ dockTitle NOTIFY dockChanged)
  Q_PROPERTY(QString dockSubtitle READ dockSubtitle NOTIFY dockChanged)
  Q_PROPERTY(QAbstractItemModel* slots READ slotModel CONSTANT)

 public:
  explicit LikedCanvas(QQuickItem* parent = nullptr);
  ~LikedCanvas() override;

  double windowWidth() const { return windowWidth_; }
  void setWindowWidth(double w);
  double slot() const { return m_.slot; }
  double pitch() const { return m_.pitch; }
  int count() const { return static_cast<int>(list_.size()); }
  QPointF plane() const;
  QPointF shown() const;
  QPointF target() const { return target_; }
  bool atRest() const;
  int poolCols() const { return pool_.cols; }
  int poolRows() const { return pool_.rows; }
  int hovered() const { return hovered_; }
  int playing() const { return playing_; }
  int pendingSpin() const { return pending_; }
  bool spinning() const;
  bool dragging() const { return dragging_; }
  QString dockTitle() const;
  QString dockSubtitle() const;
  CanvasSlots* slotModel() { return &slots_; }

  // The wheel over the canvas; false (not handled) when both deltas are 0.
  Q_INVOKABLE bool scroll(QPointF pixelDelta, QPointF angleDelta, bool momentum);
  bool scroll(const scrollDelta& d);
  // One cell along an arrow, from where the view heads.
  Q_INVOKABLE void step(int dx, int dy);
  // Glides a few cells away to a drawn song and plays it there.
  Q_INVOKABLE void spin();
  // The song menu of the list's song at that index.
  Q_INVOKABLE QVariantList menuFor(int index);
  Q_INVOKABLE void pickMenu(int act);
  // The list's index of the cover under a point of this item, or −1.
  Q_INVOKABLE int hit(QPointF p) const;

 Q_SIGNALS:
  void metricsChanged();
  void listChanged();
  void planeChanged();
  void targetChanged();
  void atRestChanged();
  void poolChanged();
  void hoveredChanged();
  void playingChanged();
  void spinChanged();
  void draggingChanged();
  void dockChanged();
  // A secondary click on a cover, at that point of this item.
  void menuRequested(int index, QPointF at);

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseUngrabEvent() override;
  void hoverEnterEvent(QHoverEvent* e) override;
  void hoverMoveEvent(QHoverEvent* e) override;
  void hoverLeaveEvent(QHoverEvent* e) override;

 private:
  void rebuild();
  void relayout();
  void placeSlots(bool listChanged);
  void updatePlaying();
  void setHovered(int i);
  void setDragging(bool on);
  void cancelSpin();
  // Sets the targets and moves there with that motion (jumps under reduced
  // motion), storing the place.
  void moveTo(QPointF p, const kit::motionSpec& m);
  void glide(QPointF p, const kit::motionSpec& m);
  void jump(QPointF p);
  void store(QPointF p);
  void setTarget(QPointF p);
  void rested();
  void click(QPointF at);
  void play(int index, bool skipping);
  bool reduced() const;
  bool usable(int index) const;
  std::chrono::nanoseconds now() const;

  App* app_ = nullptr;
  QPointer<LikedCanvasState> st_;
  QPointer<Library> lib_;
  std::vector<music::Track> list_;
  double windowWidth_ = 0;
  canvasSizes m_ = canvasMetrics(0);
  canvasPool pool_;
  CanvasSlots slots_;
  kit::MotionValue* x_;
  kit::MotionValue* y_;
  QPointF target_;
  bool complete_ = false;
  bool resting_ = true;

  int pending_ = -1;
  int hovered_ = -1;
  int playing_ = -1;
  bool pointerIn_ = false;
  QPointF pointer_;

  bool pressed_ = false;
  bool dragging_ = false;
  bool suppressed_ = false;
  QPointF pressAt_;
  QPointF lastAt_;
  std::chrono::nanoseconds lastTime_{0};
  QPointF startPos_;
  double vx_ = 0, vy_ = 0;
};

}  // namespace vozo::app
