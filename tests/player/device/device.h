// The real sound device in tests: a null sink of the sound server made for
// one test (so tests that play at the same time never hear each other), a
// recorder of what that sink renders, and a tone whose pitch tells where in
// the song a stretch of the recording is.
#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "player/stream.h"

namespace vozo::player::testing {

// Runs a command and gives its standard output; empty on failure.
inline std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* f = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  if (::pclose(f) != 0) return {};
  return out;
}

// A null sink of its own, removed again at the end of the test; not ok()
// when no sound server answers.
class testSink {
 public:
  testSink() {
    static std::atomic<int> count{0};
    name_ = "vozo_test_" + std::to_string(::getpid()) + "_" + std::to_string(count.fetch_add(1));
    std::string id = runCommand("pactl load-module module-null-sink sink_name=" + name_ + " rate=48000");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    module_ = id;
  }
  ~testSink() {
    if (!module_.empty()) runCommand("pactl unload-module " + module_);
  }
  testSink(const testSink&) = delete;
  testSink& operator=(const testSink&) = delete;

  bool ok() const { return !module_.empty(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string module_;
};

// Records a sink's monitor as interleaved stereo floats until stopped.
class monitorRecorder {
 public:
  static constexpr int kRate = 48000;

  explicit monitorRecorder(const std::string& sink) {
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kRate / 100 * 8;  // 10 ms
    int err = 0;
    pa_ = pa_simple_new(nullptr, "vozo-test", PA_STREAM_RECORD, (sink + ".monitor").c_str(), "monitor", &format,
                        nullptr, &attr, &err);
    if (!pa_) return;
    thread_ = std::thread([this] {
      std::vector<float> buf(kRate / 100 * 2);
      while (!stop_.load()) {
        int e = 0;
        if (pa_simple_read(pa_, buf.data(), buf.size() * sizeof(float), &e) < 0) return;
        std::lock_guard lock(mu_);
        samples_.insert(samples_.end(), buf.begin(), buf.end());
      }
    });
  }
  ~monitorRecorder() { stop(); }

  bool ok() const { return pa_ != nullptr; }

  // Ends recording and gives the left channel.
  std::vector<float> stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (pa_) {
      pa_simple_free(pa_);
      pa_ = nullptr;
    }
    std::lock_guard lock(mu_);
    std::vector<float> left(samples_.size() / 2);
    for (size_t i = 0; i < left.size(); i++) left[i] = samples_[2 * i];
    return left;
  }

 private:
  pa_simple* pa_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<float> samples_;
  std::thread thread_;
};

// A tone of `seconds` seconds whose pitch is 400 Hz + 200 Hz per whole
// second of the song, at amplitude 0.5. Seeks can be held, as for a song
// whose bytes are slow to come.
class steppedTone : public stream {
 public:
  steppedTone(int rate, int seconds) : rate_(rate), frames_(int64_t{rate} * seconds) {}

  static double pitch(int64_t second) { return 400.0 + 200.0 * static_cast<double>(second); }

  int Channels() override { return 2; }
  Error Close() override {
    closed_.store(true);
    release();
    return {};
  }
  int64_t Len() override { return frames_; }
  Result<size_t> Read(std::span<float> samples) override {
    int64_t left = frames_ - pos_;
    if (left <= 0) return ErrEOF();
    int64_t n = std::min<int64_t>(left, static_cast<int64_t>(samples.size() / 2));
    for (int64_t i = 0; i < n; i++) {
      int64_t f = pos_ + i;
      double v = 0.5 * std::sin(2 * std::numbers::pi * pitch(f / rate_) * static_cast<double>(f) / rate_);
      samples[2 * i] = samples[2 * i + 1] = static_cast<float>(v);
    }
    pos_ += n;
    return static_cast<size_t>(n * 2);
  }
  int SampleRate() override { return rate_; }
  Error SetPosition(int64_t frame) override {
    {
      std::unique_lock lock(mu_);
      seeksHeld_ += held_ ? 1 : 0;
      cond_.notify_all();
      cond_.wait(lock, [&] { return !held_; });
    }
    pos_ = std::clamp<int64_t>(frame, 0, frames_);
    seeks.fetch_add(1);
    return {};
  }
  origin source() override { return {}; }

  // Seeks begun after hold() wait until release().
  void hold() {
    std::lock_guard lock(mu_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      held_ = false;
    }
    cond_.notify_all();
  }
  bool seekHeld(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mu_);
    return cond_.wait_for(lock, limit, [&] { return seeksHeld_ > 0; });
  }

  std::atomic<int> seeks{0};

