/*
 * Runs small scripts through Plugin and checks how their runtime lives and dies: the first call to
 * an existing export starts it, later calls share it, and a stuck script, a memory overrun, Close
 * or Grant ends it so that the next call starts another. Module-level state in the scripts is the
 * main probe, since a counter that goes on counting means the same runtime and one that answers 1
 * again means a fresh one. Where the reason for an ending matters, the tests also read the
 * captured log or the error text. Time limits are chosen per test so that just one of them can be
 * the cause.
 */
#include <gtest/gtest.h>

#include <thread>

#include "music/log.h"
#include "music/source.h"
#include "plugin/plugin_call.h"
#include "plugin_fixture.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RuntimeTest : public testing::PluginFolder {
 protected:
  // Loading doesn't run the script, so limits set here, before the first call, already apply to
  // the start. A failed load is recorded as a test failure and gives null.
  std::shared_ptr<Plugin> load(const std::string& script, Limits limits = fast()) {
    auto p = Plugin::Load(make("p", R"({"id":"x"})", script), data);
    EXPECT_TRUE(p.ok()) << p.error().Message();
    if (!p) return nullptr;
    (*p)->SetLimitsForTest(limits);
    return *p;
  }
  static Limits fast() {
    Limits l;
    // The limits bound the start as well as the calls: room for a busy
    // machine and a sanitizer build, which start a runtime several times
    // slower.
    l.call = 5s;
    l.signIn = 5s;
    // This grace comes on top of the call limit: a script spinning outside any call is stopped
    // after roughly 5 s + 500 ms.
    l.ping = 500ms;
    return l;
  }
};

TEST_F(RuntimeTest, MissingExportStartsNothing) {
  auto p = load("export function search() {}");
  // The script has no such export, and that is known without running it, so the answer comes with
  // no runtime started.
  auto r = p->callJSON(5s, "home", std::nullopt);
  EXPECT_EQ(r.error(), music::ErrUnsupported);
  EXPECT_FALSE(fs::exists(data / "x"));  // the start makes the data folder
  EXPECT_EQ(*p->callJSON(5s, "search", std::nullopt), "null");
  EXPECT_TRUE(fs::exists(data / "x"));
}

TEST_F(RuntimeTest, AnswersAndDecodes) {
  auto p = load(R"(
    export function nothing() {}
    export async function search(q) { await new Promise((r) => setTimeout(r, 5)); return [{ id: q.query, name: "<b>" }]; }
    export function album() { return null; }
  )");
  // A function that returns undefined still yields JSON text, the literal null.
  EXPECT_EQ(*p->callJSON(5s, "nothing", std::nullopt), "null");
  std::vector<music::Track> tracks;
  // call returns an Error that tests true on failure, so ASSERT_FALSE here means success. The
  // promise settles only after a 5 ms timer, so the call has to wait for it rather than answer
  // with the promise object.
  ASSERT_FALSE(p->call("search", std::map<std::string, std::string>{{"query", "q1"}}, &tracks));
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].ID, "q1");
  EXPECT_EQ(tracks[0].Name, "<b>");
  music::Album album;
  // Filled in beforehand to show that a null answer leaves the output as it was instead of
  // resetting it.
  album.Name = "kept";
  ASSERT_FALSE(p->call("album", std::nullopt, &album));
  EXPECT_EQ(album.Name, "kept");
  std::vector<music::Track> wrong;
  EXPECT_TRUE(p->call("nothing", std::nullopt, &wrong) == Error{});  // null leaves it
  EXPECT_TRUE(p->call("search", std::map<std::string, int>{{"query", 1}}, &wrong));  // id 1 is no text
}

