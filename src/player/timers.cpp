#include "player/timers.h"

#include <vector>

namespace vozo::player {

timers::~timers() {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
  }
  cond_.notify_all();
  // The pending tasks go only once the thread is gone: a task's captures
  // may be what the thread is about to touch.
  if (thread_.joinable()) thread_.join();
  due_.clear();
}

void timers::after(std::chrono::nanoseconds delay, std::function<void()> task) {
  auto when = std::chrono::steady_clock::now() + delay;
  {
    std::lock_guard lock(mu_);
    if (quit_) return;
    due_.emplace(std::make_pair(when, seq_++), std::move(task));
    if (!started_) {
      started_ = true;
      thread_ = std::thread([this] { run(); });
    }
  }
  cond_.notify_all();
}

void timers::run() {
  std::unique_lock lock(mu_);
  while (!quit_) {
    if (due_.empty()) {
      cond_.wait(lock);
      continue;
    }
    auto first = due_.begin();
    // A copy: the entry may be erased while the wait has the lock released,
    // and the wait reads its deadline again when it wakes.
    const auto when = first->first.first;
    if (when > std::chrono::steady_clock::now()) {
      cond_.wait_until(lock, when);
      continue;
    }
    auto task = std::move(first->second);
    due_.erase(first);
    lock.unlock();
    task();
    lock.lock();
  }
}

tasks::~tasks() { wait(); }

void tasks::go(std::function<void()> task) {
  reap(false);
  std::lock_guard lock(mu_);
  uint64_t id = next_++;
  auto& slot = list_[id];
  slot.thread = std::thread([this, id, task = std::move(task)]() mutable {
    task();
    task = nullptr;  // the task's captures die on its own thread
    std::lock_guard lock(mu_);
    if (auto it = list_.find(id); it != list_.end()) it->second.done = true;
  });
}

void tasks::wait() { reap(true); }

void tasks::reap(bool all) {
  for (;;) {
    std::vector<std::thread> joinable;
    {
      std::lock_guard lock(mu_);
      for (auto it = list_.begin(); it != list_.end();) {
        if (all || it->second.done) {
          joinable.push_back(std::move(it->second.thread));
          it = list_.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (joinable.empty()) return;
    for (auto& t : joinable) {
      if (t.joinable()) t.join();
    }
    if (!all) return;
  }
}

}  // namespace vozo::player
