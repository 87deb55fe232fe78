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
#include <map>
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
#include "music/files.h"
#include "music/source.h"

namespace vozo::local {

class catalog;
class searchIndex;

// Index entries of one scan, keyed by path.
using entryMap = std::unordered_map<std::string, entry>;

// Operations may be called from any thread, several at once. Each loads the
// catalog once and answers from it to its end.
class Source : public music::BasicSource, public music::Recorder {
 public:
  // Makes the source over `dir`: reads "library.json" and builds the catalog
  // from "index.json". Starts no scan.
  static std::unique_ptr<Source> New(std::filesystem::path dir);
  // As New, but the catalog starts empty and "index.json" is read on the
  // task of the first Rescan, which makes it current and notifies before it
  // scans: a large index never holds up the caller.
  static std::unique_ptr<Source> NewDeferred(std::filesystem::path dir);
  explicit Source(std::filesystem::path dir, bool deferIndex = false);

  ~Source() override;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // Runs `callback` (on the thread that made the change, outside every
  // lock) after each change a view should show; replaces any earlier one.
  void OnChange(std::function<void()> callback);

  // The music folders, in the order added.
  std::vector<std::string> Folders();
  // Adds each path (made absolute and cleaned) unless already listed, saves,
  // rescans and notifies. Empty texts are skipped. When the save fails the
  // folders stay as they were and its error is returned (and logged).
  Error AddFolders(const std::vector<std::string>& paths);
  // Removes the folder (made absolute and cleaned), saves, rescans and
  // notifies; a failed save is returned as by AddFolders.
  Error RemoveFolder(const std::string& path);

  // Starts a new scan of the music folders in the background and returns at
  // once. A scan under way is cancelled; the new one starts when it has
  // wound down, and from now on only the new one changes the catalog.
  void Rescan();
  // Whether a scan is under way (until the newest one shows its final catalog).
  bool Scanning();
  // The number of tracks of the current catalog.
  size_t TrackCount() const;

  // What the source offers; the operations not listed here answer
  // ErrUnsupported.
  music::Info Info() override;
  bool Can(std::string_view capability) override;
  Result<music::SearchResult> Search(const std::string& query, const music::SearchKind& kind, int64_t offset) override;
  Result<music::AlbumPage> Album(const std::string& albumId) override;
  Result<music::ArtistPage> Artist(const std::string& artistId) override;
  Result<music::Browse> Home() override;
  Result<music::Browse> Browse(const std::string& pageId) override;
  // The ".lrc" file beside the audio file, else time-tagged lyrics from its tags.
  Result<music::Lyrics> Lyrics(const std::string& trackId) override;
  // A file URL of the track, with its kind, quality and ReplayGain values.
  Result<music::Stream> Stream(const std::string& trackId, const std::string& quality) override;

  // Playlists, likes and recently played tracks, kept in "library.json".
  // Track ids whose file has left the catalog are kept but not shown.
  Result<std::vector<music::Playlist>> Playlists() override;
  Result<music::Playlist> Playlist(const std::string& playlistId) override;
  Result<music::Page> Liked(int64_t offset) override;
  Result<std::map<std::string, bool>> IsLiked(const std::vector<std::string>& trackIds) override;
  Result<std::vector<music::Track>> Recent() override;
  Error Like(const std::string& trackId, bool on) override;
  Result<music::Playlist> CreatePlaylist(const std::string& name) override;
  Error RenamePlaylist(const std::string& playlistId, const std::string& name) override;
  Error DeletePlaylist(const std::string& playlistId) override;
  Error AddToPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) override;
  Error RemoveFromPlaylist(const std::string& playlistId, const std::vector<std::string>& trackIds) override;
  // Moves the track at visible place `from` to visible place `to`; places
  // count only the tracks in the catalog, as a view shows them.
  Error MovePlaylistTrack(const std::string& playlistId, int64_t from, int64_t to) override;
  // Puts the track first in the recently played list; failures are logged.
  void Played(const music::Track& track) override;

  // The file a picture from a tag is kept in, or empty (see covers.h).
  std::string keepCover(const tagPicture& picture);

  // The entries of "index.json" that lie within one of `folders`; empty when
  // the file is missing, malformed or of another version. One too large or
  // not a regular file is set aside.
  std::vector<entry> loadIndex(const std::vector<std::string>& folders);
  // Writes the entries, sorted by path, to "index.json"; failures are logged.
  void saveIndex(const entryMap& entries);

  std::filesystem::path libraryPath() const { return dir / "library.json"; }
  // Where a "library.json" that did not read whole is kept before it is
  // written over: "library.json.bad", numbered on after earlier ones.
  std::filesystem::path damagedLibraryPath() const { return asideName(libraryPath()); }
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
  // `change` of the playlist with this id; an unknown id fails the edit.
  Error changePlaylist(const std::string& id, const std::function<Error(playlist&)>& edit);
  // The playlist as a shared record, its tracks counted in `cat`.
  static music::Playlist publicPlaylist(const playlist& p, const catalog& cat);

  // On a scan task: reads "index.json" into the catalog when NewDeferred
  // left it to the first scan, and notifies.
  void loadPendingIndex(const std::vector<std::string>& folders);

  // Replaces the folder list through `edit`, logs a failed save, then
  // rescans and notifies in any case; returns the save's error.
  Error changeFolders(const std::function<std::vector<std::string>(std::vector<std::string>)>& edit);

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
  bool indexPending = false;       // "index.json" is still to be read by the next scan task
  uint64_t saves = 0;  // generation of the newest library snapshot

  std::mutex saveMu;   // serialises writes of "library.json"; never with mu
  uint64_t saved = 0;  // generation of the snapshot on disk

  // The track search index of the catalog searched last, made on first use.
  std::shared_ptr<const searchIndex> indexFor(const std::shared_ptr<const catalog>& c);
  std::mutex searchMu;  // guards the two below; taken alone, never with another lock
  std::weak_ptr<const catalog> searchedCat;
  std::shared_ptr<const searchIndex> searched;
};

// Whether `path` is `folder` or lies inside it, by the paths' texts
// (case-sensitive, as the file system is).
bool within(const std::string& path, const std::string& folder);

// `path` made absolute against the current folder and cleaned lexically
// (no ".", "..", doubled or trailing separators).
std::string cleanPath(const std::string& path);

}  // namespace vozo::local
