// Installing plug-ins in the real window, from a fake GitHub (a 5 MiB
// release archive) and a fake registry download host, both over HTTPS with
// the tests' authority on loopback. Prints lines "name value":
//   github_fetch_to_confirm_ms, github_confirm_to_registered_ms: Install in
//     the repository form to the confirmation shown, and Install there to
//     the new source registered (medians of 5 rounds, each a fresh id);
//   registry_fetch_to_confirm_ms, registry_confirm_to_registered_ms: the
//     same for a registry update that asks again (it adds a host);
//   max_frame_gap_ms: the longest time between two frames on screen over
//     all of the above, with the window asked for a frame continuously;
//     first_open_frame_gap_ms the longest while the dialog first opens,
//     max_frame_gap_after_first_open_ms the longest after that;
//   frame_p95_ms, ui_p95_ms: while the install dialog springs open and shut
//     (20 times), the interval between frames on screen, and the UI
//     thread's own time per frame: its CPU time from one frame's animation
//     step to the next (not its waits for the render thread), plus the
//     scene's synchronisation, run while the UI thread is held.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "music/hash.h"
#include "plugin/github.h"
#include "plugin/registry.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

namespace fs = std::filesystem;
using vozo::bench::at;
using vozo::bench::spin;
using vozo::bench::spinFor;
using vozo::testkit::LoopbackServer;
using vozo::testkit::ZipEntry;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plug-in archive carrying `padding` bytes of noise beside its script.
std::string archive(const fs::path& dir, const std::string& id, const std::string& version, const std::string& network,
                    size_t padding) {
  static std::mt19937 noise(7);
  std::string pad(padding, '\0');
  for (char& c : pad) c = static_cast<char>(noise());
  const fs::path file = dir / (id + "-" + version + ".zip");
  vozo::testkit::MakeZip(file, {{"p/", "", 0755, ZipEntry::Kind::Folder},
                                {"p/plugin.json", R"({"id":")" + id + R"(","name":"Bench )" + id + R"(","version":")" +
                                                      version + R"(","permissions":{"network":)" + network + "}}"},
                                {"p/index.js", "export const home = () => ({});"},
                                {"p/blob.bin", pad}});
  return readAll(file);
}

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-install-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  LoopbackServer gh(LoopbackServer::Scheme::Https, {"api.github.test", "objects.github.test"});
  vozo::plugin::SetTokenProgramForTest("/nonexistent/gh", std::chrono::milliseconds(0));
  vozo::plugin::ResetGitHubTokenForTest();
  vozo::plugin::SetGitHubApiForTest(gh.DefaultPortUrl("", "api.github.test"));

  std::vector<double> fetchGh, confirmGh, fetchReg, confirmReg, frames, ui;
  double maxGap = 0, laterGap = 0, firstGap = 0;
  // The archives are made before anything is timed: making them is the
  // benchmark's own work.
  std::vector<std::string> ghZips, regZips;
  for (int round = 0; round < 5; ++round) {
    ghZips.push_back(archive(root, "gh" + std::to_string(round), "1.0.0", R"(["a.example"])", size_t{5} << 20));
    const std::string id = "reg" + std::to_string(round);
    regZips.push_back(archive(root, id, "1.0.0", R"(["a.example"])", size_t{5} << 20));
    regZips.push_back(archive(root, id, "1.1.0", R"(["a.example","b.example"])", size_t{5} << 20));
  }
  std::vector<std::string> regHashes;
  for (const std::string& z : regZips) regHashes.push_back(vozo::sha256Hex(z));
  {
    vozo::app::App app(vozo::bench::silentOptions(root));
    app.ready();
    QQuickWindow* w = app.win();
    if (!w || !QTest::qWaitForWindowExposed(w)) return 1;
    spinFor(500);
    vozo::app::PluginInstaller& inst = *app.pluginInstaller();
    auto registered = [&](const std::string& id, const std::string& version) {
      return std::any_of(app.sources()->allLibs().begin(), app.sources()->allLibs().end(),
                         [&](vozo::app::Library* l) { return l->id == id && l->src->Info().Version == version; });
    };

    // Frames on demand all along: any block of the UI thread is a gap.
    QElapsedTimer clock;
    clock.start();
    double lastSwap = -1, cpuBefore = -1;
    std::atomic<double> syncMs{0};
    std::atomic<qint64> syncStart{0};
    bool springing = false;
    std::string phase = "start", gapPhase;
    QObject::connect(w, &QQuickWindow::afterAnimating, w, [&] {
      const double cpu = vozo::bench::threadCpuMs();
      if (springing && cpuBefore >= 0) ui.push_back(cpu - cpuBefore + syncMs.load());
      cpuBefore = cpu;
      w->update();
    });
    QObject::connect(w, &QQuickWindow::beforeSynchronizing, w, [&] { syncStart = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [&] {
      syncMs = static_cast<double>(clock.nsecsElapsed() - syncStart.load()) / 1e6;
    }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
      const double now = msSince(clock);
      if (lastSwap >= 0) {
        if (phase != "first open") laterGap = std::max(laterGap, now - lastSwap);
      else firstGap = std::max(firstGap, now - lastSwap);
        if (now - lastSwap > maxGap) {
          maxGap = now - lastSwap;
          gapPhase = phase;
        }
        if (springing) frames.push_back(now - lastSwap);
      }
      lastSwap = now;
    }, Qt::DirectConnection);
    w->update();
    spinFor(300);

    for (int round = 0; round < 5; ++round) {
      const std::string id = "gh" + std::to_string(round);
      const std::string repo = "o/" + id;
      const std::string zip = "/repos/" + repo + "/zipball/v1";
      gh.Serve("/repos/" + repo + "/releases/latest",
               R"({"tag_name":"v1","zipball_url":")" + gh.DefaultPortUrl(zip, "api.github.test") + R"(","assets":[]})",
               "application/json");
      gh.Serve(zip, ghZips[round]);
      phase = round == 0 ? "first open" : "open form";
      if (round == 0) std::fprintf(stderr, "-- first open\n");
      inst.askForRepo();
      inst.setRepo(QString::fromStdString(repo));
      spinFor(100);
      phase = "github fetch";
      if (round == 0) std::fprintf(stderr, "-- first open ends\n");
      QElapsedTimer t;
      t.start();
      inst.installFromRepo();
      spin([&] { return inst.kind() == 1 || !inst.err().isEmpty(); }, 30000);
      if (inst.kind() != 1) {
        std::fprintf(stderr, "fetch failed: %s\n", inst.err().toStdString().c_str());
        return 1;
      }
      fetchGh.push_back(msSince(t));
      phase = "github install";
      t.start();
      inst.confirmInstall();
      spin([&] { return registered(id, "1.0.0"); }, 30000);
      confirmGh.push_back(msSince(t));
      spinFor(200);
    }

    // Registry updates that add a host, so they ask again.
    for (int round = 0; round < 5; ++round) {
      const std::string id = "reg" + std::to_string(round);
      for (int step = 0; step < 2; ++step) {
        const std::string version = step == 0 ? "1.0.0" : "1.1.0";
        const std::string& bytes = regZips[2 * round + step];
        const std::string path = "/dl/" + id + "-" + version + ".zip";
        gh.Serve(path, bytes);
        vozo::plugin::RegistryEntry e;
        e.ID = id;
        e.Name = "Bench " + id;
        e.Version = version;
        e.DownloadURL = gh.DefaultPortUrl(path, "objects.github.test");
        e.SHA256 = regHashes[2 * round + step];
        e.Size = static_cast<int64_t>(bytes.size());
        QElapsedTimer t;
        t.start();
        phase = "registry fetch";
        inst.installRegistryPlugin(e);
        if (version == "1.0.0") {
          spin([&] { return registered(id, version); }, 30000);
          continue;
        }
        spin([&] { return inst.kind() == 1 || !inst.updateErr(id).empty(); }, 30000);
        if (inst.kind() != 1) {
          std::fprintf(stderr, "registry fetch failed: %s\n", inst.updateErr(id).c_str());
          return 1;
        }
        fetchReg.push_back(msSince(t));
        phase = "registry install";
        t.start();
        inst.confirmInstall();
        spin([&] { return registered(id, version); }, 30000);
        confirmReg.push_back(msSince(t));
      }
      spinFor(200);
    }

    // The dialog springing open and shut.
    springing = true;
    phase = "springing";
    for (int i = 0; i < 20; ++i) {
      inst.askForRepo();
      spinFor(450);
      inst.setOpen(false);
      spinFor(450);
    }
    springing = false;
    w->disconnect();
    std::fprintf(stderr, "longest gap while: %s\n", gapPhase.c_str());
  }
  vozo::plugin::SetGitHubApiForTest("");
  fs::remove_all(root);
  std::printf("github_fetch_to_confirm_ms %.1f\ngithub_confirm_to_registered_ms %.1f\n", at(fetchGh, 0.5),
              at(confirmGh, 0.5));
  std::printf("registry_fetch_to_confirm_ms %.1f\nregistry_confirm_to_registered_ms %.1f\n", at(fetchReg, 0.5),
              at(confirmReg, 0.5));
  std::printf("first_open_frame_gap_ms %.1f\nmax_frame_gap_after_first_open_ms %.1f\n", firstGap, laterGap);
  std::printf("max_frame_gap_ms %.1f\nframe_p95_ms %.2f\nui_p95_ms %.3f\nframes %zu\n", maxGap, at(frames, 0.95),
              at(ui, 0.95), frames.size());
  return 0;
}
