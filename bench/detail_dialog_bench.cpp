// The plug-in detail dialog on the plug-ins page in the real window at
// 1180×780: opened and closed 20 times on an installed plug-in with 12
// settings and 20 times on a registry entry. Prints lines "name value":
//   open_to_first_frame_ms: the open call to the first frame that shows the
//     panel with its body (median; open_to_first_frame_p95_ms beside it);
//   frame_p95_ms, ui_p95_ms: while the panel springs in and out over the
//     blurred page, the interval between frames on screen and the UI
//     thread's own CPU time per frame (plus the scene's synchronisation);
//   idle_frames: frames drawn while the panel stands open, over all the
//     openings (half a second each).
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/plugin_detail.h"
#include "app/core/router.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

namespace fs = std::filesystem;
using vozo::bench::at;
using vozo::bench::findNamed;
using vozo::bench::spin;
using vozo::bench::spinFor;
using vozo::bench::writeFile;
using vozo::bench::untilSwap;

// Twelve settings: plain fields, selects, switches and a password.
std::string twelveSettings() {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    if (i) out += ",";
    const std::string key = "\"key\":\"s" + std::to_string(i) + "\",\"label\":\"Setting " + std::to_string(i) + "\"";
    switch (i % 4) {
      case 0: out += "{" + key + ",\"help\":\"What the source reads for this.\"}"; break;
      case 1:
        out += "{" + key + R"(,"type":"select","options":[{"value":"a","label":"First"},{"value":"b","label":"Second"}]})";
        break;
      case 2: out += "{" + key + R"(,"type":"boolean"})"; break;
      default: out += "{" + key + R"(,"type":"password"})"; break;
    }
  }
  return out;
}

// The time from t to the first frame swapped once the panel shows a body.
double toFirstFrame(QQuickWindow* w, QElapsedTimer& t) {
  spin([&] {
    QQuickItem* panel = findNamed(w->contentItem(), "plugin-detail");
    QQuickItem* body = findNamed(w->contentItem(), "detailBody");
    return panel && panel->isVisible() && body && body->property("item").value<QQuickItem*>() != nullptr;
  });
  return untilSwap(w, t, [w] { w->update(); });
}

// Frames swapped while nothing is asked of the window for ms.
int framesWhileIdle(QQuickWindow* w, int ms) {
  auto n = std::make_shared<std::atomic<int>>(0);
  QMetaObject::Connection c = QObject::connect(
      w, &QQuickWindow::frameSwapped, w, [n] { ++*n; }, Qt::DirectConnection);
  spinFor(ms);
  QObject::disconnect(c);
  return n->load();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-detail-bench-" + std::to_string(::getpid()));
  writeFile(root / "data" / "plugins" / "rich" / "plugin.json",
            R"({"id":"rich","name":"Rich Radio","version":"1.4.0","description":"Songs and stations from around the world.",)"
            R"("permissions":{"network":["radio.example","cdn.example"],"process":["*"]},"settings":[)" +
                twelveSettings() + "]}");
  writeFile(root / "data" / "plugins" / "rich" / "index.js",
            "export function search() {}\nexport function stream() {}\nexport function lyrics() {}\n"
            "export function comments() {}\n");
  vozo::plugin::RegistryEntry entry;
  entry.ID = "fm";
  entry.Name = "Night FM";
  entry.Version = "2.0.0";
  entry.MinAppVersion = "0.1.8";
  entry.License = "MIT";
  entry.Category = "podcast";
  entry.Description = "Talk radio all night, from stations around the world.";
  entry.Permissions = vozo::plugin::Permissions{{"radio.example", "cdn.example"}, {}};

  std::vector<double> firstFrame, firstPlugin, firstEntry, frames, ui;
  int idle = 0, idlePlugin = 0, openings = 0, pageIdle = 0;
  {
    vozo::app::App app(vozo::bench::silentOptions(root));
    app.ready();
    QQuickWindow* w = app.win();
    if (!w || !QTest::qWaitForWindowExposed(w)) return 1;
    w->resize(1180, 780);
    spinFor(500);
    vozo::app::route plugins;
    plugins.page = vozo::app::Page::Plugins;
    app.router().open(plugins);
    spin([&] { return findNamed(w->contentItem(), "pluginCard") != nullptr; });
    spinFor(500);
    vozo::app::PluginDetail& detail = *app.pluginDetail();
    vozo::app::Library* rich = app.sources()->libOf("rich");
    if (!rich) {
      std::fprintf(stderr, "the plug-in did not load\n");
      return 1;
    }
    auto standing = [&] {
      QQuickItem* panel = findNamed(w->contentItem(), "plugin-detail");
      return panel && panel->isVisible() && std::abs(panel->opacity() - 1) < 1e-3 &&
             std::abs(panel->scale() - 1) < 1e-3;
    };
    auto gone = [&] {
      QQuickItem* panel = findNamed(w->contentItem(), "plugin-detail");
      return !detail.open() && (!panel || !panel->isVisible());
    };
    // The page alone, for comparison: what it draws while nothing moves.
    pageIdle = framesWhileIdle(w, 1000);
    QElapsedTimer t;
    for (int round = 0; round < 40; ++round) {
      const bool onPlugin = round % 2 == 0;
      t.start();
      if (onPlugin) detail.openPluginDetail(rich);
      else detail.openListingDetail(entry);
      firstFrame.push_back(toFirstFrame(w, t));
      (onPlugin ? firstPlugin : firstEntry).push_back(firstFrame.back());
      // The spring in: half a second, the length of the motion.
      vozo::bench::FrameSamples in = vozo::bench::sampleFrames(w, 500, [] {});
      spin(standing);
      spinFor(100);
      const int still = framesWhileIdle(w, 500);
      idle += still;
      if (onPlugin) idlePlugin += still;
      ++openings;
      detail.closePluginDetail();
      vozo::bench::FrameSamples out = vozo::bench::sampleFrames(w, 500, [] {});
      spin(gone);
      spinFor(100);
      for (auto* s : {&in, &out}) {
        frames.insert(frames.end(), s->frames.begin(), s->frames.end());
        ui.insert(ui.end(), s->ui.begin(), s->ui.end());
      }
    }
  }
  fs::remove_all(root);
  std::printf("open_to_first_frame_ms %.2f\nopen_to_first_frame_p95_ms %.2f\n", at(firstFrame, 0.5),
              at(firstFrame, 0.95));
  std::printf("open_plugin_ms %.2f\nopen_entry_ms %.2f\nidle_frames_plugin %d\npage_idle_frames_1s %d\n",
              at(firstPlugin, 0.5), at(firstEntry, 0.5), idlePlugin, pageIdle);
  std::printf("frame_p95_ms %.2f\nui_p95_ms %.3f\nidle_frames %d\nopenings %d\nframes %zu\n", at(frames, 0.95),
              at(ui, 0.95), idle, openings, frames.size());
  return 0;
}
