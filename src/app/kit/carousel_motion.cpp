/*
 * Turns drags, horizontal wheel travel and focus requests into whole index steps, shown as a
 * fractional position held by a spring. While a gesture runs, its travel is added to the position
 * it began at and the spring jumps there; when it ends, moveTo writes the rounded index and gives
 * the spring that target. A bound property's notify signal comes back through indexWritten, so
 * writes from elsewhere turn the ring by the same settle. Press must come before move and release,
 * which do nothing without it.
 */
#include "app/kit/carousel_motion.h"

#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/kit/motion_value.h"
#include "app/kit/tables.h"

namespace vozo::app::kit {
namespace {

std::chrono::nanoseconds steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Qt's own one-shot timer, a child of the view so it goes with it.
class QtOneShot : public CarouselMotion::OneShot {
 public:
  explicit QtOneShot(QObject* owner) : timer_(new QTimer(owner)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
      if (fire_) fire_();
    });
  }
  ~QtOneShot() override {
    // The view may already have destroyed its child timer; the QPointer is null then.
    if (timer_) timer_->deleteLater();
  }
  void start(std::chrono::milliseconds after, std::function<void()> fire) override {
    if (!timer_) return;
    fire_ = std::move(fire);
    timer_->start(after);
  }
  void stop() override {
    if (timer_) timer_->stop();
  }

 private:
  QPointer<QTimer> timer_;
  std::function<void()> fire_;
};

}  // namespace

// With i 0, n 5 and p 4, r starts at -4 and one turn of the ring makes it 1: item 0 is one step
// ahead. The strict comparisons leave a distance of exactly n/2 as it is.
double wrapDelta(double i, int n, double p) {
  if (n < 1) return 0;
  double m = std::fmod(p, static_cast<double>(n));
  if (m < 0) m += n;
  double r = i - m;
  while (r > n / 2.0) r -= n;
  while (r < -n / 2.0) r += n;
  return r;
}

int frontOfIndex(int index, int count) {
  if (count <= 0) return 0;
  const int at = index % count;
  // The remainder takes the index's sign: -1 of 5 gives -1, hence item 4.
  return at < 0 ? at + count : at;
}

CarouselMotion::CarouselMotion(QObject* parent) : QObject(parent), clock_(steadyNow) {
  spring_ = new MotionValue();
  spring_->setParent(this);
  spring_->setClock(clock_);
  auto* status = static_cast<QQmlParserStatus*>(spring_);
  // The QML engine makes these calls only for objects it creates, so the spring gets them by hand,
  // around its first curve and target.
  status->classBegin();
  spring_->setCurve(packageTables().motions.carouselSpring);
  spring_->setTarget(0.0);
  status->componentComplete();
  connect(this, &CarouselMotion::indexNotified, this, &CarouselMotion::indexWritten);
  connect(spring_, &MotionValue::valueChanged, this, &CarouselMotion::positionChanged);
}

CarouselMotion::~CarouselMotion() {
  // deleteLater keeps the Qt timer alive for a while, and a timeout then would call into freed
  // objects.
  if (timer_) timer_->stop();
}

void CarouselMotion::componentComplete() {
  if (auto* view = qobject_cast<QQuickItem*>(parent())) attach(view);
}

void CarouselMotion::attach(QQuickItem* view) {
  // The spring ticks on the frames of the view's window.
  spring_->setParentItem(view);
  // Nothing to draw, and no place in a positioner.
  spring_->setVisible(false);
  // A timer handed in earlier through setTimer is kept.
  if (!timer_) timer_ = std::make_unique<QtOneShot>(view);
}

void CarouselMotion::setClock(Clock c) {
  clock_ = std::move(c);
  spring_->setClock(clock_);
}

void CarouselMotion::setTimer(std::unique_ptr<OneShot> t) {
  if (timer_) timer_->stop();
  timer_ = std::move(t);
}

double CarouselMotion::now() const { return std::chrono::duration<double>(clock_()).count(); }

void CarouselMotion::setTarget(QObject* t) {
  if (target_ == t) return;
  target_ = t;
  watchIndex();
}

void CarouselMotion::setPropertyName(const QString& name) {
  if (property_ == name) return;
  property_ = name;
  watchIndex();
}

void CarouselMotion::watchIndex() {
  if (prop_.isValid()) QObject::disconnect(prop_.object(), nullptr, this, nullptr);
  prop_ = {};
  if (target_ && !property_.isEmpty()) {
    prop_ = QQmlProperty(target_, property_);
    if (prop_.isValid()) prop_.connectNotifySignal(this, QMetaMethod::fromSignal(&CarouselMotion::indexNotified).methodIndex());
  }
  // A new index source: the carousel starts where it stands, unanimated.
  spring_->jumpTo(static_cast<double>(index()));
  Q_EMIT indexChanged();
}

int CarouselMotion::index() const { return prop_.isValid() ? prop_.read().toInt() : ownIndex_; }

