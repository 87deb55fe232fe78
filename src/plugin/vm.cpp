/*
 * Carries answers from a script's runtime to callers waiting on slots, and shuts runtimes down. A
 * caller registers its slot with wait and drops it with unwait; close refuses new slots, fails the
 * registered ones, then stops the runtime's parts. closeInBackground queues that work for one
 * process-wide thread.
 */
#include "plugin/vm.h"

#include "plugin/host_object.h"

#include <deque>
#include <thread>

namespace vozo::plugin {

bool answerSlot::Put(answer a) {
  {
    std::lock_guard lock(mu_);
    if (value_) return false;
    value_ = std::move(a);
  }
  cv_.notify_all();
  return true;
}

std::optional<answer> answerSlot::WaitFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  if (!cv_.wait_for(lock, limit, [&] { return value_.has_value(); })) return std::nullopt;
  // A copy goes out and value_ stays set, so a later Put is still refused.
  return value_;
}

bool vm::wait(const std::shared_ptr<answerSlot>& slot) {
  std::lock_guard lock(mu);
  if (closed) return false;
  waiting.insert(slot);
  return true;
}

void vm::unwait(const std::shared_ptr<answerSlot>& slot) {
  std::lock_guard lock(mu);
  waiting.erase(slot);
}

void vm::failWaiting(const Error& why) {
  std::set<std::shared_ptr<answerSlot>> slots;
  {
    std::lock_guard lock(mu);
    slots.swap(waiting);
  }
  for (const auto& slot : slots) slot->Put(answer{{}, why});
}

void vm::close(const Error& why) {
  {
    std::lock_guard lock(mu);
    // Set before failWaiting, under the lock that wait uses: a slot is either refused or already
    // in the set that gets failed, so none is left behind.
    closed = true;
  }
  failWaiting(why);
  if (host) host->killPrograms();
  if (api) api->Close();
  if (loop) loop->Terminate();
}

namespace {

class Closer {
 public:
  // Never freed: the engine's end finishes it, whenever that comes in the
  // order of the process's exit.
  static Closer& Get() {
    static Closer* closer = new Closer();
    return *closer;
  }
  void Add(std::shared_ptr<vm> v, Error why) {
    {
      std::lock_guard lock(mu_);
      if (!stop_) {
        queue_.emplace_back(std::move(v), std::move(why));
        cv_.notify_one();
        return;
      }
    }
    v->close(why);  // past the end of the closer: close here and now
  }

 private:
  Closer() : thread_([this] { run(); }) {
    engine::BeforeShutdown([this] { finish(); });
  }
  // Closes every runtime still queued and ends the thread.
  void finish() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // Tests the queue, not stop_, so runtimes queued before the stop are still closed.
      if (queue_.empty()) return;
      auto [v, why] = std::move(queue_.front());
      queue_.pop_front();
      // Closing joins the loop's thread, so it runs unlocked and Add needn't wait for it.
      lock.unlock();
      v->close(why);
      v.reset();
      lock.lock();
    }
  }

  std::mutex mu_;  // guards queue_ and stop_
  std::condition_variable cv_;
  std::deque<std::pair<std::shared_ptr<vm>, Error>> queue_;
  bool stop_ = false;
  // Declared last: the thread starts in the constructor's initialiser and uses the members above
  // at once.
  std::thread thread_;
};

}  // namespace

void closeInBackground(std::shared_ptr<vm> v, Error why) { Closer::Get().Add(std::move(v), std::move(why)); }

}  // namespace vozo::plugin
