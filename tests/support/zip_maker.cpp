#include "support/zip_maker.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <zip.h>

namespace vozo::testkit {

void MakeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (z == nullptr) throw std::runtime_error("zip maker: cannot create " + path.string());
  auto fail = [&](const std::string& what) {
    const std::string message = "zip maker: " + what + ": " + zip_strerror(z);
    zip_discard(z);
    throw std::runtime_error(message);
  };
  for (const ZipEntry& e : entries) {
    zip_int64_t index = -1;
    uint32_t type = S_IFREG;
    if (e.kind == ZipEntry::Kind::Folder) {
      index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
      type = S_IFDIR;
    } else {
      // libzip copies nothing until the archive is written, so the source
      // must own its bytes.
      zip_source_t* src = zip_source_buffer(z, nullptr, 0, 0);
      if (!e.content.empty()) {
        void* copy = malloc(e.content.size());
        memcpy(copy, e.content.data(), e.content.size());
        zip_source_free(src);
        src = zip_source_buffer(z, copy, e.content.size(), 1);
      }
      if (src == nullptr) fail("source for " + e.name);
      index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      if (index < 0) {
        zip_source_free(src);
        fail("adding " + e.name);
      }
      if (e.kind == ZipEntry::Kind::Link) type = S_IFLNK;
      // An empty file is stored, as zip programs do: deflating nothing
      // still sets up a compressor per entry, which makes archives of tens
      // of thousands of empty files crawl under the sanitizers.
      if (e.content.empty() && zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
        fail("storing " + e.name);
      }
    }
    if (index < 0) fail("adding " + e.name);
    const uint32_t attributes = (type | (e.mode & 07777)) << 16;
    if (zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, attributes) != 0) {
      fail("attributes of " + e.name);
    }
  }
  if (zip_close(z) != 0) fail("writing " + path.string());
}

}  // namespace vozo::testkit
