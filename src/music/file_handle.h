// An owned file descriptor, closed when the owner goes.
#pragma once

#include <filesystem>
#include <utility>

#include "music/result.h"

namespace vozo {

class fileHandle {
 public:
  fileHandle() = default;
  explicit fileHandle(int fd) : fd_(fd) {}
  fileHandle(fileHandle&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  fileHandle& operator=(fileHandle&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  fileHandle(const fileHandle&) = delete;
  fileHandle& operator=(const fileHandle&) = delete;
  ~fileHandle() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  void reset();
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }

  // Opens a file read-only; the error names the path.
  static Result<fileHandle> openRead(const std::filesystem::path& path);
  // The file's size in bytes.
  Result<int64_t> fileSize() const;

 private:
  int fd_ = -1;
};

}  // namespace vozo
