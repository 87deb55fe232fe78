// Playback on another device of a remote source: the state the player keeps
// about the device, and the ordered queue of commands sent to it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "music/source.h"
#include "player/clock.h"
#include "player/timers.h"

namespace vozo::player {

// What the player knows of one remote load. UI thread only.
struct remote {
  std::shared_ptr<music::Source> src;
  bool started = false;  // the device accepted the play command
  bool seen = false;     // the device has been seen playing the current track
  bool polling = false;  // a poll is scheduled or under way
  int polls = 0;         // answers counted while not seen
  int fails = 0;         // failed polls in a row
  std::chrono::nanoseconds pos{0};  // position at `at`
  timePoint at{};
  bool running = false;  // the position advances from `at` with the clock
  bool near = false;     // last reported within the end zone
  std::chrono::nanoseconds duration{0};  // reported length; 0 while unknown
  timePoint command{};   // when the last command was issued
};

// Jobs run one at a time, in the order queued, on a worker task (never on
// the UI thread). The lock also guards the player's remote volume fields.
class commands {
 public:
  explicit commands(tasks& workers) : workers_(workers) {}

  void add(std::function<void()> job);

  std::mutex mu;  // guards list_, busy_, and the player's volumeAsked/volumeQueued

 private:
  void run();

  tasks& workers_;
  std::deque<std::function<void()>> list_;
  bool busy_ = false;
};

}  // namespace vozo::player
