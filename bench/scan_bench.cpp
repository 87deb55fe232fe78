// Scans a folder of audio files into a temporary local library and prints
// the time of the first scan, of a second scan with nothing changed, and of
// a bare single-threaded TagLib loop over the same files as the reference,
// then the first scan's time as a share of the loop's ("ratio"). The loop
// runs once untimed before all, so both read the files from memory. The
// processor time of the first scan and of the loop (all threads) is printed
// too: on a busy machine the scan's readers may not get their processors.
//
//   scan_bench DIR        (make a corpus with bench/make_corpus.sh DIR N)
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>
#include <time.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "local/folder_walk.h"
#include "local/local.h"

namespace {

using clockType = std::chrono::steady_clock;
namespace fs = std::filesystem;

long long msSince(clockType::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clockType::now() - start).count();
}

// Processor time of the whole process so far, in milliseconds.
long long cpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for the scan to end. The source's change notice wakes the wait, so
// the bench takes no processor time from the scan while it waits.
class idleWait {
 public:
  explicit idleWait(vozo::local::Source& src) : src_(src) {
    src_.OnChange([this] {
      std::lock_guard lock(mu_);
      cv_.notify_all();
    });
  }
  ~idleWait() { src_.OnChange(nullptr); }
  void operator()() {
    std::unique_lock lock(mu_);
    while (src_.Scanning()) cv_.wait_for(lock, std::chrono::milliseconds(50));
  }

 private:
  vozo::local::Source& src_;
  std::mutex mu_;
  std::condition_variable cv_;
};

// Opens every audio file once with TagLib and reads its basic tags.
long long taglibLoop(const fs::path& root, int& files) {
  auto start = clockType::now();
  size_t sink = 0;
  files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
    if (!e.is_regular_file() || !vozo::local::isAudioName(e.path().filename().string())) continue;
    TagLib::FileRef f(e.path().c_str());
    if (!f.isNull() && f.tag() != nullptr) {
      const TagLib::Tag* t = f.tag();
      sink += t->title().size() + t->artist().size() + t->album().size() + t->year() + t->track();
    }
    ++files;
  }
  if (sink == 1) std::printf("\n");  // keeps the reads from being optimised away
  return msSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  std::string tmpl = (fs::temp_directory_path() / "vozo-scan-bench-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path library = tmpl;

  int files = 0;
  taglibLoop(folder, files);

  long long first = 0;
  long long firstCpu = 0;
  long long again = 0;
  size_t tracks = 0;
  {
    auto src = vozo::local::Source::New(library);
    idleWait waitIdle(*src);
    auto start = clockType::now();
    const long long cpuStart = cpuMs();
    src->AddFolders({folder.string()});
    waitIdle();
    first = msSince(start);
    firstCpu = cpuMs() - cpuStart;
    tracks = src->TrackCount();

    start = clockType::now();
    src->Rescan();
    waitIdle();
    again = msSince(start);
  }
  const long long loopCpuStart = cpuMs();
  long long loop = taglibLoop(folder, files);
  const long long loopCpu = cpuMs() - loopCpuStart;

  std::printf("files %zu\n", tracks);
  std::printf("first_scan_ms %lld\n", first);
  std::printf("first_scan_cpu_ms %lld\n", firstCpu);
  std::printf("rescan_ms %lld\n", again);
  std::printf("taglib_loop_ms %lld\n", loop);
  std::printf("taglib_loop_cpu_ms %lld\n", loopCpu);
  std::printf("ratio %.2f\n", loop > 0 ? static_cast<double>(first) / static_cast<double>(loop) : 0.0);
  std::error_code ec;
  fs::remove_all(library, ec);
  return 0;
}
