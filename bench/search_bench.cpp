// Local search and home page over a synthetic catalog of 100,000 tracks
// (10,000 albums, 3,000 artists, Latin and Chinese names), built in memory.
// Prints "tracks N", "search_us N" (median of a two-word track search over
// 200 runs) and "home_us N" (median of 200 home pages).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "synthetic_catalog.h"

namespace {

using namespace vozo::local;
using vozo::bench::benchSource;
using clockType = std::chrono::steady_clock;

template <class F>
int64_t medianMicros(int runs, F&& f) {
  std::vector<int64_t> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = clockType::now();
    f();
    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(clockType::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

}  // namespace

int main() {
  std::vector<entry> entries = vozo::bench::syntheticEntries();

  std::string tmpl = (std::filesystem::temp_directory_path() / "vozo-search-bench-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return 1;
  int64_t searchUs = 0, homeUs = 0, firstUs = 0;
  size_t tracks = 0, hits = 0;
  {
    benchSource src(tmpl);
    std::shared_ptr<const catalog> c = buildCatalog(std::move(entries));
    tracks = c->items.size();
    src.use(std::move(c));
    const auto first = clockType::now();
    (void)src.Search("love night", "tracks", 0);
    firstUs = std::chrono::duration_cast<std::chrono::microseconds>(clockType::now() - first).count();
    searchUs = medianMicros(200, [&] { hits = src.Search("love night", "tracks", 0)->Tracks.size(); });
    homeUs = medianMicros(200, [&] { (void)src.Home(); });
  }
  std::filesystem::remove_all(tmpl);
  std::printf("tracks %zu\nsearch_us %lld\nhome_us %lld\n", tracks, static_cast<long long>(searchUs),
              static_cast<long long>(homeUs));
  std::fprintf(stderr, "(%zu tracks on the first page; the first search, which prepares the catalog's search text, took %lld us)\n",
               hits, static_cast<long long>(firstUs));
  return 0;
}
