/*
 * Runs a fetch on its own thread and publishes the bytes it delivers to blocking and non-blocking
 * readers. Each chunk goes through `write` into `file_` or `data_`, then `n_` grows under the lock
 * and the condition wakes the waiters. `n_` is thus the boundary between what readers may touch
 * and what is still arriving, and `readAt` enforces it for the adapters. `done_` ends every wait,
 * and the first recorded outcome stays. The bytes are dropped once both the fetching thread and
 * the streams have released.
 */
#include "player/download.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "music/files.h"

namespace vozo::player {

namespace {

// Typical songs never reallocate while arriving; larger ones grow.
constexpr int64_t kReserveCap = 33'554'432;

// A positional write may store fewer bytes than asked, so the loop advances the span and the
// offset together until nothing is left. An interrupted call is simply repeated; any other error
// gives false, possibly with part of the bytes already written.
bool writeAllAt(int fd, std::span<const char> bytes, int64_t off) {
  while (!bytes.empty()) {
    const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(w));
    off += w;
  }
  return true;
}

// An unnamed temporary file: removed from the folder at once, so it goes
// with its last descriptor whatever happens to the process.
fileHandle unnamedTemp() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  // O_TMPFILE needs support from the file system; where it is refused, a named file is created and
  // unlinked at once, with the same effect.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fileHandle(fd);
  std::string pattern = (dir / "vozo-song-XXXXXX").string();
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::unlink(pattern.c_str());
  return fileHandle(fd);
}

}  // namespace

Error ErrStalled() {
  static const Error err = Error::New("player: the download stalled");
  return err;
}

Error ErrCancelled() {
  static const Error err = Error::New("player: the download was cancelled");
  return err;
}

// Sets every field before starting the thread, because `run` reads them from its first moment.
// `keep` is stored only together with a part file, since without one there is nothing to hand
// over.
std::shared_ptr<download> download::startWith(fetchFunc fetch, int64_t size, std::optional<partFile> part,
                                              keepFunc keep, downloadLimits limits) {
  auto d = std::make_shared<download>(key{});
  d->users_ = 2;
  d->size_ = size;
  d->limits_ = limits;
  if (part) {
    d->file_ = std::move(part->file);
    d->part_ = std::move(part->path);
    d->keep_ = std::move(keep);
  } else if (size > 0) {
    d->data_.reserve(static_cast<size_t>(std::min({size, kReserveCap, limits.memory})));
  }
  // The thread holds a plain pointer: the destructor, which only runs once
  // no shared_ptr is left, cancels and joins it.
  d->fetcher_ = std::thread([raw = d.get(), fetch = std::move(fetch)] { raw->run(fetch); });
  return d;
}

std::shared_ptr<download> download::opened(fileHandle file, int64_t size) {
  auto d = std::make_shared<download>(key{});
  d->file_ = std::move(file);
  d->n_ = size;
  d->size_ = size;
  d->done_ = true;
  d->users_ = 1;
  d->onDisk_ = true;
  return d;
}

download::~download() {
  cancelled_ = true;
  // The thread uses this object through a plain pointer, so it must have ended before the fields
  // go away. A download from `opened` never started one and has nothing to join.
  if (fetcher_.joinable()) fetcher_.join();
  // A download dropped without its releases still removes its part file.
  if (!part_.empty()) ::unlink(part_.c_str());
}

// Body of the fetching thread. It ends with one `release`, so the storage it writes to outlives a
// `Close` that comes in the middle of the fetch.
void download::run(fetchFunc fetch) {
  Error statusErr;
  fetchCalls calls;
  calls.cancelled = &cancelled_;
  calls.stall = limits_.stall;
  calls.status = [&](int code, const std::string& line) {
    // The program never asks for a range, so a partial answer is wrong too.
    if (code == 200) return true;
    statusErr = Error::New(line);
    return false;
  };
  calls.body = [&](std::span<const char> chunk) {
    if (!chunk.empty() && !write(chunk)) return false;
    return !cancelled_.load();
  };
  Error err = fetch(calls);
  // The rejected status is reported ahead of the fetch's own error, which would only reflect that
  // the callback stopped it.
  if (statusErr) {
    finish(statusErr);
  } else if (err) {
    finish(err);
  } else if (cancelled_) {
    finish(ErrCancelled());
  } else {
    std::function<void()> after;
    {
      std::lock_guard lk(mu_);
      // With an announced size, only an exact byte count is handed over. This happens before
      // `finish`, and `after` runs last, outside the lock and with the readers already woken.
      if (!part_.empty() && file_ && (size_ <= 0 || n_ == size_)) after = handLocked();
    }
    finish(Error());
    if (after) after();
  }
  release();
}

// Keeps an outcome that is already set: after `Close` or a failed reopen in `handLocked`, a later
// clean end cannot erase that error.
void download::finish(Error err) {
  std::lock_guard lk(mu_);
  if (!done_) {
    done_ = true;
    err_ = std::move(err);
  }
  cond_.notify_all();
}

