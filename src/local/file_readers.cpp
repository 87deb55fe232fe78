/*
 * Spreads a list of files over threads that queue their entries for next(). A shared atomic
 * counter hands out the indexes, so no file is read twice. The queue and the count of running
 * threads, both under mu_, tell next() whether to wait, deliver or end.
 */
#include "local/file_readers.h"

#include <algorithm>

#include <sched.h>

namespace vozo::local {

int readerCount() {
  int n = 0;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, 4);
}

fileReaders::fileReaders(std::stop_token stop, std::vector<found> files, readFn read, int readers)
    : stop_(std::move(stop)), files_(std::move(files)), read_(std::move(read)) {
  readers = std::max(1, std::min<int>(readers, static_cast<int>(std::max<size_t>(files_.size(), 1))));
  // Set before the first thread starts, because a thread with nothing to read counts itself out at
  // once.
  running_ = readers;
  threads_.reserve(static_cast<size_t>(readers));
  for (int i = 0; i < readers; ++i) threads_.emplace_back([this] { run(); });
}

fileReaders::~fileReaders() {
  // run() checks only stop_, not the jthread's own stop request, so unless stop_ was requested
  // this waits for the whole list.
  threads_.clear();  // joins
}

void fileReaders::run() {
  for (;;) {
    if (stop_.stop_requested()) break;
    size_t job = nextJob_.fetch_add(1);
    if (job >= files_.size()) break;
    std::optional<entry> e = read_(files_[job]);
    if (e) {
      std::lock_guard lock(mu_);
      results_.push_back(std::move(*e));
      ready_.notify_one();
    }
  }
  std::lock_guard lock(mu_);
  --running_;
  ready_.notify_all();
}

std::optional<entry> fileReaders::next() {
  std::unique_lock lock(mu_);
  ready_.wait(lock, [&] { return !results_.empty() || running_ == 0; });
  if (results_.empty()) return std::nullopt;
  entry e = std::move(results_.front());
  results_.pop_front();
  return e;
}

}  // namespace vozo::local
