/*
 * Opens, measures and closes a file descriptor, turning the errno of a failed open or fstat into
 * an Error.
 */
#include "music/file_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/files.h"

namespace vozo {

void fileHandle::reset() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 stored, a second reset, or the destructor after one, closes nothing.
  fd_ = -1;
}

Result<fileHandle> fileHandle::openRead(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  return fileHandle(fd);
}

Result<int64_t> fileHandle::fileSize() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return SystemError("stat", "", errno);
  return static_cast<int64_t>(st.st_size);
}

}  // namespace vozo