void CarouselMotion::indexWritten() {
  // Any writer (a drag's end, a key step of the page, another view) turns
  // the ring; a value the position already shows needs nothing.
  const double at = index();
  if (std::fabs(at - position()) > 0.001) settle(at);
  Q_EMIT indexChanged();
}

void CarouselMotion::setCount(int n) {
  if (count_ == n) return;
  count_ = n;
  Q_EMIT shapeChanged();
  // The front item depends on count but is notified by indexChanged.
  Q_EMIT indexChanged();
}

void CarouselMotion::setMaxStep(int n) {
  if (maxStep_ == n) return;
  maxStep_ = n;
  Q_EMIT shapeChanged();
}

// Gesture travel is divided by the width, so it must not be zero.
void CarouselMotion::setWidth(qreal w) {
  if (width_ == w) return;
  width_ = w;
  Q_EMIT shapeChanged();
}

qreal CarouselMotion::position() const { return spring_->value().toDouble(); }

void CarouselMotion::settle(double t) {
  // The spring jumps by itself while reduced motion is asked for.
  spring_->setTarget(t);
}

void CarouselMotion::moveTo(int t) {
  if (prop_.isValid()) {
    prop_.write(t);
  } else if (ownIndex_ != t) {
    ownIndex_ = t;
    Q_EMIT indexChanged();
  }
  // Needed even when the write changes nothing: a drag from 2 to 2.3 that falls back to 2 may
  // bring no notify, yet the spring must return.
  settle(t);
}

void CarouselMotion::setDragging(bool on) {
  if (dragging_ == on) return;
  dragging_ = on;
  Q_EMIT draggingChanged();
}

void CarouselMotion::press(qreal x) {
  // An open wheel gesture would otherwise settle in the middle of the drag.
  endWheel();
  pressed_ = true;
  setDragging(false);
  dragClick_ = false;
  startX_ = lastX_ = x;
  lastTime_ = now();
  startPos_ = position();
  velocity_ = 0;
}

void CarouselMotion::move(qreal x) {
  if (!pressed_) return;
  const double diff = x - startX_;
  if (!dragging_ && std::fabs(diff) > kDragSlop) {
    setDragging(true);
    // Outlasts the release, so that the click following a drag can still be told apart.
    dragClick_ = true;
  }
  if (!dragging_) return;
  const double t = now();
  const double dt = t - lastTime_;
  // Events closer than a millisecond leave lastX_ and lastTime_ alone, so their travel counts in
  // the next sample.
  if (dt > 0.001) {
    velocity_ = 0.4 * velocity_ + 0.6 * (x - lastX_) / dt;
    lastX_ = x;
    lastTime_ = t;
  }
  spring_->jumpTo(startPos_ - diff / width_);
}

void CarouselMotion::release() {
  if (!pressed_) return;
  pressed_ = false;
  if (!dragging_) return;
  setDragging(false);
  // Adds 0.14 s of travel at the last velocity. At width 190, a drag from 2 to 2.3 at -950 px/s
  // projects 0.3 + 0.7 = 1 step, to index 3. maxStep_ must not be negative, or the clamp's bounds
  // cross.
  const double projected = position() - 0.14 * velocity_ / width_ - startPos_;
  const int step = std::clamp(static_cast<int>(std::round(projected)), -maxStep_, maxStep_);
  moveTo(static_cast<int>(std::round(startPos_)) + step);
}

bool CarouselMotion::scroll(qreal dx, qreal dy, bool momentum) {
  // Equal travel counts as vertical and is left to others.
  if (std::fabs(dy) >= std::fabs(dx)) return false;
  if (momentum) {
    // Inertia is never followed; it only ends a gesture early.
    const bool was = wheelActive_;
    endWheel();
    return was;
  }
  if (!wheelActive_) {
    wheelActive_ = true;
    wheelStart_ = position();
    wheelSum_ = 0;
  }
  wheelSum_ += dx;
  spring_->jumpTo(wheelStart_ + wheelSum_ / width_);
  if (timer_) timer_->start(kWheelEnd, [this] { endWheel(); });
  return true;
}

void CarouselMotion::endWheel() {
  if (timer_) timer_->stop();
  // Keeps a press without a wheel gesture from writing the index.
  if (!wheelActive_) return;
  wheelActive_ = false;
  moveTo(static_cast<int>(std::round(position())));
}

void CarouselMotion::focus(int i) {
  if (count_ < 1) return;
  // With 5 items at index 9, item 0 is 1 step away, so the index goes on to 10 instead of back to
  // 0.
  const int d = static_cast<int>(std::round(wrapDelta(i, count_, index())));
  if (d != 0) moveTo(index() + d);
}

bool CarouselMotion::consumeDragClick() {
  const bool was = dragClick_;
  dragClick_ = false;
  return was;
}

}  // namespace vozo::app::kit

#include "moc_carousel_motion.cpp"
