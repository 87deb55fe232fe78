// Random access to the bytes of an audio file, the way the probes and tag
// reading look at files: a given number of bytes at a given offset. A reader
// over part of a file lets a tag parser see one chunk as if it were a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "music/error.h"
#include "music/result.h"

namespace vozo::local {

// Bytes readable at any offset. ReadAt is safe to call from one thread at a
// time per reader; different readers of one file are independent.
class randomReader {
 public:
  virtual ~randomReader() = default;
  // Reads up to buf.size() bytes at off and returns how many were read: fewer
  // only where the data ends (0 at or past the end, or for a negative offset).
  // An Error means the read itself failed.
  virtual Result<size_t> ReadAt(std::span<char> buf, int64_t off) = 0;
};

// Whether exactly buf.size() bytes could be read at off.
bool readFull(randomReader& r, std::span<char> buf, int64_t off);

// An open file, read with positioned reads; closed when destroyed.
class fileReader final : public randomReader {
 public:
  static Result<std::unique_ptr<fileReader>> Open(const std::filesystem::path& path);
  ~fileReader() override;
  fileReader(const fileReader&) = delete;
  fileReader& operator=(const fileReader&) = delete;

  Result<size_t> ReadAt(std::span<char> buf, int64_t off) override;
  // The file's size now.
  Result<int64_t> Size() const;
  int fd() const { return fd_; }

 private:
  explicit fileReader(int fd) : fd_(fd) {}
  int fd_;
};

// A window of another reader: offsets are relative to `off`, and nothing at
// or past `off + length` is visible. The underlying reader must outlive it.
class sectionReader final : public randomReader {
 public:
  sectionReader(randomReader& base, int64_t off, int64_t length)
      : base_(base), off_(off), length_(length < 0 ? 0 : length) {}
  Result<size_t> ReadAt(std::span<char> buf, int64_t off) override;
  int64_t Size() const { return length_; }
  int64_t Offset() const { return off_; }

 private:
  randomReader& base_;
  int64_t off_;
  int64_t length_;
};

// Another reader seen through a window of bytes read ahead. Tag parsers and
// probes read a file in many small pieces, and each would otherwise be a
// system call of its own; a read at least as large as the window goes
// straight through. The underlying reader must outlive it.
class bufferedReader final : public randomReader {
 public:
  explicit bufferedReader(randomReader& base, size_t window = 16 * 1024) : base_(base), window_(window) {}
  Result<size_t> ReadAt(std::span<char> buf, int64_t off) override;

 private:
  randomReader& base_;
  const size_t window_;
  std::string held_;  // room for a window
  size_t have_ = 0;   // bytes of held_ read from start_
  int64_t start_ = 0;
};

// Bytes held in memory (tests, and data already read).
class bytesReader final : public randomReader {
 public:
  explicit bytesReader(std::string data) : data_(std::move(data)) {}
  Result<size_t> ReadAt(std::span<char> buf, int64_t off) override;
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }

 private:
  std::string data_;
};

}  // namespace vozo::local
