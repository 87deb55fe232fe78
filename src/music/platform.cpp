/*
 * Answers fixed, build-time questions about the platform, and compares paths as cleaned text
 * without touching the disk, so links are not followed.
 */
#include "music/platform.h"

namespace vozo::platform {

std::string_view Os() { return "linux"; }

std::string_view Arch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#else
  return "unknown";
#endif
}

std::string_view ExeSuffix() { return ""; }

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

// Whole components are compared, not characters, so root "/a/b" holds "/a/b/c" but not "/a/bc".
bool Within(const std::filesystem::path& root, const std::filesystem::path& path) {
  const auto r = root.lexically_normal();
  const auto p = path.lexically_normal();
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty() && std::next(ri) == r.end()) return true;  // trailing separator
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

}  // namespace vozo::platform