TEST_F(RuntimeTest, ThrownCodes) {
  // Throws whatever the argument carries under value, so one script serves the whole table.
  auto p = load("export function fail(e) { throw e.value; }");
  struct Case {
    std::string thrown;
    std::string message;
    // Null means that the error must match none of the four known errors.
    const Error* is;
  } cases[] = {
      {R"({"code":"signIn"})", "sign in first", &music::ErrSignIn},
      {R"({"code":"signIn","message":"token expired"})", "sign in first: token expired", &music::ErrSignIn},
      {R"({"code":"setup","message":"no server"})", "the plugin needs setting up: no server", &music::ErrSetup},
      {R"({"code":"unavailable"})", "not available", &music::ErrUnavailable},
      {R"({"code":"unsupported"})", "not supported by this source", &music::ErrUnsupported},
      {R"({"code":"teapot","message":"short and stout"})", "short and stout", nullptr},
      {R"("plain words")", "plain words", nullptr},
      {R"({})", "the plugin failed", nullptr},
      {R"({"code":"SignIn"})", "the plugin failed", nullptr},
  };
  for (const Case& c : cases) {
    // The thrown JSON is spliced in as it stands: {"code":"signIn"} is sent as
    // {"value":{"code":"signIn"}}. A known code gives its fixed text, followed by a colon and the
    // script's message if there is one. An unknown code gives the message alone, or the general
    // text without one. Codes are case-sensitive, so SignIn counts as unknown.
    auto r = p->callJSON(5s, "fail", R"({"value":)" + c.thrown + "}");
    ASSERT_FALSE(r.ok()) << c.thrown;
    EXPECT_EQ(r.error().Message(), c.message) << c.thrown;
    if (c.is) {
      EXPECT_TRUE(Is(r.error(), *c.is)) << c.thrown;
    } else {
      for (const Error* e : {&music::ErrSignIn, &music::ErrSetup, &music::ErrUnavailable, &music::ErrUnsupported}) {
        EXPECT_FALSE(Is(r.error(), *e)) << c.thrown;
      }
    }
  }
  // With no message added, the error equals the known one outright, not just by Is.
  EXPECT_EQ(p->callJSON(5s, "fail", R"({"value":{"code":"signIn"}})").error(), music::ErrSignIn);
}

TEST_F(RuntimeTest, EndlessLoopRestartsTheRuntime) {
  auto p = load(R"(
    let calls = 0;
    export function count() { return ++calls; }
    export function spin() { for (;;) {} }
  )");
  captureLog();
  // Counting 1 and then 2 shows that calls share one runtime, which gives the 1 after the restart
  // its meaning.
  EXPECT_EQ(*p->callJSON(2s, "count", std::nullopt), "1");
  EXPECT_EQ(*p->callJSON(2s, "count", std::nullopt), "2");
  // The loop never yields, so the runtime can't answer the ping that follows the timeout. The log
  // is read right after this call, so the restart must be logged before it returns.
  auto r = p->callJSON(200ms, "spin", std::nullopt);
  EXPECT_EQ(r.error().Message(), "the plugin didn't answer spin in time");
  EXPECT_NE(log().find("plugin x: stuck; restarting it"), std::string::npos) << log();
  EXPECT_EQ(*p->callJSON(2s, "count", std::nullopt), "1");  // a fresh runtime
}

// Both scripts answer properly first and only then block the runtime, one in a timer callback and
// the other in a promise chain where each step queues the next, so the queue never empties. No
// call is waiting at that point to notice it.
TEST_F(RuntimeTest, ScriptSpinningOutsideAnyCallIsStopped) {
  auto p = load(R"(
    let calls = 0;
    export function count() { return ++calls; }
    export function answerThenSpin() { setTimeout(() => { for (;;) {} }, 10); return "answered"; }
    export function answerThenChain() { const again = () => Promise.resolve().then(again); again(); return "answered"; }
  )");
  captureLog();
  for (const char* name : {"answerThenSpin", "answerThenChain"}) {
    // Marks where this pass begins, so the second script isn't satisfied by the line logged for
    // the first.
    const size_t from = log().size();
    auto since = [&] { return log().substr(from); };
    EXPECT_EQ(*p->callJSON(2s, "count", std::nullopt), "1") << name;
    EXPECT_EQ(*p->callJSON(2s, name, std::nullopt), "\"answered\"");
    // Stopped once it has run past the call limit and the ping's grace.
    for (int i = 0; i < 3000 && since().find("stuck") == std::string::npos; i++) std::this_thread::sleep_for(10ms);
    const std::string line = "plugin x: stuck; restarting it";
    ASSERT_NE(since().find(line), std::string::npos) << name << ": " << since();
    // Leaves time for a second line to turn up; equal first and last positions then prove there
    // was just one.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(since().find(line), since().rfind(line)) << "logged once: " << since();
    EXPECT_EQ(*p->callJSON(2s, "count", std::nullopt), "1") << name << ": a fresh runtime";
    // Ends the runtime that has just counted to 1; otherwise the next pass would begin with 2.
    p->Close();
  }
}

