/*
 * Turns a request for a volume change into a timed ramp that one background thread plays out.
 * Callers store the ramp's ends, start and length under mu_; the ticker sends it to the output on
 * each step until its length has passed, then runs the completion. gen_ changes with each
 * replacement, which is how a waiting ticker learns that its ramp is stale.
 */
#include "player/fade.h"

#include <algorithm>
#include <cmath>

namespace vozo::player {

using std::chrono::duration;
using std::chrono::nanoseconds;

fader::fader(Clock now) : now_(std::move(now)) {}

fader::~fader() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock, so the ticker cannot test quit_, miss the notify and then sleep for
    // good.
    quit_ = true;
  }
  cond_.notify_all();
  if (thread_.joinable()) thread_.join();
}

double fader::level(timePoint t) const { return volumeRamp{from_, to_, t - start_, dur_}.at(nanoseconds(0)); }

void fader::apply(timePoint t) {
  // The output gets the whole ramp, so one that buffers ahead can apply it
  // when its samples are heard rather than when they are queued.
  if (out_) out_->SetRamp(volumeRamp{from_ * gain_, to_ * gain_, t - start_, dur_});
}

void fader::attach(std::shared_ptr<output> out, double level) {
  std::lock_guard lock(mu_);
  gen_++;
  live_ = false;
  done_ = nullptr;
  out_ = std::move(out);
  from_ = to_ = level;
  dur_ = nanoseconds(0);
  apply(now_());
}

void fader::setGain(double gain) {
  std::lock_guard lock(mu_);
  gain_ = gain;
  apply(now_());
}

bool fader::silent() {
  std::lock_guard lock(mu_);
  return level(now_()) == 0;
}

double fader::levelNow() {
  std::lock_guard lock(mu_);
  return level(now_());
}

fader::ramp fader::current() {
  std::lock_guard lock(mu_);
  return {from_, to_, dur_};
}

void fader::fade(nanoseconds d, std::function<void()> done, double target) {
  {
    std::lock_guard lock(mu_);
    auto t = now_();
    // Must come before the new target and start are stored, since level() works from the old ones.
    from_ = level(t);
    gen_++;
    to_ = target;
    start_ = t;
    double distance = std::abs(target - from_);
    // From 0.5 to 1 with d of 260 ms the ramp takes 130 ms; with no distance it takes 0 and
    // completes on the ticker's first pass.
    dur_ = distance < 1 ? nanoseconds(static_cast<int64_t>(static_cast<double>(d.count()) * distance)) : d;
    done_ = std::move(done);
    live_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  cond_.notify_all();
}

void fader::run() {
  std::unique_lock lock(mu_);
  while (!quit_) {
    if (!live_) {
      cond_.wait(lock);
      continue;
    }
    uint64_t gen = gen_;
    auto t = now_();
    apply(t);
    if (t - start_ >= dur_) {
      live_ = false;
      // Taken out before unlocking, so a fade() from another thread while this runs keeps its own
      // completion.
      auto done = std::move(done_);
      done_ = nullptr;
      if (done) {
        lock.unlock();
        done();
        lock.lock();
      }
      continue;
    }
    // A newer ramp or attach wakes the ticker early; the old ramp then ends
    // without completing.
    cond_.wait_for(lock, kTick, [&] { return quit_ || gen_ != gen; });
  }
}

double normGain(const music::Stream* info) {
  if (info == nullptr) return 1;
  if (info->Gain == 0 && info->Peak == 0) return 1;
  double g = std::pow(10.0, (info->Gain + 4) / 20);
  if (info->Peak > 0) return std::min(g, 1 / info->Peak);
  return g;
}

}  // namespace vozo::player
