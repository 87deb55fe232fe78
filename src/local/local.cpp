#include "local/local.h"

#include <algorithm>
#include <system_error>

#include "local/atomic_file.h"
#include "local/catalog.h"
#include "local/covers.h"
#include "music/files.h"
#include "music/log.h"
#include "music/platform.h"
#include "music/json.h"

namespace vozo::local {

namespace fs = std::filesystem;

namespace {

// Folders, likes, playlists and recents of a large collection stay well
// below these; the index holds a few hundred bytes a song.
constexpr size_t kLibraryLimit = size_t{64} << 20;
constexpr size_t kIndexLimit = size_t{512} << 20;

// A data file that is no file to read, or past its limit, goes out of the
// way: the next save writes a fresh one in its place.
void setAsideUnreadable(const Error& err, const fs::path& path, std::string_view what) {
  if (!Is(err, ErrNotAFile()) && !Is(err, ErrTooLarge())) return;
  if (Result<fs::path> aside = setAside(path)) {
    log::Printf("local: reading %s: %v; kept aside as %s", what, err, aside->string());
  } else {
    log::Printf("local: reading %s: %v; setting it aside failed: %v", what, err, aside.error());
  }
}

}  // namespace

std::unique_ptr<Source> Source::New(fs::path dir) { return std::make_unique<Source>(std::move(dir)); }
std::unique_ptr<Source> Source::NewDeferred(fs::path dir) { return std::make_unique<Source>(std::move(dir), true); }

Source::Source(fs::path folder, bool deferIndex) : dir(std::move(folder)) {
  removeStaleTemps(dir);
  if (Result<std::string> text = readFile(libraryPath(), kLibraryLimit); !text) {
    setAsideUnreadable(text.error(), libraryPath(), "library");
  } else {
    // A damaged file gives every value that still reads; the next edit
    // writes those over it, so the file as it was is kept aside first.
    if (Error err = json::UnmarshalLenient(*text, lib)) {
      const fs::path aside = damagedLibraryPath();
      if (Error kept = writeAtomic(aside, *text)) {
        log::Printf("local: reading library: %v; keeping a copy failed: %v", err, kept);
      } else {
        log::Printf("local: reading library: %v; the file as it was is kept as %s", err, aside.string());
      }
    }
  }
  if (deferIndex) {
    indexPending = true;
    cat.store(buildCatalog({}));
    return;
  }
  cat.store(buildCatalog(loadIndex(lib.Folders)));
}

void Source::OnChange(std::function<void()> callback) {
  std::unique_lock lock(mu);
  onChange = std::move(callback);
}

void Source::notify() {
  std::function<void()> callback;
  {
    std::shared_lock lock(mu);
    callback = onChange;
  }
  if (callback) callback();
}

std::vector<std::string> Source::Folders() {
  std::shared_lock lock(mu);
  return lib.Folders;
}

Error Source::AddFolders(const std::vector<std::string>& paths) {
  return changeFolders([&](std::vector<std::string> folders) {
    for (const std::string& p : paths) {
      if (p.empty()) continue;
      std::string clean = cleanPath(p);
      if (std::find(folders.begin(), folders.end(), clean) == folders.end()) folders.push_back(std::move(clean));
    }
    return folders;
  });
}

Error Source::RemoveFolder(const std::string& path) {
  const std::string clean = cleanPath(path);
  return changeFolders([&](std::vector<std::string> folders) {
    std::erase(folders, clean);
    return folders;
  });
}

Error Source::changeFolders(const std::function<std::vector<std::string>(std::vector<std::string>)>& edit) {
  const Error err = change(
      [&](library& l) {
        l.Folders = edit(std::move(l.Folders));
        return Error();
      },
      false);
  if (err) log::Printf("local: saving library: %v", err);
  Rescan();
  notify();
  return err;
}

Error Source::change(const std::function<Error(library&)>& edit, bool tell) {
  Error err;
  {
    std::lock_guard whole(editMu);
    library before;
    std::string data;
    uint64_t g = 0;
    {
      std::unique_lock lock(mu);
      before = lib;
      if (Error refused = edit(lib)) {
        lib = std::move(before);
        return refused;
      }
      data = json::MarshalIndent(lib, "  ");
      g = ++saves;
    }
    {
      std::lock_guard lock(saveMu);
      // A snapshot older than the one on disk is dropped: the newer one holds it.
      if (saved < g) {
        err = writeAtomic(libraryPath(), data);
        if (!err) saved = g;
      }
    }
    if (err) {
      // editMu kept every other change out since the edit, so restoring the
      // library as it was undoes exactly this edit.
      std::unique_lock lock(mu);
      lib = std::move(before);
    }
  }
  // Outside every lock: the callback may itself change the library.
  if (tell) notify();
  return err;
}

std::string Source::keepCover(const tagPicture& picture) { return local::keepCover(coverDir(), picture); }

std::vector<entry> Source::loadIndex(const std::vector<std::string>& folders) {
  Result<std::string> text = readFile(indexPath(), kIndexLimit);
  if (!text) {
    setAsideUnreadable(text.error(), indexPath(), "index");
    return {};
  }
  indexFile file;
  if (json::Unmarshal(*text, file) || file.Version != kIndexVersion) return {};
  std::vector<entry> out;
  out.reserve(file.Tracks.size());
  for (entry& e : file.Tracks) {
    if (std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return within(e.Path, f); })) {
      out.push_back(std::move(e));
    }
  }
  return out;
}

void Source::saveIndex(const entryMap& entries) {
  indexFile file{kIndexVersion, {}};
  file.Tracks.reserve(entries.size());
  for (const auto& [path, e] : entries) file.Tracks.push_back(e);
  std::sort(file.Tracks.begin(), file.Tracks.end(), [](const entry& a, const entry& b) { return a.Path < b.Path; });
  // The next scan makes a lost index again, as it does lost covers: it is
  // not worth a flush to the disk at the end of every scan.
  if (Error err = writeAtomic(indexPath(), json::Marshal(file), Durability::Unsynced)) {
    log::Printf("local: saving index: %v", err);
  }
}

bool within(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  // One of them absolute and the other not: no relative path between them.
  if ((path.front() == '/') != (folder.front() == '/')) return false;
  return platform::Within(folder, path);
}

std::string cleanPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) p = path;
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace vozo::local
