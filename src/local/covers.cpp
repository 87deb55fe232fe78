#include "local/covers.h"

#include <sys/stat.h>

#include "local/atomic_file.h"
#include "music/ascii.h"
#include "music/hash.h"
#include "music/log.h"

namespace vozo::local {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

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
  const std::filesystem::path path = coverDir / (shortId(picture.data, 16) + "." + ext);
  struct stat st {};
  // An empty file is what a crash of the system can leave of an unsynced write.
  if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return path.string();
  // A lost cover is made again by the next scan, so it is not worth a flush
  // to the disk, which costs more than the rest of reading the file.
  if (Error err = writeAtomic(path, picture.data, Durability::Unsynced)) {
    log::Printf("local: keeping cover: %v", err);
    return {};
  }
  return path.string();
}

}  // namespace vozo::local
