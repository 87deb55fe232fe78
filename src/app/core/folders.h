// Where the program keeps its files: the user-data folder (settings,
// session, local library, plug-ins), the cache folder (song cache) and the
// downloads folder. Without a user-data folder the program's files go to a
// private folder of its own under the temporary folder, and the settings
// and session are neither read nor written.
#pragma once

#include <filesystem>
#include <optional>

#include "music/result.h"

namespace vozo::app {

struct folders {
  // The user-data folder; none when the system gives none.
  std::optional<std::filesystem::path> data;
  std::filesystem::path cache;
  std::filesystem::path downloads;

  // `name` inside the user-data folder, or inside the private fallback.
  std::filesystem::path userDataDir(const std::filesystem::path& name) const;
  // The folder of a named file that must not fall back (settings, session).
  Result<std::filesystem::path> dataFile(const std::filesystem::path& name) const;
};

// The folders the system names for this user (QStandardPaths). Needs the
// application's name to be set first.
folders systemFolders();

// A folder private to this user under the temporary folder, made once per
// run with mode 0700 under a random name; its owner and mode are checked, so
// no other local user can plant or read files in it.
Result<std::filesystem::path> privateTempDir();

}  // namespace vozo::app
