// The byte store of one song. A fetching thread appends the song's bytes,
// to a part file in the song cache or to memory, while decoders read the
// same bytes from any offset; a read that needs bytes not fetched yet waits
// until they arrive or the download ends. `opened` wraps a song that is
// already complete on disk, so every decoder reads one kind of object.
//
// Reference counting: a fetched download starts with two users (its
// fetching thread and the first stream); `share` adds one for a second
// reader. Each holder ends with exactly one `release` (a stream through
// `Close`). The last release closes the file and deletes an unfinished part
// file. The object itself lives as long as a shared_ptr holds it; its
// destructor cancels and joins the fetching thread.
//
// Lock order: a download's lock before the song cache's lock, never the
// reverse (the hand-over to the cache runs under the download's lock).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "music/error.h"
#include "music/file_handle.h"
#include "music/result.h"

namespace vozo::player {

// Waiting for this offset waits for the whole song.
inline constexpr int64_t kWholeSong = int64_t{1} << 62;

// A part file handed to a download: the open file and its path.
struct partFile {
  fileHandle file;
  std::string path;
};

// What the hand-over to the song cache did: the path to read from now,
// whether the cache took the part file, and work to run once the download's
// lock is released (so a long prune never holds up readers).
struct kept {
  std::string path;
  bool taken = false;
  std::function<void()> after;
};
// The hand-over: given the part path and the byte count, moves the part file
// into the cache, or leaves it where it is. Runs under the download's lock.
using keepFunc = std::function<kept(const std::string& part, int64_t n)>;

// Limits of a fetch; tests shorten them.
struct downloadLimits {
  // A fetch that receives no bytes for this long fails.
  std::chrono::milliseconds stall{60'000};
  // An in-memory download that grows past this many bytes moves to an
  // unnamed temporary file.
  int64_t memory = int64_t{64} << 20;
};

// Fails a fetch that went quiet for longer than the stall limit.
Error ErrStalled();
// What readers get after Close cancelled a running download.
Error ErrCancelled();

class download {
 public:
  // The fetch itself: sends the request, calls `status` once with the
  // response's code and status line, then `body` for every chunk (return
  // false to stop). Returns the transport error, or none after the whole
  // body. `cancelled` turns true when the download is closed.
  struct fetchCalls {
    std::function<bool(int code, const std::string& statusLine)> status;
    std::function<bool(std::span<const char> chunk)> body;
    const std::atomic<bool>* cancelled = nullptr;
    // Fail with ErrStalled() when no bytes come for this long.
    std::chrono::milliseconds stall{60'000};
  };
  using fetchFunc = std::function<Error(const fetchCalls&)>;

  // Starts fetching `url` with the program's user agent and `headers`
  // (a stream description may override the user agent). With a part file
  // the bytes go there and `keep` runs at a complete end; otherwise into
  // memory. Returns at once; the fetch runs on its own thread.
  static std::shared_ptr<download> startDownload(std::string url, int64_t size,
                                                 std::map<std::string, std::string> headers,
                                                 std::optional<partFile> part, keepFunc keep,
                                                 downloadLimits limits = {});
  // The same with the fetch given, so tests can feed bytes directly.
  static std::shared_ptr<download> startWith(fetchFunc fetch, int64_t size,
                                             std::optional<partFile> part, keepFunc keep,
                                             downloadLimits limits = {});
  // A download over a complete file of `size` bytes (one user, done).
  static std::shared_ptr<download> opened(fileHandle file, int64_t size);

  download(const download&) = delete;
  download& operator=(const download&) = delete;
  ~download();

  // Blocks until `want` bytes are there or the download is done; returns
  // the count available.
  int64_t waitFor(int64_t want);
  // Never blocks: the bytes from `off` available now, at most `count`.
  std::string peek(int64_t off, int64_t count);
  // 1 when done cleanly; else the fetched share of the announced size; else 0.
  double Progress();
  // Adds a reader; false when every reference is gone.
  bool share();
  // Drops a reference.
  void release();
  // Cancels the fetch, wakes every waiting reader and drops the caller's
  // reference; later calls release nothing.
  void Close();

