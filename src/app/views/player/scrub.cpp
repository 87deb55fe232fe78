/*
 * Keeps a slider's value in step with playback and turns a drag into a single seek. While idle,
 * position changes flow into the value; a press sets held and active, which block that flow, and
 * the release clears them and commits the value to the player. Steps without a drag commit at once
 * through changed().
 */
#include "app/views/player/scrub.h"

#include <algorithm>
#include <cmath>

#include "app/core/app.h"
#include "app/core/player_state.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono;

void ScrubState::setV(double v) {
  if (v == v_) return;
  v_ = v;
  Q_EMIT vChanged();
}

void ScrubState::setHeld(bool on) {
  if (on == held_) return;
  held_ = on;
  Q_EMIT heldChanged();
}

void ScrubState::watch(const PlayerState& ps) {
  // The first state wins: a later call is ignored even with another one.
  if (watching_) return;
  watching_ = true;
  connect(&ps, &PlayerState::posChanged, this, [this, &ps] {
    if (!active && !held_) setV(duration<double>(ps.pos()).count());
  });
}

double scrubDuration(const player::Player* p) {
  const double d = p ? duration<double>(p->Duration()).count() : 0;
  return std::max(d, 1.0);
}

void commitScrub(const ScrubState& s, player::Player& p) {
  const double d = duration<double>(p.Duration()).count();
  // With 200 s of music, 199.7 becomes 199. For a track under a second the limit is 0, not
  // negative.
  const double target = std::min(s.v(), std::max(d - 1, 0.0));
  p.Seek(nanoseconds(static_cast<int64_t>(target * 1e9)));
}

void ScrubGesture::setState(ScrubState* s) {
  if (s == state_) return;
  state_ = s;
  Q_EMIT stateChanged();
}

player::Player* ScrubGesture::target() const {
  if (player_) return player_;
  App* a = App::instance();
  return a ? a->pl().get() : nullptr;
}

void ScrubGesture::press(int button, double x) {
  if (!state_ || button != Qt::LeftButton) return;
  state_->setHeld(true);
  state_->active = true;
  if (pointer) pointer(x);
}

void ScrubGesture::move(double x) {
  if (state_ && state_->active && pointer) pointer(x);
}

void ScrubGesture::release() {
  if (!state_) return;
  // Held is cleared while active is still set, so a position update arriving from heldChanged
  // can't overwrite the value before it is committed.
  state_->setHeld(false);
  if (!state_->active) return;
  state_->active = false;
  if (auto* p = target()) commitScrub(*state_, *p);
}

void ScrubGesture::changed() {
  // During a drag the value changes too, but the seek waits for the release.
  if (state_ && !state_->active && !state_->held()) {
    if (auto* p = target()) commitScrub(*state_, *p);
  }
  Q_EMIT repaint();
}

std::optional<nanoseconds> scrubNextFrame(double glow, bool playing, bool active, double durSeconds, double width,
                                          double scale) {
  // Without a width nothing shows and there is no pixel to wait for; the
  // resize repaints.
  if (width <= 0 || scale <= 0) return std::nullopt;
  if (glow > 0.01 && (playing || glow < 1)) return nanoseconds(33'333'333);
  if (!playing || active || durSeconds <= 0) return std::nullopt;
  // 200 s over 400 px at scale 2 is 0.25 s per device pixel, so the next frame waits 250 ms.
  const double perPixel = durSeconds / (width * scale);
  return std::max(duration_cast<nanoseconds>(duration<double>(perPixel)), nanoseconds(33'333'333));
}

}  // namespace vozo::app

#include "moc_scrub.cpp"
