// The benchmarks' synthetic music catalog: 100,000 tracks on 10,000
// albums by 3,000 artists, with Latin and Chinese names, built in memory.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "local/catalog.h"
#include "local/local.h"

namespace vozo::bench {

using namespace vozo::local;

inline const std::vector<std::string> kLatin = {
    "love", "night", "blue", "river", "dream", "fire", "heart", "summer", "rain", "moon", "dance", "golden",
    "city", "light", "shadow", "wild", "ocean", "silver", "road", "home", "star", "winter", "sky", "echo"};
inline const std::vector<std::string> kChinese = {
    "\xE6\x9C\x88", "\xE4\xBA\xAE", "\xE5\xA4\x9C", "\xE9\x9B\xA8", "\xE7\x88\xB1", "\xE9\xA3\x8E", "\xE8\x8A\xB1",
    "\xE6\xB5\xB7", "\xE5\xBF\x83", "\xE6\x98\x9F", "\xE5\xA4\xA9", "\xE6\xA2\xA6", "\xE6\x98\xA5", "\xE5\x85\x89"};

// Picks the script once for the whole phrase, so a name never mixes the two: about one in three is
// Chinese, written without spaces, and the rest are Latin with only the first word capitalised,
// such as "Blue river".
inline std::string words(std::mt19937& rng, int n) {
  std::string out;
  const bool chinese = rng() % 3 == 0;
  for (int i = 0; i < n; ++i) {
    if (chinese) {
      out += kChinese[rng() % kChinese.size()];
    } else {
      if (i > 0) out += ' ';
      std::string w = kLatin[rng() % kLatin.size()];
      // Plain ASCII arithmetic, which holds because every word in kLatin starts with a lowercase
      // letter: 'b' - 'a' + 'A' is 'B'.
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

// The catalog's entries; the same every run.
inline std::vector<entry> syntheticEntries() {
  // A fixed seed and plain remainders give the same sequence on every standard library. One draw
  // added or removed below changes all the names after it.
  std::mt19937 rng(2024);
  std::vector<std::string> artists;
  // The number keeps artists apart when the same words are drawn twice.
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
      // Tracks 0, 4 and 8 of an album get a drawn artist ahead of the album's own, so three in ten
      // have a combined name.
      e.Artist = t % 4 == 0 ? artists[rng() % artists.size()] + " feat. " + albumArtist : albumArtist;
      e.Album = album;
      e.Track = t + 1;
      e.Mod = static_cast<int64_t>(rng());
      e.Duration = 180000;
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

}  // namespace vozo::bench
