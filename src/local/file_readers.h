// The reader tasks of a scan: up to four threads that read the files of a
// list, in list order, and hand back the entries as they finish them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "local/entry.h"
#include "local/folder_walk.h"

namespace vozo::local {

// How many reader tasks a scan uses: the processors this process may run
// on, at most four.
int readerCount();

// Reads files on `readers` threads. Construction starts them; next() gives
// each successful reading in the order the readers finish; the destructor
// joins every thread. Once `stop` is requested no further file is started;
// readings under way are finished and still delivered, so a consumer that
// drains next() to the end never leaves a reader waiting.
class fileReaders {
 public:
  using readFn = std::function<std::optional<entry>(const found&)>;
  fileReaders(std::stop_token stop, std::vector<found> files, readFn read, int readers = readerCount());
  ~fileReaders();
  fileReaders(const fileReaders&) = delete;
  fileReaders& operator=(const fileReaders&) = delete;

  // The next entry read, waiting for one; none once all readers have ended.
  std::optional<entry> next();

 private:
  void run();

  std::stop_token stop_;
  const std::vector<found> files_;
  const readFn read_;
  std::atomic<size_t> nextJob_{0};

  std::mutex mu_;  // guards results_ and running_
  std::condition_variable ready_;
  std::deque<entry> results_;
  int running_ = 0;

  std::vector<std::jthread> threads_;  // last: started after everything above exists
};

}  // namespace vozo::local
