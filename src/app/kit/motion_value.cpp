/*
 * Holds a number or colour as four doubles and moves them from where they are towards a goal by a
 * tween or a spring. Setting a target either lands at once or goes through start(), which records
 * the starting point and marks the value as moving. From then on tick() recomputes the value from
 * the clock, called by the window's frame signal or, when a pacer is set, by advance(). finish()
 * ends every motion by putting the value exactly on the goal and clearing the velocities.
 */
#include "app/kit/motion_value.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/icon/hex_color.h"
#include "app/kit/kit.h"

namespace vozo::app::kit {
namespace {

// A steady clock, so that changes to the system time cannot make a motion skip or run backwards.
std::chrono::nanoseconds steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

MotionValue::MotionValue(QQuickItem* parent) : QQuickItem(parent), clock_(steadyNow) {
  // Reduced motion switched on in mid-flight ends the motion at its goal; fades carry on.
  connect(Kit::instance(), &Kit::reduceMotionChanged, this, [this] {
    if (moving_ && jumps()) finish();
  });
}

// Reads isColour_ and curve_.oklab, so isColour_ has to be settled before the call. A number fills
// only the first slot; the zeros in the others keep them from affecting distance or speed.
MotionValue::vec MotionValue::toVec(const QVariant& v) const {
  if (!isColour_) return {v.toDouble(), 0, 0, 0};
  QColor c;
  if (v.metaType().id() == QMetaType::QColor) {
    c = v.value<QColor>();
  } else {
    Result<QColor> parsed = icon::parseHexColor(v.toString().toStdString());
    // Text that the hex parser refuses is left to QColor, which also knows colour names such as
    // "red".
    c = parsed ? *parsed : QColor(v.toString());
  }
  if (curve_.oklab) {
    auto lab = toOklab(c.redF(), c.greenF(), c.blueF());
    return {lab[0], lab[1], lab[2], c.alphaF()};
  }
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QVariant MotionValue::fromVec(const vec& v) const {
  if (!isColour_) return v[0];
  // A bouncing spring can carry a part past 0 or 1. The Oklab branch clamps only alpha because
  // fromOklab has already clamped the rest.
  auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
  if (curve_.oklab) {
    auto rgb = fromOklab(v[0], v[1], v[2]);
    return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                            static_cast<float>(clamp(v[3])));
  }
  return QColor::fromRgbF(static_cast<float>(clamp(v[0])), static_cast<float>(clamp(v[1])),
                          static_cast<float>(clamp(v[2])), static_cast<float>(clamp(v[3])));
}

QVariant MotionValue::value() const {
  if (!target_.isValid()) return {};
  return fromVec(current_);
}

void MotionValue::setTarget(const QVariant& target) {
  bool first = !target_.isValid();
  target_ = target;
  int type = target.metaType().id();
  // Any string counts as a colour here, even one that spells a number.
  isColour_ = type == QMetaType::QColor || type == QMetaType::QString;
  Q_EMIT targetChanged();
  goal_ = toVec(target);
  // The first target has nothing to move from, and targets set before started_ are initial values,
  // so both land without animation.
  if (first || !started_) {
    current_ = goal_;
    Q_EMIT valueChanged();
    return;
  }
  if (jumps()) {
    finish();
    return;
  }
  start();
}

void MotionValue::jumpTo(const QVariant& v) {
  if (!target_.isValid()) {
    setTarget(v);
    return;
  }
  target_ = v;
  goal_ = toVec(v);
  Q_EMIT targetChanged();
  finish();
}

// started_ is set by hand because componentComplete() will not do it here. jumpTo() comes first so
// that `from` is the current value when setTarget() begins the motion.
void MotionValue::run(const QVariant& from, const QVariant& to) {
  jumpTo(from);
  started_ = true;
  setTarget(to);
}

void MotionValue::flingTo(double target, double velocity) {
  setTarget(target);
  // The velocity goes in after setTarget(), since start() zeroes it for a value at rest. If the
  // value landed at once, moving_ is false and the velocity is dropped.
  if (moving_ && curve_.isSpring()) springs_[0].v = velocity;
}

bool MotionValue::jumps() const {
  // nonMotion exempts only tweens; a spring with that mark still jumps.
  bool fade = !curve_.isSpring() && curve_.nonMotion;
  return Kit::instance()->reduceMotion() && !fade;
}

void MotionValue::start() {
  std::chrono::nanoseconds now = clock_();
  from_ = current_;
  startedAt_ = now;
  // Placing the last tick in the future makes tick() hold the spring still until the delay has
  // passed.
  lastTick_ = now + curve_.delay;
  scale_ = 0;
  for (size_t i = 0; i < 4; ++i) {
    // A spring retargeted while moving keeps its velocity.
    springs_[i].x = current_[i] - goal_[i];
    if (!moving_) springs_[i].v = 0;
    // The longest distance among the parts sets the scale of the rest test: going from 0 to 200
    // with precision 0.001, the spring must come within 0.2.
    scale_ = std::max(scale_, std::fabs(springs_[i].x));
  }
  if (scale_ == 0) {
    finish();
    return;
  }
  setMoving(true);
}

// valueChanged goes out before atRestChanged, so whoever waits for rest already reads the final
// value.
void MotionValue::finish() {
  current_ = goal_;
  springs_ = {};
  Q_EMIT valueChanged();
  setMoving(false);
}

void MotionValue::tick() {
  if (!moving_) return;
  std::chrono::nanoseconds now = clock_();
  if (!curve_.isSpring()) {
    double elapsed = seconds(now - startedAt_ - curve_.delay);
    // Still within the delay.
    if (elapsed < 0) return;
    double p = elapsed / seconds(curve_.duration);
    if (p >= 1) {
      finish();
      return;
    }
    double e = easeAt(curve_.ease.value_or(defaultEase), p);
    // Computed from from_ rather than from the previous frame, so dropped frames cause no drift.
    for (size_t i = 0; i < 4; ++i) current_[i] = from_[i] + (goal_[i] - from_[i]) * e;
    Q_EMIT valueChanged();
    return;
  }
  // Covers both the delay and a second tick at the same instant.
  if (now <= lastTick_) return;
  double dt = seconds(now - lastTick_);
  lastTick_ = now;
  bool rest = true;
  double d = seconds(curve_.spring.duration);
  for (size_t i = 0; i < 4; ++i) {
    springAdvance(springs_[i], dt, d, curve_.spring.bounce);
    current_[i] = goal_[i] + springs_[i].x;
    // Both displacement and speed must be small, as a spring passing through its target has no
    // displacement but plenty of speed. Speed is weighed as the distance covered in one response
    // duration, at least 0.05 s: with scale 1, precision 0.001 and d = 0.5, it must drop to 0.002
    // units a second.
    if (std::fabs(springs_[i].x) > precision_ * scale_ ||
        std::fabs(springs_[i].v) * std::max(d, 0.05) > precision_ * scale_) {
      rest = false;
    }
  }
  if (rest) {
    finish();
    return;
  }
  Q_EMIT valueChanged();
}

void MotionValue::setMoving(bool moving) {
  if (moving_ == moving) return;
  moving_ = moving;
  // A negative time means no earlier step, so the next advance() reports an infinite speed.
  lastFrame_ = std::chrono::nanoseconds(-1);
  Q_EMIT atRestChanged();
  // Tested again because a handler of atRestChanged may have changed it. The first step needs a
  // push: an idle window draws no frame by itself.
  if (!moving_) return;
  if (pace_) {
    pace_(std::numeric_limits<double>::infinity());
  } else if (window_) {
    window_->update();
  }
}

void MotionValue::setPace(Pace pace) {
  const bool was = bool(pace_);
  pace_ = std::move(pace);
  lastFrame_ = std::chrono::nanoseconds(-1);
  if (!moving_) return;
  // Only a newly paced value is announced. Swapping one pacer for another calls neither, and
  // removing the pacer hands the motion back to the window's frames.
  if (pace_ && !was) {
    pace_(std::numeric_limits<double>::infinity());
  } else if (!pace_ && window_) {
    window_->update();
  }
}

void MotionValue::advance() {
  if (!moving_ || !pace_) return;
  const vec before = current_;
  tick();
  // tick() may have finished the motion, or a valueChanged handler may have removed the pacer.
  if (!moving_ || !pace_) return;
  const std::chrono::nanoseconds now = clock_();
  double speed = std::numeric_limits<double>::infinity();
  if (lastFrame_.count() >= 0 && now > lastFrame_) {
    speed = 0;
    for (size_t i = 0; i < 4; ++i) speed = std::max(speed, std::fabs(current_[i] - before[i]));
    // The fastest part over the time since the last advance(): a change of 0.02 in 0.1 s is 0.2
    // units a second.
    speed /= seconds(now - lastFrame_);
  }
  lastFrame_ = now;
  pace_(speed);
}

void MotionValue::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange) watchWindow(data.window);
  QQuickItem::itemChange(change, data);
}

