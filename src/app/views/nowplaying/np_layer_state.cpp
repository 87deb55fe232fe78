/*
 * Drives the opening, closing and pulling of the now-playing layer. Two animators hold the motion,
 * and their value changes are copied to the record. setOpen starts the progress animator, while
 * press, move and release feed the pull gesture, which displaces the shift animator and may end in
 * a close. updateMounted folds track, open state and motion into one flag, so the view stays until
 * a close has played out, as long as a track is loaded.
 */
#include "app/views/nowplaying/np_layer_state.h"

#include <algorithm>

#include "app/kit/kit.h"
#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"

namespace vozo::app {
namespace {

// The toolkit's standard spring, and the fade that replaces it under reduced
// motion (1 − (1 − x)³ over 200 ms, played in full).
const kit::motionSpec kStandard = kit::motionSpec::springOf(340, 0);
kit::motionSpec fade() {
  kit::motionSpec m = kit::motionSpec::tween(200, kit::cubicEase{0.33, 1, 0.68, 1});
  m.nonMotion = true;
  return m;
}

}  // namespace

NpLayerState::NpLayerState(QObject* parent) : QObject(parent), app_(*App::instance()) {
  connect(kit::Kit::instance(), &kit::Kit::reduceMotionChanged, this, &NpLayerState::updateStill);
  connect(&app_, &App::settingsChanged, this, &NpLayerState::updateStill);
  connect(app_.ps(), &PlayerState::trackChanged, this, &NpLayerState::updateMounted);
  updateStill();
}

void NpLayerState::setHeight(double h) {
  if (h == height_) return;
  height_ = h;
  Q_EMIT heightChanged();
}

// Kept at 1 or more because release() divides by it.
double NpLayerState::h() const { return std::max(height_, 1.0); }

// The old animator must be disconnected first: the handler reads progress_, not its sender, so a
// leftover connection would report the new animator's value, or dereference null after a reset to
// none.
void NpLayerState::setProgress(kit::MotionValue* a) {
  if (progress_) disconnect(progress_, nullptr, this, nullptr);
  progress_ = a;
  if (a) {
    connect(a, &kit::MotionValue::valueChanged, this, [this] {
      app_.nowPlaying()->setT(progress_->value().toDouble());
      updateMounted();
    });
    connect(a, &kit::MotionValue::atRestChanged, this, &NpLayerState::updateMounted);
  }
  Q_EMIT animatorsChanged();
}

void NpLayerState::setShift(kit::MotionValue* a) {
  if (shift_) disconnect(shift_, nullptr, this, nullptr);
  shift_ = a;
  if (a) connect(a, &kit::MotionValue::valueChanged, this, [this] { app_.nowPlaying()->setShift(shift_->value().toDouble()); });
  Q_EMIT animatorsChanged();
}

// Until this runs setOpen starts no motion. The jumps then put the animators at the state recorded
// so far, so a layer created open does not play its opening.
void NpLayerState::componentComplete() {
  complete_ = true;
  if (progress_) {
    progress_->setCurve(kStandard);
    progress_->jumpTo(open_ ? 1.0 : 0.0);
  }
  if (shift_) {
    shift_->setCurve(kStandard);
    shift_->jumpTo(0.0);
  }
  updateMounted();
}

void NpLayerState::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  Q_EMIT openChanged();
  if (complete_) {
    if (open) {
      animateProgress(1, 0);
    } else if (closingByPull_) {
      // The pull already started the close and reset itself.
      closingByPull_ = false;
    } else {
      animateProgress(0, 0);
      app_.shell()->snapPlaybar();
      // A close from elsewhere can arrive in the middle of a pull, so the held flag, the pull and
      // the shift are reset here, as release() does for its own close.
      app_.nowPlaying()->setHeld(false);
      app_.nowPlaying()->setPull(0);
      springShiftBack();
    }
  }
  updateMounted();
}

void NpLayerState::animateProgress(double target, double velocity) {
  if (!progress_) return;
  progress_->setCurve(kit::Kit::instance()->reduceMotion() ? fade() : kStandard);
  progress_->flingTo(target, velocity);
}

void NpLayerState::springShiftBack() {
  if (!shift_) return;
  shift_->setCurve(kStandard);
  shift_->setTarget(0.0);
}

void NpLayerState::updateStill() {
  app_.nowPlaying()->setStill(kit::Kit::instance()->reduceMotion() || !app_.settings().growFromCover);
}

void NpLayerState::updateMounted() {
  // open_ turns false at the start of a close, so the motion has to keep the view mounted. A value
  // of 0 alone does not end it, as the animator may still be moving.
  const bool moving = progress_ && (progress_->value().toDouble() > 0 || !progress_->atRest());
  const bool now = app_.ps()->hasTrack() && (open_ || moving);
  if (now == mounted_) return;
  mounted_ = now;
  if (!mounted_) {
    // The next opening starts afresh; the backdrop goes with the view.
    app_.nowPlaying()->setQueueAt(-1);
  }
  Q_EMIT mountedChanged();
}

void NpLayerState::press(int button, double y) {
  if (button != Qt::LeftButton || !open_) return;
  pull_.press(app_.clock(), static_cast<float>(y));
}

void NpLayerState::move(double y) {
  if (!open_) return;
  const std::optional<double> d = pull_.move(app_.clock(), static_cast<float>(y));
  if (!d) return;
  app_.nowPlaying()->setHeld(true);
  app_.nowPlaying()->setPull(*d);
  if (shift_) shift_->jumpTo(rubberBand(*d, 0, h(), h()));
}

void NpLayerState::release() {
  const std::optional<pullGesture::released> r = pull_.release(app_.clock());
  if (!r) return;
  app_.nowPlaying()->setHeld(false);
  app_.nowPlaying()->setPull(0);
  if (r->held && open_ && pullCloses(r->pull, r->velocity, h())) {
    // Set before the record closes, because that can lead straight back into setOpen(false), which
    // would otherwise replace the fling below with a close from zero velocity.
    closingByPull_ = true;
    app_.nowPlaying()->setOpen(false);
    // Dividing by the height turns pull speed into progress speed, negative because progress
    // falls: 1600 at a height of 800 gives −2. A negative pull velocity counts as 0.
    animateProgress(0, -std::max(r->velocity, 0.0) / h());
  }
  springShiftBack();
}

}  // namespace vozo::app

#include "moc_np_layer_state.cpp"
