#include "local/covers.h"

#include <deque>
#include <functional>
#include <future>
#include <mutex>

#include <sys/stat.h>

#include "local/atomic_file.h"
#include "music/ascii.h"
#include "music/hash.h"
#include "music/log.h"

namespace vozo::local {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The pictures kept last and their files. The tracks of an album mostly
// embed one picture, and a scan reads them one after another on several
// readers at once: comparing the bytes with those of a recent picture spares
// the digest of its name and another write of its file, which together cost
// more than all the rest of reading a track.
class recentCovers {
 public:
  // The file of the picture: taken from a recent call with the same bytes
  // in `dir` (waiting for it when it is still under way), else made by
  // `make` and remembered. An empty file name (a failure) is not remembered.
  std::string keep(const std::filesystem::path& dir, std::string_view data, const std::function<std::string()>& make) {
    if (data.size() > kLargest) return make();
    std::shared_future<std::string> file;
    std::promise<std::string> mine;
    uint64_t id = 0;
    {
      std::lock_guard lock(mu_);
      for (const kept& k : kept_) {
        if (k.data.size() == data.size() && k.dir == dir && k.data == data) {
          file = k.file;
          break;
        }
      }
      if (!file.valid()) {
        id = ++made_;
        file = mine.get_future().share();
        kept_.push_front(kept{id, dir, std::string(data), file});
        if (kept_.size() > kCount) kept_.pop_back();
      }
    }
    if (id == 0) return file.get();
    std::string made;
    try {
      made = make();
    } catch (...) {
      forget(id);
      mine.set_value({});
      throw;
    }
    if (made.empty()) forget(id);
    mine.set_value(made);
    return made;
  }

 private:
  static constexpr size_t kCount = 8;
  static constexpr size_t kLargest = 1 << 20;  // larger pictures are not held

  struct kept {
    uint64_t id;
    std::filesystem::path dir;
    std::string data;
    std::shared_future<std::string> file;
  };

  void forget(uint64_t id) {
    std::lock_guard lock(mu_);
    std::erase_if(kept_, [&](const kept& k) { return k.id == id; });
  }

  std::mutex mu_;  // guards the two below
  std::deque<kept> kept_;  // newest first
  uint64_t made_ = 0;
};

recentCovers recent;

// Whether a kept cover is there. An empty file is what a crash of the
// system can leave of an unsynced write.
bool present(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Stores the picture under its name unless it is there already.
std::string store(const std::filesystem::path& coverDir, const tagPicture& picture, const std::string& ext) {
  const std::filesystem::path path = coverDir / (shortId(picture.data, 16) + "." + ext);
  if (present(path)) return path.string();
  // A lost cover is made again by the next scan, so it is not worth a flush
  // to the disk, which costs more than the rest of reading the file.
  if (Error err = writeAtomic(path, picture.data, Durability::Unsynced)) {
    log::Printf("local: keeping cover: %v", err);
    return {};
  }
  return path.string();
}

}  // namespace

std::string sniffImageType(std::string_view b) {
  using namespace std::string_view_literals;
  if (startsWith(b, "\x00\x00\x01\x00"sv) || startsWith(b, "\x00\x00\x02\x00"sv)) return "image/x-icon";
  if (startsWith(b, "BM")) return "image/bmp";
  if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) return "image/gif";
  if (b.size() >= 14 && startsWith(b, "RIFF") && b.substr(8, 6) == "WEBPVP") return "image/webp";
  if (startsWith(b, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (startsWith(b, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  return {};
}

std::string coverExt(const tagPicture& picture) {
  if (picture.data.empty()) return {};
  std::string type = sniffImageType(picture.data);
  if (!startsWith(type, "image/")) type = picture.mimeType;
  type = asciiLower(type);
  if (type == "image/jpeg" || type == "image/jpg") return "jpg";
  if (type == "image/png") return "png";
  if (type == "image/webp") return "webp";
  return {};
}

std::string keepCover(const std::filesystem::path& coverDir, const tagPicture& picture) {
  const std::string ext = coverExt(picture);
  if (ext.empty()) return {};
  const auto make = [&] { return store(coverDir, picture, ext); };
  std::string path = recent.keep(coverDir, picture.data, make);
  // Kept a moment ago, but the folder may have been emptied since.
  if (!path.empty() && !present(path)) path = make();
  return path;
}

}  // namespace vozo::local
