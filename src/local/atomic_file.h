// Atomic replacement of the local library's files ("library.json",
// "index.json" and kept covers).
#pragma once

#include <filesystem>
#include <string_view>

#include "music/error.h"
#include "music/files.h"

namespace vozo::local {

// Creates the file's folder and missing parents (mode 0755), then replaces
// the file whole through a temporary file in the same folder: the target is
// either the old file or the complete new one, and no temporary file stays.
// The file is private to the user (mode 0600). Files that a scan can make
// again are written Unsynced.
Error writeAtomic(const std::filesystem::path& path, std::string_view data,
                  Durability durability = Durability::Synced);

}  // namespace vozo::local
