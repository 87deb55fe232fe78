/*
 * Drains queued jobs through one worker task at a time, which add starts only when busy_ was
 * false.
 */
#include "player/remote.h"

namespace vozo::player {

void commands::add(std::function<void()> job) {
  bool start = false;
  {
    std::lock_guard lock(mu);
    list_.push_back(std::move(job));
    if (!busy_) busy_ = start = true;
  }
  if (start) workers_.go([this] { run(); });
}

void commands::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mu);
      if (list_.empty()) {
        // Cleared under the same lock that saw the list empty, so a job added next starts a new
        // worker.
        busy_ = false;
        return;
      }
      job = std::move(list_.front());
      list_.pop_front();
    }
    job();
  }
}

}  // namespace vozo::player
