/*
 * Runs modules on event loops of their own and checks answers, timers, limits and shutdown. The
 * fixture compiles a module, starts a loop that evaluates it, and posts calls that come back
 * through a promise. Callbacks run on the loop's side, so the errors and the end reason they store
 * are guarded by a mutex. Tests that wait for such a callback poll for it, while a call waits for
 * its own outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "music/source.h"
#include "plugin/engine.h"

namespace vozo::plugin::engine {
namespace {

using namespace std::chrono_literals;

// A call ends in one of three ways: json holds the value, err holds a failure of the engine or the
// call, or bad is set and code and message describe what the script threw.
struct Outcome {
  std::string json, code, message;
  Error err;
  bool bad = false;
};

// A loop running one module, with helpers to call its exports and wait.
class EngineLoop : public ::testing::Test {
 protected:
  void start(const std::string& code, std::chrono::milliseconds limit = 5s, size_t heapLimit = kHeapLimit) {
    auto m = Compile("index.js", code, Language::JavaScript);
    ASSERT_TRUE(m.ok()) << m.error().Message();
    module = *m;
    Loop::Options options;
    options.heapLimit = heapLimit;
    // Receives errors that no call is waiting for, such as one thrown inside a timer.
    options.onError = [this](const Error& e) {
      std::lock_guard lock(mu);
      errors.push_back(e.Message());
    };
    options.onEnd = [this](const Error& e) {
      std::lock_guard lock(mu);
      endReason = e.Message();
    };
    auto l = Loop::Start(options, [this](Runtime& rt) { return rt.EvaluateModule(*module); }, limit);
    ASSERT_TRUE(l.ok()) << l.error().Message();
    loop = std::move(*l);
  }

  // Calls an export and waits up to `wait` for its outcome.
  std::optional<Outcome> call(const std::string& name, std::optional<std::string> arg = std::nullopt,
                              std::chrono::milliseconds wait = 5s) {
    // The promise is shared because a call may outlive its wait. If the script answers after the
    // time is up, the callback still has a valid promise to set.
    auto done = std::make_shared<std::promise<Outcome>>();
    auto future = done->get_future();
    bool posted = loop->Post([=](Runtime& rt) {
      Error err = rt.CallExport(
          name, arg, [done](Result<std::string> json) {
            Outcome o;
            if (json) o.json = *json; else o.err = json.error();
            done->set_value(o);
          },
          [done](std::string code, std::string message) { done->set_value(Outcome{"", code, message, {}, true}); });
      // An error returned directly is the answer itself, so the promise is set here.
      if (err) done->set_value(Outcome{"", "", "", err, false});
    });
    if (!posted) return std::nullopt;
    // No outcome means either that the loop took no more work or that the time ran out.
    if (future.wait_for(wait) != std::future_status::ready) return std::nullopt;
    return future.get();
  }

  std::shared_ptr<const Module> module;
  std::unique_ptr<Loop> loop;
  std::mutex mu;
  std::vector<std::string> errors;
  std::string endReason;
};

TEST_F(EngineLoop, AnswersValuesPromisesAndThrows) {
  start(R"(
    export function echo(a) { return a; }
    export function nothing() {}
    export async function later(a) { await null; return { n: a.n + 1, s: "<&>" }; }
    export function thrown(a) { throw a; }
    export function text() { throw "plain"; }
    export function rejects() { return Promise.reject(Object.assign(new Error("nope"), { code: "setup" })); }
    export function cyclic() { const o = {}; o.o = o; return o; }
    export function fn() { return () => 1; }
  )");
  EXPECT_EQ(call("echo", R"({"a":[1,"x",null]})")->json, R"({"a":[1,"x",null]})");
  EXPECT_EQ(call("echo")->json, "null");
  EXPECT_EQ(call("nothing")->json, "null");
  // A function has no JSON form and, like a missing result, becomes null.
  EXPECT_EQ(call("fn")->json, "null");
  EXPECT_EQ(call("later", R"({"n":1})")->json, R"({"n":2,"s":"<&>"})");
  auto t = call("thrown", R"({"code":"signIn","message":"expired"})");
  EXPECT_TRUE(t->bad);
  EXPECT_EQ(t->code, "signIn");
  EXPECT_EQ(t->message, "expired");
  // A thrown object without code and message is still a throw, with both texts empty.
  t = call("thrown", "{}");
  EXPECT_EQ(t->code, "");
  EXPECT_EQ(t->message, "");
  t = call("text");
  EXPECT_EQ(t->code, "");
  EXPECT_EQ(t->message, "plain");
  t = call("rejects");
  EXPECT_EQ(t->code, "setup");
  EXPECT_EQ(t->message, "nope");
  // The script returned normally, but a cyclic object cannot be written as JSON. This counts as an
  // error of the call, not as a throw.
  auto c = call("cyclic");
  EXPECT_TRUE(c->err);
  EXPECT_FALSE(c->bad);
  EXPECT_TRUE(Is(call("missing")->err, music::ErrUnsupported));
  // The argument must be valid JSON, even though echo would just hand it back.
  EXPECT_TRUE(call("echo", "{broken")->err);
}

TEST_F(EngineLoop, Timers) {
  start(R"(
    let log = [];
    export function run() {
      return new Promise((resolve) => {
        setTimeout((a, b) => log.push("timeout " + a + b), 40, "x", "y");
        const cancelled = setTimeout(() => log.push("cancelled"), 1);
        clearTimeout(cancelled);
        setImmediate(() => log.push("immediate"));
        clearImmediate(setImmediate(() => log.push("cleared immediate")));
        Promise.resolve().then(() => log.push("job"));
        let n = 0;
        const iv = setInterval(() => {
          log.push("interval " + ++n);
          if (n === 3) { clearInterval(iv); setTimeout(() => resolve(log), 60); }
        }, 2);
      });
    }
    // How the interval's ticks, the immediate and the 40 ms timeout fall
    // among each other depends on how fast the machine runs the loop: each
    // is checked against the job, which always runs first. The timeout is
    // due before the timer that ends the run, so it is always in.
    export function order() {
      const after = (all, keep) => all.filter((e) => e === "job" || keep(e));
      return run().then((all) => ({
        all: all.length,
        intervals: after(all, (e) => e.startsWith("interval")),
        immediate: after(all, (e) => e === "immediate"),
        timeout: after(all, (e) => e.startsWith("timeout")),
      }));
    }
    export function bad() { setTimeout(() => { throw new Error("escaped"); }, 1); }
  )");
  auto r = call("order");
  ASSERT_TRUE(r);
  // The six entries are the job, the immediate, three intervals and the timeout. A cancelled timer
  // or a cleared immediate that ran anyway would raise the count.
  EXPECT_EQ(r->json, R"({"all":6,"intervals":["job","interval 1","interval 2","interval 3"],)"
                     R"("immediate":["job","immediate"],"timeout":["job","timeout xy"]})");
  // The call itself succeeds before its timer fires. The later throw has no caller left and must
  // reach onError, exactly once.
  call("bad");
  for (int i = 0; i < 200; i++) {
    {
      std::lock_guard lock(mu);
      if (!errors.empty()) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  std::lock_guard lock(mu);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("escaped"), std::string::npos) << errors[0];
}

// Start does not wait for a top-level await to settle, so calls can arrive while ready is still
// false. The export is therefore asked again until the 20 ms timer has passed.
TEST_F(EngineLoop, TopLevelAwaitStillStarts) {
  start(R"(
    let ready = false;
    await new Promise((r) => setTimeout(r, 20));
    ready = true;
    export function isReady() { return ready; }
  )");
  std::string ready;
  for (int i = 0; i < 100 && ready != "true"; i++) {
    ready = call("isReady")->json;
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(ready, "true");
}

// Stops landing all around the moment the top level resumes after its await.
TEST_F(EngineLoop, TerminateAsTheTopLevelResumes) {
  for (int i = 0; i < 50; i++) {
    start(R"(
      let done = false;
      await new Promise((r) => setTimeout(r, 2));
      done = true;
      export function ready() { return done; }
    )");
    // The waits go from 1.5 ms to about 3.5 ms in steps of 40 microseconds, on both sides of the 2
    // ms timer.
    std::this_thread::sleep_for(std::chrono::microseconds(1500 + 40 * i));
    loop->Terminate();
    EXPECT_TRUE(loop->Ended());
    loop.reset();
  }
}

TEST_F(EngineLoop, TopLevelThatNeverReturnsIsStopped) {
  auto m = Compile("index.js", "for (;;) {}", Language::JavaScript);
  // The time limit covers the evaluation of the top level, so an endless loop there makes Start
  // fail instead of returning a loop that never answers.
  auto l = Loop::Start({}, [&](Runtime& rt) { return rt.EvaluateModule(**m); }, 100ms);
  ASSERT_FALSE(l.ok());
  EXPECT_EQ(l.error().Message(), "its top level didn't finish within 100 ms");
  auto failing = Compile("index.js", "throw new Error('boom');", Language::JavaScript);
  l = Loop::Start({}, [&](Runtime& rt) { return rt.EvaluateModule(**failing); }, 1s);
  ASSERT_FALSE(l.ok());
  EXPECT_NE(l.error().Message().find("boom"), std::string::npos);
}

TEST_F(EngineLoop, TerminateStopsAnEndlessLoop) {
  start("export function spin() { for (;;) {} }  export function ok() { return 1; }");
  // The missing outcome shows that the script is still spinning. Terminate must then interrupt
  // running code, as the loop would never get to a posted stop.
  EXPECT_FALSE(call("spin", std::nullopt, 100ms));
  const auto before = std::chrono::steady_clock::now();
  loop->Terminate();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_TRUE(loop->Ended());
  // An ended loop refuses work by returning false, which tells the caller that no callback will
  // follow.
  EXPECT_FALSE(loop->Post([](Runtime&) {}));
}

// Running out of stack becomes an exception inside the script. The call reports a throw, and the
// process is not brought down.
TEST_F(EngineLoop, DeepRecursionFailsInsideTheScript) {
  start("export function deep() { const f = (n) => f(n + 1) + 1; return f(0); }");
  auto r = call("deep");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->bad);
  EXPECT_NE(r->message.find("recursion"), std::string::npos) << r->message;
}

TEST_F(EngineLoop, MemoryPastTheLimitEndsTheLoop) {
  start(R"(
    const kept = [];
    export function grow() { for (;;) { const b = new ArrayBuffer(16 << 20); new Uint8Array(b).fill(1); kept.push(b); } }
    export function small() { return 1; }
  )", 5s, 64 << 20);
  EXPECT_EQ(call("small")->json, "1");
  auto grown = call("grow", std::nullopt, 10s);
  ASSERT_TRUE(grown);
  // The call that was running gets the reason as its error, so its caller is not left waiting.
  EXPECT_EQ(grown->err.Message(), "the script used more than its 64 MiB of memory");
  EXPECT_TRUE(loop->Ended());
  // The end callback may come a little after the call's outcome, so it is given up to 2 s.
  for (int i = 0; i < 200; i++) {
    {
      std::lock_guard lock(mu);
      if (!endReason.empty()) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  std::lock_guard lock(mu);
  EXPECT_EQ(endReason, "the script used more than its 64 MiB of memory");
}

// A runtime that ends by itself calls its end callback on its own thread,
// which may terminate the loop (closing the plug-in's runtime does) while
// another thread terminates it too and waits for that thread to end.
TEST(EngineLoopEnd, TheEndCallbackTerminatesItsLoopWhileAnotherThreadJoinsIt) {
  auto m = Compile("index.js", R"(
    const kept = [];
    export function grow() { for (;;) { const b = new ArrayBuffer(16 << 20); new Uint8Array(b).fill(1); kept.push(b); } }
  )", Language::JavaScript);
  ASSERT_TRUE(m.ok()) << m.error().Message();
  std::shared_ptr<const Module> module = *m;
  // The two promises force the overlap: the callback reports that the loop is ending, then waits
  // until the main thread is about to terminate it too.
  std::promise<void> ending, joining;
  std::shared_future<void> joiningNow = joining.get_future().share();
  // Filled in once Start has returned and before grow is posted, so the end callback finds the
  // loop there.
  std::atomic<Loop*> self{nullptr};
  Loop::Options options;
  options.heapLimit = 64 << 20;
  options.onEnd = [&](const Error&) {
    ending.set_value();
    joiningNow.wait();
    self.load()->Terminate();
  };
  auto l = Loop::Start(options, [&](Runtime& rt) { return rt.EvaluateModule(*module); }, 5s);
  ASSERT_TRUE(l.ok()) << l.error().Message();
  self = l->get();
  ASSERT_TRUE((*l)->Post([](Runtime& rt) {
    (void)rt.CallExport("grow", std::nullopt, [](Result<std::string>) {}, [](std::string, std::string) {});
  }));
  ending.get_future().wait();
  // Releases the callback right before the call below, so that both threads are in Terminate at
  // about the same time.
  joining.set_value();
  (*l)->Terminate();  // used to hang: each thread waited for the other
  EXPECT_TRUE((*l)->Ended());
}

}  // namespace
}  // namespace vozo::plugin::engine
