#include "music/files.h"

#include <cerrno>
#include <cstring>
#include <atomic>
#include <mutex>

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
    uint64_t v = (static_cast<uint64_t>(getpid()) << 32) ^ counter.fetch_add(1);
    std::memcpy(bytes, &v, sizeof bytes);
  }
  return Sprintf("%x", std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

int doRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  {
    std::lock_guard lock(hookMu);
    if (renameHook) return renameHook(from, to);
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Error SystemError(std::string_view step, const std::filesystem::path& path, int errnum) {
  return Error::New(Sprintf("%s %s: %s", step, path.string(), std::strerror(errnum)));
}

Error writeAtomic(const std::filesystem::path& path, std::string_view data, mode_t mode) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::filesystem::path tmp = dir / ("." + path.filename().string() + "." + randomSuffix() + ".tmp");
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return SystemError("open", tmp, errno);
  // The mode given to open is cut by the umask; the caller's mode is meant.
  if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return SystemError("write", tmp, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return SystemError("close", tmp, err);
  }
  if (const int err = doRename(tmp, path); err != 0) {
    ::unlink(tmp.c_str());
    return SystemError("rename", path, err);
  }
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
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

Result<std::string> readFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  std::string out;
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
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

void SetRenameHookForTest(std::function<int(const std::filesystem::path&, const std::filesystem::path&)> hook) {
  std::lock_guard lock(hookMu);
  renameHook = std::move(hook);
}

}  // namespace vozo
