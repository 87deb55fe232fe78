// CarouselMotion: the motion shared by the window's carousels. It couples an
// integer index kept elsewhere (an int property of another object, written
// back by the motion) to a fractional `position` on a spring, which the
// carousel's items read every frame, and turns pointer drags (with a flick
// of at most `maxStep` items), horizontal wheel gestures (settling on the
// nearest item 120 ms after the last event) and `focus` requests (the
// shortest way round) into index changes. The index is never reduced: the
// item in front is the index modulo `count`, taken non-negative.
//
//   CarouselMotion {
//       id: motion
//       target: App.playlists; property: "mineCarouselAt"
//       count: items.length; maxStep: 2; width: 190
//   }
//
// The view that declares it owns it: its spring ticks on the view's window
// and its wheel timer is a child of the view. One handler on the stage
// hands each press, move and release to it once. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace vozo::app::kit {

class MotionValue;

// The signed distance from position p to item i the shortest way round a
// ring of n items, within −n/2 … n/2; a distance of exactly half the ring
// keeps the sign of i − p. 0 when n is below 1.
double wrapDelta(double i, int n, double p);

// The item in front for an index: its non-negative remainder; 0 for none.
int frontOfIndex(int index, int count);

class CarouselMotion : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The object and int property holding the index; without them the motion
  // keeps the index itself.
  Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY indexChanged)
  Q_PROPERTY(QString property READ propertyName WRITE setPropertyName NOTIFY indexChanged)
  Q_PROPERTY(int index READ index NOTIFY indexChanged)
  // The item in front: the index's non-negative remainder over count.
  Q_PROPERTY(int front READ front NOTIFY indexChanged)
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY shapeChanged)
  // The most items one drag release moves.
  Q_PROPERTY(int maxStep READ maxStep WRITE setMaxStep NOTIFY shapeChanged)
  // Pixels of pointer or wheel travel per item.
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY shapeChanged)
  // The fractional index shown, on its spring.
  Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  // The one-shot timer that ends a wheel gesture; a second start replaces
  // the first.
  class OneShot {
   public:
    virtual ~OneShot() = default;
    virtual void start(std::chrono::milliseconds after, std::function<void()> fire) = 0;
    virtual void stop() = 0;
  };
  static constexpr double kDragSlop = 6;
  static constexpr std::chrono::milliseconds kWheelEnd{120};

  explicit CarouselMotion(QObject* parent = nullptr);
  ~CarouselMotion() override;

  // Made in C++: the view whose window paces the spring and whose child the
  // timer is (QML uses the item the motion is declared in).
  void attach(QQuickItem* view);
  // Replace the clock (of velocity and spring) and the timer (tests).
  void setClock(Clock c);
  void setTimer(std::unique_ptr<OneShot> t);
  // The spring behind `position` (tests move it on their own clock).
  MotionValue* spring() const { return spring_; }

  QObject* target() const { return target_; }
  void setTarget(QObject* t);
  QString propertyName() const { return property_; }
  void setPropertyName(const QString& name);
  int index() const;
  int front() const { return frontOfIndex(index(), count_); }
  int count() const { return count_; }
  void setCount(int n);
  int maxStep() const { return maxStep_; }
  void setMaxStep(int n);
  qreal width() const { return width_; }
  void setWidth(qreal w);
  qreal position() const;
  bool dragging() const { return dragging_; }

  // The primary button's press, move, release and cancel at stage x.
  Q_INVOKABLE void press(qreal x);
  Q_INVOKABLE void move(qreal x);
  Q_INVOKABLE void release();
  Q_INVOKABLE void cancel() { release(); }
  // A wheel or touchpad event in pixels (positive dx brings later items
  // forward); true when it was consumed.
  Q_INVOKABLE bool scroll(qreal dx, qreal dy, bool momentum);
  // Brings item i to the front the shortest way round.
  Q_INVOKABLE void focus(int i);
  // A drag happened since the last press; clears that mark.
  Q_INVOKABLE bool consumeDragClick();
  // wrapDelta of item i at the given position (bindings pass `position` so
  // that they follow it).
  Q_INVOKABLE double delta(int i, double at) const { return wrapDelta(i, count_, at); }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void indexChanged();
  void shapeChanged();
  void positionChanged();
  void draggingChanged();
  // The watched property's notify signal, relayed: a property of a QML
  // object has no member function to connect to.
  void indexNotified(QPrivateSignal);

 private:
  double now() const;
  void settle(double t);
  void moveTo(int t);
  void endWheel();
  void watchIndex();
  void setDragging(bool on);
  void indexWritten();

  QPointer<QObject> target_;
  QString property_;
  QQmlProperty prop_;
  int ownIndex_ = 0;
  int count_ = 0;
  int maxStep_ = 1;
  qreal width_ = 190;
  MotionValue* spring_ = nullptr;
  Clock clock_;
  std::unique_ptr<OneShot> timer_;

  bool pressed_ = false;
  bool dragging_ = false;
  bool dragClick_ = false;
  double startX_ = 0, startPos_ = 0;
  double lastX_ = 0, lastTime_ = 0;
  double velocity_ = 0;
  bool wheelActive_ = false;
  double wheelStart_ = 0, wheelSum_ = 0;
};

}  // namespace vozo::app::kit
