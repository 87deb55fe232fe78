// The runtime behind engine::Runtime: one context and realm, the promise job
// queue, the timers and the interrupt callback that stops a script. Lives
// on its loop's thread only; js_loop.cpp drives it.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include <js/GCVector.h>
#include <js/Promise.h>

#include "plugin/engine.h"
#include "plugin/js_internal.h"

namespace vozo::plugin::engine::detail {

using Clock = std::chrono::steady_clock;

class RuntimeImpl final : public Runtime, public JS::JobQueue {
 public:
  RuntimeImpl(JSContext* cx, size_t memoryLimit, std::function<void(const Error&)> onError);
  ~RuntimeImpl() override;

  // Makes the global with its timers and the call helper; before any use.
  Error Init();

  Error EvaluateModule(const Module& module) override;
  Error CallExport(const std::string& name, const std::optional<std::string>& argJson, Ok ok, Bad bad) override;
  void ReleaseScratch() override;

  // Runs queued promise jobs until none is left or the script is stopped.
  void DrainJobs();
  // Runs the timers due by `now`, each followed by its jobs.
  void RunDueTimers(Clock::time_point now);
  // Runs the immediates queued so far, each followed by its jobs.
  void RunImmediates();
  bool HasImmediates() const { return !immediates_.empty(); }
  std::optional<Clock::time_point> NextTimer() const;

  // Asks the running script to stop for good (any thread).
  void RequestStop();
  // A job (a task, a timer, an immediate, with the promise jobs after it)
  // that runs longer than `limit` is stopped as stuck; zero: never.
  void SetJobLimit(std::chrono::milliseconds limit) { jobLimit_ = limit; }
  // The loop marks each job as it starts, and marks when it waits idle.
  void MarkBusy() { busySince_ = Clock::now().time_since_epoch().count(); }
  void MarkIdle() { busySince_ = 0; }
  // Stops a job that has run past its limit (the watchdog's thread).
  void StopIfStuck(Clock::time_point now);
  bool Stuck() const { return stuck_; }
  // Asks for a memory check at the script's next safe point (any thread).
  void RequestMeasure();
  // Memory the runtime's extensions hold for it outside the engine (unread
  // response bodies), added or given back from any thread. It counts
  // against the memory limit; growing past the limit ends the loop even
  // while no script runs.
  void AddExternal(int64_t bytes);
  // Measures now and marks the runtime over its limit when it is; loop
  // thread, outside any script.
  void CheckMemory();
  // Whether the script was stopped, or must stop.
  bool Stopping() const { return stop_.load() || overLimit_; }
  bool OverLimit() const { return overLimit_; }
  // Why a script call came back stopped: its memory limit, or a stop request.
  Error StopError() const;
  JSContext* cx() const { return cx_; }
  JSObject* global() const { return global_; }

  // Queues a task on this runtime's loop from any thread; false once the
  // loop has ended. Extensions settle their promises through it.
  bool Post(std::function<void(Runtime&)> task) const { return poster_ && poster_(std::move(task)); }
  void SetPoster(std::function<bool(std::function<void(Runtime&)>)> poster) { poster_ = std::move(poster); }
  // Runs `fn` on the loop's thread when the runtime ends, before its
  // context goes: extensions free their script values and join their
  // threads there. Later registrations run first.
  void AtEnd(std::function<void()> fn) { atEnd_.push_back(std::move(fn)); }

  // JS::JobQueue
  JSObject* getIncumbentGlobal(JSContext* cx) override;
  bool enqueuePromiseJob(JSContext* cx, JS::HandleObject promise, JS::HandleObject job, JS::HandleObject allocationSite,
                         JS::HandleObject incumbentGlobal) override;
  void runJobs(JSContext* cx) override { DrainJobs(); }
  bool empty() const override;
  js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext* cx) override;

  // Reports the pending exception (if any) through the error callback.
  void ReportPending();
  void Report(const Error& err);

  // Timer natives reach their runtime through the context's private data.
  static RuntimeImpl* From(JSContext* cx);
  uint64_t AddTimer(JS::HandleValue fn, const JS::CallArgs& args, size_t firstArg, std::chrono::milliseconds delay,
                    bool repeat, bool immediate);
  void ClearTimer(uint64_t id);
  // The answer callbacks of one export call, found again by the ok and bad
  // functions through the call's number.
  struct PendingCall {
    Ok ok;
    Bad bad;
  };
  std::optional<PendingCall> TakeCall(uint64_t id);

 private:
  using ValueVector = JS::GCVector<JS::Value, 0, js::SystemAllocPolicy>;
  using ObjectVector = JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>;
  struct Timer {
    Timer(JSContext* cx) : fn(cx), args(cx) {}
    Clock::time_point due;
    std::chrono::milliseconds interval{0};
    bool repeat = false;
    JS::PersistentRootedValue fn;
    JS::PersistentRooted<ValueVector> args;
  };
  class SavedQueue;

  static bool onInterrupt(JSContext* cx);
  // The memory the runtime holds now, heap and outside it.
  size_t measure();
  // Whether the runtime is past its limit once garbage is collected.
  bool overLimitNow();
  void runTimer(uint64_t id);

  JSContext* cx_;
  size_t memoryLimit_;
  std::function<void(const Error&)> onError_;
  std::atomic<bool> stop_{false};
  std::atomic<std::chrono::steady_clock::rep> stopAt_{0};  // when stop_ was set, steady clock ticks
  std::atomic<bool> measure_{false};
  std::atomic<bool> overLimit_{false};
  std::atomic<int64_t> external_{0};
  std::chrono::milliseconds jobLimit_{0};
  std::atomic<Clock::rep> busySince_{0};  // when the running job started; 0 while idle
  std::atomic<bool> stuck_{false};
  std::atomic<size_t> lastMeasured_{0};  // the engine's own memory at the last measure
  std::atomic<bool> checkPosted_{false};

  JS::PersistentRootedObject global_;
  JS::PersistentRootedObject module_;
  JS::PersistentRootedObject namespace_;
  JS::PersistentRootedObject helper_;
  JS::PersistentRootedObject okFn_;
  JS::PersistentRootedObject badFn_;
  JS::PersistentRooted<ObjectVector> jobs_;
  size_t jobsHead_ = 0;
  bool draining_ = false;

  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Timer>> timers_;
  std::set<std::pair<Clock::time_point, uint64_t>> schedule_;
  std::deque<uint64_t> immediates_;
  std::map<uint64_t, PendingCall> calls_;
  std::function<bool(std::function<void(Runtime&)>)> poster_;
  std::vector<std::function<void()>> atEnd_;
};

}  // namespace vozo::plugin::engine::detail