  // Whether the song was complete on disk from the start.
  bool onDisk() const { return onDisk_; }
  // Announced size; 0 or less when unknown.
  int64_t size() const { return size_; }
  bool done();
  // Why the download ended; none after a clean end or while running.
  Error err();
  // Bytes available now.
  int64_t available();

  // Positional read of bytes already there; the caller holds `mu`.
  Result<size_t> readAt(std::span<char> p, int64_t off);

  // For the adapters: the lock and the condition readers wait on.
  std::mutex& lock() { return mu_; }
  std::condition_variable& cond() { return cond_; }
  // The rest of the state, read under `mu`.
  int64_t nLocked() const { return n_; }
  bool doneLocked() const { return done_; }
  const Error& errLocked() const { return err_; }

 private:
  struct key {};

 public:
  explicit download(key) {}

 private:
  void run(fetchFunc fetch);
  bool write(std::span<const char> chunk);
  void finish(Error err);
  void toMemoryLocked();
  void spill();
  std::function<void()> handLocked();

  std::mutex mu_;  // guards every field below up to `cancelled_`
  std::condition_variable cond_;
  fileHandle file_;
  std::string data_;
  int64_t n_ = 0;
  int64_t size_ = 0;
  bool done_ = false;
  Error err_;
  std::string part_;
  keepFunc keep_;
  int users_ = 0;
  bool closed_ = false;
  bool onDisk_ = false;
  downloadLimits limits_;
  bool spillFailed_ = false;

  std::atomic<bool> cancelled_{false};
  // Only the fetching thread touches the file's write side; it appends
  // beyond `n` outside the lock.
  std::thread fetcher_;
};

// Sequential blocking reader: a read at the end of the fetched bytes waits.
class downloadReader {
 public:
  downloadReader() = default;
  explicit downloadReader(std::shared_ptr<download> d, int64_t pos = 0) : d_(std::move(d)), pos_(pos) {}
  // Returns what is there (at least one byte), waiting only when nothing
  // is; ErrEOF() at a clean end, the download's error otherwise.
  Result<size_t> Read(std::span<char> p);
  // Reads until `p` is full or the download ends; returns the count, short
  // only at the end (then with no error) or with the download's error.
  Result<size_t> ReadFull(std::span<char> p);
  int64_t pos() const { return pos_; }
  download* dl() const { return d_.get(); }

 protected:
  std::shared_ptr<download> d_;
  int64_t pos_ = 0;
};

enum class whence { start, current, end };

// A reader that seeks; seeking from the end waits for the whole song.
class downloadSeeker : public downloadReader {
 public:
  using downloadReader::downloadReader;
  Result<int64_t> Seek(int64_t offset, whence w);
};

// Positional reads, plus a read and a seek that never waits.
class downloadFile {
 public:
  downloadFile() = default;
  explicit downloadFile(std::shared_ptr<download> d) : dl_(std::move(d)) {}
  // Waits for the bytes; a short count comes with the download's error or
  // ErrUnexpectedEOF() after a clean end.
  struct readResult {
    size_t n = 0;
    Error err;
  };
  readResult ReadAt(std::span<char> p, int64_t off);
  Result<size_t> Read(std::span<char> p);
  Result<int64_t> Seek(int64_t offset, whence w);
  // The known length: the bytes when complete, else the announced size,
  // else the largest 64-bit value.
  int64_t knownLength();

 private:
  std::shared_ptr<download> dl_;
  int64_t pos_ = 0;
};

// Non-blocking look-ahead for header scans: holds 32 KiB at a time.
class window {
 public:
  explicit window(download* d) : dl_(d) {}
  // The held bytes from `off`, at most `count`; fewer when not there yet.
  std::string_view at(int64_t off, int64_t count);

 private:
  download* dl_;
  int64_t off_ = 0;
  std::string b_;
};

}  // namespace vozo::player
