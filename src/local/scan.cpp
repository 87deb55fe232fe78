/*
 * Reads single audio files into index entries and runs the source's scans in the background.
 * Rescan cancels the running scan and starts a thread that waits for it, loads a pending index and
 * calls runScan, which reaches the source through scanAdapter. Each scan has a generation number,
 * and only the newest may replace the catalog or clear scanning, both checked under mu. Listeners
 * are notified after mu is released.
 */
#include "local/scan.h"

#include <mutex>

#include "local/catalog.h"
#include "local/covers.h"
#include "local/duration.h"
#include "local/formats.h"
#include "local/local.h"
#include "local/m4a_track.h"
#include "local/random_access.h"
#include "local/scan_run.h"
#include "local/tags.h"

namespace vozo::local {
namespace {

std::mutex hookMu;  // guards openHook
std::function<void(const std::string&)> openHook;

void announceOpen(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    // The hook is copied out and called unlocked, so one that blocks does not hold up other reader
    // tasks or SetOpenHookForTest.
    std::lock_guard lock(hookMu);
    hook = openHook;
  }
  if (hook) hook(path);
}

}  // namespace

void SetOpenHookForTest(std::function<void(const std::string& path)> hook) {
  std::lock_guard lock(hookMu);
  openHook = std::move(hook);
}

std::optional<entry> readFile(const found& f, const std::filesystem::path& coverDir) {
  announceOpen(f.path);
  auto opened = fileReader::Open(f.path);
  if (!opened.ok()) return std::nullopt;
  // Refers to the reader owned by opened, which is declared first and so outlives it.
  bufferedReader file(**opened);

  const std::string kind = fileType(file, f.path);
  std::optional<audioTrack> track;
  // Unplayable files are turned away before their tags are read or a cover is stored.
  if (kind == "aac" && !adtsPlayable(file)) return std::nullopt;
  if (kind == "m4a") {
    track = m4aTrack(file, f.size);
    if (!track) return std::nullopt;
  }

  const std::string name = std::filesystem::path(f.path).filename().string();
  fileTags tags = readTags(file, kind, f.size, name);
  entry e;
  e.Path = f.path;
  e.Size = f.size;
  e.Mod = f.mod;
  e.Title = std::move(tags.title);
  e.Artist = std::move(tags.artist);
  e.Album = std::move(tags.album);
  e.AlbumArtist = std::move(tags.albumArtist);
  e.Year = tags.year;
  e.Track = tags.track;
  e.Disc = tags.disc;
  e.Gain = tags.gain;
  e.Peak = tags.peak;
  e.Sidecar = f.sidecar;
  // The file name is parsed only when the title tag is empty, and its artist never replaces a
  // tagged one. A file with a title but no artist keeps the artist empty.
  if (e.Title.empty()) {
    nameParts parts = nameOfFile(f.path);
    e.Title = std::move(parts.title);
    if (e.Artist.empty()) e.Artist = std::move(parts.artist);
  }

  if (kind == "flac") {
    e.Duration = flacDuration(file);
  } else if (kind == "ogg") {
    e.Duration = oggDuration(file, f.size);
  } else if (kind == "wav") {
    e.Duration = wavDuration(file, f.size);
  } else if (kind == "aac") {
    e.Duration = adtsDuration(file, f.size);
  } else if (kind == "m4a") {
    // track is set here, since an m4a without one returned above. The cast drops the fraction:
    // 1234567 microseconds become 1234 milliseconds.
    e.Duration = std::chrono::duration_cast<std::chrono::milliseconds>(track->duration).count();
  } else {
    e.Duration = mp3Duration(file, f.size);
  }

  if (tags.picture) e.Cover = keepCover(coverDir, *tags.picture);
  return e;
}

// Lets a scan reach the source's catalog, publishing and index.
class Source::scanAdapter final : public scanTarget {
 public:
  explicit scanAdapter(Source& s) : s_(s) {}
  std::shared_ptr<const catalog> currentCatalog() const override { return s_.cat.load(); }
  void publish(uint64_t gen, const entryMap& entries, bool final) override { s_.publish(gen, entries, final); }
  void publishUnchanged(uint64_t gen) override { s_.publishUnchanged(gen); }
  void saveIndex(const entryMap& entries) override { s_.saveIndex(entries); }
  std::optional<entry> readFile(const found& f) override { return local::readFile(f, s_.coverDir()); }

 private:
  // The adapter lives on the scan thread's stack, and the destructor of Source joins that thread,
  // so the reference stays valid.
  Source& s_;
};

void Source::Rescan() {
  std::unique_lock lock(mu);
  cancelScan.request_stop();
  std::stop_source stop;
  cancelScan = stop;
  // Raising the number under the same lock shuts out the older scan even if it has not yet noticed
  // the stop request: a publish from scan 4 after scanGen became 5 is dropped, and scanning stays
  // true for scan 5.
  const uint64_t gen = ++scanGen;
  scanning = true;
  std::vector<std::string> folders = lib.Folders;
  // The new task first waits for the previous one, so scans run one at a
  // time in the order asked and "index.json" has one writer.
  scanTask = std::thread([this, stop, gen, folders = std::move(folders), previous = std::move(scanTask)]() mutable {
    if (previous.joinable()) previous.join();
    loadPendingIndex(folders);
    scanAdapter target(*this);
    runScan(stop.get_token(), gen, folders, target);
    stop.request_stop();
  });
}

void Source::loadPendingIndex(const std::vector<std::string>& folders) {
  {
    std::unique_lock lock(mu);
    // The flag is cleared under the lock by the first scan task, so later scans skip the load and
    // do not put the saved index over a newer catalog.
    if (!indexPending) return;
    indexPending = false;
  }
  // Scan tasks run one at a time and none has published yet: the index is
  // the catalog every later scan starts from, cancelled or not.
  cat.store(buildCatalog(loadIndex(folders)));
  notify();
}

bool Source::Scanning() {
  std::shared_lock lock(mu);
  return scanning;
}

size_t Source::TrackCount() const {
  auto c = cat.load();
  return c ? c->items.size() : 0;
}

void Source::publish(uint64_t gen, const entryMap& entries, bool final) {
  std::vector<entry> list;
  list.reserve(entries.size());
  for (const auto& [path, e] : entries) list.push_back(e);
  // Building happens before mu is taken, so readers are not blocked by it; the price is a wasted
  // build when the generation turns out to be old.
  std::shared_ptr<const catalog> built = buildCatalog(std::move(list));
  bool current = false;
  {
    std::unique_lock lock(mu);
    current = gen == scanGen;
    if (current) {
      // Check and store share one lock, so Rescan cannot raise the generation between them.
      cat.store(std::move(built));
      if (final) scanning = false;
    }
  }
  if (current) notify();
}

void Source::publishUnchanged(uint64_t gen) {
  bool current = false;
  {
    std::unique_lock lock(mu);
    current = gen == scanGen;
    if (current) scanning = false;
  }
  if (current) notify();
}

Source::~Source() {
  std::thread last;
  {
    std::unique_lock lock(mu);
    cancelScan.request_stop();
    // The thread is moved out and joined after mu is released, because the task locks mu itself
    // and would otherwise never finish. Joining the last task is enough, as each one joins its
    // predecessor first.
    last = std::move(scanTask);
  }
  if (last.joinable()) last.join();
}

}  // namespace vozo::local
