// The built-in local-files source. It keeps all of its state in one folder:
// "library.json" (music folders, likes, playlists, recently played),
// "index.json" (one entry per scanned audio file) and the folder "covers"
// (pictures taken out of the files' tags).
//
// Locks: `mu` guards the library in memory and the scan state; `saveMu`
// orders the writes of "library.json". The two are never held together,
// and no file is read or written under `mu`, so a slow disk never blocks
// readers. `editMu` makes each library change whole (edit, write, and undo
// when the write fails); it is taken before either of the others.
// The catalog is swapped atomically and read without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "local/entry.h"
#include "local/file_tags.h"
#include "local/library.h"
#include "music/error.h"
#include "music/source.h"

namespace vozo::local {

struct catalog;

// Index entries of one scan, keyed by path.
using entryMap = std::unordered_map<std::string, entry>;

class Source : public music::BasicSource {
 public:
  // Makes the source over `dir`: reads "library.json" and builds the catalog
  // from "index.json". Starts no scan.
  static std::unique_ptr<Source> New(std::filesystem::path dir);
  explicit Source(std::filesystem::path dir);

  ~Source() override;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // Runs `callback` (on the thread that made the change, outside every
  // lock) after each change a view should show; replaces any earlier one.
  void OnChange(std::function<void()> callback);

  // The music folders, in the order added.
  std::vector<std::string> Folders();
  // Adds each path (made absolute and cleaned) unless already listed, saves,
  // rescans and notifies. Empty texts are skipped.
  void AddFolders(const std::vector<std::string>& paths);
  // Removes the folder (made absolute and cleaned), saves, rescans and notifies.
  void RemoveFolder(const std::string& path);

  // Starts a new scan of the music folders in the background and returns at
  // once. A scan under way is cancelled; the new one starts when it has
  // wound down, and from now on only the new one changes the catalog.
  void Rescan();
  // Whether a scan is under way (until the newest one shows its final catalog).
  bool Scanning();
  // The number of tracks of the current catalog.
  size_t TrackCount() const;

  // The file a picture from a tag is kept in, or empty (see covers.h).
  std::string keepCover(const tagPicture& picture);

  // The entries of "index.json" that lie within one of `folders`; empty when
  // the file is missing, malformed or of another version.
  std::vector<entry> loadIndex(const std::vector<std::string>& folders);
  // Writes the entries, sorted by path, to "index.json"; failures are logged.
  void saveIndex(const entryMap& entries);

  std::filesystem::path libraryPath() const { return dir / "library.json"; }
  std::filesystem::path indexPath() const { return dir / "index.json"; }
  std::filesystem::path coverDir() const { return dir / "covers"; }

 protected:
  class scanAdapter;

  // The one way the library changes. `edit` changes the library in place
  // under the write lock and may fail (then nothing else happens). The
  // result is saved to "library.json"; when that fails the edit is undone
  // in memory, so a change reported as failed never reaches the disk later.
  // With `tell`, the change callback runs afterwards, saved or not.
  Error change(const std::function<Error(library&)>& edit, bool tell);
  // Runs the change callback, if any, on this thread.
  void notify();

  // Builds a catalog of the entries and makes it current if scan `gen` is
  // still the newest; `final` ends the scanning state. Notifies when stored.
  void publish(uint64_t gen, const entryMap& entries, bool final);
  // The final publish of scan `gen` when it found nothing changed: the
  // current catalog stays; scanning ends and views are told, as by publish.
  void publishUnchanged(uint64_t gen);

  // Replaces the folder list through `edit`, logs a failed save, then
  // rescans and notifies in any case.
  void changeFolders(const std::function<std::vector<std::string>(std::vector<std::string>)>& edit);

  const std::filesystem::path dir;
  std::atomic<std::shared_ptr<const catalog>> cat;

  std::mutex editMu;  // taken before mu and before saveMu; serialises changes

  mutable std::shared_mutex mu;  // guards the fields below, up to saveMu
  library lib;
  std::function<void()> onChange;
  bool scanning = false;
  uint64_t scanGen = 0;            // generation of the newest scan
  std::stop_source cancelScan;     // cancels the newest scan
  std::thread scanTask;            // the newest scan's task; it joins its predecessor first
  uint64_t saves = 0;  // generation of the newest library snapshot

  std::mutex saveMu;   // serialises writes of "library.json"; never with mu
  uint64_t saved = 0;  // generation of the snapshot on disk
};

// Whether `path` is `folder` or lies inside it, by the paths' texts
// (case-sensitive, as the file system is).
bool within(const std::string& path, const std::string& folder);

// `path` made absolute against the current folder and cleaned lexically
// (no ".", "..", doubled or trailing separators).
std::string cleanPath(const std::string& path);

}  // namespace vozo::local
