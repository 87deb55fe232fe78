// The plug-in window tests' fake GitHub on loopback and their hold on the
// installer's downloads, so that a step between asking and getting shows.
#pragma once

#include <QQuickItem>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/core/plugin_installer.h"
#include "music/files.h"
#include "music/hash.h"
#include "plugin/registry.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::app::testing {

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
