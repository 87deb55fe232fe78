// Writes small zip archives for tests: files with modes, folders and
// symbolic links, in the order given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vozo::testkit {

struct ZipEntry {
  enum class Kind { File, Folder, Link };
  std::string name;
  std::string content;  // a link's target for Kind::Link
  uint32_t mode = 0644;
  Kind kind = Kind::File;
};

// Writes the archive; throws std::runtime_error when it cannot.
void MakeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace vozo::testkit
