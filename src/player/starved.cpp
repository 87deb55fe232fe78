/*
 * Times each read or seek passed to the wrapped stream by keeping its start in one atomic while it
 * runs. starved() compares that start with the clock from any thread; end() reports a slow call
 * after it returns.
 */
#include "player/starved.h"

namespace vozo::player {

namespace {
int64_t stamp(timePoint t) {
  auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return n == 0 ? 1 : n;  // 0 means "no call under way"
}
}  // namespace

watched::watched(std::shared_ptr<stream> s, Clock now, std::function<void()> ended)
    : s_(std::move(s)), now_(std::move(now)), ended_(std::move(ended)) {}

void watched::begin(timePoint t) { since_.store(stamp(t)); }

void watched::end(timePoint t) {
  // Cleared before the callback, so starved() already answers false while ended_ runs.
  since_.store(0);
  if (ended_ && now_() - t >= kStarvedAfter) ended_();
}

Result<size_t> watched::Read(std::span<float> samples) {
  auto t = now_();
  begin(t);
  auto r = s_->Read(samples);
  end(t);
  return r;
}

Error watched::SetPosition(int64_t frame) {
  auto t = now_();
  begin(t);
  Error err = s_->SetPosition(frame);
  end(t);
  return err;
}

bool watched::starved() const {
  int64_t s = since_.load();
  if (s == 0) return false;
  return stamp(now_()) - s >= std::chrono::nanoseconds(kStarvedAfter).count();
}

}  // namespace vozo::player
