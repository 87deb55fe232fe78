/*
 * Reads the player's position and works out when to read it next. schedule is the hub: each change
 * of an input leads there, and it samples once, then arms the timer, starts the frame loop or
 * rests. The timer's callback runs schedule again, while frame keeps sampling until no word moves
 * and then hands back to schedule. sample is where pos_ and state_ change, and it signals only
 * real differences.
 */
#include "app/views/stage/stage_clock.h"

#include <QQuickWindow>

#include "app/core/app.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

StageClock::StageClock(QQuickItem* parent) : QQuickItem(parent), timer_([this] {
  ++tick_;
  schedule();
}) {
  setFlag(ItemHasContents, false);
  App* app = App::instance();
  // Without an application or a player the hooks report zero and not playing, so the clock rests.
  playerPosition = [app] { return app && app->pl() ? app->pl()->Position() : nanoseconds{0}; };
  playerPlaying = [app] { return app && app->pl() && app->pl()->Playing(); };
  frameNow = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
  requestFrame = [this] {
    if (window_) window_->update();
  };
  if (app) {
    // The scheduler's inputs: playing, the lead (the style), the seek.
    connect(app->ps(), &PlayerState::playingChanged, this, &StageClock::schedule);
    connect(app->ps(), &PlayerState::seeked, this, &StageClock::schedule);
    connect(app, &App::settingsChanged, this, &StageClock::schedule);
  }
}

// Cut here because the base destructor would drop the connection only after this class's members
// are gone.
StageClock::~StageClock() { disconnect(frameConn_); }

void StageClock::setLines(LyricLines* l) {
  if (model_ == l) return;
  model_ = l;
  // Before completion only the pointer is kept; componentComplete then takes the lines.
  if (complete_) takeLines();
  Q_EMIT linesChanged();
}

void StageClock::setLineList(std::vector<lyrics::Line> lines) {
  lines_ = std::move(lines);
  Q_EMIT linesChanged();
  sample();
  schedule();
}

void StageClock::takeLines() {
  if (!model_) return;
  const auto l = model_->lines();
  setLineList({l.begin(), l.end()});
}

void StageClock::setHidden(bool h) {
  if (hidden_ == h) return;
  hidden_ = h;
  Q_EMIT hiddenChanged();
  schedule();
}

void StageClock::componentComplete() {
  QQuickItem::componentComplete();
  complete_ = true;
  if (model_) takeLines();
  else schedule();
}

double StageClock::curAtMs() const {
  if (state_.prev < 0 || state_.cur < 0) return 0;
  return static_cast<double>(lines_[state_.cur].At.count()) / 1e6;
}

double StageClock::prevOpacity() const {
  // prev is set only together with cur = prev + 1, so a valid prev makes the index below valid
  // too.
  if (state_.prev < 0) return 0;
  return stage::prevOpacity(lines_[state_.cur].At, pos_);
}

double StageClock::lineAtMs(int i) const {
  if (i < 0 || i >= lineCount()) return 0;
  return static_cast<double>(lines_[static_cast<size_t>(i)].At.count()) / 1e6;
}

double StageClock::lineEndMs(int i) const {
  if (i < 0 || i >= lineCount()) return 0;
  return static_cast<double>(lines_[static_cast<size_t>(i)].End.count()) / 1e6;
}

StageClock::nanoseconds StageClock::lead() const {
  const App* app = App::instance();
  return app && app->settings().stageStyle == "tilt" ? 250ms : 80ms;
}

void StageClock::sample() {
  ++samples_;
  const nanoseconds p = playerPosition();
  const stage::stageLines s = stage::stageLinesAt(lines_, p);
  const bool moved = p != pos_;
  // Stored before either signal, so a handler of linesStateChanged reads the position that belongs
  // to the new state.
  pos_ = p;
  if (s != state_) {
    state_ = s;
    Q_EMIT linesStateChanged();
  }
  if (moved) Q_EMIT positionChanged();
}

void StageClock::stopLoop() {
  looping_ = false;
  // The minimum stands for no frame yet. frame tests for it before subtracting, since the
  // difference would overflow.
  lastFrame_ = nanoseconds::min();
}

void StageClock::schedule() {
  // Stopping both first leaves at most one of timer and loop running, however often this is
  // called. The sample comes before the early return, so a seek shows even while paused.
  timer_.stop();
  stopLoop();
  sample();
  if (!playerPlaying() || hidden_) return;
  const nanoseconds w = stage::stageNextWait(lines_, lyrics::Index(lines_, pos_), pos_, lead());
  if (w > 0ns) {
    timer_.start(w);
    return;
  }
  looping_ = true;
  requestFrame();
}

void StageClock::frame() {
  if (!looping_) return;
  ++frames_;
  const nanoseconds now = frameNow();
  // Frames closer than 15 ms are skipped: about 66 samples a second at most.
  if (lastFrame_ != nanoseconds::min() && now - lastFrame_ < 15ms) {
    // A skipped frame must ask for the next one, or an idle window could stop drawing and stall
    // the loop. At 120 Hz frames are 8.3 ms apart, so every second one is sampled.
    requestFrame();
    return;
  }
  lastFrame_ = now;
  sample();
  if (!playerPlaying()) {
    stopLoop();
    return;
  }
  if (stage::stageNextWait(lines_, lyrics::Index(lines_, pos_), pos_, lead()) == 0ns) {
    requestFrame();
    return;
  }
  stopLoop();
  ++tick_;
  schedule();
}

void StageClock::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange) watchWindow(data.window);
  QQuickItem::itemChange(change, data);
}

void StageClock::watchWindow(QQuickWindow* w) {
  disconnect(frameConn_);
  window_ = w;
  if (!w) return;
  frameConn_ = connect(w, &QQuickWindow::afterAnimating, this, &StageClock::frame);
  // A request made while there was no window was dropped, so a running loop has to ask again.
  if (looping_) requestFrame();
}

}  // namespace vozo::app
