// The queue wall's plane: the grid of the play queue's covers below the
// song card. It lays the queue out, centres on the current song when the
// pane is entered (and glides to it when a later song's tile is out of
// view), follows drags and the wheel within the grid's range, finds the
// tile under the pointer (minus its row's sway), plays a clicked tile and
// keeps the rows swaying while music plays. The plane's own coordinates
// are the grid's; it is placed in its area at `origin` (shown + pan).
// Tiles and rows are QML; only the visible rows and columns are listed in
// `rowModel` and `colModel`. UI thread.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <vector>

#include "app/core/view_timer.h"
#include "app/views/nowplaying/wall.h"

namespace vozo::app {

class App;
class WallState;
struct scrollDelta;
namespace kit {
class MotionValue;
}

// The slots of a run of consecutive numbers, for delegates to show. A
// number keeps its slot while it stays in the run, and one that enters takes
// the slot of one that left, so that a delegate is given a new number rather
// than destroyed and another built. A slot whose number left and was not
// taken is kept, hidden, with its number: at most one more than the run's
// length, which spares the rebuild when the run grows by one again.
class WallRange : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the wall")

 public:
  enum Role { Number = Qt::UserRole, Shown };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void set(wallSpan s);

 private:
  bool holds(int n) const { return n >= s_.first && n <= s_.last; }

  wallSpan s_;
  std::vector<int> numbers_;
  std::vector<bool> shown_;
};

class WallPlane : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The area the plane moves in, and its margins: under the frosted strip
  // (with the frost band) and over the bar.
  Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY areaChanged)
  Q_PROPERTY(double areaHeight READ areaHeight WRITE setAreaHeight NOTIFY areaChanged)
  Q_PROPERTY(double topMargin MEMBER top_ NOTIFY areaChanged)
  Q_PROPERTY(double bottomMargin MEMBER bottom_ NOTIFY areaChanged)
  Q_PROPERTY(double frost MEMBER frost_ NOTIFY areaChanged)
  Q_PROPERTY(int cols READ cols NOTIFY layoutChanged)
  Q_PROPERTY(int rows READ rows NOTIFY layoutChanged)
  Q_PROPERTY(int count READ count NOTIFY layoutChanged)
  Q_PROPERTY(QPointF origin READ origin NOTIFY originChanged)
  Q_PROPERTY(QRectF dragBounds READ dragBounds NOTIFY dragBoundsChanged)
  Q_PROPERTY(int current READ current NOTIFY currentChanged)
  Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverIndexChanged)
  Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
  Q_PROPERTY(bool swaying READ swaying NOTIFY swayingChanged)
  Q_PROPERTY(QAbstractItemModel* rowModel READ rowModel CONSTANT)
  Q_PROPERTY(QAbstractItemModel* colModel READ colModel CONSTANT)

 public:
  static constexpr std::chrono::milliseconds kRetake{300};

  explicit WallPlane(QQuickItem* parent = nullptr);
  ~WallPlane() override;

  double areaWidth() const { return w_; }
  void setAreaWidth(double w);
  double areaHeight() const { return h_; }
  void setAreaHeight(double h);
  int cols() const { return layout_.cols; }
  int rows() const { return layout_.rows; }
  int count() const { return count_; }
  const wallLayout& layout() const { return layout_; }
  QPointF origin() const;
  QRectF dragBounds() const { return dragBounds_; }
  int current() const { return current_; }
  int hoverIndex() const { return hover_; }
  bool pressed() const { return pressed_; }
  bool dragging() const { return dragging_; }
  bool swaying() const { return swaying_; }
  QAbstractItemModel* rowModel() { return &rowRange_; }
  QAbstractItemModel* colModel() { return &colRange_; }

  // What a tile shows of the queue entry: name, artists, image, unavailable.
  // A tile reads it again on queueChanged.
  Q_INVOKABLE QVariantMap track(int index) const;
  // A built row hands in its sway; the wall drives it while the row exists.
  Q_INVOKABLE void addRow(int row, vozo::app::kit::MotionValue* sway);
  Q_INVOKABLE void removeRow(int row, vozo::app::kit::MotionValue* sway);
  // The wheel over the area; always consumed.
  Q_INVOKABLE bool scroll(QPointF pixelDelta, QPointF angleDelta, bool momentum);
  bool scroll(const scrollDelta& d);
  // The queue index under a point of the plane, or −1.
  Q_INVOKABLE int hit(QPointF p) const;
  // A row's sway as shown now.
  double swayOf(int row) const;

 Q_SIGNALS:
  void areaChanged();
  void layoutChanged();
  void originChanged();
  void dragBoundsChanged();
  void currentChanged();
  void hoverIndexChanged();
  void pressedChanged();
  void draggingChanged();
  void swayingChanged();
  // The player's queue changed: the tiles read their songs again.
  void queueChanged();
  // The rows swayed on a tick of the frame clock, told at most every
  // `kRetake`: what shows them through a picture of its own (the frost)
  // takes a new one then. Each picture taken costs the window a second
  // frame, and a blur does not show the pixel a row moves at a tick.
  void swayed();
  // A secondary click on a tile, at that point of the plane: its song menu.
  void menuRequested(int index, QPointF at);

 protected:
  void componentComplete() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseUngrabEvent() override;
  void hoverEnterEvent(QHoverEvent* e) override;
  void hoverMoveEvent(QHoverEvent* e) override;
  void hoverLeaveEvent(QHoverEvent* e) override;

 private:
  struct trackSnap {
    QString key;
    int playing = -1;
    wallLayout l;
    double w = 0, h = 0;
    friend bool operator==(const trackSnap&, const trackSnap&) = default;
  };

  void relayout();
  void updateCurrent();
  void centreWatch();
  void setDragBounds(QPointF pan);
  void glideTo(QPointF off);
  void jumpTo(QPointF shown);
  void updateHover();
  void updateShownRange();
  void updateSway();
  void driveRow(int row, kit::MotionValue* a) const;
  void paceSway(kit::MotionValue* sway, double speed);
  void tellSway();
  void setPressed(bool on);
  void setDragging(bool on);
  // The pointer in plane coordinates from a position in the scene.
  QPointF planePoint(QPointF scene) const;
  void click();

  App* app_ = nullptr;
  QPointer<WallState> st_;
  double w_ = 0, h_ = 0;
  double top_ = 72, bottom_ = 112, frost_ = 72;
  wallLayout layout_;
  int count_ = 0;
  int current_ = -1;
  std::optional<trackSnap> snap_;
  QRectF dragBounds_;
  kit::MotionValue* glideX_;
  kit::MotionValue* glideY_;
  bool complete_ = false;

  bool hovered_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  int hover_ = -1;
  QPointF pointer_;
  QPointF pressScene_;
  QPointF offAtPress_;

  bool swaying_ = false;
  int turn_ = 0;
  ViewTimer swayTimer_;
  std::chrono::nanoseconds toldSway_{std::chrono::nanoseconds::min() / 2};
  std::map<int, QPointer<kit::MotionValue>> sways_;

  WallRange rowRange_;
  WallRange colRange_;
};

}  // namespace vozo::app
