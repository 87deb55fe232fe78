/*
 * Reads bytes at given offsets from a file, a section of another reader, a read-ahead window or
 * memory. The readers share one contract: a short count means the data ended, and an Error means
 * the read failed. They stack, since sectionReader and bufferedReader pass translated or enlarged
 * reads to the reader they wrap.
 */
#include "local/random_access.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/files.h"

namespace vozo::local {

bool readFull(randomReader& r, std::span<char> buf, int64_t off) {
  auto n = r.ReadAt(buf, off);
  return n.ok() && *n == buf.size();
}

Result<std::unique_ptr<fileReader>> fileReader::Open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return SystemError("open", path, errno);
  }
  return std::unique_ptr<fileReader>(new fileReader(fd));
}

fileReader::~fileReader() {
  ::close(fd_);
}

Result<size_t> fileReader::ReadAt(std::span<char> buf, int64_t off) {
  if (off < 0) {
    return size_t{0};
  }
  size_t done = 0;
  // pread may return less than asked before the end of the file, so only a return of 0 ends the
  // loop early.
  while (done < buf.size()) {
    ssize_t n = ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(off + done));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Error::New(std::string("read: ") + std::strerror(errno));
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

Result<int64_t> fileReader::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return Error::New(std::string("stat: ") + std::strerror(errno));
  }
  return static_cast<int64_t>(st.st_size);
}

Result<size_t> sectionReader::ReadAt(std::span<char> buf, int64_t off) {
  if (off < 0 || off >= length_) {
    return size_t{0};
  }
  int64_t room = length_ - off;
  // A section at 100 of length 50 asked for 20 bytes at 40 reads 10 bytes from 140.
  size_t want = std::min<uint64_t>(buf.size(), static_cast<uint64_t>(room));
  return base_.ReadAt(buf.first(want), off_ + off);
}

Result<size_t> bufferedReader::ReadAt(std::span<char> buf, int64_t off) {
  if (off < 0) {
    return size_t{0};
  }
  size_t done = 0;
  while (done < buf.size()) {
    const int64_t at = off + static_cast<int64_t>(done);
    const int64_t end = start_ + static_cast<int64_t>(have_);
    if (at >= start_ && at < end) {
      const size_t n = std::min(buf.size() - done, static_cast<size_t>(end - at));
      std::memcpy(buf.data() + done, held_.data() + (at - start_), n);
      done += n;
      continue;
    }
    // This tests what is still missing, so a large read can take its first bytes from the window
    // and the rest directly, leaving the window as it was.
    if (buf.size() - done >= window_) {
      Result<size_t> n = base_.ReadAt(buf.subspan(done), at);
      if (!n.ok()) {
        return n.error();
      }
      return done + *n;
    }
    held_.resize(window_);
    // Emptied before the read, because a failed read may have overwritten held_ and its old range
    // must not be served.
    have_ = 0;
    Result<size_t> n = base_.ReadAt(std::span<char>(held_.data(), held_.size()), at);
    if (!n.ok()) {
      return n.error();
    }
    have_ = *n;
    start_ = at;
    if (*n == 0) {
      break;
    }
  }
  return done;
}

Result<size_t> bytesReader::ReadAt(std::span<char> buf, int64_t off) {
  if (off < 0 || off >= Size()) {
    return size_t{0};
  }
  size_t want = std::min<size_t>(buf.size(), data_.size() - static_cast<size_t>(off));
  std::memcpy(buf.data(), data_.data() + off, want);
  return want;
}

}  // namespace vozo::local
