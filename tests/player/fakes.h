// Test doubles for the playback engine: a UI loop the test pumps, a manual
// clock with timers, a tone stream, a recording now-playing service and
// outputs that can be inspected.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "music/source.h"
#include "player/null_output.h"
#include "player/now_playing.h"
#include "player/player.h"
#include "player/stream.h"

namespace vozo::player::testing {

using namespace std::chrono_literals;

// The UI thread of a test: tasks posted from anywhere run when the test
// pumps them on its own thread.
class uiLoop {
 public:
  void post(Task t) {
    {
      std::lock_guard lock(mu_);
      queue_.push_back(std::move(t));
    }
    cond_.notify_all();
  }
  TaskRunner runner() {
    return [this](Task t) { post(std::move(t)); };
  }
  // A runner that waits until the task has run on the UI thread.
  TaskRunner quietRunner() {
    return [this](Task t) {
      auto done = std::make_shared<std::atomic<bool>>(false);
      post([t = std::move(t), done] {
        t();
        done->store(true);
      });
      while (!done->load() && !closing_.load()) std::this_thread::sleep_for(1ms);
    };
  }
  // Runs what is queued now (and what those tasks queue), without waiting.
  int pump() {
    int n = 0;
    for (;;) {
      Task t;
      {
        std::lock_guard lock(mu_);
        if (queue_.empty()) return n;
        t = std::move(queue_.front());
        queue_.pop_front();
      }
      t();
      n++;
    }
  }
  // Pumps until pred holds or the (real) time limit passes.
  bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 3s) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pump();
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::unique_lock lock(mu_);
      cond_.wait_for(lock, 2ms, [&] { return !queue_.empty(); });
    }
  }
  // Pumps for a while of real time.
  void settle(std::chrono::milliseconds d = 30ms) {
    until([] { return false; }, d);
  }
  void close() { closing_.store(true); }
  ~uiLoop() { close(); }

 private:
  std::mutex mu_;
  std::condition_variable cond_;
  std::deque<Task> queue_;
  std::atomic<bool> closing_{false};
};

// A clock that moves only when told, with one-shot timers on it. Timers run
// on the thread that advances the clock.
class manualClock {
 public:
  timePoint now() {
    std::lock_guard lock(mu_);
    return t_;
  }
  Clock clock() {
    return [this] { return now(); };
  }
  void after(nanoseconds d, Task task) {
    std::lock_guard lock(mu_);
    timers_.emplace(std::make_pair(t_ + d, seq_++), std::move(task));
  }
  std::function<void(nanoseconds, Task)> afterHook() {
    return [this](nanoseconds d, Task t) { after(d, std::move(t)); };
  }
  // Moves the clock forward, running due timers in order.
  void advance(nanoseconds d) {
    timePoint end;
    {
      std::lock_guard lock(mu_);
      end = t_ + d;
    }
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mu_);
        auto first = timers_.begin();
        if (first == timers_.end() || first->first.first > end) {
          t_ = end;
          return;
        }
        t_ = std::max(t_, first->first.first);
        task = std::move(first->second);
        timers_.erase(first);
      }
      task();
    }
  }
  size_t pendingTimers() {
    std::lock_guard lock(mu_);
    return timers_.size();
  }

 private:
  std::mutex mu_;
  timePoint t_ = timePoint(std::chrono::hours(1000));
  std::map<std::pair<timePoint, uint64_t>, Task> timers_;
  uint64_t seq_ = 0;
};

// A sine tone of known length; reads can be made to block for a while.
class toneStream : public stream {
 public:
  toneStream(int rate, int64_t frames) : rate_(rate), frames_(frames) {}