// Stores one chunk. With the default bound of 67,108,864 bytes, 67,100,000 held plus a chunk of
// 16,384 makes 67,116,384, so the data is spilled first and the chunk goes to the file.
bool download::write(std::span<const char> chunk) {
  // Only this thread changes `file_` while fetching, so it may look at it
  // and append beyond `n_` without the lock.
  if (!file_ && !spillFailed_ && static_cast<int64_t>(data_.size() + chunk.size()) > limits_.memory) spill();
  if (file_) {
    // The bytes land at `n_` before `n_` is raised, so no reader can be told of bytes that are not
    // written yet.
    if (writeAllAt(file_.get(), chunk, n_)) {
      std::lock_guard lk(mu_);
      n_ += static_cast<int64_t>(chunk.size());
      cond_.notify_all();
      return true;
    }
    // When the file takes no more, what it holds is brought back to memory and this same chunk is
    // appended there; `spillFailed_` stops further attempts to spill.
    std::lock_guard lk(mu_);
    toMemoryLocked();
    spillFailed_ = true;
  }
  std::lock_guard lk(mu_);
  if (done_) return false;
  data_.append(chunk.data(), chunk.size());
  n_ += static_cast<int64_t>(chunk.size());
  cond_.notify_all();
  return true;
}

// Moves an in-memory download that outgrew its bound into an unnamed file.
void download::spill() {
  fileHandle f = unnamedTemp();
  // The copy happens outside the lock: readers only read `data_`, and only
  // this thread changes it.
  if (!f || !writeAllAt(f.get(), data_, 0)) {
    spillFailed_ = true;
    return;
  }
  std::lock_guard lk(mu_);
  file_ = std::move(f);
  // Swapping with an empty string frees the buffer, which `clear` could leave allocated.
  std::string().swap(data_);
}