void MotionValue::componentComplete() {
  QQuickItem::componentComplete();
  started_ = true;
}

void MotionValue::watchWindow(QQuickWindow* window) {
  // The old window must stop driving the value before the new one starts.
  disconnect(frame_);
  window_ = window;
  if (!window) return;
  // Ticks only while moving and unpaced; each moving frame asks for the
  // next one.
  frame_ = connect(window, &QQuickWindow::afterAnimating, this, [this] {
    if (!moving_ || pace_) return;
    tick();
    if (moving_ && window_) window_->update();
  });
  // A value already moving when it enters a window needs one frame requested to get the chain
  // going.
  if (moving_ && !pace_) window->update();
}

void MotionValue::setPrecision(qreal p) {
  if (p <= 0 || p == precision_) return;
  precision_ = p;
  Q_EMIT curveChanged();
}

// tick() reads the curve afresh each time, so a change also affects a motion under way; its start
// time stays.
void MotionValue::setCurve(const motionSpec& m) {
  curve_ = m;
  Q_EMIT curveChanged();
}

void MotionValue::setMotionName(const QString& name) {
  if (motionName_ == name) return;
  motionName_ = name;
  const motionTable& m = packageTables().motions;
  const std::pair<const char*, const motionSpec*> named[] = {
      {"carouselSpring", &m.carouselSpring}, {"npCoverSpringA", &m.npCoverSpringA},
      {"npCoverSpringB", &m.npCoverSpringB}, {"accordionSpring", &m.accordionSpring},
      {"deckSpring", &m.deckSpring},         {"modeCardFade", &m.modeCardFade},
      {"modeCardSpring", &m.modeCardSpring}, {"expandTween", &m.expandTween},
      {"expandFade", &m.expandFade},         {"imageFadeIn", &m.imageFadeIn},
      {"canvasGlide", &m.canvasGlide},       {"canvasStep", &m.canvasStep},
      {"canvasIntro", &m.canvasIntro},       {"canvasCardSpring", &m.canvasCardSpring},
      {"nowPlayingFade", &m.nowPlayingFade}, {"barShowSpring", &m.barShowSpring},
      {"barContentSpring", &m.barContentSpring}, {"barContentFade", &m.barContentFade},
      {"barQuickFade", &m.barQuickFade},     {"barSlide", &m.barSlide},
      {"barLeave", &m.barLeave},             {"wallSpring", &m.wallSpring},
      {"calmSpring", &m.calmSpring},         {"softSpring", &m.softSpring},
  };
  for (const auto& [key, motion] : named) {
    if (name == key) {
      setCurve(*motion);
      return;
    }
  }
  // An unknown name leaves the curve as it was, but motionName_ has changed, so the signal is
  // still due.
  qWarning("unknown motion \"%s\"", qPrintable(name));
  Q_EMIT curveChanged();
}

