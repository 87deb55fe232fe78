// Start-up of the built program under Xvfb, over a library of real audio
// files (small WAV files, each with its own title, artist and album in a
// RIFF INFO list) that a first scan has indexed. Two starts over one home:
// a cold one (fresh caches) and a warm one (the same home a second time,
// the everyday case). Prints:
//   cold_first_frame_ms / warm_first_frame_ms   fork to the first swapped frame
//   cold_part / warm_part <name> <ms>          the timeline's largest parts
//   idle_rss_mb     resident memory of the warm start after 10 s idle
//   app_rss_mb      the same less the GL driver's mappings (libLLVM, dri)
//   use_rss_mb      resident memory 10 s after the scripted walk (use_walk.h),
//                   the same rest as idle_rss_mb gets after the start
// Run: startup_bench <path to vozo-music> [tracks] (under xvfb-run).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rss.h"
#include "local/library.h"
#include "music/files.h"
#include "music/hash.h"
#include "music/json.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}

// A WAV file of a tenth of a second of silence, 8 kHz mono, with its tags.
std::string wavFile(const std::string& title, const std::string& artist, const std::string& album, int track) {
  auto sub = [](const std::string& id, std::string text) {
    text.push_back('\0');
    if (text.size() % 2) text.push_back('\0');
    std::string out = id;
    put32(out, static_cast<uint32_t>(text.size()));
    return out + text;
  };
  const std::string info = "INFO" + sub("INAM", title) + sub("IART", artist) + sub("IPRD", album) +
                           sub("ITRK", std::to_string(track));
  std::string fmt = "fmt ";
  put32(fmt, 16);
  put16(fmt, 1);
  put16(fmt, 1);
  put32(fmt, 8000);
  put32(fmt, 16000);
  put16(fmt, 2);
  put16(fmt, 16);
  std::string list = "LIST";
  put32(list, static_cast<uint32_t>(info.size()));
  list += info;
  std::string data = "data";
  put32(data, 1600);
  data.append(1600, '\0');
  std::string out = "RIFF";
  put32(out, static_cast<uint32_t>(4 + fmt.size() + list.size() + data.size()));
  return out + "WAVE" + fmt + list + data;
}

// `n` songs in one music folder, 100 artists of 10 albums of 10 songs, and
// the library listing that folder. The program's first start indexes them.
void makeLibrary(const fs::path& dir, int n) {
  const fs::path music = dir / "music";
  for (int i = 0; i < n; i++) {
    char name[96];
    std::snprintf(name, sizeof name, "artist%03d/album%02d/track%05d.wav", i / 100, (i / 10) % 10, i);
    const fs::path file = music / name;
    if (i % 10 == 0) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << wavFile("Track " + std::to_string(i), "Artist " + std::to_string(i / 100),
                                                     "Album " + std::to_string(i / 10), i % 10 + 1);
  }
  vozo::local::library lib;
  lib.Folders = {music.string()};
  fs::create_directories(dir / "data" / "vozo-music" / "local");
  (void)vozo::writeAtomic(dir / "data" / "vozo-music" / "local" / "library.json", vozo::json::Marshal(lib), 0600);
}

int64_t monotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Resident memory of the process less the mappings whose path names one of `skip`.
double rssWithoutMiB(pid_t pid, const std::vector<std::string>& skip) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  double kb = 0;
  bool skipping = false;
  while (std::getline(maps, line)) {
    if (line.empty()) continue;
    if (line.find('-') < line.find(' ') && std::isxdigit(static_cast<unsigned char>(line[0]))) {
      skipping = std::any_of(skip.begin(), skip.end(), [&](const std::string& s) { return line.find(s) != std::string::npos; });
      continue;
    }
    if (!skipping && line.rfind("Rss:", 0) == 0) kb += std::atof(line.c_str() + 4);
  }
  return kb / 1024.0;
}

// One start of the program; its standard error is read as it comes, so that
// the program never waits on a full pipe.
struct run {
  pid_t pid = -1;
  int err = -1;
  int64_t forked = 0;
  double firstFrame = -1;
  std::vector<std::pair<std::string, int64_t>> marks;
  std::mutex mu;  // guards the two below
  std::condition_variable grew;
  std::string seen;
  bool ended = false;
  std::thread reader;

