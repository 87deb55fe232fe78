// A scratch plug-ins folder and data root for one test.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>

#include "music/hash.h"
#include "music/log.h"

namespace vozo::plugin::testing {

namespace fs = std::filesystem;

class PluginFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vozo-plugin-" + randomHex(6));
    plugins = root / "plugins";
    data = root / "plugin-data";
    fs::create_directories(plugins);
  }
  void TearDown() override {
    log::SetSinkForTest(nullptr);
    fs::remove_all(root);
  }

  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // A plug-in folder named `name` with the manifest and, unless empty, the
  // main script "index.js".
  fs::path make(const std::string& name, const std::string& manifest, const std::string& script = "export const x = 1;") {
    const fs::path dir = plugins / name;
    write(dir / "plugin.json", manifest);
    if (!script.empty()) write(dir / "index.js", script);
    return dir;
  }

  // Keeps every log line from now on, for log() to return.
  void captureLog() {
    log::SetSinkForTest([this](std::string_view line) {
      std::lock_guard lock(logMu);
      logged += std::string(line) + "\n";
    });
  }
  std::string log() {
    std::lock_guard lock(logMu);
    return logged;
  }

  fs::path root, plugins, data;

 private:
  std::mutex logMu;  // guards logged
  std::string logged;
};

// Whether no live process has the id: none at all, or a zombie left for
// whoever adopted it.
inline bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

}  // namespace vozo::plugin::testing