 private:
  int rate_;
  int64_t frames_;
  int64_t pos_ = 0;
  std::atomic<bool> closed_{false};
  std::mutex mu_;
  std::condition_variable cond_;
  bool held_ = false;
  int seeksHeld_ = 0;
};

// What a recording of a stepped tone shows, in 10 ms windows.
struct heard {
  static constexpr int kWindow = monitorRecorder::kRate / 100;
  static constexpr float kSilent = 0.002f;

  struct stretch {
    size_t from = 0, to = 0;  // recording frames of the first and past the last audible sample
    std::vector<int> steps;   // the pitch step of each whole window, in order
    // Where the song was at recording frame `at`, from the nearest step
    // change before it (else the first after it); negative when the stretch
    // has none.
    double songAt(size_t at) const {
      if (boundaries.empty()) return -1;
      auto b = boundaries.front();
      for (auto& c : boundaries)
        if (c.first <= at) b = c;
      return b.second + (static_cast<double>(at) - static_cast<double>(b.first)) / monitorRecorder::kRate;
    }
    // Recording frames where a whole second of the song begins, and which.
    std::vector<std::pair<size_t, int>> boundaries;
  };

  // The stretches of sound separated by at least 250 ms of silence (a
  // pause); a shorter dropout of a busy machine stays inside its stretch.
  static std::vector<stretch> stretches(const std::vector<float>& rec) {
    std::vector<stretch> out;
    const size_t gap = monitorRecorder::kRate / 4;
    size_t i = 0;
    while (i < rec.size()) {
      while (i < rec.size() && std::abs(rec[i]) < kSilent) i++;
      if (i >= rec.size()) break;
      stretch s;
      s.from = i;
      size_t last = i;
      while (i < rec.size() && i - last < gap) {
        if (std::abs(rec[i]) >= kSilent) last = i;
        i++;
      }
      s.to = last + 1;
      describe(rec, s);
      out.push_back(s);
    }
    return out;
  }

  // The pitch step of a window, by counting zero crossings.
  static int stepOf(const float* w, size_t n) {
    int crossings = 0;
    for (size_t k = 1; k < n; k++)
      if ((w[k - 1] < 0) != (w[k] < 0)) crossings++;
    double hz = crossings / 2.0 * monitorRecorder::kRate / static_cast<double>(n);
    return static_cast<int>(std::lround((hz - 400.0) / 200.0));
  }

  static void describe(const std::vector<float>& rec, stretch& s) {
    // Whole windows well inside the stretch, where the level is steady.
    std::vector<int> raw;
    for (size_t w = s.from + kWindow * 3; w + kWindow * 4 <= s.to; w += kWindow) {
      if (peak(rec, w, w + kWindow) < kSilent) continue;  // a dropout
      raw.push_back(stepOf(&rec[w], kWindow));
    }
    // A window cut by a dropout counts too few crossings: a step unlike
    // both its neighbours is left out.
    for (size_t k = 0; k < raw.size(); k++) {
      bool odd = k > 0 && k + 1 < raw.size() && raw[k] != raw[k - 1] && raw[k] != raw[k + 1];
      if (!odd) s.steps.push_back(raw[k]);
    }
    for (size_t k = 1; k < s.steps.size(); k++) {
      if (s.steps[k] == s.steps[k - 1] + 1 && (k + 1 >= s.steps.size() || s.steps[k + 1] == s.steps[k])) {
        // Refine inside the two windows by the spacing of zero crossings.
        size_t w0 = s.from + kWindow * 3 + (k - 1) * kWindow;
        s.boundaries.push_back({refine(rec, w0, s.steps[k]), s.steps[k]});
      }
    }
  }

  // The first frame of the window pair from which the signal has the higher
  // pitch: the crossing gaps shrink there.
  static size_t refine(const std::vector<float>& rec, size_t from, int step) {
    const double period = monitorRecorder::kRate / (400.0 + 200.0 * step);
    size_t prev = 0;
    for (size_t k = from + 1; k < from + 2 * kWindow && k < rec.size(); k++) {
      if ((rec[k - 1] < 0) != (rec[k] < 0)) {
        if (prev != 0) {
          double half = static_cast<double>(k - prev);
          if (std::abs(half - period / 2) < std::abs(half - monitorRecorder::kRate / (400.0 + 200.0 * (step - 1)) / 2) &&
              std::abs(half - period / 2) < 1.5)
            return prev;
        }
        prev = k;
      }
    }
    return from + kWindow;
  }

  // The largest magnitude in recording frames [from, to).
  static float peak(const std::vector<float>& rec, size_t from, size_t to) {
    float p = 0;
    for (size_t k = from; k < to && k < rec.size(); k++) p = std::max(p, std::abs(rec[k]));
    return p;
  }
};

}  // namespace vozo::player::testing