void MotionValue::setDuration(int ms) {
  curve_.duration = std::chrono::milliseconds(ms);
  Q_EMIT curveChanged();
}

QList<qreal> MotionValue::ease() const {
  if (!curve_.ease) return {};
  return {curve_.ease->x1, curve_.ease->y1, curve_.ease->x2, curve_.ease->y2};
}

void MotionValue::setEase(const QList<qreal>& ease) {
  // Any list without exactly four numbers clears the ease, and tick() falls back to defaultEase.
  if (ease.size() == 4) curve_.ease = cubicEase{ease[0], ease[1], ease[2], ease[3]};
  else curve_.ease.reset();
  Q_EMIT curveChanged();
}

void MotionValue::setSpringDuration(int ms) {
  // A tween length left in place would keep this a tween, so it is cleared.
  curve_.duration = std::chrono::milliseconds(0);
  curve_.spring.duration = std::chrono::milliseconds(ms);
  Q_EMIT curveChanged();
}

void MotionValue::setBounce(qreal bounce) {
  curve_.spring.bounce = bounce;
  Q_EMIT curveChanged();
}

void MotionValue::setDelay(int ms) {
  curve_.delay = std::chrono::milliseconds(ms);
  Q_EMIT curveChanged();
}

void MotionValue::setNonMotion(bool on) {
  curve_.nonMotion = on;
  Q_EMIT curveChanged();
}

void MotionValue::setOklab(bool on) {
  curve_.oklab = on;
  Q_EMIT curveChanged();
}

}  // namespace vozo::app::kit

#include "moc_motion_value.cpp"
