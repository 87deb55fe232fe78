/*
 * Creates the target's missing folders, then leaves the replacement to the shared
 * vozo::writeAtomic; a folder error returns before any data is written.
 */
#include "local/atomic_file.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

#include "music/files.h"

namespace vozo::local {

namespace {

// Like mkdir -p with mode 0755 (cut by the umask).
Error makeFolders(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return SystemError("mkdir", dir, ENOTDIR);
  }
  // The root is its own parent, so the comparison ends the recursion there.
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (Error err = makeFolders(dir.parent_path())) return err;
  }
  // Another process may create the folder after the stat above, hence EEXIST passes.
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return SystemError("mkdir", dir, errno);
  return {};
}

}  // namespace

Error writeAtomic(const std::filesystem::path& path, std::string_view data, Durability durability) {
  if (path.has_parent_path()) {
    if (Error err = makeFolders(path.parent_path())) return err;
  }
  return vozo::writeAtomic(path, data, 0600, durability);
}

}  // namespace vozo::local
