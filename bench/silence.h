// What the benchmarks of the player's views play: a stereo stream of
// silence, and the event loop run until a condition holds or for a time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>

#include "player/stream.h"

namespace vozo::bench {

class silence : public player::stream {
 public:
  explicit silence(int64_t seconds, int rate = 8000) : rate_(rate), frames_(seconds * rate) {}
  int Channels() override { return 2; }
  Error Close() override { return {}; }
  int64_t Len() override { return frames_; }
  Result<size_t> Read(std::span<float> samples) override {
    const int64_t n = std::min<int64_t>(frames_ - pos_, static_cast<int64_t>(samples.size() / 2));
    if (n <= 0) return ErrEOF();
    std::fill(samples.begin(), samples.begin() + 2 * n, 0.0f);
    pos_ += n;
    return static_cast<size_t>(2 * n);
  }
  int SampleRate() override { return rate_; }
  Error SetPosition(int64_t frame) override {
    pos_ = frame;
    return {};
  }
  origin source() override { return {}; }

 private:
  int rate_;
  int64_t frames_;
  int64_t pos_ = 0;
};

// Runs the event loop until done() holds or the limit passes.
inline void spin(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

inline void spinFor(int ms) {
  QElapsedTimer t;
  t.start();
  spin([&] { return t.elapsed() >= ms; }, ms + 10);
}

// The process's user and system CPU time so far, in seconds.
inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace vozo::bench
