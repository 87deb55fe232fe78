/*
 * Plays a glyph's motion by animating one number, the elapsed milliseconds, and turning it into a
 * frame on request. Hover, press and Enter on the watched button all lead to trigger(), which
 * decides whether to start, and then to play(), which sets the animator going. Whether a motion
 * plays is not stored separately: it is read from the animator being at rest or not.
 */
#include "app/kit/icon_motion_player.h"

#include <QKeyEvent>
#include <QQmlParserStatus>

#include <cmath>

#include "app/icon/icon_motion.h"
#include "app/kit/motion_value.h"
#include "app/kit/kit.h"

namespace vozo::app::kit {
namespace {

using std::chrono::nanoseconds;

double toMs(nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Zero for no glyph and for a glyph without a motion, which trigger() takes as nothing to play.
nanoseconds lengthOf(const icon::SvgRef& glyph) {
  const icon::Motion* m = glyph ? icon::MotionOf(glyph) : nullptr;
  return m ? m->Duration() : nanoseconds(0);
}

}  // namespace

IconMotionPlayer::IconMotionPlayer(QQuickItem* host) : QObject(host), time_(new MotionValue(host)) {
  time_->setObjectName("motionTime");
  time_->setTarget(0.0);
  // Made from C++, the animator is complete at once and animates from now on.
  static_cast<QQmlParserStatus*>(time_)->classBegin();
  static_cast<QQmlParserStatus*>(time_)->componentComplete();
  connect(time_, &MotionValue::valueChanged, this, &IconMotionPlayer::changed);
  connect(time_, &MotionValue::atRestChanged, this, &IconMotionPlayer::changed);
  connect(Kit::instance(), &Kit::reduceMotionChanged, this, &IconMotionPlayer::reduceMotionChanged);
}

void IconMotionPlayer::attach(QQuickItem* button) {
  // Attaching the same button twice would connect its signals twice.
  if (button_ == button) return;
  if (button_) {
    // The old button has to let go of both the filter and the signals, or it would go on starting
    // this icon's motion.
    button_->removeEventFilter(this);
    disconnect(button_, nullptr, this, nullptr);
  }
  button_ = button;
  if (!button) return;
  button->installEventFilter(this);
  // Buttons and mouse areas tell their hover and press as properties.
  const QMetaObject* meta = button->metaObject();
  for (const char* name : {"hovered", "containsMouse", "pressed"}) {
    int index = meta->indexOfProperty(name);
    // A property the button lacks, or one without a notify signal, is passed over, so plain items
    // can be attached too.
    if (index < 0 || !meta->property(index).hasNotifySignal()) continue;
    bool press = std::string_view(name) == "pressed";
    // The button's type is known only at run time, so the slots are looked up by signature;
    // renaming one without changing these strings compiles but breaks the connection.
    QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot(press ? "pressedChanged()" : "hoveredChanged()"));
    connect(button, meta->property(index).notifySignal(), this, slot);
  }
}

bool IconMotionPlayer::buttonFlag(const char* name) const {
  return button_ && button_->property(name).toBool();
}

void IconMotionPlayer::hoveredChanged() {
  // The signal also comes when the pointer leaves. Both flags are false then, so a motion under
  // way runs on to its end.
  if (buttonFlag("hovered") || buttonFlag("containsMouse")) trigger(true);
}

void IconMotionPlayer::pressedChanged() {
  if (buttonFlag("pressed")) trigger(false);
}

bool IconMotionPlayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == button_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad flag; any other modifier is a different shortcut.
    if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat()) {
      trigger(false);
    }
  }
  // The button still handles every key itself.
  return false;
}

void IconMotionPlayer::setGlyph(icon::SvgRef glyph) {
  if (glyph == glyph_) return;
  glyph_ = std::move(glyph);
  if (!playing()) return;
  // The time already played is kept. At 300 ms, a new length of 800 ms leaves 500 ms to play; a
  // new length of 200 ms is already past, so play() starts nothing more.
  nanoseconds d = lengthOf(glyph_);
  // With equal lengths the running animation already ends at the right time.
  if (d == end_) return;
  play(now(), d);
}

void IconMotionPlayer::reduceMotionChanged() {
  if (Kit::instance()->reduceMotion()) time_->jumpTo(0.0);
}

void IconMotionPlayer::trigger(bool restart) {
  if (Kit::instance()->reduceMotion()) return;
  // A press normally follows a hover, so it must not restart the motion that the hover began.
  if (!restart && playing()) return;
  nanoseconds d = lengthOf(glyph_);
  if (d < nanoseconds(1)) return;
  play(nanoseconds(0), d);
}

void IconMotionPlayer::play(nanoseconds from, nanoseconds to) {
  end_ = to;
  // The jump sets the starting point without animating; only the new target below sets the value
  // moving.
  time_->jumpTo(toMs(from));
  if (from >= to) return;
  // Rounded up, so a remainder of 333.4 ms plays for 334 ms and one below a millisecond does not
  // become zero.
  int ms = static_cast<int>(std::ceil(toMs(to - from)));
  // The control points (0, 0) and (1, 1) make the curve a straight line, so the value keeps pace
  // with real time.
  time_->setCurve(motionSpec::tween(ms, cubicEase{0, 0, 1, 1}));
  time_->setTarget(toMs(to));
}

bool IconMotionPlayer::playing() const { return !time_->atRest(); }

nanoseconds IconMotionPlayer::now() const {
  // The animator counts in milliseconds: 1.5 becomes 1,500,000 ns, and a fraction of a nanosecond
  // is cut off.
  return nanoseconds(static_cast<std::int64_t>(time_->value().toDouble() * 1e6));
}

icon::SvgRef IconMotionPlayer::glyphAt(const icon::SvgRef& s) const {
  // At rest the glyph itself is returned, so the still icon is drawn and not the motion's last
  // frame.
  if (!playing() || !s) return s;
  const icon::Motion* m = icon::MotionOf(s);
  return m ? m->Frame(now()) : s;
}

}  // namespace vozo::app::kit

#include "moc_icon_motion_player.cpp"
