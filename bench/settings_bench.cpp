// The settings window over the real program with six sources enabled (the
// local library and five plug-ins). Prints lines "name value":
//   open_ms_median, open_ms_worst: openSettings to the window's first frame,
//     20 times with a close between;
//   keystroke_ui_ms_median, keystroke_ui_ms_p95: a six-letter query typed a
//     key at a time, the UI thread's time from the key event to the filtered
//     rows built (the key's whole handling, frames excluded);
//   frame_p95_ms, ui_p95_ms: while the longest page (the search results of
//     "e", nearly every row) scrolls by 4 px a frame, the interval between
//     frames on screen, and the UI thread's own time per frame: the CPU time
//     it spent from one frame's animation step to the next (the step, polish
//     and events, not its waits for the render thread), plus the scene's
//     synchronisation, which the render thread runs while the UI thread is
//     held.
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
#include "app/core/settings_window.h"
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
using vozo::bench::writeFile;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-settings-bench-" + std::to_string(::getpid()));
  for (int i = 1; i <= 5; ++i) {
    const std::string id = "bench" + std::to_string(i);
    writeFile(root / "data" / "plugins" / id / "plugin.json", R"({"id":")" + id + R"(","name":"Bench )" + id + R"("})");
    writeFile(root / "data" / "plugins" / id / "index.js", "export const x = 1;");
  }
  std::vector<double> open, keys, frames, ui;
  {
    vozo::app::App app(vozo::bench::silentOptions(root));
    app.ready();
    QQuickWindow* main = app.win();
    if (!main || !QTest::qWaitForWindowExposed(main)) return 1;
    spinFor(500);
    std::fprintf(stderr, "sources %zu\n", app.sources()->libs().size());
    vozo::app::SettingsWindow& sw = *app.settingsWindow();

    // Outlive the loop: a closed window's connections go only with it.
    QElapsedTimer t;
    bool drawn = false;
    double ms = 0;
    for (int i = 0; i < 20; ++i) {
      t.start();
      drawn = false;
      // The window is made inside open; its first frame comes later.
      QMetaObject::Connection made = QObject::connect(&sw, &vozo::app::SettingsWindow::windowChanged, [&] {
        if (QQuickWindow* w = sw.window()) {
          QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            if (drawn) return;
            drawn = true;
            ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
          }, Qt::DirectConnection);
        }
      });
      sw.open();
      spin([&] { return drawn; });
      QObject::disconnect(made);
      open.push_back(ms);
      sw.close();
      spin([&] { return sw.window() == nullptr; });
      spinFor(50);
    }

    sw.open();
    QQuickWindow* w = sw.window();
    if (!w || !QTest::qWaitForWindowExposed(w)) return 1;
    w->requestActivate();
    if (!QTest::qWaitForWindowActive(w, 2000)) std::fprintf(stderr, "the settings window did not take the focus\n");
    for (int round = 0; round < 10; ++round) {
      sw.setQuery({});
      QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
      spinFor(30);
      for (char c : std::string("loudne")) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(w, c);
        keys.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        spinFor(20);
      }
    }

    w->resize(780, 640);
    sw.setQuery("e");
    spinFor(300);
    QQuickItem* scroll = findNamed(w->contentItem(), "settingsScroll");
    if (!scroll) return 1;
    const double bottom = scroll->property("contentHeight").toDouble() - scroll->height();
    std::fprintf(stderr, "scroll range %.0f px\n", bottom);
    double dir = 4;
    const vozo::bench::FrameSamples got = vozo::bench::sampleFrames(w, 4000, [&] {
      double y = scroll->property("contentY").toDouble() + dir;
      if (y > bottom || y < 0) {
        dir = -dir;
        y += 2 * dir;
      }
      scroll->setProperty("contentY", y);
    });
    frames = got.frames;
    ui = got.ui;
  }
  fs::remove_all(root);
  std::printf("open_ms_median %.2f\nopen_ms_worst %.2f\n", at(open, 0.5), at(open, 1.0));
  std::printf("keystroke_ui_ms_median %.3f\nkeystroke_ui_ms_p95 %.3f\n", at(keys, 0.5), at(keys, 0.95));
  std::printf("frame_p95_ms %.2f\nui_p95_ms %.3f\nframes %zu\n", at(frames, 0.95), at(ui, 0.95), frames.size());
  return 0;
}
