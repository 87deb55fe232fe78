// What the program needs to know of the operating system it runs on, in one
// place: names as plug-ins and release assets use them, and path rules.
#pragma once

#include <filesystem>
#include <string_view>

namespace vozo::platform {

// The operating system's name as plug-ins see it ("linux").
std::string_view Os();
// The processor architecture of this build ("amd64", "arm64", ...).
std::string_view Arch();
// The suffix of executable files (none here).
std::string_view ExeSuffix();
// Whether two paths name the same place by their text (case-sensitive here).
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether `path` is `root` or lies inside it, by their cleaned texts.
bool Within(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace vozo::platform
