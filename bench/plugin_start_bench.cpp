// How long a plug-in's runtime takes to start: each round loads a plug-in,
// makes its first call (which starts the runtime with its web interfaces
// and evaluates the module) and closes it. Prints the median and the slowest
// start, first on one thread, then with several plug-ins starting at once;
// for a script that uses no web interface, then for one whose top level
// uses fetch, URL, Headers and a text decoder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "music/hash.h"
#include "plugin/plugin.h"

using namespace vozo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr const char* kScript = "export function echo(a) { return a; }";
constexpr const char* kWebScript = R"(
  const base = new URL("https://a.test/api/");
  const headers = new Headers({ Accept: "application/json" });
  const decoder = new TextDecoder();
  const get = typeof fetch;
  export function echo(a) { return a; }
)";

// Milliseconds of each start of `rounds` plug-ins, one after the other.
std::vector<double> starts(const fs::path& dir, const fs::path& data, int rounds) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    auto p = plugin::Plugin::Load(dir, data);
    if (!p) {
      std::fprintf(stderr, "load failed: %s\n", p.error().Message().c_str());
      std::exit(1);
    }
    const auto before = Clock::now();
    auto r = (*p)->callJSON(30s, "echo", std::string("1"));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    if (!r) {
      std::fprintf(stderr, "call failed: %s\n", r.error().Message().c_str());
      std::exit(1);
    }
    (*p)->Close();
  }
  return ms;
}

void report(const std::string& name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s starts %zu median_ms %.1f max_ms %.1f\n", name.c_str(), ms.size(), ms[ms.size() / 2], ms.back());
}

void measure(const std::string& name, const fs::path& dir, const fs::path& data, int rounds, int threads) {
  report(name + "_serial", starts(dir, data, rounds));
  std::vector<std::vector<double>> each(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++) workers.emplace_back([&, t] { each[t] = starts(dir, data, rounds / threads); });
  for (auto& w : workers) w.join();
  std::vector<double> all;
  for (auto& e : each) all.insert(all.end(), e.begin(), e.end());
  report(name + "_parallel", all);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
  const fs::path root = fs::temp_directory_path() / ("vozo-start-bench-" + randomHex(6));
  for (const auto& [name, script] : {std::pair{"echo", kScript}, std::pair{"web", kWebScript}}) {
    fs::create_directories(root / "plugins" / name);
    std::ofstream(root / "plugins" / name / "plugin.json") << R"({"id":")" << name << R"("})";
    std::ofstream(root / "plugins" / name / "index.js") << script;
  }
  // The very first start of the process pays for what is made only once.
  report("first", starts(root / "plugins" / "echo", root / "data", 1));
  measure("plain", root / "plugins" / "echo", root / "data", rounds, threads);
  measure("web", root / "plugins" / "web", root / "data", rounds, threads);
  fs::remove_all(root);
  return 0;
}
