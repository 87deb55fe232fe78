// The loop's thread owns the context and the runtime from start to end:
// a context may only be used on the thread that made it. Other threads
// reach the loop through its task queue and stop it through the engine's
// interrupt request, the one call that is safe from any thread.
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "music/format.h"
#include "plugin/js_runtime.h"

namespace vozo::plugin::engine {

using detail::Clock;
using detail::RuntimeImpl;

namespace {

constexpr auto kMeasureEvery = std::chrono::milliseconds(50);

// The loop whose thread this is, if any: its own end callbacks may
// terminate it, and must not wait for a thread that is joining them.
thread_local const void* ownLoop = nullptr;

// Asks every live runtime to check its memory at its next safe point. The
// check runs on the runtime's own thread, inside the interrupt callback.
class Watchdog {
 public:
  // Never freed: it stops just before the engine shuts down, after the
  // runtimes that end there (see BeforeShutdown), and stays usable after.
  static Watchdog& Get() {
    static Watchdog* watchdog = new Watchdog();
    return *watchdog;
  }
  void Add(RuntimeImpl* rt) {
    std::lock_guard lock(mu_);
    runtimes_.push_back(rt);
    cv_.notify_all();
  }
  // After Remove returns the watchdog never touches `rt` again.
  void Remove(RuntimeImpl* rt) {
    std::lock_guard lock(mu_);
    std::erase(runtimes_, rt);
  }

 private:
  Watchdog() : thread_([this] { run(); }) {
    BeforeShutdown([this] {
      {
        std::lock_guard lock(mu_);
        stop_ = true;
      }
      cv_.notify_all();
      thread_.join();
    });
  }
  void run() {
    std::unique_lock lock(mu_);
    while (!stop_) {
      if (runtimes_.empty()) {
        cv_.wait(lock);
        continue;
      }
      const auto now = Clock::now();
      for (RuntimeImpl* rt : runtimes_) {
        rt->RequestMeasure();
        rt->StopIfStuck(now);
      }
      cv_.wait_for(lock, kMeasureEvery);
    }
  }

  std::mutex mu_;  // guards runtimes_ and stop_
  std::condition_variable cv_;
  std::vector<RuntimeImpl*> runtimes_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

struct Loop::State {
  Options options;
  std::function<Error(Runtime&)> setup;
  std::promise<Error> setupDone;

  mutable std::mutex mu;  // guards the fields below
  std::condition_variable cv;
  std::deque<Task> tasks;
  bool ended = false;
  bool terminate = false;
  RuntimeImpl* rt = nullptr;  // set while the runtime lives

  std::mutex joinMu;   // lets several threads terminate the loop at once
  std::thread thread;  // joined by Terminate, under joinMu

