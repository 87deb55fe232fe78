// The word fill of the sung line: how far each word has filled (21 steps)
// and when the fill must be looked at again. Pure functions and a small
// clock over a view timer. UI thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>

#include "app/core/view_timer.h"
#include "lyrics/lyrics.h"

namespace vozo::app {

// 0 before the word, 20 once it has sounded; a word shorter than 50 ms fills
// over 50 ms.
int wordStep(const lyrics::Word& w, std::chrono::nanoseconds position);

// 50 ms while a word sounds (at least 50 ms from its start); else until the
// nearest word still to come; none when every word is over.
std::optional<std::chrono::nanoseconds> wordNextWait(std::span<const lyrics::Word> words,
                                                     std::chrono::nanoseconds position);

// Reads the position and, while playing and not quiet, wakes itself when the
// fill can next change (5 ms late, so the step has moved).
class wordClock {
 public:
  // `moved` runs after every read of the position.
  explicit wordClock(std::function<void()> moved);

  // The position read at each run; the player's by default.
  std::function<std::chrono::nanoseconds()> position;

  void run(std::span<const lyrics::Word> words, bool playing, bool quiet);
  void stop() { timer_.stop(); }
  std::chrono::nanoseconds at() const { return at_; }
  int ticks() const { return ticks_; }
  bool armed() const { return timer_.active(); }

  // Runs at each timer tick; the owner runs the clock again from it.
  std::function<void()> woke;

 private:
  std::function<void()> moved_;
  std::chrono::nanoseconds at_{};
  int ticks_ = 0;
  ViewTimer timer_;
};

}  // namespace vozo::app
