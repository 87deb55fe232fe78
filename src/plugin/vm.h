// One running script runtime of a plug-in, and the one-slot queue that
// carries a call's answer back to the caller waiting for it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "music/error.h"
#include "plugin/engine.h"
#include "plugin/web.h"

namespace vozo::plugin {

// What the loop's thread hands to a waiting caller.
struct answer {
  std::string json;
  Error err;
};

// Holds at most one answer: the first one put wins, later ones are dropped.
class answerSlot {
 public:
  // False when an answer was there already.
  bool Put(answer a);
  // The answer, waiting at most `limit`; none when the time ran out.
  std::optional<answer> WaitFor(std::chrono::milliseconds limit);

 private:
  std::mutex mu_;  // guards value_
  std::condition_variable cv_;
  std::optional<answer> value_;
};

class hostTasks;

struct vm {
  // Set once, right after the start; read by close.
  std::unique_ptr<engine::Loop> loop;
  // What the script's host object keeps running; set before the loop starts.
  std::shared_ptr<hostTasks> host;
  // The script's web interfaces; set before the loop starts.
  std::shared_ptr<web::Interfaces> api;
  // Export calls sent into the script and not yet answered; loop thread only.
  int inFlight = 0;
  // Set once the runtime was found stuck, so that it is logged once.
  std::atomic<bool> stuck{false};

  std::mutex mu;  // guards the fields below; taken after the plug-in's locks
  bool closed = false;
  // Callers waiting on this runtime; they fail at once when it closes.
  std::set<std::shared_ptr<answerSlot>> waiting;

  // Registers a waiting caller; false when the runtime is closed.
  bool wait(const std::shared_ptr<answerSlot>& slot);
  void unwait(const std::shared_ptr<answerSlot>& slot);
  // Ends the runtime: waiting callers get `why`, the loop ends and its
  // thread is joined. Never call it on the loop's thread.
  void close(const Error& why);
  // Fails the waiting callers with `why` without ending the loop.
  void failWaiting(const Error& why);
};

// Closes dropped runtimes on a thread of its own, so that the caller that
// dropped one does not wait for it to end.
void closeInBackground(std::shared_ptr<vm> v, Error why);

}  // namespace vozo::plugin
