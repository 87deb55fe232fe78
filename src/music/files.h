// Writing data files so that a crash never leaves a half-written or empty
// file: the bytes go to a temporary file in the same folder, which is
// flushed to disk, renamed over the target, and the folder itself synced.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "music/error.h"
#include "music/result.h"

namespace vozo {

// Whether writeAtomic waits until the new file is on stable storage.
enum class Durability {
  Synced,    // the file and the rename survive a crash of the system
  Unsynced,  // for files that can be made again: after a crash of the system
             // the file may be there but empty
};

// Writes `data` to `path` atomically with the given mode (0600 for files
// private to the user). Each call uses its own temporary name, so concurrent
// writers never share one. The first write into a folder in this process
// removes the stale temporary files a crash left there.
Error writeAtomic(const std::filesystem::path& path, std::string_view data, mode_t mode = 0644,
                  Durability durability = Durability::Synced);

// Removes the temporary files of writeAtomic in `dir` that a process left
// behind when it stopped between writing and renaming: those last changed
// over ten minutes ago (a younger one may belong to a write under way).
void removeStaleTemps(const std::filesystem::path& dir);

// What readFile refuses in a file that is there: anything but a regular
// file (a folder, a named pipe, a device, a socket), and a file past the
// limit. Both wrap the error readFile gives, so a caller can set such a
// file aside as it would a damaged one.
const Error& ErrNotAFile();
const Error& ErrTooLarge();

// The most readFile takes unless told otherwise.
inline constexpr size_t kReadLimit = size_t{64} << 20;

// Reads a whole regular file of at most `limit` bytes. What is not a regular
// file is refused at once, never waited on: the open does not block and the
// kind of file is checked on the open descriptor.
Result<std::string> readFile(const std::filesystem::path& path, size_t limit = kReadLimit);

// Moves `path` out of the way to "<path>.bad", or to "<path>.bad.2",
// "<path>.bad.3", ... when earlier ones are there, so no earlier copy is
// ever replaced. Gives the new name.
Result<std::filesystem::path> setAside(const std::filesystem::path& path);

// The name setAside would use now: for keeping a copy of a file that stays
// in place.
std::filesystem::path asideName(const std::filesystem::path& path);

// Writes all of `data` to `fd`, going on after short writes and signals.
// False, with errno set, when a write fails.
bool writeAll(int fd, std::string_view data);

// Replaces the rename step of writeAtomic, so a test can make it fail;
// an empty function restores the real rename. Returns 0 or an errno value.
void SetRenameHookForTest(std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> hook);

// An error for a failed system call: "<step> <path>: <strerror>".
Error SystemError(std::string_view step, const std::filesystem::path& path, int errnum);

}  // namespace vozo
