// An audio output without a device: it reads its stream at the pace of a
// clock, a device buffer ahead of the audible position, and raises its end
// event once the stream has been read to its end and that time has passed.
// Used when no sound device exists, and in tests with a fake clock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "player/clock.h"
#include "player/output.h"

namespace vozo::player {

class nullOutput : public output {
 public:
  // `buffer` is how far reading runs ahead of the audible position.
  // `readClock` times each read to tell whether it starved the device; tests
  // that pace the output with a clock of their own pass one that moves only
  // when they mean a read to be slow.
  nullOutput(std::shared_ptr<stream> s, endHook ended, Clock now, std::chrono::nanoseconds buffer,
             Clock readClock = systemNow);
  ~nullOutput() override;

  void Play() override;
  void Pause() override;
  bool IsPlaying() override;
  Error Seek(std::chrono::nanoseconds to) override;
  std::chrono::nanoseconds Position() override;
  int64_t Len() override { return len_.load(); }
  int SampleRate() override { return rate_; }
  void SetVolume(double volume) override { volume_.store(volume); }
  Error Close() override;

  // The last volume set, for tests.
  double volume() const { return volume_.load(); }

 private:
  std::chrono::nanoseconds positionLocked(timePoint t) const;  // caller holds mu_
  void seek(std::unique_lock<std::mutex>& lock);                // caller holds mu_
  std::chrono::nanoseconds framesToTime(int64_t frames) const;
  void run();

  std::shared_ptr<stream> stream_;
  endHook ended_;
  Clock now_;
  Clock readClock_;
  std::chrono::nanoseconds buffer_;
  int rate_ = 0;
  std::atomic<int64_t> len_{0};
  std::atomic<double> volume_{1};

  // Reads and seeks of the stream happen on the output's thread only, and
  // mu_ is never held while the stream is read or moved.
  std::mutex mu_;                  // guards the fields below
  std::condition_variable cond_;   // on mu_: play, seek or close
  bool running_ = false;
  bool seekAsked_ = false;         // a seek waits for the output's thread
  bool seeking_ = false;           // asked and not yet done: Position is seekTo_
  std::chrono::nanoseconds seekTo_{0};
  std::chrono::nanoseconds anchorPos_{0};  // audible position at anchorAt_
  timePoint anchorAt_{};
  int64_t readFrames_ = 0;         // frame position reached by reading
  uint64_t seeks_ = 0;             // raised by every seek
  bool eof_ = false;
  bool endRaised_ = false;
  bool closed_ = false;
  std::thread thread_;
};

// Outputs that play through no device, paced by `now`.
class nullAudio : public audio {
 public:
  explicit nullAudio(Clock now = systemNow, Clock readClock = systemNow)
      : now_(std::move(now)), readClock_(std::move(readClock)) {}
  std::shared_ptr<output> Open(std::shared_ptr<stream> s, endHook ended) override;
  void SetLongLatency(bool on) override { long_.store(on); }
  bool longLatency() const { return long_.load(); }

 private:
  Clock now_;
  Clock readClock_;
  std::atomic<bool> long_{false};
};

}  // namespace vozo::player
