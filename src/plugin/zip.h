// Unpacking and copying a plug-in under hard limits: at most 50,000 files
// and 2 GiB of content, no symbolic links, nothing outside the destination.
// Folders are made rwxr-xr-x; files rwxr-xr-x when the source grants any
// execute permission, else rw-r--r--.
#pragma once

#include <cstdint>
#include <filesystem>

#include "music/error.h"

namespace vozo::plugin {

inline constexpr int64_t kMaxPluginFiles = 50000;
inline constexpr int64_t kMaxPluginBytes = int64_t{1} << 31;

// Unpacks the zip archive at `archive` into the folder `dest`. Fails with
// "too many files" before writing anything, or with "a file outside the
// plugin: %s", "a link in the plugin: %s" or "the plugin is too large" at
// the entry that breaks a limit (earlier entries stay written).
Error unzip(const std::filesystem::path& archive, const std::filesystem::path& dest);

// Copies the folder `source` into `dest`, skipping hidden entries (and all
// below a hidden folder) and anything that is neither a folder nor a
// regular file, under the same limits.
Error copyPlugin(const std::filesystem::path& source, const std::filesystem::path& dest);

// Replaces the file and content limits; 0 restores a limit. For tests.
void SetPluginLimitsForTest(int64_t files, int64_t bytes);

}  // namespace vozo::plugin