TEST_F(RuntimeTest, ExitWhileRuntimesRunAndEnd) {
  // This style runs the child as a new execution of the test binary instead of a bare fork, which
  // matters when threads may already exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The interval keeps each runtime busy after tick has answered. grow holds on to filled 16 MiB
  // buffers, so nothing can be collected and the 64 MiB limit is reached within a few rounds.
  const std::string script = R"(
    const kept = [];
    export function tick() { setInterval(() => kept.length, 1); return 1; }
    export function grow() { for (;;) { const b = new ArrayBuffer(16 << 20); new Uint8Array(b).fill(1); kept.push(b); } }
  )";
  EXPECT_EXIT(
      {
        // Left running, as an app that quits without closing them would.
        auto* running = new std::vector<std::shared_ptr<Plugin>>();
        for (int i = 0; i < 4; i++) {
          const std::string id = "x" + std::to_string(i);
          auto p = Plugin::Load(make(id, R"({"id":")" + id + R"("})", script), data);
          // Separate exit codes, 3 for a failed load and 4 for a failed first call, tell setup
          // trouble from a crash during exit.
          if (!p) std::exit(3);
          Limits l = fast();
          l.memory = size_t{64} << 20;
          (*p)->SetLimitsForTest(l);
          if (!(*p)->callJSON(5s, "tick", std::nullopt)) std::exit(4);
          running->push_back(*p);
        }
        // One runtime ends past its memory limit and is closed in the
        // background as the process exits.
        (void)running->front()->callJSON(5s, "grow", std::nullopt);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RuntimeTest, NeverSettlingPromiseKeepsTheRuntime) {
  auto p = load(R"(
    let calls = 0;
    export function count() { return ++calls; }
    export function hang() { return new Promise(() => {}); }
  )");
  captureLog();
  EXPECT_EQ(*p->callJSON(5s, "count", std::nullopt), "1");
  // A pending promise leaves the event loop idle, so the runtime still answers its ping. Only the
  // call fails, and the counter goes on to 2.
  EXPECT_EQ(p->callJSON(200ms, "hang", std::nullopt).error().Message(), "the plugin didn't answer hang in time");
  EXPECT_EQ(*p->callJSON(5s, "count", std::nullopt), "2");
  EXPECT_EQ(log().find("stuck"), std::string::npos);
}

TEST_F(RuntimeTest, TopLevelWaitingOnAPromiseStarts) {
  // The timer has to fire while the module is still starting, so the start must keep the event
  // loop running until the top-level await settles.
  auto p = load(R"(
    let done = false;
    await new Promise((r) => setTimeout(r, 10));
    done = true;
    export function ready() { return done; }
  )");
  auto r = p->callJSON(5s, "ready", std::nullopt);
  ASSERT_TRUE(r.ok()) << r.error().Message();
}

TEST_F(RuntimeTest, TopLevelThatNeverReturnsFailsTheStartOnly) {
  const fs::path dir = make("p", R"({"id":"x"})", "globalThis.spin = true; while (globalThis.spin) {} export const a = 1; export function f() { return 2; }");
  auto p = Plugin::Load(dir, data);
  Limits l = fast();
  // The start is bounded by this limit and not by the 5 s given to the call, which is why the
  // message names 100 ms.
  l.call = 100ms;
  (*p)->SetLimitsForTest(l);
  auto r = (*p)->callJSON(5s, "f", std::nullopt);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "starting plugin x: its top level didn't finish within 100 ms");
  EXPECT_FALSE((*p)->callJSON(5s, "f", std::nullopt).ok());  // tries again, fails again
}

