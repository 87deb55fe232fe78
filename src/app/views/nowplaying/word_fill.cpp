/*
 * Each run stops the timer, reads the position, calls `moved_` and then arms one wait worked out
 * from the words, while a tick only counts and calls `woke`, so the fill goes on only if the owner
 * runs the clock again.
 */
#include "app/views/nowplaying/word_fill.h"

#include <algorithm>
#include <cmath>

#include "app/views/nowplaying/timed_index.h"

namespace vozo::app {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

namespace {

constexpr nanoseconds kShortest = 50ms;
constexpr nanoseconds kLate = 5ms;

}  // namespace

int wordStep(const lyrics::Word& w, nanoseconds position) {
  const double length = std::max(std::chrono::duration<double>(w.End - w.Start).count(), 0.05);
  const double t = std::clamp(std::chrono::duration<double>(position - w.Start).count() / length, 0.0, 1.0);
  // Rounds to the nearest step: 140 ms into a 500 ms word gives 0.28 * 20 + 0.5 = 6.1, so step 6.
  return static_cast<int>(std::floor(t * 20 + 0.5));
}

std::optional<nanoseconds> wordNextWait(std::span<const lyrics::Word> words, nanoseconds position) {
  std::optional<nanoseconds> wait;
  for (const lyrics::Word& w : words) {
    // A sounding word decides at once, even if another word starts in less than 50 ms.
    if (position >= w.Start && position < std::max(w.End, w.Start + kShortest)) return kShortest;
    if (w.Start > position && (!wait || w.Start - position < *wait)) wait = w.Start - position;
  }
  return wait;
}

wordClock::wordClock(std::function<void()> moved)
    : position(playerPosition), moved_(std::move(moved)), timer_([this] {
        ++ticks_;
        if (woke) woke();
      }) {}

void wordClock::run(std::span<const lyrics::Word> words, bool playing, bool quiet) {
  timer_.stop();
  at_ = position();
  if (moved_) moved_();
  if (!playing || quiet) return;
  if (const auto wait = wordNextWait(words, at_)) timer_.start(*wait + kLate);
}

}  // namespace vozo::app