  int Channels() override { return 2; }
  Error Close() override {
    closes.fetch_add(1);
    return {};
  }
  int64_t Len() override { return frames_; }
  Result<size_t> Read(std::span<float> samples) override {
    if (auto d = readDelay.load(); d.count() > 0) std::this_thread::sleep_for(d);
    {
      std::unique_lock lock(gateMu_);
      if (held_) {
        heldReads_++;
        gateCond_.notify_all();
        gateCond_.wait(lock, [&] { return !held_; });
      }
    }
    reads.fetch_add(1);
    int64_t left = frames_ - pos_;
    if (left <= 0) return ErrEOF();
    int64_t n = std::min<int64_t>(left, static_cast<int64_t>(samples.size() / 2));
    for (int64_t i = 0; i < n; i++) {
      float v = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(pos_ + i) / rate_));
      samples[2 * i] = samples[2 * i + 1] = v;
    }
    pos_ += n;
    return static_cast<size_t>(n * 2);
  }
  int SampleRate() override { return rate_; }
  Error SetPosition(int64_t frame) override {
    pos_ = std::clamp<int64_t>(frame, 0, frames_);
    seeks.fetch_add(1);
    lastSeek.store(frame);
    return {};
  }
  origin source() override { return {}; }

  std::atomic<int> closes{0};
  std::atomic<int> reads{0};
  std::atomic<int> seeks{0};
  std::atomic<int64_t> lastSeek{-1};
  std::atomic<std::chrono::milliseconds> readDelay{std::chrono::milliseconds(0)};

  // Reads begun after hold() wait until release(), so a test decides how
  // long a read takes on a clock of its own.
  void hold() {
    std::lock_guard lock(gateMu_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(gateMu_);
      held_ = false;
    }
    gateCond_.notify_all();
  }
  // Waits (up to a generous real-time bound) until n reads in all have been held.
  bool heldReads(int n, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(gateMu_);
    return gateCond_.wait_for(lock, limit, [&] { return heldReads_ >= n; });
  }

 private:
  int rate_;
  int64_t frames_;
  int64_t pos_ = 0;  // only the output's reading thread touches it
  std::mutex gateMu_;
  std::condition_variable gateCond_;
  bool held_ = false;  // guarded by gateMu_
  int heldReads_ = 0;  // guarded by gateMu_
};

// Null outputs on a given clock, kept for inspection.
class recordingAudio : public audio {
 public:
  // Reads are timed on `readClock`, so only a test moving it makes one slow.
  recordingAudio(Clock now, Clock readClock) : inner_(std::move(now), std::move(readClock)) {}
  std::shared_ptr<output> Open(std::shared_ptr<stream> s, endHook ended) override {
    auto o = std::dynamic_pointer_cast<nullOutput>(inner_.Open(std::move(s), std::move(ended)));
    std::lock_guard lock(mu_);
    opened.push_back(o);
    return o;
  }
  void SetLongLatency(bool on) override {
    longLatency = on;
    inner_.SetLongLatency(on);
  }
  std::shared_ptr<nullOutput> last() {
    std::lock_guard lock(mu_);
    return opened.empty() ? nullptr : opened.back();
  }
  size_t count() {
    std::lock_guard lock(mu_);
    return opened.size();
  }

  bool longLatency = false;
  std::vector<std::shared_ptr<nullOutput>> opened;

 private:
  std::mutex mu_;
  nullAudio inner_;
};

// The now-playing service, recording what it is told.
class recordingNowPlaying : public NowPlaying {
 public:
  void Publish(const NowPlayingRecord& r) override { published.push_back(r); }
  void Update(bool paused, nanoseconds position) override { updates.push_back({paused, position}); }
  void Clear() override { clears++; }
  void Listen(std::function<void(const MediaEvent&)> l) override { listener = std::move(l); }

  std::vector<NowPlayingRecord> published;
  std::vector<std::pair<bool, nanoseconds>> updates;
  int clears = 0;
  std::function<void(const MediaEvent&)> listener;
};

inline music::Track track(const std::string& id, const std::string& source = "src", int64_t durationMs = 0) {
  music::Track t;
  t.ID = id;
  t.Source = source;
  t.Name = "Song " + id;
  t.Duration = durationMs;
  return t;
}

inline std::vector<music::Track> tracks(int n, const std::string& source = "src") {
  std::vector<music::Track> list;
  for (int i = 0; i < n; i++) list.push_back(track("t" + std::to_string(i), source));
  return list;
}

}  // namespace vozo::player::testing