TEST_F(RuntimeTest, ConcurrentFirstCallsStartOneRuntime) {
  // The busy 100 ms hold the start open long enough for the four calls to overlap. The random id
  // is drawn once per runtime, so equal answers mean that one start served them all.
  auto p = load(R"(
    const id = Math.random();
    const until = Date.now() + 100;
    while (Date.now() < until) {}
    export function id_() { return id; }
  )");
  // Sized up front so that each thread writes its own element without a lock.
  std::vector<std::string> ids(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++) {
    threads.emplace_back([&, i] {
      auto r = p->callJSON(2s, "id_", std::nullopt);
      ids[i] = r ? *r : r.error().Message();
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 1; i < 4; i++) EXPECT_EQ(ids[i], ids[0]);
}

TEST_F(RuntimeTest, CloseDuringACallEndsItAtOnce) {
  auto p = load("export function hang() { return new Promise(() => {}); } export function spin() { for (;;) {} }");
  for (const char* name : {"hang", "spin"}) {
    // The delay lets the call get under way before Close. hang leaves the runtime idle while spin
    // never gives up control, and both must end far sooner than their 10 s.
    std::thread closer([&] {
      std::this_thread::sleep_for(100ms);
      p->Close();
    });
    const auto before = std::chrono::steady_clock::now();
    auto r = p->callJSON(10s, name, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << name;
    EXPECT_EQ(r.error(), ErrStopped) << name;
    closer.join();
  }
  EXPECT_EQ(p->callJSON(300ms, "hang", std::nullopt).error().Message(), "the plugin didn't answer hang in time");  // restarted
}

TEST_F(RuntimeTest, HugeAllocationStopsTheScriptNotTheProgram) {
  // big asks for 1 GiB in one piece and then loops, so it can't return normally. many keeps filled
  // 32 MiB pieces and passes 64 MiB by the third.
  auto p = load(R"(
    const kept = [];
    export function big() { const b = new ArrayBuffer(2 ** 30); kept.push(b); for (;;) {} }
    export function many() { for (;;) { const b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(b); } }
    export function small() { return kept.length; }
  )");
  Limits l = fast();
  l.call = 60s;  // only ends a hang: the memory limit is what ends the script
  l.memory = 64 << 20;
  p->SetLimitsForTest(l);
  captureLog();
  for (const char* name : {"big", "many"}) {
    auto r = p->callJSON(l.call, name, std::nullopt);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().Message(), "the script used more than its 64 MiB of memory") << name;
    EXPECT_EQ(*p->callJSON(5s, "small", std::nullopt), "0") << name;  // a fresh runtime
  }
  EXPECT_NE(log().find("plugin x: the script used more than its 64 MiB of memory"), std::string::npos) << log();
}

TEST_F(RuntimeTest, SettingsReachARunningScript) {
  auto p = load(R"(
    let seen = [];
    export function setSetting(a) { seen.push(a.key + "=" + a.value); }
    export function seenSettings() { return seen; }
  )");
  ASSERT_FALSE(p->SetSetting("quality", "high"));  // not running: nothing called
  // This call starts the runtime, and the empty list shows that the earlier setting isn't replayed
  // through setSetting.
  EXPECT_EQ(*p->callJSON(5s, "seenSettings", std::nullopt), "[]");
  ASSERT_FALSE(p->SetSetting("quality", "lossless"));
  EXPECT_EQ(*p->callJSON(5s, "seenSettings", std::nullopt), R"(["quality=lossless"])");
  ASSERT_FALSE(p->Grant(true));  // restarts the runtime on its next call
  EXPECT_EQ(*p->callJSON(5s, "seenSettings", std::nullopt), "[]");
}

}  // namespace
}  // namespace vozo::plugin
