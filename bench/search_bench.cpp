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

#include "local/catalog.h"
#include "local/local.h"

namespace {

using namespace vozo::local;
using clockType = std::chrono::steady_clock;

const std::vector<std::string> kLatin = {
    "love", "night", "blue", "river", "dream", "fire", "heart", "summer", "rain", "moon", "dance", "golden",
    "city", "light", "shadow", "wild", "ocean", "silver", "road", "home", "star", "winter", "sky", "echo"};
const std::vector<std::string> kChinese = {
    "\xE6\x9C\x88", "\xE4\xBA\xAE", "\xE5\xA4\x9C", "\xE9\x9B\xA8", "\xE7\x88\xB1", "\xE9\xA3\x8E", "\xE8\x8A\xB1",
    "\xE6\xB5\xB7", "\xE5\xBF\x83", "\xE6\x98\x9F", "\xE5\xA4\xA9", "\xE6\xA2\xA6", "\xE6\x98\xA5", "\xE5\x85\x89"};

std::string words(std::mt19937& rng, int n) {
  std::string out;
  const bool chinese = rng() % 3 == 0;
  for (int i = 0; i < n; ++i) {
    if (chinese) {
      out += kChinese[rng() % kChinese.size()];
    } else {
      if (i > 0) out += ' ';
      std::string w = kLatin[rng() % kLatin.size()];
      if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
      out += w;
    }
  }
  return out;
}

// Opens the catalog slot to the benchmark, which fills it without a scan.
class benchSource : public Source {
 public:
  using Source::Source;
  void use(std::shared_ptr<const catalog> c) { cat.store(std::move(c)); }
};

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
  std::mt19937 rng(2024);
  std::vector<std::string> artists;
  for (int i = 0; i < 3000; ++i) artists.push_back(words(rng, 2) + " " + std::to_string(i));
  std::vector<entry> entries;
  entries.reserve(100000);
  for (int a = 0; a < 10000; ++a) {
    const std::string album = words(rng, 3) + " " + std::to_string(a);
    const std::string& albumArtist = artists[rng() % artists.size()];
    for (int t = 0; t < 10; ++t) {
      entry e;
      e.Path = "/music/" + std::to_string(a) + "/" + std::to_string(t) + ".mp3";
      e.Title = words(rng, 1 + static_cast<int>(rng() % 4));
      e.Artist = t % 4 == 0 ? artists[rng() % artists.size()] + " feat. " + albumArtist : albumArtist;
      e.Album = album;
      e.Track = t + 1;
      e.Mod = static_cast<int64_t>(rng());
      e.Duration = 180000;
      entries.push_back(std::move(e));
    }
  }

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
