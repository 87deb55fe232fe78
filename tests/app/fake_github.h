// The plug-in window tests' fake GitHub on loopback and their hold on the
// installer's downloads, so that a step between asking and getting shows.
#pragma once

#include <QQuickItem>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/core/plugin_installer.h"
#include "music/files.h"
#include "music/hash.h"
#include "plugin/github.h"
#include "plugin/registry.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::app::testing {

// The plug-in code's GitHub is `gh` while this lives, with no token from the
// environment or a gh program, so that nothing reaches the machine's own.
class GitHubOnLoopback {
 public:
  explicit GitHubOnLoopback(testkit::LoopbackServer& gh) {
    ::unsetenv("GITHUB_TOKEN");
    ::unsetenv("GH_TOKEN");
    plugin::SetTokenProgramForTest("/nonexistent/gh", std::chrono::milliseconds(0));
    plugin::ResetGitHubTokenForTest();
    plugin::SetGitHubApiForTest(gh.DefaultPortUrl("", "api.github.test"));
  }
  ~GitHubOnLoopback() {
    plugin::SetGitHubApiForTest("");
    plugin::SetTokenProgramForTest({}, std::chrono::milliseconds(0));
  }
  GitHubOnLoopback(const GitHubOnLoopback&) = delete;
  GitHubOnLoopback& operator=(const GitHubOnLoopback&) = delete;
};

// Removed plug-ins go to the Trash under `home` (made here) while this
// lives, not to the machine's; the data home before it comes back after.
class TrashIn {
 public:
  explicit TrashIn(const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    if (const char* had = std::getenv("XDG_DATA_HOME")) had_ = had;
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  }
  ~TrashIn() {
    if (had_) ::setenv("XDG_DATA_HOME", had_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  TrashIn(const TrashIn&) = delete;
  TrashIn& operator=(const TrashIn&) = delete;

 private:
  std::optional<std::string> had_;
};

// Serves `repo`'s latest release `tag` as a zip (written under `dir`) of
// its manifest and script, the way GitHub's API hands one out.
inline void serveRelease(testkit::LoopbackServer& gh, const std::filesystem::path& dir, const std::string& repo,
                         const std::string& tag, const std::string& manifest, const std::string& script) {
  using testkit::ZipEntry;
  const std::filesystem::path file = dir / ("zip-" + randomHex(4) + ".zip");
  testkit::MakeZip(file, {{"r/", "", 0755, ZipEntry::Kind::Folder}, {"r/plugin.json", manifest}, {"r/index.js", script}});
  const std::string zip = "/repos/" + repo + "/zipball/" + tag;
  gh.Serve("/repos/" + repo + "/releases/latest",
           R"({"tag_name":")" + tag + R"(","zipball_url":")" + gh.DefaultPortUrl(zip, "api.github.test") +
               R"(","assets":[]})",
           "application/json");
  std::string bytes;
  if (Result<std::string> read = readFile(file)) bytes = std::move(*read);
  gh.Serve(zip, bytes);
}

// Holds the installer's next downloads until `open`.
class FetchGate {
 public:
  void hold(PluginInstaller& inst) {
    gate_ = std::make_shared<std::promise<void>>();
    std::shared_future<void> wait = gate_->get_future().share();
    auto real = installerEngine::real();
    inst.engine().fetch = [wait, real](const std::string& repo, const std::filesystem::path& dir) {
      wait.wait();
      return real.fetch(repo, dir);
    };
    inst.engine().fetchRelease = [wait, real](const plugin::Release& r, const std::filesystem::path& dir) {
      wait.wait();
      return real.fetchRelease(r, dir);
    };
  }
  // Holds the next registry plug-in download as well.
  void holdRegistry(PluginInstaller& inst) {
    gate_ = std::make_shared<std::promise<void>>();
    std::shared_future<void> wait = gate_->get_future().share();
    auto real = installerEngine::real();
    inst.engine().fetchRegistryPlugin = [wait, real](const std::filesystem::path& dir, const plugin::RegistryEntry& e) {
      wait.wait();
      return real.fetchRegistryPlugin(dir, e);
    };
  }
  void open() { gate_->set_value(); }

 private:
  std::shared_ptr<std::promise<void>> gate_;
};

// The control a plug-in setting's row shows: the first visible item named
// "value" below it (each row builds only the control of its kind).
inline QQuickItem* shownControl(QQuickItem* row) {
  if (!row) return nullptr;
  std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
    for (QQuickItem* c : at->childItems()) {
      if (!c->isVisible()) continue;
      if (c->objectName() == "value") return c;
      if (QQuickItem* f = walk(c)) return f;
    }
    return nullptr;
  };
  return walk(row);
}

}  // namespace vozo::app::testing
