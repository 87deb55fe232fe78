// MotionValue: a real or colour value that follows its target by a motion: a
// tween (duration, Bézier ease, delay) or a spring (response duration,
// bounce, delay). It ticks on its window's frame clock only while it moves.
// Under reduced motion it jumps to its target, except for tweens marked as
// not being motion (fades), which still run.
//
//   MotionValue { id: v; spring: 240; bounce: 0.18; target: playing ? 1 : 0 }
//   opacity: v.value
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>

#include "app/kit/motion.h"

namespace vozo::app::kit {

class MotionValue : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
  Q_PROPERTY(bool atRest READ atRest NOTIFY atRestChanged)
  // A named motion of the package tables ("softSpring"); sets the fields below.
  Q_PROPERTY(QString motion READ motionName WRITE setMotionName NOTIFY curveChanged)
  // Tween length in ms; 0 makes it a spring.
  Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY curveChanged)
  // The tween's cubic Bézier (x1, y1, x2, y2); empty is the default ease.
  Q_PROPERTY(QList<qreal> ease READ ease WRITE setEase NOTIFY curveChanged)
  Q_PROPERTY(int spring READ springDuration WRITE setSpringDuration NOTIFY curveChanged)
  Q_PROPERTY(qreal bounce READ bounce WRITE setBounce NOTIFY curveChanged)
  Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY curveChanged)
  Q_PROPERTY(bool nonMotion READ nonMotion WRITE setNonMotion NOTIFY curveChanged)
  Q_PROPERTY(bool oklab READ oklab WRITE setOklab NOTIFY curveChanged)
  // How near its target a spring counts as arrived, as a share of the way it
  // set out to move: a panel whose last steps move it less than a pixel ends
  // sooner, and the window draws no frames for them.
  Q_PROPERTY(qreal precision READ precision WRITE setPrecision NOTIFY curveChanged)

 public:
  using clock = std::function<std::chrono::nanoseconds()>;

  explicit MotionValue(QQuickItem* parent = nullptr);

  QVariant target() const { return target_; }
  void setTarget(const QVariant& target);
  QVariant value() const;
  bool atRest() const { return !moving_; }
  Q_INVOKABLE void jumpTo(const QVariant& v);
  // Starts at `from` and moves to `to`: for animators made in C++, which
  // QML never completes.
  void run(const QVariant& from, const QVariant& to);
  // Moves to a real target with the spring starting at this velocity (units
  // per second) instead of the one it had; tweens ignore the velocity.
  Q_INVOKABLE void flingTo(double target, double velocity);

  const motionSpec& curve() const { return curve_; }
  void setCurve(const motionSpec& m);
  QString motionName() const { return motionName_; }
  void setMotionName(const QString& name);
  int duration() const { return static_cast<int>(curve_.duration.count()); }
  void setDuration(int ms);
  QList<qreal> ease() const;
  void setEase(const QList<qreal>& ease);
  int springDuration() const { return static_cast<int>(curve_.spring.duration.count()); }
  void setSpringDuration(int ms);
  qreal bounce() const { return curve_.spring.bounce; }
  void setBounce(qreal bounce);
  int delay() const { return static_cast<int>(curve_.delay.count()); }
  void setDelay(int ms);
  bool nonMotion() const { return curve_.nonMotion; }
  void setNonMotion(bool on);
  bool oklab() const { return curve_.oklab; }
  void setOklab(bool on);
  qreal precision() const { return precision_; }
  void setPrecision(qreal p);

  // Replaces the frame clock (tests); tick() then advances by it.
  void setClock(clock c) { clock_ = std::move(c); }
  // How a moving animator is paced. Unpaced, it moves at each frame of its
  // window and asks for the very next one. A view pacing a slow, steady
  // motion on a clock of its own is told when the value starts moving and,
  // after each advance(), how fast it moved (units a second, the fastest of
  // its parts; infinite when not known yet); it calls advance() when the
  // next step is due. A paced value never moves at the window's other
  // frames: each move changes what is drawn, so a value moving at every
  // frame would ask for one frame after another.
  using Pace = std::function<void(double speed)>;
  void setPace(Pace pace);
  bool paced() const { return bool(pace_); }
  // Moves a paced value to the present and tells the pacer its speed.
  void advance();
  // Moves the value to the clock's present.
  void tick();

 Q_SIGNALS:
  void targetChanged();
  void valueChanged();
  void atRestChanged();
  void curveChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void componentComplete() override;

 private:
  using vec = std::array<double, 4>;
  vec toVec(const QVariant& v) const;
  QVariant fromVec(const vec& v) const;
  void start();
  void setMoving(bool moving);
  void finish();
  bool jumps() const;
  void watchWindow(QQuickWindow* window);

  motionSpec curve_ = motionSpec::springOf(500, 0.15);
  QString motionName_;
  QVariant target_;
  bool isColour_ = false;
  bool started_ = false;
  vec current_{};
  vec goal_{};
  vec from_{};
  std::array<springState, 4> springs_{};
  double scale_ = 1;
  double precision_ = 1e-3;
  bool moving_ = false;
  std::chrono::nanoseconds startedAt_{0};
  std::chrono::nanoseconds lastTick_{0};
  std::chrono::nanoseconds lastFrame_{-1};
  clock clock_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection frame_;
  Pace pace_;
};

}  // namespace vozo::app::kit