  // Waits until `line` arrives; false when the program ends first.
  bool waitFor(const std::string& line) {
    std::unique_lock lock(mu);
    grew.wait(lock, [&] { return ended || seen.find(line + "\n") != std::string::npos; });
    return seen.find(line + "\n") != std::string::npos;
  }
};

void start(run& r, const char* program, const fs::path& home, bool walk) {
  int err[2];
  if (::pipe(err) != 0) return;
  r.forked = monotonicNs();
  const auto started = steady_clock::now();
  r.pid = ::fork();
  if (r.pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("VOZO_REPORT_FIRST_FRAME", "1", 1);
    if (walk) ::setenv("VOZO_WALK_AFTER", "12", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(err[1]);
  r.err = err[0];
  r.reader = std::thread([&r] {
    char buf[4096];
    while (true) {
      const ssize_t n = ::read(r.err, buf, sizeof buf);
      std::lock_guard lock(r.mu);
      if (n <= 0) {
        r.ended = true;
        r.grew.notify_all();
        return;
      }
      r.seen.append(buf, static_cast<size_t>(n));
      r.grew.notify_all();
    }
  });
  if (r.waitFor("first frame")) r.firstFrame = duration<double, std::milli>(steady_clock::now() - started).count();
}

void stop(run& r) {
  if (r.pid > 0) {
    ::kill(r.pid, SIGTERM);
    int status = 0;
    ::waitpid(r.pid, &status, 0);
  }
  if (r.reader.joinable()) r.reader.join();
  if (r.err >= 0) ::close(r.err);
  std::istringstream lines(r.seen);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag, name;
    long long ns = 0;
    if (words >> tag >> name >> ns && tag == "timeline") r.marks.emplace_back(name, ns);
  }
}

// The time from each moment (or the fork) to the next, the largest first.
void printParts(const char* prefix, const run& r, size_t count) {
  std::vector<std::pair<double, std::string>> parts;
  int64_t prev = r.forked;
  std::string prevName = "fork";
  for (const auto& [name, ns] : r.marks) {
    parts.emplace_back((ns - prev) / 1e6, prevName + ".." + name);
    prev = ns;
    prevName = name;
    if (name == "first-frame") break;
  }
  std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < parts.size() && i < count; i++) {
    std::printf("%s_part %s %.0f\n", prefix, parts[i].second.c_str(), parts[i].first);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench <vozo-music> [tracks]\n");
    return 2;
  }
  const int tracks = argc > 2 ? std::atoi(argv[2]) : 10'000;
  const fs::path home = fs::temp_directory_path() / ("vozo-startup-" + vozo::randomHex(6));
  makeLibrary(home, tracks);

  // The very first start indexes the folder; it is not measured.
  {
    run first;
    start(first, argv[1], home, false);
    std::this_thread::sleep_for(1s);
    const fs::path index = home / "data" / "vozo-music" / "local" / "index.json";
    for (int i = 0; i < 600 && (!fs::exists(index) || fs::file_size(index) < static_cast<uintmax_t>(tracks) * 50); i++) {
      std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(2s);
    stop(first);
  }
  // Cold: caches as a fresh home has them, the index in place.
  fs::remove_all(home / "cache");
  run cold;
  start(cold, argv[1], home, false);
  std::this_thread::sleep_for(3s);
  stop(cold);

  run warm;
  start(warm, argv[1], home, true);
  std::this_thread::sleep_for(10s);
  const double idle = vozo::bench::rssMiB(std::to_string(warm.pid));
  const double app = rssWithoutMiB(warm.pid, {"libLLVM", "_dri.so", "/dri/"});
  double used = -1;
  if (warm.waitFor("walk done")) {
    std::this_thread::sleep_for(10s);
    used = vozo::bench::rssMiB(std::to_string(warm.pid));
  }
  stop(warm);
  fs::remove_all(home);

  std::printf("cold_first_frame_ms %.0f\n", cold.firstFrame);
  printParts("cold", cold, 6);
  std::printf("warm_first_frame_ms %.0f\n", warm.firstFrame);
  printParts("warm", warm, 6);
  std::printf("idle_rss_mb %.1f\n", idle);
  std::printf("app_rss_mb %.1f\n", app);
  std::printf("use_rss_mb %.1f\n", used);
  return cold.firstFrame < 0 || warm.firstFrame < 0 ? 1 : 0;
}
