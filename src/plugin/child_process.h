// A program a plug-in started: its standard input to write, its standard
// output as a queue of lines, its error output passed to a sink, and its
// exit code. The program runs in a process group of its own, so killing it
// also ends whatever it started.
//
// Two threads belong to each program and are joined by its destructor: one
// drains both output pipes, one waits for the exit. The destructor kills a
// program still running; owners keep the object until it has ended or must
// end.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "music/result.h"

namespace vozo::plugin {

class childProcess {
 public:
  struct Options {
    // An absolute path, or a bare name looked up on the search path.
    std::filesystem::path program;
    std::vector<std::string> args;
    // The working folder.
    std::filesystem::path dir;
    // Every chunk of the error output; called on the output thread.
    std::function<void(std::string_view)> errorSink;
    // Unread lines kept before the output thread stops reading (while the
    // program runs).
    size_t queue = 256;
    // The longest line; past it the lines end and the rest of the output
    // is read and dropped, so the program is never held on a full pipe.
    size_t lineCap = size_t{64} << 20;
  };

  // Starts the program without a shell; the failure is the system's.
  static Result<std::unique_ptr<childProcess>> Start(Options options);

  ~childProcess();
  childProcess(const childProcess&) = delete;
  childProcess& operator=(const childProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Writes all of `text` to the standard input, waiting while the pipe is
  // full. Not concurrently with CloseStdin.
  Error Write(std::string_view text);
  Error CloseStdin();
  // Kills the program and its process group; fails once it has ended.
  Error Kill();
  // Kills the program and its process group, also when the program has
  // ended but others of its group still hold its output open. Never fails;
  // any thread.
  void Stop();

  // Calls `done` once with the next line (without its line end), or with
  // none once the output has ended: at once when a line waits, else later
  // on the output thread. Callbacks run without any lock held.
  void ReadLine(std::function<void(std::optional<std::string>)> done);
  // Calls `done` once with the exit code once the program has ended and its
  // output and error output are read to their ends: the code of a normal
  // exit, -1 when a signal ended it. Every call gives the same code.
  void Wait(std::function<void(int)> done);
  // Whether the program has ended and its output is read to its end.
  bool Ended() const;
  // Once Ended: the exit code Wait gives and the lines not yet read, taken
  // out, so the program can be let go without losing them. None before.
  std::optional<std::pair<int, std::deque<std::string>>> TakeRest();

 private:
  childProcess() = default;
  void readOutput();
  void awaitExit();
  // Hands a line to a waiting reader or queues it; false when cancelled.
  bool deliver(std::string line);
  void endLines();
  void finishIfDone(std::unique_lock<std::mutex>& lock);
  // Under mu_.
  void killGroup();

  pid_t pid_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  int cancelRead_ = -1;
  int cancelWrite_ = -1;
  Options options_;

  std::mutex stdinMu_;  // guards stdin_
  int stdin_ = -1;

  mutable std::mutex mu_;  // guards the fields below
  std::condition_variable space_;
  std::deque<std::string> lines_;
  std::deque<std::function<void(std::optional<std::string>)>> readers_;
  std::vector<std::function<void(int)>> waiters_;
  bool linesEnded_ = false;
  bool reaped_ = false;
  bool outputEnded_ = false;  // both output pipes are read to their end
  bool cancelled_ = false;
  std::optional<int> code_;  // set once both the exit and the outputs' ends are seen
  int exitCode_ = 0;

  std::thread output_;
  std::thread exit_;
};

// The absolute path of a bare program name on the search path (PATH);
// entries that are not absolute folders are skipped.
Result<std::filesystem::path> lookPath(std::string_view name);

}  // namespace vozo::plugin
