// Volume ramps of the player's audio output. The output's volume is the
// fade level (0 silent .. 1 full) times a fixed factor (the user volume
// squared times the loudness gain). A ramp follows a raised cosine from
// the present level; only the newest ramp is live.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "music/music.h"
#include "player/clock.h"
#include "player/output.h"

namespace vozo::player {

// The player's ramps: down to silence on pause, up to full on play.
inline constexpr std::chrono::milliseconds kPauseFade{180};
inline constexpr std::chrono::milliseconds kPlayFade{260};

class fader {
 public:
  // `now` is the clock ramps are timed by; the ticker itself waits 8 ms
  // of real time between steps.
  explicit fader(Clock now = systemNow);
  // Ends the ticker; a ramp under way ends without its completion task.
  ~fader();
  fader(const fader&) = delete;
  fader& operator=(const fader&) = delete;

  // Makes `out` (or none) the driven output at a fixed level, ending any
  // ramp without its completion task.
  void attach(std::shared_ptr<output> out, double level);
  // Sets the non-fade factor and applies it at once.
  void setGain(double gain);
  // True when the level is exactly 0 now.
  bool silent();
  // Ramps from the present level to `target` over `d` scaled by the
  // distance (a full swing takes d). `done`, when given, runs on the
  // ticker thread once the ramp has reached its target, unless a newer
  // ramp or attach came first; it must not call back into the fader.
  void fade(std::chrono::nanoseconds d, std::function<void()> done, double target);

  // The present level, and the ramp now set: for tests and diagnostics.
  double levelNow();
  struct ramp {
    double from = 1;
    double to = 1;
    std::chrono::nanoseconds dur{0};
  };
  ramp current();

  static constexpr std::chrono::milliseconds kTick{8};

 private:
  double level(timePoint t) const;  // caller holds mu_
  void apply(timePoint t);          // caller holds mu_
  void run();

  Clock now_;
  std::mutex mu_;                  // guards every field below except thread_
  std::condition_variable cond_;   // on mu_: a new ramp or the end
  std::shared_ptr<output> out_;
  double gain_ = 1;
  double from_ = 1;
  double to_ = 1;
  timePoint start_{};
  std::chrono::nanoseconds dur_{0};
  uint64_t gen_ = 0;
  bool live_ = false;              // a ramp waits for its ticks
  std::function<void()> done_;     // completion of the live ramp
  bool quit_ = false;
  std::thread thread_;             // the ticker, started by the first ramp
};

// The loudness factor of a stream answer: 1 when nothing is known, else the
// track gain raised by 4 dB, kept so that the peak never passes full scale.
double normGain(const music::Stream* info);

}  // namespace vozo::player
