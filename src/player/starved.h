// The stream the audio output plays: the decoded stream with every read and
// seek timed, so the player can show a device starved of data (typically a
// download that has not delivered the bytes yet) as loading.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "player/clock.h"
#include "player/stream.h"

namespace vozo::player {

// Reads or seeks that take this long count as starving the output.
inline constexpr std::chrono::milliseconds kStarvedAfter{250};

class watched : public stream {
 public:
  // `ended`, when set, is called on the reading thread after a read or seek
  // that took kStarvedAfter or more; it must not block.
  watched(std::shared_ptr<stream> s, Clock now, std::function<void()> ended);

  int Channels() override { return s_->Channels(); }
  Error Close() override { return s_->Close(); }
  int64_t Len() override { return s_->Len(); }
  Result<size_t> Read(std::span<float> samples) override;
  int SampleRate() override { return s_->SampleRate(); }
  Error SetPosition(int64_t frame) override;
  origin source() override { return s_->source(); }

  // Whether a read or seek has been running for kStarvedAfter or more.
  // Safe from any thread.
  bool starved() const;

 private:
  void begin(timePoint t);
  void end(timePoint t);

  std::shared_ptr<stream> s_;
  Clock now_;
  std::function<void()> ended_;
  // Start of the call under way, in clock nanoseconds; 0 when none. The
  // only field shared between the reading thread and the UI thread.
  std::atomic<int64_t> since_{0};
};

}  // namespace vozo::player
