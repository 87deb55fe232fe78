// Start-up of the built program under Xvfb, with a fresh home whose local
// library already holds 10,000 tracks. Prints:
//   first_frame_ms  process start to the main window's first frame swapped
//   idle_rss_mb     resident memory after 10 s idle
// Run: startup_bench <path to vozo-music> [tracks] (under xvfb-run).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "rss.h"
#include "local/library.h"
#include "music/files.h"
#include "music/hash.h"
#include "music/json.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A library of `n` tracks over one music folder, as a scan would leave it.
void makeLibrary(const fs::path& dir, int n) {
  const fs::path music = dir / "music";
  fs::create_directories(music);
  vozo::local::library lib;
  lib.Folders = {music.string()};
  vozo::local::indexFile index;
  index.Version = vozo::local::kIndexVersion;
  for (int i = 0; i < n; i++) {
    vozo::local::entry e;
    char name[64];
    std::snprintf(name, sizeof name, "artist%03d/album%02d/track%05d.mp3", i / 100, (i / 10) % 10, i);
    e.Path = (music / name).string();
    e.Size = 4'000'000 + i;
    e.Mod = 1'700'000'000'000'000'000LL + i;
    e.Title = "Track " + std::to_string(i);
    e.Artist = "Artist " + std::to_string(i / 100);
    e.Album = "Album " + std::to_string(i / 10);
    e.Track = i % 10 + 1;
    e.Duration = 180'000 + i;
    index.Tracks.push_back(std::move(e));
  }
  std::sort(index.Tracks.begin(), index.Tracks.end(), [](auto& a, auto& b) { return a.Path < b.Path; });
  fs::create_directories(dir / "local");
  (void)vozo::writeAtomic(dir / "local" / "library.json", vozo::json::Marshal(lib), 0600);
  (void)vozo::writeAtomic(dir / "local" / "index.json", vozo::json::Marshal(index), 0600);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench <vozo-music>\n");
    return 2;
  }
  const fs::path home = fs::temp_directory_path() / ("vozo-startup-" + vozo::randomHex(6));
  makeLibrary(home / "data" / "vozo-music", argc > 2 ? std::atoi(argv[2]) : 10'000);

  int err[2];
  if (::pipe(err) != 0) return 1;
  const auto start = steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("VOZO_REPORT_FIRST_FRAME", "1", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(err[1]);
  std::string seen;
  double firstFrame = -1;
  char buf[4096];
  while (firstFrame < 0) {
    const ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find("first frame") != std::string::npos) {
      firstFrame = duration<double, std::milli>(steady_clock::now() - start).count();
    }
  }
  std::this_thread::sleep_for(10s);
  const double rss = vozo::bench::rssMiB(std::to_string(pid));
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(err[0]);
  fs::remove_all(home);
  std::printf("first_frame_ms %.0f\n", firstFrame);
  std::printf("idle_rss_mb %.1f\n", rss);
  return firstFrame < 0 ? 1 : 0;
}
