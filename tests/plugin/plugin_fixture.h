// A scratch plug-ins folder and data root for one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "music/hash.h"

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
  void TearDown() override { fs::remove_all(root); }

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

  fs::path root, plugins, data;
};

}  // namespace vozo::plugin::testing
