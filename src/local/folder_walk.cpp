/*
 * Turns a list of root folders into records of the audio files below them, each joined with the
 * best-ranked image in its own folder. One walker serves every root, so its set of taken paths and
 * its map of images span them. A folder is listed and sorted, subfolders are descended into, and
 * other names go to visitFile, which keeps them as image or audio or drops them. Images are joined
 * in finish, which must come last because an image can sort after the songs beside it.
 */
#include "local/folder_walk.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

#include "local/text_case.h"
#include "music/ascii.h"
#include "music/utf8.h"

namespace vozo::local {
namespace {

std::string_view extensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

struct dirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

struct folderImage {
  std::string path;
  int rank = 0;
};

class walker {
 public:
  walker(std::stop_token stop) : stop_(std::move(stop)) {}

  void walkRoot(const std::string& folder) {
    std::string root = folder;
    if (root.empty() || root.back() != '/') root.push_back('/');
    if (stop_.stop_requested()) return;
    struct stat st {};
    // The root is taken through a link, as its trailing slash asks.
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    walkFolder(root);
  }

  std::vector<found> finish() {
    for (auto& f : list_) {
      auto slash = f.path.rfind('/');
      // The key must match the one visitFile stores, without a trailing slash: "/m/a.mp3" looks up
      // "/m", while "/a.mp3" has its slash at 0 and looks up "/".
      auto it = images_.find(slash == 0 ? std::string("/") : f.path.substr(0, slash));
      if (it != images_.end()) f.sidecar = it->second.path;
    }
    return std::move(list_);
  }

  bool stopped() const { return stop_.stop_requested(); }

 private:
  // `dir` ends with a slash; the paths below it are dir + name.
  void walkFolder(const std::string& dir) {
    std::unique_ptr<DIR, dirCloser> d(::opendir(dir.c_str()));
    if (!d) return;
    std::vector<std::pair<std::string, unsigned char>> names;
    while (dirent* e = ::readdir(d.get())) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      names.emplace_back(name, e->d_type);
    }
    // readdir promises no order, so sorting makes the walk repeatable and settles which of two
    // equally ranked images is met first.
    std::sort(names.begin(), names.end());
    // Facts are asked relative to the open folder, which spares the kernel
    // the walk along the whole path for every file.
    const int fd = ::dirfd(d.get());
    for (auto& [name, type] : names) {
      if (stop_.stop_requested()) return;
      std::string path = dir + name;
      // Some file systems leave the type unknown. AT_SYMLINK_NOFOLLOW keeps a link a link, so one
      // that points to a parent folder cannot make the recursion endless.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        if (name[0] != '.') walkFolder(path + "/");
        continue;
      }
      visitFile(fd, dir, name, path);
    }
  }

  void visitFile(int fd, const std::string& dir, const std::string& name, std::string& path) {
    if (name[0] == '.') return;
    if (int rank = sidecarRank(name); rank >= 0) {
      std::string folder = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
      auto it = images_.find(folder);
      if (it == images_.end()) {
        images_.emplace(std::move(folder), folderImage{path, rank});
      } else if (rank < it->second.rank) {
        // Only a strictly lower rank replaces: "Cover.jpg" and "cover.jpg" both rank 0, and the
        // first in byte order, "Cover.jpg", stays.
        it->second = folderImage{path, rank};
      }
      return;
    }
    // The name test comes first so that only audio paths enter the set; a path met again through
    // an overlapping root stops here.
    if (!isAudioName(name) || !taken_.insert(path).second) return;
    struct stat st {};
    // Flag 0 follows links: a link to a song gets the song's size and time, and a link to a folder
    // fails S_ISREG.
    if (::fstatat(fd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
    found f;
    f.path = std::move(path);
    f.size = st.st_size;
    f.mod = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    list_.push_back(std::move(f));
  }

  std::stop_token stop_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, folderImage> images_;  // by folder path
  std::vector<found> list_;
};

}  // namespace

bool isAudioName(std::string_view name) {
  static const std::array<std::string_view, 6> kAudio = {".mp3", ".flac", ".ogg", ".wav", ".aac", ".m4a"};
  std::string ext = asciiLower(extensionOf(name));
  return std::find(kAudio.begin(), kAudio.end(), ext) != kAudio.end();
}

int sidecarRank(std::string_view name) {
  static const std::array<std::string_view, 3> kExt = {".jpg", ".jpeg", ".png"};
  static const std::array<std::string_view, 4> kBase = {"cover", "folder", "front", "album"};
  std::string lowerName = asciiLower(name);
  std::string_view ext = extensionOf(lowerName);
  auto e = std::find(kExt.begin(), kExt.end(), ext);
  if (e == kExt.end()) return -1;
  std::string_view base = std::string_view(lowerName).substr(0, lowerName.size() - ext.size());
  auto b = std::find(kBase.begin(), kBase.end(), base);
  if (b == kBase.end()) return -1;
  // The factor 3 is the size of kExt, so the base name outweighs the extension: "cover.png" is 2,
  // "folder.jpg" 3 and "front.png" 2 + 3 * 2 = 8.
  return int(e - kExt.begin()) + 3 * int(b - kBase.begin());
}

std::vector<found> walk(std::stop_token stop, const std::vector<std::string>& folders) {
  walker w(std::move(stop));
  for (const auto& folder : folders) {
    if (w.stopped()) break;
    w.walkRoot(folder);
  }
  return w.finish();
}

nameParts nameOfFile(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // The first separator splits, so "A - B - C" gives artist "A" and title "B - C".
  auto cut = name.find(" - ");
  if (cut != std::string_view::npos) {
    std::string_view left = trimSpace(name.substr(0, cut));
    std::string_view right = trimSpace(name.substr(cut + 3));
    bool named = false;
    // One character other than a dot or digit makes the left part a name: "3b" passes at "b",
    // "01." does not. Next advances i.
    for (size_t i = 0; i < left.size() && !named;) {
      char32_t c = utf8::Next(left, i);
      named = c != '.' && !u_isdigit(static_cast<UChar32>(c));
    }
    if (!left.empty() && !right.empty() && named) return {std::string(right), std::string(left)};
  }
  return {std::string(name), ""};
}

}  // namespace vozo::local
