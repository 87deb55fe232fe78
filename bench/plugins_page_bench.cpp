// The plug-ins page in the real window at 1180×780, with 30 installed test
// plug-ins (10 of them report accounts) and a registry index of 500 entries.
// Prints lines "name value":
//   open_installed_ms: the header's Plugins button to the first frame with
//     cards (median of 10 openings from the home page);
//   open_installed_ui_ms: the UI thread's own CPU time in that span;
//   open_community_ms: the Community tab's click to the first frame with
//     the grid, the index cached (median of 10);
//   keystroke_median_ms, keystroke_p95_ms: a six-letter Community query
//     typed a key at a time, key to the filtered frame;
//   frame_p95_ms, ui_p95_ms: while the 500 cards scroll by 6 px a frame, the
//     interval between frames on screen and the UI thread's own CPU time
//     per frame (plus the scene's synchronisation);
//   cards_alive_max: the most listing cards alive at once while scrolling.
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

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

namespace fs = std::filesystem;
using vozo::bench::at;
using vozo::bench::spin;
using vozo::bench::spinFor;
using vozo::bench::findNamed;
using vozo::bench::untilSwap;
using vozo::bench::writeFile;

int countNamed(QQuickItem* root, const char* name) {
  if (!root) return 0;
  int n = root->objectName() == name && root->isVisible() ? 1 : 0;
  for (QQuickItem* c : root->childItems()) n += countNamed(c, name);
  return n;
}

vozo::plugin::Registry index500() {
  vozo::plugin::Registry r;
  const char* cats[] = {"domestic", "global", "podcast"};
  for (int i = 0; i < 500; ++i) {
    vozo::plugin::RegistryEntry e;
    e.ID = "entry" + std::to_string(i);
    e.Name = "Entry " + std::to_string(i) + (i % 7 == 0 ? " Radio" : " Music");
    e.Version = "1." + std::to_string(i % 10) + ".0";
    e.Category = cats[i % 3];
    e.Description = "A plug-in that lists songs, albums and stations of catalog " + std::to_string(i) +
                    (i % 5 == 0 ? ", with station radio and talk shows" : ", for every mood");
    r.Plugins.push_back(std::move(e));
  }
  return r;
}

// The time from t to the first frame swapped once `name` exists.
double toFrameWith(QQuickWindow* w, QElapsedTimer& t, const char* name) {
  if (name) spin([&] { return findNamed(w->contentItem(), name) != nullptr; });
  return untilSwap(w, t, [w] { w->update(); });
}

// The time from a key to the first frame swapped after it. The key asks for
// its own frame: one forced on top would be drawn too, and the next key
// would wait behind it.
double keyToFrame(QQuickWindow* w, QElapsedTimer& t, char key) {
  return untilSwap(w, t, [&] {
    t.start();
    QTest::keyClick(w, key);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-plugins-bench-" + std::to_string(::getpid()));
  for (int i = 1; i <= 30; ++i) {
    const std::string id = "bench" + std::to_string(i);
    const bool account = i <= 10;
    writeFile(root / "data" / "plugins" / id / "plugin.json", R"({"id":")" + id + R"(","name":"Bench )" + id + R"("})");
    writeFile(root / "data" / "plugins" / id / "index.js",
          account ? "export const signIn = () => null;\nexport const account = () => ({id: 'u', name: 'Ann'});\n"
                  : "export const x = 1;\n");
  }
  std::vector<double> openInstalled, openInstalledUi, openCommunity, keys, frames, ui;
  int aliveMax = 0;
  {
    vozo::app::App app(vozo::bench::silentOptions(root));
    app.ready();
    QQuickWindow* w = app.win();
    if (!w || !QTest::qWaitForWindowExposed(w)) return 1;
    w->resize(1180, 780);
    spinFor(500);
    vozo::app::PluginPage& page = *app.pluginPage();
    const auto index = std::make_shared<vozo::plugin::Registry>(index500());
    page.setFetchRegistry([index]() -> vozo::Result<vozo::plugin::Registry> { return *index; });
    std::fprintf(stderr, "sources %zu\n", app.sources()->allLibs().size());

    QElapsedTimer t;
    for (int i = 0; i < 10; ++i) {
      vozo::app::route home;
      app.router().open(home);
      spinFor(150);
      QQuickItem* button = findNamed(w->contentItem(), "nav-plugins");
      const double cpu = vozo::bench::threadCpuMs();
      t.start();
      if (button) QTest::mouseClick(w, Qt::LeftButton, {}, button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
      else app.router().openPlugins();
      openInstalled.push_back(toFrameWith(w, t, "pluginCard"));
      openInstalledUi.push_back(vozo::bench::threadCpuMs() - cpu);
      spinFor(150);
    }
    // The index cached once.
    page.chooseTab(true);
    spin([&] { return page.hasIndex(); });
    spinFor(300);
    for (int i = 0; i < 10; ++i) {
      page.chooseTab(false);
      spinFor(150);
      QQuickItem* tab = findNamed(w->contentItem(), "tab-Community");
      if (!tab) return 1;
      t.start();
      QTest::mouseClick(w, Qt::LeftButton, {}, tab->mapToScene({tab->width() / 2, tab->height() / 2}).toPoint());
      openCommunity.push_back(toFrameWith(w, t, "listingCard"));
      spinFor(150);
    }

    w->requestActivate();
    if (!QTest::qWaitForWindowActive(w, 2000)) {
      std::fprintf(stderr, "the window did not become active: keys may go astray\n");
    }
    for (int round = 0; round < 5; ++round) {
      page.setCommunityQuery({});
      spinFor(100);
      QQuickItem* input = findNamed(w->contentItem(), "input");
      if (!input) return 1;
      input->forceActiveFocus();
      // The focus ring's frame swapped before the first key.
      spinFor(100);
      for (char c : std::string("statio")) {
        keys.push_back(keyToFrame(w, t, c));
        spinFor(30);
      }
    }
    page.setCommunityQuery({});
    spinFor(300);

    QQuickItem* grid = findNamed(w->contentItem(), "pluginsPage");
    if (!grid) return 1;
    const double top = grid->property("originY").toDouble() - grid->property("topMargin").toDouble();
    const double bottom = top + grid->property("contentHeight").toDouble() - grid->height() + 200;
    std::fprintf(stderr, "scroll range %.0f px\n", bottom - top);
    double dir = 6;
    const vozo::bench::FrameSamples got = vozo::bench::sampleFrames(w, 5000, [&] {
      double y = grid->property("contentY").toDouble() + dir;
      if (y > bottom || y < top) {
        dir = -dir;
        y += 2 * dir;
      }
      grid->setProperty("contentY", y);
      aliveMax = std::max(aliveMax, countNamed(grid, "listingCard"));
    });
    frames = got.frames;
    ui = got.ui;
  }
  fs::remove_all(root);
  std::printf("open_installed_ms %.2f\nopen_installed_ui_ms %.2f\nopen_community_ms %.2f\n", at(openInstalled, 0.5),
              at(openInstalledUi, 0.5), at(openCommunity, 0.5));
  std::printf("keystroke_median_ms %.2f\nkeystroke_p95_ms %.2f\n", at(keys, 0.5), at(keys, 0.95));
  std::printf("frame_p95_ms %.2f\nui_p95_ms %.3f\ncards_alive_max %d\nframes %zu\n", at(frames, 0.95), at(ui, 0.95),
              aliveMax, frames.size());
  return 0;
}
