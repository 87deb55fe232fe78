/*
 * Writes, reads and moves aside whole files, reporting failed system calls with their errno text.
 * writeAtomic cleans the folder once per process, fills a temporary file beside the target and
 * renames it into place, so the target is untouched until the data is complete. The clean-up
 * recognises leftovers purely by the name pattern, so tempName and isTempName must change
 * together. Two mutexes guard the only shared state, the rename hook and the set of cleaned
 * folders.
 */
#include "music/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "music/format.h"

namespace vozo {

namespace {

std::mutex hookMu;  // guards renameHook
std::function<int(const std::filesystem::path&, const std::filesystem::path&)> renameHook;

std::string randomSuffix() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    static std::atomic<uint64_t> counter{0};
    // When the random source fails, the process id in the upper half and a counter in the lower
    // keep names apart between processes and between calls.
    uint64_t v = (static_cast<uint64_t>(getpid()) << 32) ^ counter.fetch_add(1);
    std::memcpy(bytes, &v, sizeof bytes);
  }
  // For text, %x writes two hex digits per byte, so 8 bytes give the 16 digits that kRandomDigits
  // expects.
  return Sprintf("%x", std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

int doRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  {
    std::lock_guard lock(hookMu);
    // The hook runs with hookMu held, so it must not call SetRenameHookForTest, which takes the
    // same mutex.
    if (renameHook) return renameHook(from, to);
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr auto kStaleAfter = std::chrono::minutes(10);

std::string tempName(const std::filesystem::path& target) {
  return "." + target.filename().string() + "." + randomSuffix() + std::string(kTempSuffix);
}

// Whether a file name is one tempName makes: ".", a name, ".", 16 hex
// digits and ".tmp".
bool isTempName(std::string_view name) {
  // The tail is a dot, 16 digits and ".tmp", 21 characters in all. With the leading dot and a name
  // of at least one character, the shortest match is 23 long, which also keeps the offsets below
  // in range.
  const size_t tail = 1 + kRandomDigits + kTempSuffix.size();
  if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(kTempSuffix)) return false;
  const std::string_view digits = name.substr(name.size() - tail + 1, kRandomDigits);
  return name[name.size() - tail] == '.' &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::mutex cleanedMu;  // guards cleaned
std::set<std::string> cleaned;  // folders whose stale temporary files are gone

void cleanOnce(const std::filesystem::path& dir) {
  {
    std::lock_guard lock(cleanedMu);
    // The folder is marked before it is cleaned and the lock is let go first, so other writers
    // need not wait for the scan.
    if (!cleaned.insert(dir.string()).second) return;
  }
  removeStaleTemps(dir);
}

}  // namespace

void removeStaleTemps(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  // A folder that can't be opened or read further sets ec and ends the loop quietly; clean-up
  // never fails the write that started it.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isTempName(it->path().filename().string())) continue;
    std::error_code statEc;
    if (!it->is_regular_file(statEc)) continue;
    const auto changed = it->last_write_time(statEc);
    // The error is tested first because a failed call gives no usable time. A time in the future
    // makes the difference negative, so that file is kept.
    if (statEc || now - changed < kStaleAfter) continue;
    std::filesystem::remove(it->path(), statEc);
  }
}

Error SystemError(std::string_view step, const std::filesystem::path& path, int errnum) {
  return Error::New(Sprintf("%s %s: %s", step, path.string(), std::strerror(errnum)));
}

Error writeAtomic(const std::filesystem::path& path, std::string_view data, mode_t mode, Durability durability) {
  // A bare file name has an empty parent path, which could not be opened as a folder later.
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  cleanOnce(dir);
  // The temporary file must sit in the target's folder, since rename cannot move a file between
  // file systems.
  const std::filesystem::path tmp = dir / tempName(path);
  const bool synced = durability == Durability::Synced;
  // O_EXCL makes the open fail if the name exists, so another writer's file is never reused.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return SystemError("open", tmp, errno);
  // The mode given to open is cut by the umask; the caller's mode is meant.
  if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || (synced && ::fsync(fd) != 0)) {
    // Saved at once, because close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return SystemError("write", tmp, err);
  }
  // Some file systems report a failed write only at close. The descriptor is not closed a second
  // time after a failure.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return SystemError("close", tmp, err);
  }
  if (const int err = doRename(tmp, path); err != 0) {
    ::unlink(tmp.c_str());
    return SystemError("rename", path, err);
  }
  if (!synced) return {};
  // Without syncing the folder the rename itself may not survive a crash.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After a short write only the rest is sent: if 3 of 10 bytes went out, the next call gets 7.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

const Error& ErrNotAFile() {
  static const Error e = Error::New("not a regular file");
  return e;
}

const Error& ErrTooLarge() {
  static const Error e = Error::New("file too large");
  return e;
}

Result<std::string> readFile(const std::filesystem::path& path, size_t limit) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return SystemError("stat", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::Wrap(Sprintf("read %s: %v", path.string(), ErrNotAFile()), ErrNotAFile());
  }
  const auto tooLarge = [&] {
    // The %v verb puts only the text into the message; Wrap is what lets Is find ErrTooLarge.
    return Error::Wrap(Sprintf("read %s: %v (over %d bytes)", path.string(), ErrTooLarge(), limit), ErrTooLarge());
  };
  // Refuses early by the reported size; the loop below checks again as bytes arrive.
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return tooLarge();
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return SystemError("read", path, err);
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (static_cast<size_t>(n) > limit - out.size()) {
      ::close(fd);
      return tooLarge();
    }
    // The check above keeps out.size() at or below the limit, so their difference cannot wrap.
    // With a limit of 100 and 90 bytes held, 10 more are taken and 11 refused.
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

std::filesystem::path asideCandidate(const std::filesystem::path& path, int n) {
  std::filesystem::path p = path;
  // Appends to the whole name and keeps the extension: "a.json" gives "a.json.bad" for 1 and
  // "a.json.bad.2" for 2.
  p += n == 1 ? std::string(".bad") : Sprintf(".bad.%d", n);
  return p;
}

constexpr int kAsideNames = 1000;

}  // namespace

std::filesystem::path asideName(const std::filesystem::path& path) {
  for (int n = 1; n < kAsideNames; n++) {
    std::filesystem::path p = asideCandidate(path, n);
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as a taken name. Errors other
    // than ENOENT do not prove the name free.
    if (::lstat(p.c_str(), &st) != 0 && errno == ENOENT) return p;
  }
  return asideCandidate(path, kAsideNames);
}

Result<std::filesystem::path> setAside(const std::filesystem::path& path) {
  for (int n = 1; n <= kAsideNames; n++) {
    std::filesystem::path p = asideCandidate(path, n);
    // Never over an earlier copy, also when another process sets one aside
    // at the same moment.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, p.c_str(), RENAME_NOREPLACE) == 0) return p;
    if (errno == EEXIST) continue;
    // EINVAL and ENOSYS mean the no-replace rename is not supported here; any other error is
    // final.
    if (errno != EINVAL && errno != ENOSYS) return SystemError("rename", path, errno);
    // A file system without RENAME_NOREPLACE.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), p.c_str()) == 0) return p;
    return SystemError("rename", path, errno);
  }
  // Reached only when all the candidate names are taken.
  return SystemError("rename", path, EEXIST);
}

void SetRenameHookForTest(std::function<int(const std::filesystem::path&, const std::filesystem::path&)> hook) {
  std::lock_guard lock(hookMu);
  renameHook = std::move(hook);
}

}  // namespace vozo