  void run();
  void loop(RuntimeImpl& rt);
  bool post(Task task);
  // Terminate: any thread but the loop's own, which only asks.
  void end();
};

void Loop::State::run() {
  ownLoop = this;
  Error endReason;
  {
    detail::Context context(options.heapLimit);
    if (!context.ok()) {
      std::lock_guard lock(mu);
      ended = true;
      setupDone.set_value(Error::New("the script engine could not make a runtime"));
      return;
    }
    RuntimeImpl rt(context.get(), options.heapLimit, options.onError);
    rt.SetJobLimit(options.jobLimit);
    if (Error err = rt.Init()) {
      std::lock_guard lock(mu);
      ended = true;
      setupDone.set_value(err);
      return;
    }
    JSAutoRealm realm(context.get(), rt.global());
    // Tasks posted through the runtime outlive no State: whatever posts
    // them is ended by the runtime's end callbacks.
    rt.SetPoster([this](Task task) { return post(std::move(task)); });
    {
      std::lock_guard lock(mu);
      this->rt = &rt;
      if (terminate) rt.RequestStop();
    }
    Watchdog::Get().Add(&rt);

    Error err = setup(rt);
    setup = nullptr;
    if (rt.Stopping()) err = rt.StopError();
    setupDone.set_value(err);
    if (!err) loop(rt);
    if (rt.OverLimit()) endReason = rt.StopError();
    else if (rt.Stuck()) endReason = ErrStuck;

    Watchdog::Get().Remove(&rt);
    std::deque<Task> dropped;
    {
      std::lock_guard lock(mu);
      ended = true;
      this->rt = nullptr;
      dropped.swap(tasks);
    }
    dropped.clear();
    if (endReason && options.onEnd) options.onEnd(endReason);
  }
}

void Loop::State::loop(RuntimeImpl& rt) {
  for (;;) {
    std::deque<Task> batch;
    {
      std::lock_guard lock(mu);
      if (terminate) return;
      batch.swap(tasks);
    }
    for (Task& task : batch) {
      rt.MarkBusy();
      task(rt);
      rt.ReportPending();
      rt.DrainJobs();
      if (rt.Stopping()) return;
    }
    batch.clear();
    rt.RunDueTimers(Clock::now());
    if (rt.Stopping()) return;
    rt.RunImmediates();
    if (rt.Stopping()) return;

    rt.MarkIdle();
    std::unique_lock lock(mu);
    if (terminate) return;
    if (!tasks.empty() || rt.HasImmediates()) continue;
    auto ready = [&] { return terminate || !tasks.empty(); };
    if (auto next = rt.NextTimer()) {
      cv.wait_until(lock, *next, ready);
    } else {
      cv.wait(lock, ready);
    }
  }
}

namespace {

// Every loop whose thread may still run. Whatever still runs when the
// process exits is ended before the engine shuts down: a context must never
// be torn down while the engine goes.
class liveLoops {
 public:
  static liveLoops& Get() {
    static liveLoops* loops = new liveLoops();  // never freed, like the engine's end
    return *loops;
  }
  void Add(const std::shared_ptr<Loop::State>& state) {
    std::lock_guard lock(mu_);
    std::erase_if(loops_, [](const std::weak_ptr<Loop::State>& w) { return w.expired(); });
    loops_.push_back(state);
  }

 private:
  liveLoops() {
    BeforeShutdown([this] {
      std::vector<std::weak_ptr<Loop::State>> loops;
      {
        std::lock_guard lock(mu_);
        loops.swap(loops_);
      }
      for (auto& weak : loops) {
        if (auto state = weak.lock()) state->end();
      }
    });
  }
  std::mutex mu_;  // guards loops_
  std::vector<std::weak_ptr<Loop::State>> loops_;
};

}  // namespace

Loop::Loop(std::shared_ptr<State> state) : state_(std::move(state)) {}

Loop::~Loop() { Terminate(); }

Result<std::unique_ptr<Loop>> Loop::Start(Options options, std::function<Error(Runtime&)> setup,
                                          std::chrono::milliseconds limit) {
  detail::EnsureInit();
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  state->setup = std::move(setup);
  std::future<Error> done = state->setupDone.get_future();
  liveLoops::Get().Add(state);
  state->thread = std::thread([s = state.get()] { s->run(); });
  std::unique_ptr<Loop> loop(new Loop(state));
  if (done.wait_for(limit) == std::future_status::timeout) {
    loop->Terminate();
    const int64_t ms = limit.count();
    return ms % 1000 == 0 ? Errorf("its top level didn't finish within %d s", ms / 1000)
                          : Errorf("its top level didn't finish within %d ms", ms);
  }
  if (Error err = done.get()) {
    loop->Terminate();
    return err;
  }
  return loop;
}

bool Loop::State::post(Task task) {
  {
    std::lock_guard lock(mu);
    if (ended || terminate || (rt && rt->Stopping())) return false;
    tasks.push_back(std::move(task));
  }
  cv.notify_one();
  return true;
}

bool Loop::Post(Task task) { return state_->post(std::move(task)); }

void Loop::State::end() {
  {
    std::lock_guard lock(mu);
    terminate = true;
    if (rt) rt->RequestStop();
  }
  cv.notify_all();
  // The loop's own thread only asks: another thread may hold joinMu while
  // it joins this one, as when a runtime ending by itself is closed from
  // its end callback while the process exits.
  if (ownLoop == this) return;
  std::lock_guard join(joinMu);
  if (thread.joinable()) thread.join();
}

void Loop::Terminate() { state_->end(); }

bool Loop::Ended() const {
  std::lock_guard lock(state_->mu);
  return state_->ended || state_->terminate || (state_->rt && state_->rt->Stopping());
}

}  // namespace vozo::plugin::engine
