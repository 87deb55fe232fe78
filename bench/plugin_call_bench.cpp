// How many export calls a plug-in answers per second: through callWithin
// from one caller thread (post, run on the loop, answer through the slot),
// and directly on the loop thread, which is the engine's own limit.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "music/hash.h"
#include "plugin/engine.h"
#include "plugin/plugin_call.h"

using namespace vozo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Times the same one-line echo export along two paths, one after the other: through a Plugin
// loaded from a temporary directory, then through a bare engine Loop that compiles the script
// itself. A failed call on either path makes that path's rate 0 instead of a figure for the calls
// that worked.
constexpr const char* kScript = "export function echo(a) { return a; }";
constexpr auto kRun = 2s;

double throughCallWithin(plugin::Plugin& p) {
  const std::map<std::string, std::string> arg = {{"query", "hello"}, {"kind", "track"}};
  std::map<std::string, std::string> out;
  if (Error err = p.callWithin(30s, "echo", arg, &out)) {  // starts the runtime
    std::fprintf(stderr, "call failed: %s\n", err.Message().c_str());
    return 0;
  }
  int64_t calls = 0;
  const auto start = Clock::now();
  // The clock is read once per 100 calls to keep its cost small. The last batch can run past two
  // seconds, so the rate divides by the time really taken: 200000 calls in 2.5 s give 80000.
  while (Clock::now() - start < kRun) {
    for (int i = 0; i < 100; i++) {
      if (p.callWithin(30s, "echo", arg, &out)) return 0;
    }
    calls += 100;
  }
  return static_cast<double>(calls) / std::chrono::duration<double>(Clock::now() - start).count();
}

double directOnTheLoop() {
  auto module = plugin::engine::Compile("index.js", kScript, plugin::engine::Language::JavaScript);
  if (!module) return 0;
  auto loop = plugin::engine::Loop::Start({}, [&](plugin::engine::Runtime& rt) { return rt.EvaluateModule(**module); }, 30s);
  if (!loop) return 0;
  // The posted task uses these locals by reference; waiting on the future below keeps them alive
  // until the rate is set.
  std::promise<double> rate;
  auto future = rate.get_future();
  (*loop)->Post([&](plugin::engine::Runtime& rt) {
    const std::string arg = R"({"kind":"track","query":"hello"})";
    int64_t calls = 0, answered = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kRun) {
      for (int i = 0; i < 100; i++) {
        // `answered` is compared with `calls` later in this same task, so an answer that fails or
        // comes after the loop makes the result 0.
        rt.CallExport("echo", arg, [&](Result<std::string> json) { answered += json.ok(); }, [](std::string, std::string) {});
      }
      calls += 100;
      if (calls % 10000 == 0) rt.ReleaseScratch();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rate.set_value(answered == calls ? static_cast<double>(calls) / seconds : 0);
  });
  return future.get();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vozo-call-bench-" + randomHex(6));
  fs::create_directories(root / "plugins" / "echo");
  std::ofstream(root / "plugins" / "echo" / "plugin.json") << R"({"id":"echo"})";
  std::ofstream(root / "plugins" / "echo" / "index.js") << kScript;
  double rate = 0;
  {
    // The inner scope destroys the plug-in before the direct run is timed and before its files are
    // removed.
    auto p = plugin::Plugin::Load(root / "plugins" / "echo", root / "data");
    if (!p) {
      std::fprintf(stderr, "load failed: %s\n", p.error().Message().c_str());
      return 1;
    }
    rate = throughCallWithin(**p);
  }
  std::printf("calls_per_s %.0f\n", rate);
  std::printf("direct_calls_per_s %.0f\n", directOnTheLoop());
  fs::remove_all(root);
  return 0;
}
