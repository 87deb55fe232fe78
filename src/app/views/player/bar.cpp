/*
 * Decides whether the bar shows by combining the player's state, the shared player views and the
 * opening of the now-playing view. Every signal it listens to leads to one recompute, which works
 * out the new answer, re-arms the hide timer and tells the bar. The timer does not hide the bar
 * directly: it clears the shared visible flag, and the change of that flag comes back through
 * recompute.
 */
#include "app/views/player/bar.h"

#include <algorithm>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/now_playing.h"
#include "app/core/library.h"
#include "app/core/player_state.h"
#include "app/kit/kit.h"
#include "player/player.h"
#include "app/views/player/scrub.h"
#include "app/views/player/volume.h"

namespace vozo::app {

double surfaceTarget(double windowWidth, bool onLocal) {
  if (windowWidth <= 0) return 900;
  // Leaves a margin at the sides and keeps the result within 328 and 900: a window of 1000 gives
  // 872 on the local library and 900 elsewhere, where 944 is cut down.
  return std::clamp(windowWidth - (onLocal ? 128 : 56), 328.0, 900.0);
}

double surfaceWidth(double windowWidth, bool onLocal, double expand, double grow) {
  const double T = surfaceTarget(windowWidth, onLocal);
  // With a target of 900, expand 0.5 and grow 1 this gives 48 + (328 + 286 - 48) = 614. A negative
  // grow counts as 0, which leaves 48.
  return std::max(46.0, 48 + (328 + (T - 328) * expand - 48) * std::max(grow, 0.0));
}

PlayerBarState::PlayerBarState(QObject* parent) : QObject(parent), app_(App::instance()) {
  if (!app_) return;
  PlayerState* ps = app_->ps();
  PlayerViews* views = PlayerViews::of(*app_);
  const auto again = [this] { recompute(); };
  connect(ps, &PlayerState::trackChanged, this, again);
  connect(ps, &PlayerState::playingChanged, this, again);
  connect(ps, &PlayerState::loadingChanged, this, again);
  connect(views, &PlayerViews::volumeOpenChanged, this, again);
  connect(views, &PlayerViews::playbarChanged, this, again);
  connect(app_->sources(), &Sources::librarySwitched, this, again);
  connect(&app_->router(), &Router::routeChanged, this, again);
  // Set before the timer is armed, because rearmHide reads `busy_` and not the player.
  busy_ = busy();
  shown_ = hasTrack() && (busy_ || views->playbarVisible() || views->volumeOpen());
  jump_ = true;
  rearmHide();
}

bool PlayerBarState::hasTrack() const { return app_ && app_->ps()->hasTrack(); }
bool PlayerBarState::busy() const { return app_ && (app_->ps()->playing() || app_->ps()->loading()); }
bool PlayerBarState::onLocal() const { return app_ && app_->sources()->current() && app_->sources()->current()->id == "local"; }
bool PlayerBarState::wantsFolder() const { return !hasTrack() && onLocal() && app_->router().page() != Page::Plugins; }

void PlayerBarState::setNpT(double t) {
  if (t == npT_) return;
  npT_ = t;
  recompute();
}

void PlayerBarState::setRevealHover(bool on) {
  if (on == revealHover_) return;
  revealHover_ = on;
  Q_EMIT changed();
}

void PlayerBarState::reveal() {
  setRevealHover(false);
  if (app_) PlayerViews::of(*app_)->setPlaybarVisible(true);
}

double PlayerBarState::surfaceWidth(double windowWidth, double expand, double grow) const {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return app::surfaceWidth(windowWidth, onLocal(), expand, grow);
}

void PlayerBarState::recompute() {
  if (!app_) return;
  PlayerViews* views = PlayerViews::of(*app_);
  // Every start of playback begins with a visible bar, so a later pause
  // starts the hide rule afresh.
  const bool started = busy() && !busy_;
  // Stored before the bar is made visible below, so a nested recompute no longer sees a start and
  // cannot recurse again.
  busy_ = busy();
  if (started) {
    revealHover_ = false;
    views->setPlaybarVisible(true);  // may call back in here, which is harmless
  }
  const bool shown = hasTrack() && (busy_ || views->playbarVisible() || views->volumeOpen() || npT_ > 0);
  rearmHide();
  if (shown != shown_) {
    shown_ = shown;
    if (shown) revealHover_ = false;
    // Asked at every change, also when hiding or with reduced motion; inside the condition below
    // it could be skipped.
    const bool snap = views->takeSnap();
    jump_ = kit::Kit::instance()->reduceMotion() || (shown && (snap || app_->nowPlaying()->isOpen() || npT_ > 0));
    Q_EMIT shownChanged();
  }
  Q_EMIT changed();
}

// Callers must have checked `app_` first.
void PlayerBarState::rearmHide() {
  PlayerViews* views = PlayerViews::of(*app_);
  const bool track = hasTrack(), visible = views->playbarVisible(), hover = views->playbarHover(),
             open = views->volumeOpen();
  // Packs the five conditions into bits. A paused track with a visible bar and nothing else gives
  // 1 + 4 = 5, the one key that starts the countdown. An unchanged key returns early, so unrelated
  // signals do not restart the 30 seconds.
  const int key = track | busy_ << 1 | visible << 2 | hover << 3 | open << 4;
  if (key == hideKey_) return;
  hideKey_ = key;
  hide_.stop();
  if (track && !busy_ && visible && !hover && !open) hide_.start(kBarHideAfter);
}

// Whatever changed since the timer started without touching the key is
// read again here: a drag on the strip, or playback the mirror has not told.
void PlayerBarState::hideDue() {
  if (!app_) return;
  PlayerViews* views = PlayerViews::of(*app_);
  const auto& p = app_->pl();
  if (p && (p->Playing() || p->Loading())) return;
  if (views->playbarHover() || views->volumeOpen() || views->barScrub()->active) return;
  views->setPlaybarVisible(false);
}

}  // namespace vozo::app

#include "moc_bar.cpp"
