// The playback clock: while the player plays and is ready, the mirror's
// position is written once per second of playback, 10 ms after the position
// passes each whole second, so clocks turn over right after the second.
// One single-shot timer, owned by the view that makes the clock.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace vozo::app {

class PlaybackClock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The player plays and is ready; the clock ticks only then.
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

 public:
  // Reads App's player and writes App's player mirror.
  explicit PlaybackClock(QObject* parent = nullptr);

  // The player's position, whether it still plays, and where a tick writes.
  std::function<std::chrono::nanoseconds()> position;
  std::function<bool()> playing;
  std::function<void(std::chrono::nanoseconds)> write;

  bool running() const { return running_; }
  void setRunning(bool on);
  // The delay before the tick after position p.
  static std::chrono::milliseconds delayAfter(std::chrono::nanoseconds p);
  // The pending tick; inactive while the clock is idle.
  const QTimer& pending() const { return timer_; }
  // What the timer runs: write the position, then schedule the next tick
  // while the player still plays.
  void tick();

 Q_SIGNALS:
  void runningChanged();

 private:
  void schedule();

  bool running_ = false;
  QTimer timer_;
};

}  // namespace vozo::app
