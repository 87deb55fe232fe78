/*
 * Brings a plug-in's files into a folder, from an archive with unzip or from another folder with
 * copyPlugin. Both hold the number of files and the bytes to shared limits and write through
 * WriteFile, which makes missing folders and sets fixed modes. The byte count runs on from file to
 * file, so the limit is on the whole plug-in. An error stops the work at once and leaves what was
 * written so far in place.
 */
#include "plugin/zip.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "music/file_handle.h"
#include "music/files.h"
#include "music/format.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;

std::atomic<int64_t> fileLimit{kMaxPluginFiles};
std::atomic<int64_t> sizeLimit{kMaxPluginBytes};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's name as a relative path inside the plug-in, or nullopt when
// it is empty, absolute or climbs out. Both slashes separate folders, as
// archives made on other systems use either.
std::optional<fs::path> LocalName(std::string_view name) {
  // A NUL would end the path early once it is passed to open as a C string.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  fs::path out;
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      // depth counts the folders still open: "a/../b" goes 1, 0, 1 and gives "b", while
      // "a/../../b" reaches -1 and is refused.
      if (--depth < 0) return std::nullopt;
      out = out.parent_path();
    } else if (!part.empty() && part != ".") {
      ++depth;
      out /= std::string(part);
    }
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

Error MakeDirs(const fs::path& dir) {
  std::error_code ec;
  // An empty path ends the recursion for a relative folder; a folder that exists keeps its mode.
  if (dir.empty() || fs::is_directory(dir, ec)) return {};
  if (Error err = MakeDirs(dir.parent_path())) return err;
  // Folders get 0755 whatever the umask, as the files get 0644.
  if (::mkdir(dir.c_str(), 0755) != 0) {
    // The folder may have been made by someone else since the check above; that counts as success.
    if (errno == EEXIST && fs::is_directory(dir, ec)) return {};
    return SystemError("mkdir", dir, errno);
  }
  if (::chmod(dir.c_str(), 0755) != 0) return SystemError("chmod", dir, errno);
  return {};
}

// Writes what `read` gives into a new file at `target`, at most the
// remaining allowance plus one byte, and adds the bytes to `total`.
template <class Read>
Error WriteFile(const fs::path& target, bool executable, Read read, int64_t& total) {
  if (Error err = MakeDirs(target.parent_path())) return err;
  const mode_t mode = executable ? 0755 : 0644;
  // O_NOFOLLOW makes a link at the target an error instead of a write to where it points.
  fileHandle fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
  if (fd.get() < 0) return SystemError("open", target, errno);
  // open applies the umask and leaves an existing file's mode alone, so the mode is set again.
  if (::fchmod(fd.get(), mode) != 0) return SystemError("chmod", target, errno);
  const int64_t limit = sizeLimit.load();
  // The extra byte tells a full plug-in from one too large: with a limit of 100 and 90 used, 11
  // may be read; 10 bytes end at 100 and pass, an eleventh makes 101 and fails below.
  int64_t allowance = limit - total + 1;
  std::vector<char> buf(1 << 16);
  while (allowance > 0) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buf.size()), allowance);
    auto got = read(buf.data(), want);
    if (!got.ok()) return got.error();
    if (*got == 0) break;
    if (!writeAll(fd.get(), std::string_view(buf.data(), static_cast<size_t>(*got)))) {
      return SystemError("write", target, errno);
    }
    total += *got;
    allowance -= *got;
  }
  // Closed by hand, since close can report a write error; release keeps fd from closing it a
  // second time.
  if (::close(fd.release()) != 0) return SystemError("close", target, errno);
  if (total > limit) return Error::New("the plugin is too large");
  return {};
}

}  // namespace

Error unzip(const fs::path& archive, const fs::path& dest) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!z) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    Error out = Errorf("zip: %s", zip_error_strerror(&err));
    zip_error_fini(&err);
    return out;
  }
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  // Folder entries count here too, while copyPlugin counts regular files alone.
  if (count > fileLimit.load()) return Error::New("too many files");
  int64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const std::string name = raw ? raw : "";
    auto local = LocalName(name);
    if (!local) return Errorf("a file outside the plugin: %s", name);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &opsys, &attributes);
    // Unix archives keep the mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, octal 100755, a
    // regular executable file. Entries from other systems get 0, so they are written as not
    // executable and only a trailing slash marks a folder.
    const mode_t unixMode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    if (S_ISLNK(unixMode)) return Errorf("a link in the plugin: %s", name);
    if (S_ISDIR(unixMode) || name.ends_with('/') || name.ends_with('\\')) {
      if (Error err = MakeDirs(dest / *local)) return err;
      continue;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) return Errorf("zip: %s: %s", name, zip_strerror(z.get()));
    auto read = [&](char* buf, int64_t want) -> Result<int64_t> {
      const zip_int64_t n = zip_fread(file.get(), buf, static_cast<zip_uint64_t>(want));
      if (n < 0) return Errorf("zip: %s: %s", name, zip_file_strerror(file.get()));
      return static_cast<int64_t>(n);
    };
    if (Error err = WriteFile(dest / *local, (unixMode & 0111) != 0, read, total)) return err;
  }
  return {};
}

Error copyPlugin(const fs::path& source, const fs::path& dest) {
  std::error_code ec;
  fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
  if (ec) return SystemError("open", source, ec.value());
  if (Error err = MakeDirs(dest)) return err;
  int64_t files = 0;
  int64_t total = 0;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) return SystemError("walk", source, ec.value());
    const fs::path& path = it->path();
    const fs::path rel = path.lexically_relative(source);
    if (path.filename().string().starts_with('.')) {
      // Without this the walk would still enter a hidden folder such as ".git" and copy what is
      // inside.
      if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
      continue;
    }
    // symlink_status describes the link itself; status would follow it, and the test below would
    // never see one.
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return SystemError("stat", path, ec.value());
    if (fs::is_symlink(st)) return Errorf("a link in the plugin: %s", rel.generic_string());
    if (fs::is_directory(st)) {
      if (Error err = MakeDirs(dest / rel)) return err;
      continue;
    }
    // Sockets, pipes and devices are passed over and not counted.
    if (!fs::is_regular_file(st)) continue;
    if (++files > fileLimit.load()) return Error::New("too many files");
    fileHandle in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0) return SystemError("open", path, errno);
    auto read = [&](char* buf, int64_t want) -> Result<int64_t> {
      while (true) {
        const ssize_t n = ::read(in.get(), buf, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SystemError("read", path, errno);
        return static_cast<int64_t>(n);
      }
    };
    const bool executable = (static_cast<unsigned>(st.permissions()) & 0111) != 0;
    if (Error err = WriteFile(dest / rel, executable, read, total)) return err;
  }
  return {};
}

void SetPluginLimitsForTest(int64_t files, int64_t bytes) {
  // Zero or less brings the built-in limit back.
  fileLimit = files > 0 ? files : kMaxPluginFiles;
  sizeLimit = bytes > 0 ? bytes : kMaxPluginBytes;
}

}  // namespace vozo::plugin
