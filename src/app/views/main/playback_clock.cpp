/*
 * Writes the player's position to the mirror through a chain of single-shot timers, each timed
 * anew from the current position, so delays do not add up.
 */
#include "app/views/main/playback_clock.h"

#include "app/core/app.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

PlaybackClock::PlaybackClock(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &PlaybackClock::tick);
  position = [] {
    App* app = App::instance();
    return app && app->pl() ? app->pl()->Position() : std::chrono::nanoseconds{0};
  };
  playing = [] {
    App* app = App::instance();
    return app && app->pl() && app->pl()->Playing();
  };
  write = [](std::chrono::nanoseconds p) {
    if (App* app = App::instance()) app->ps()->setPos(p);
  };
}

std::chrono::milliseconds PlaybackClock::delayAfter(std::chrono::nanoseconds p) {
  // At 2.3 s the tick is due in 1010 - 300 = 710 ms, at 3.01 s; a negative position waits the full
  // 1010 ms.
  const std::chrono::nanoseconds intoSecond = p < 0ns ? 0ns : p % 1s;
  return std::chrono::ceil<std::chrono::milliseconds>(1010ms - intoSecond);
}

void PlaybackClock::setRunning(bool on) {
  if (on == running_) return;
  running_ = on;
  // A change of the condition cancels the pending tick either way.
  timer_.stop();
  if (on) schedule();
  Q_EMIT runningChanged();
}

void PlaybackClock::schedule() { timer_.start(delayAfter(position())); }

void PlaybackClock::tick() {
  // Cancels a pending tick when this is called directly, so two chains cannot run.
  timer_.stop();
  write(position());
  // If the player has stopped, the chain ends with running_ still true; setRunning must go off and
  // on to start it again.
  if (running_ && playing()) schedule();
}

}  // namespace vozo::app

#include "moc_playback_clock.cpp"
