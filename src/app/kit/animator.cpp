/*
 * Carries a number or a colour from its present value to a target, as a timed ease or a spring, in
 * four channels at once. A new target is turned into the goal vector and either snaps there or
 * starts a run. While a run lasts, the window's afterAnimating signal drives one tick per frame,
 * and each tick moves the current vector and announces the value. Runs end in the same place,
 * which lands exactly on the goal, clears the spring state and reports rest. The spec is read
 * afresh on each tick.
 */
#include "app/kit/animator.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include "app/icon/hex_color.h"
#include "app/kit/kit.h"

namespace vozo::app::kit {
namespace {

std::chrono::nanoseconds steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

Animator::Animator(QQuickItem* parent) : QQuickItem(parent), clock_(steadyNow) {
  connect(Kit::instance(), &Kit::reduceMotionChanged, this, [this] {
    // Turning reduced motion on in mid-run ends the run at its goal; turning it off makes jumps()
    // false, so nothing happens here.
    if (moving_ && jumps()) finish();
  });
}

Animator::vec Animator::toVec(const QVariant& v) const {
  // Relies on isColour_ being set before the call. A plain number uses channel 0 and leaves the
  // others at zero, so they add nothing to the travel.
  if (!isColour_) return {v.toDouble(), 0, 0, 0};
  QColor c;
  if (v.metaType().id() == QMetaType::QColor) {
    c = v.value<QColor>();
  } else {
    Result<QColor> parsed = icon::parseHexColor(v.toString().toStdString());
    // Text that is not a hex colour is tried as a Qt colour, such as the name "red".
    c = parsed ? *parsed : QColor(v.toString());
  }
  if (spec_.oklab) {
    auto lab = toOklab(c.redF(), c.greenF(), c.blueF());
    return {lab[0], lab[1], lab[2], c.alphaF()};
  }
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QVariant Animator::fromVec(const vec& v) const {
  if (!isColour_) return v[0];
  // A bouncing spring can carry a channel past its range, for example to 1.05, which is cut to 1
  // here.
  auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
  if (spec_.oklab) {
    auto rgb = fromOklab(v[0], v[1], v[2]);
    return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                            static_cast<float>(clamp(v[3])));
  }
  return QColor::fromRgbF(static_cast<float>(clamp(v[0])), static_cast<float>(clamp(v[1])),
                          static_cast<float>(clamp(v[2])), static_cast<float>(clamp(v[3])));
}

QVariant Animator::value() const {
  if (!target_.isValid()) return {};
  return fromVec(current_);
}

void Animator::setTarget(const QVariant& target) {
  bool first = !target_.isValid();
  target_ = target;
  int type = target.metaType().id();
  // Must come before toVec, which picks number or colour by this flag. Text counts as a colour.
  isColour_ = type == QMetaType::QColor || type == QMetaType::QString;
  Q_EMIT targetChanged();
  goal_ = toVec(target);
  // There is nothing to animate from on the first target, and targets set before the component is
  // complete are starting values, so both apply at once.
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

void Animator::jumpTo(const QVariant& v) {
  // With no target yet, setTarget snaps anyway and also settles whether the value is a colour.
  if (!target_.isValid()) {
    setTarget(v);
    return;
  }
  target_ = v;
  goal_ = toVec(v);
  Q_EMIT targetChanged();
  finish();
}

bool Animator::jumps() const {
  // Only a timed spec marked nonMotion still runs under reduced motion; a spring jumps even when
  // so marked.
  bool fade = !spec_.isSpring() && spec_.nonMotion;
  return Kit::instance()->reduceMotion() && !fade;
}

void Animator::start() {
  std::chrono::nanoseconds now = clock_();
  from_ = current_;
  startedAt_ = now;
  // For a spring the delay is built in by putting the last tick in the future; tick() does nothing
  // until the clock has passed it.
  lastTick_ = now + spec_.delay;
  scale_ = 0;
  for (size_t i = 0; i < 4; ++i) {
    // A spring retargeted while moving keeps its velocity.
    springs_[i].x = current_[i] - goal_[i];
    if (!moving_) springs_[i].v = 0;
    scale_ = std::max(scale_, std::fabs(springs_[i].x));
  }
  // No channel has any way to go, and a zero scale would leave the rest test in tick() without a
  // tolerance.
  if (scale_ == 0) {
    finish();
    return;
  }
  setMoving(true);
}

void Animator::finish() {
  current_ = goal_;
  // Clears the velocities, so the next run does not inherit any.
  springs_ = {};
  Q_EMIT valueChanged();
  setMoving(false);
}

void Animator::tick() {
  if (!moving_) return;
  std::chrono::nanoseconds now = clock_();
  if (!spec_.isSpring()) {
    double elapsed = seconds(now - startedAt_ - spec_.delay);
    // Still inside the delay: the value stays put, but the run counts as moving and keeps asking
    // for frames.
    if (elapsed < 0) return;
    double p = elapsed / seconds(spec_.duration);
    if (p >= 1) {
      finish();
      return;
    }
    double e = easeAt(spec_.ease.value_or(defaultEase), p);
    for (size_t i = 0; i < 4; ++i) current_[i] = from_[i] + (goal_[i] - from_[i]) * e;
    Q_EMIT valueChanged();
    return;
  }
  if (now <= lastTick_) return;
  double dt = seconds(now - lastTick_);
  lastTick_ = now;
  bool rest = true;
  double d = seconds(spec_.spring.duration);
  for (size_t i = 0; i < 4; ++i) {
    springAdvance(springs_[i], dt, d, spec_.spring.bounce);
    current_[i] = goal_[i] + springs_[i].x;
    // Rest needs every channel both near the goal and slow. For a largest travel of 200 the
    // tolerance is 0.2; with a 0.5 s spring the speed must also be at most 0.4 per second. The
    // 0.05 floor keeps the speed test meaningful for very short springs.
    if (std::fabs(springs_[i].x) > 1e-3 * scale_ || std::fabs(springs_[i].v) * std::max(d, 0.05) > 1e-3 * scale_) {
      rest = false;
    }
  }
  if (rest) {
    finish();
    return;
  }
  Q_EMIT valueChanged();
}

void Animator::setMoving(bool moving) {
  if (moving_ == moving) return;
  moving_ = moving;
  Q_EMIT atRestChanged();
  // The flag is read again because a handler of the signal may have changed it. This update asks
  // for the first frame; later ones are asked for after each tick.
  if (moving_ && window_) window_->update();
}

void Animator::itemChange(ItemChange change, const ItemChangeData& data) {
  // The window is null when the item leaves its scene, which stops the ticks while the run stays
  // pending.
  if (change == ItemSceneChange) watchWindow(data.window);
  QQuickItem::itemChange(change, data);
}

void Animator::componentComplete() {
  QQuickItem::componentComplete();
  started_ = true;
}

void Animator::watchWindow(QQuickWindow* window) {
  // Drops the link to the former window first, so a moved item is not ticked by two windows.
  disconnect(frame_);
  window_ = window;
  if (!window) return;
  // Ticks only while moving; each moving frame asks for the next one.
  frame_ = connect(window, &QQuickWindow::afterAnimating, this, [this] {
    if (!moving_) return;
    tick();
    // tick() may have finished the run, in which case no further frame is requested.
    if (moving_ && window_) window_->update();
  });
  if (moving_) window->update();
}

void Animator::setSpec(const motionSpec& spec) {
  // A run in progress is not restarted: its next tick uses the new values with the old start time
  // and goal.
  spec_ = spec;
  Q_EMIT specChanged();
}

void Animator::setMotionName(const QString& name) {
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
  for (const auto& [key, spec] : named) {
    if (name == key) {
      setSpec(*spec);
      return;
    }
  }
  // An unknown name leaves the former spec in force, though motionName_ already holds the new
  // name.
  qWarning("unknown motion \"%s\"", qPrintable(name));
  Q_EMIT specChanged();
}

void Animator::setDuration(int ms) {
  spec_.duration = std::chrono::milliseconds(ms);
  Q_EMIT specChanged();
}

QList<qreal> Animator::ease() const {
  if (!spec_.ease) return {};
  return {spec_.ease->x1, spec_.ease->y1, spec_.ease->x2, spec_.ease->y2};
}

void Animator::setEase(const QList<qreal>& ease) {
  // Exactly four numbers make a curve; a list of another length removes it, and tick() then uses
  // defaultEase.
  if (ease.size() == 4) spec_.ease = cubicEase{ease[0], ease[1], ease[2], ease[3]};
  else spec_.ease.reset();
  Q_EMIT specChanged();
}

void Animator::setSpringDuration(int ms) {
  // Clears the timed duration too, so one set earlier does not stay in the spec. setDuration does
  // not touch the spring's in return.
  spec_.duration = std::chrono::milliseconds(0);
  spec_.spring.duration = std::chrono::milliseconds(ms);
  Q_EMIT specChanged();
}

void Animator::setBounce(qreal bounce) {
  spec_.spring.bounce = bounce;
  Q_EMIT specChanged();
}

void Animator::setDelay(int ms) {
  spec_.delay = std::chrono::milliseconds(ms);
  Q_EMIT specChanged();
}

void Animator::setNonMotion(bool on) {
  spec_.nonMotion = on;
  Q_EMIT specChanged();
}

void Animator::setOklab(bool on) {
  spec_.oklab = on;
  Q_EMIT specChanged();
}

}  // namespace vozo::app::kit
