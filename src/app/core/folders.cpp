/*
 * Decides where the program keeps its data, cache and downloads. systemFolders asks Qt for the
 * usual places and, where Qt names none, falls back through userDataDir to a private temporary
 * folder shared by the whole process.
 */
#include "app/core/folders.h"

#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "music/files.h"
#include "music/log.h"

namespace vozo::app {

namespace fs = std::filesystem;

namespace {

fs::path located(QStandardPaths::StandardLocation where) {
  return fs::path(QStandardPaths::writableLocation(where).toStdString());
}

}  // namespace

Result<fs::path> privateTempDir() {
  static std::once_flag once;
  static Result<fs::path> made = Error::New("no private folder yet");
  // Runs once: the first outcome, folder or error, is what later callers get too.
  std::call_once(once, [] {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vozo-music-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern`, which from here on is the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
      made = SystemError("making", pattern, errno);
      return;
    }
    struct stat st{};
    if (::lstat(pattern.c_str(), &st) != 0) {
      made = SystemError("checking", pattern, errno);
      return;
    }
    // 077 masks the group and other bits: mode 0700 passes, 0750 leaves 050 and is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
      made = Error::New("private folder " + pattern + " is not ours alone");
      return;
    }
    made = fs::path(pattern);
  });
  return made;
}

fs::path folders::userDataDir(const fs::path& name) const {
  if (data) return *data / name;
  Result<fs::path> tmp = privateTempDir();
  if (!tmp) {
    // Nowhere safe to keep files: a path that cannot be created keeps
    // everything in memory rather than in a shared folder.
    log::Printf("app: no folder for %s: %v", name.string(), tmp.error());
    return fs::path("/nonexistent/vozo-music") / name;
  }
  return *tmp / name;
}

Result<fs::path> folders::dataFile(const fs::path& name) const {
  // Unlike userDataDir there is no temporary fallback.
  if (!data) return Error::New("no user-data folder");
  return *data / name;
}

folders systemFolders() {
  folders f;
  const fs::path data = located(QStandardPaths::AppDataLocation);
  // Set before the fallbacks below, because userDataDir reads it.
  if (!data.empty()) f.data = data;
  f.cache = located(QStandardPaths::CacheLocation);
  if (f.cache.empty()) f.cache = f.userDataDir("cache");
  f.downloads = located(QStandardPaths::DownloadLocation);
  if (f.downloads.empty()) f.downloads = f.userDataDir("downloads");
  return f;
}

}  // namespace vozo::app