// Replaces the file by its contents in memory; the caller holds the lock, so readers see either
// store whole. Clearing `part_` also means `run` no longer hands anything to the cache.
void download::toMemoryLocked() {
  const int64_t cap = std::max(std::min(size_, kReserveCap), n_);
  std::string buf;
  buf.reserve(static_cast<size_t>(cap));
  buf.resize(static_cast<size_t>(n_));
  int64_t got = 0;
  while (got < n_) {
    const ssize_t r = ::pread(file_.get(), buf.data() + got, static_cast<size_t>(n_ - got), got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  buf.resize(static_cast<size_t>(got));
  data_ = std::move(buf);
  n_ = got;
  file_.reset();
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
}

// Closes the writing handle, lets `keep_` settle where the file lives, then reopens it for
// reading. The lock is held throughout, so no reader meets the gap without a file.
std::function<void()> download::handLocked() {
  file_.reset();
  kept k = keep_ ? keep_(part_, n_) : kept{part_, false, {}};
  // Once the cache owns the file, an empty `part_` keeps `release` and the destructor from
  // deleting it.
  if (k.taken) part_.clear();
  auto f = fileHandle::openRead(k.path);
  if (!f.ok()) {
    n_ = 0;
    done_ = true;
    err_ = f.error();
    return k.after;
  }
  file_ = std::move(*f);
  return k.after;
}

int64_t download::waitFor(int64_t want) {
  std::unique_lock lk(mu_);
  cond_.wait(lk, [&] { return n_ >= want || done_; });
  return n_;
}

std::string download::peek(int64_t off, int64_t count) {
  std::lock_guard lk(mu_);
  if (off < 0 || off >= n_ || count <= 0) return {};
  std::string out(static_cast<size_t>(std::min(count, n_ - off)), '\0');
  auto r = readAt(out, off);
  out.resize(r.ok() ? *r : 0);
  return out;
}

Result<size_t> download::readAt(std::span<char> p, int64_t off) {
  if (off < 0 || off >= n_ || p.empty()) return size_t{0};
  // Clamped to the published bytes: with 1,000 available, a 256-byte read at 900 gets 100.
  const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(p.size()), n_ - off));
  if (!file_) {
    std::memcpy(p.data(), data_.data() + off, want);
    return want;
  }
  size_t got = 0;
  while (got < want) {
    const ssize_t r = ::pread(file_.get(), p.data() + got, want - got, off + static_cast<int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Bytes already read are returned first; a lasting error shows up on the next call.
      if (got > 0) break;
      return SystemError("read", part_.empty() ? "song" : part_, errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

double download::Progress() {
  std::lock_guard lk(mu_);
  if (done_ && !err_) return 1;
  if (size_ > 0) return std::min(1.0, static_cast<double>(n_) / static_cast<double>(size_));
  return 0;
}

bool download::share() {
  std::lock_guard lk(mu_);
  // At zero users the bytes are already gone, so a new reader cannot revive the download.
  if (users_ <= 0) return false;
  users_++;
  return true;
}

void download::release() {
  std::lock_guard lk(mu_);
  if (--users_ > 0) return;
  file_.reset();
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
  std::string().swap(data_);
  n_ = 0;
}

void download::Close() {
  cancelled_ = true;
  bool first = false;
  {
    std::lock_guard lk(mu_);
    if (!done_) {
      done_ = true;
      err_ = ErrCancelled();
    }
    cond_.notify_all();
    first = !closed_;
    closed_ = true;
  }
  // `release` takes the same non-recursive mutex, so it must be called after the block above has
  // let go of it.
  if (first) release();
}

bool download::done() {
  std::lock_guard lk(mu_);
  return done_;
}

Error download::err() {
  std::lock_guard lk(mu_);
  return err_;
}

int64_t download::available() {
  std::lock_guard lk(mu_);
  return n_;
}

Result<size_t> downloadReader::Read(std::span<char> p) {
  if (p.empty()) return size_t{0};
  std::unique_lock lk(d_->lock());
  // The position is checked before `done_`, so bytes that arrived ahead of a failure are still
  // delivered before its error.
  while (pos_ >= d_->nLocked()) {
    if (d_->doneLocked()) {
      if (d_->errLocked()) return d_->errLocked();
      return ErrEOF();
    }
    d_->cond().wait(lk);
  }
  auto r = d_->readAt(p, pos_);
  if (!r.ok()) return r.error();
  if (*r == 0) return ErrUnexpectedEOF();
  pos_ += static_cast<int64_t>(*r);
  return *r;
}

Result<size_t> downloadReader::ReadFull(std::span<char> p) {
  size_t got = 0;
  while (got < p.size()) {
    auto r = Read(p.subspan(got));
    if (!r.ok()) {
      // An end after some bytes becomes a short count; an end before the first byte is passed on
      // as ErrEOF().
      if (Is(r.error(), ErrEOF()) && got > 0) break;
      return r.error();
    }
    got += *r;
  }
  return got;
}

Result<int64_t> downloadSeeker::Seek(int64_t offset, whence w) {
  int64_t at = offset;
  if (w == whence::current) at = pos_ + offset;
  if (w == whence::end) at = offset + d_->waitFor(kWholeSong);
  if (at < 0) return Error::New("ogg: seek before the start");
  pos_ = at;
  return at;
}

downloadFile::readResult downloadFile::ReadAt(std::span<char> p, int64_t off) {
  readResult out;
  if (off < 0) {
    out.err = Error::New("player: seek before the start");
    return out;
  }
  // Waits without keeping the lock, then reads whatever is there. If a finished song has 1,000
  // bytes, 256 wanted at 900 give `n` = 100 with an error beside it.
  dl_->waitFor(off + static_cast<int64_t>(p.size()));
  std::lock_guard lk(dl_->lock());
  auto r = dl_->readAt(p, off);
  if (!r.ok()) {
    out.err = r.error();
    return out;
  }
  out.n = *r;
  if (out.n < p.size()) out.err = dl_->errLocked() ? dl_->errLocked() : ErrUnexpectedEOF();
  return out;
}

Result<size_t> downloadFile::Read(std::span<char> p) {
  // A temporary reader supplies the blocking behaviour; its position is copied back so that
  // successive reads continue.
  downloadReader r(dl_, pos_);
  auto got = r.Read(p);
  pos_ = r.pos();
  return got;
}

int64_t downloadFile::knownLength() {
  std::lock_guard lk(dl_->lock());
  if (dl_->doneLocked() || dl_->onDisk()) return dl_->nLocked();
  if (dl_->size() > 0) return dl_->size();
  return std::numeric_limits<int64_t>::max();
}

Result<int64_t> downloadFile::Seek(int64_t offset, whence w) {
  int64_t at = offset;
  if (w == whence::current) at = pos_ + offset;
  if (w == whence::end) {
    const int64_t len = knownLength();
    // An unknown length stands for the largest offset; adding a negative
    // offset must not wrap.
    at = (offset > 0 && len > std::numeric_limits<int64_t>::max() - offset) ? std::numeric_limits<int64_t>::max()
                                                                              : len + offset;
  }
  if (at < 0) return Error::New("player: seek before the start");
  pos_ = at;
  return at;
}

std::string_view window::at(int64_t off, int64_t count) {
  // Refills when the request is not wholly inside the buffer. After a full load at 0, 16 bytes at
  // 100 come from it, but 16 at 32,760 would end at 32,776 and reload from there. The returned
  // view points into `b_`, so it lasts only until the next refill.
  if (off < off_ || off + count > off_ + static_cast<int64_t>(b_.size())) {
    b_ = dl_->peek(off, std::max<int64_t>(count, 32768));
    off_ = off;
  }
  const int64_t from = off - off_;
  if (from >= static_cast<int64_t>(b_.size())) return {};
  return std::string_view(b_).substr(static_cast<size_t>(from),
                                     static_cast<size_t>(std::min<int64_t>(count, b_.size() - from)));
}

}  // namespace vozo::player
