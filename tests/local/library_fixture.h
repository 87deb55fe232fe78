// A local source over a library folder prepared by the test: its music
// folders in "library.json" and its entries in "index.json", so that the
// catalog is there from the start without a scan.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "local/atomic_file.h"
#include "local/catalog.h"
#include "local/library.h"
#include "local/local.h"
#include "music/json.h"
#include "temp_dir.h"

namespace vozo::local::testing {

inline entry song(std::string path, std::string title, std::string artist = {}, std::string album = {},
                  int64_t mod = 0) {
  entry e;
  e.Path = std::move(path);
  e.Title = std::move(title);
  e.Artist = std::move(artist);
  e.Album = std::move(album);
  e.Mod = mod;
  return e;
}

inline std::string trackID(const std::string& path) { return makeID("track", path); }

// Writes the library and index files into dir.
inline void prepareLibrary(const std::filesystem::path& dir, const library& lib, const std::vector<entry>& entries) {
  indexFile index{kIndexVersion, entries};
  (void)writeAtomic(dir / "library.json", json::Marshal(lib));
  (void)writeAtomic(dir / "index.json", json::Marshal(index));
}

// A source whose folder "/music" holds these entries; `lib` adds lists.
inline std::unique_ptr<Source> sourceWith(const TempDir& dir, const std::vector<entry>& entries, library lib = {},
                                          const std::string& folder = "/music") {
  lib.Folders = {folder};
  prepareLibrary(dir.path(), lib, entries);
  return Source::New(dir.path());
}

}  // namespace vozo::local::testing
