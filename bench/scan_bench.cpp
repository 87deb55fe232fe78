// Scans a folder of audio files into a temporary local library and prints
// the time of the first scan, of a second scan with nothing changed, and of
// a bare single-threaded TagLib loop over the same files as the reference.
//
//   scan_bench DIR        (make a corpus with bench/make_corpus.sh DIR N)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>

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

void waitIdle(vozo::local::Source& src) {
  while (src.Scanning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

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

  long long first = 0;
  long long again = 0;
  size_t tracks = 0;
  {
    auto src = vozo::local::Source::New(library);
    auto start = clockType::now();
    src->AddFolders({folder.string()});
    waitIdle(*src);
    first = msSince(start);
    tracks = src->TrackCount();

    start = clockType::now();
    src->Rescan();
    waitIdle(*src);
    again = msSince(start);
  }
  int files = 0;
  long long loop = taglibLoop(folder, files);

  std::printf("files %zu\n", tracks);
  std::printf("first_scan_ms %lld\n", first);
  std::printf("rescan_ms %lld\n", again);
  std::printf("taglib_loop_ms %lld\n", loop);
  std::error_code ec;
  fs::remove_all(library, ec);
  return 0;
}
