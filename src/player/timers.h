// One-shot timers on a thread of their own: the player's default `after`
// hook. Tasks run one at a time on the timer thread, in order of their due
// time, and must be short: slow work belongs on a background task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace vozo::player {

class timers {
 public:
  timers() = default;
  // Stops the thread; tasks not yet due are dropped.
  ~timers();
  timers(const timers&) = delete;
  timers& operator=(const timers&) = delete;

  // Runs `task` on the timer thread once `delay` has passed. Safe from any
  // thread, also from a timer task.
  void after(std::chrono::nanoseconds delay, std::function<void()> task);

 private:
  void run();

  std::mutex mu_;
  std::condition_variable cond_;  // on mu_: a new task or the end
  // Due tasks keyed by (due time, order of arrival); guarded by mu_.
  std::map<std::pair<std::chrono::steady_clock::time_point, uint64_t>, std::function<void()>> due_;
  uint64_t seq_ = 0;    // guarded by mu_
  bool quit_ = false;   // guarded by mu_
  bool started_ = false;  // guarded by mu_
  std::thread thread_;
};

// Background tasks, each on a thread of its own, owned here and joined:
// finished ones at the next start, the rest when the group is destroyed.
class tasks {
 public:
  tasks() = default;
  // Waits for every task still running.
  ~tasks();
  tasks(const tasks&) = delete;
  tasks& operator=(const tasks&) = delete;

  void go(std::function<void()> task);
  // Waits for every task started so far (for tests and shutdown).
  void wait();

 private:
  struct running {
    std::thread thread;
    bool done = false;  // guarded by mu_
  };
  void reap(bool all);

  std::mutex mu_;
  std::map<uint64_t, running> list_;  // guarded by mu_
  uint64_t next_ = 0;                  // guarded by mu_
};

}  // namespace vozo::player
