// The local library's "songs" browse page over the synthetic catalog of
// 100,000 tracks, in the real window at 1180×780: opened from its header
// button, then scrolled top to bottom 60 px a frame, jumping 100,000 px
// every hundredth frame. Prints, each as
// `name value`:
//   browse_call_ms the source's answer for the page (median of 3; layouts
//                  median of 7)
//   layout_ms      the page's rows laid out and their model made
//   layout_items_ms of which the rows and list items alone
//   open_ms        the click to the first frame that shows song rows
//   frame_p95_ms   95th percentile of the time between frames while scrolling
//   ui_p95_ms      95th percentile of the UI thread's own time per frame: the
//                  scroll step with the list's layout, and the scene's sync
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/core/browse_rows.h"
#include "app/core/router.h"
#include "app/views/views.h"
#include "app/core/sources.h"
#include "music/hash.h"
#include "player/player.h"
#include "synthetic_catalog.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name && root->isVisible()) return root;
  for (QQuickItem* c : root->childItems()) {
    if (QQuickItem* found = findNamed(c, name)) return found;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-browsebench-" + randomHex(6));
  fs::create_directories(root / "data");
  double callMs = 0, layoutMs = 0, itemsMs = 0, openMs = -1;
  std::vector<double> gaps, ui;
  {
    auto app = std::make_unique<app::App>(bench::silentOptions(root));
    app->ready();
    QQuickWindow* win = app->win();
    win->resize(1180, 780);
    if (!QTest::qWaitForWindowExposed(win)) return 1;
    // The boot's rescan of no folders ends first; then the catalog goes in.
    QTest::qWait(500);
    static_cast<bench::benchSource*>(app->sources()->local().get())->use(local::buildCatalog(bench::syntheticEntries()));
    Q_EMIT app->sources()->localMusicChanged();

    {
      // Medians of a few runs: the machine's other work shows in one.
      std::vector<double> calls, layouts, items;
      std::shared_ptr<const music::Browse> shared;
      for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        Result<music::Browse> page = app->sources()->local()->Browse("songs");
        calls.push_back(t.nsecsElapsed() / 1e6);
        if (!page) return 1;
        shared = std::make_shared<const music::Browse>(std::move(*page));
      }
      for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        app::BrowseRowModel model;
        model.setPage(shared, "songs", app->sources()->current());
        layouts.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        (void)app::browseItems(shared, "songs");
        items.push_back(t.nsecsElapsed() / 1e6);
      }
      callMs = bench::at(calls, 0.5);
      layoutMs = bench::at(layouts, 0.5);
      itemsMs = bench::at(items, 0.5);
    }

    QQuickItem* songs = nullptr;
    bench::spin([&] { return (songs = findNamed(win->contentItem(), QStringLiteral("Songs"))) != nullptr; });
    bench::spinFor(500);
    if (!songs) {
      std::fprintf(stderr, "no Songs button\n");
      return 1;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 clickedAt = -1, shownAt = -1;
    auto frames = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      if (clickedAt >= 0 && shownAt < 0 && findNamed(win->contentItem(), QStringLiteral("row0"))) shownAt = clock.nsecsElapsed();
    });
    const QPoint at = songs->mapToScene(QPointF(songs->width() / 2, songs->height() / 2)).toPoint();
    clickedAt = clock.nsecsElapsed();
    QTest::mouseClick(win, Qt::LeftButton, {}, at);
    bench::spin([&] { return shownAt >= 0; }, 60000);
    QObject::disconnect(frames);
    if (shownAt >= 0) openMs = (shownAt - clickedAt) / 1e6;
    bench::spinFor(800);

    QQuickItem* list = findNamed(win->contentItem(), QStringLiteral("browseRows"));
    if (!list) {
      std::fprintf(stderr, "no browse rows\n");
      return 1;
    }
    const auto bottom = [&] {
      return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
             list->property("bottomMargin").toDouble() - list->height();
    };
    qint64 last = -1;
    std::atomic<qint64> syncStart{-1};
    double stepMs = 0;
    bool done = false;
    // The songs page is 5.4 million pixels tall, 90,000 frames at 60 px:
    // every hundredth step jumps 100,000 px on (a drag of the scroll bar),
    // so the scroll crosses the whole list in about 5,000 frames.
    int steps = 0;
    QObject::connect(
        win, &QQuickWindow::beforeSynchronizing, win, [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(
        win, &QQuickWindow::afterSynchronizing, win,
        [&] {
          const qint64 s = syncStart.load();
          if (s >= 0 && !done) ui.push_back(stepMs + (clock.nsecsElapsed() - s) / 1e6);
        },
        Qt::DirectConnection);
    std::function<void()> step = [&] {
      const double y = list->property("contentY").toDouble();
      if (y >= bottom() - 0.5) {
        done = true;
        return;
      }
      QElapsedTimer t;
      t.start();
      const double by = ++steps % 100 == 0 ? 100000 : 60;
      list->setProperty("contentY", std::min(bottom(), y + by));
      QMetaObject::invokeMethod(list, "forceLayout");
      stepMs = t.nsecsElapsed() / 1e6;
    };
    QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0 && !done) gaps.push_back((now - last) / 1e6);
      last = now;
      if (!done) QMetaObject::invokeMethod(win, step, Qt::QueuedConnection);
    });
    step();
    win->update();
    bench::spin([&] { return done; }, 600000);
  }
  std::printf("browse_call_ms %.1f\n", callMs);
  std::printf("layout_ms %.1f\n", layoutMs);
  std::printf("layout_items_ms %.1f\n", itemsMs);
  std::printf("open_ms %.1f\n", openMs);
  std::printf("frame_p95_ms %.2f\n", bench::at(gaps, 0.95));
  std::printf("ui_p95_ms %.2f\n", bench::at(ui, 0.95));
  std::printf("frames %zu\n", gaps.size());
  fs::remove_all(root);
  return 0;
}
