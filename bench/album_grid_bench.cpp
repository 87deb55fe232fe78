// The saved-albums page at 1180×780 over a scripted source whose first page
// holds 3,000 albums over 120 covers on disk (each read once, in the first
// rows): the page is opened from the home page, then scrolled top to bottom
// 60 px a frame. Prints, each as `name value`:
//   open_ms       route change to the first frame that shows cards
//   open_build_ms of which the route change itself (the page and its rows)
//   open_warm_ms  the same for a second open, after going home (the first
//                 also makes the covers' shaders for the process)
//   open_warm_build_ms
//   live_cards    most album cards alive at once while scrolling
//   frame_p95_ms  95th percentile of the time between frames while scrolling
//   ui_p95_ms     95th percentile of the UI thread's own time per frame: the
//                 scroll step with the list's layout, and the scene's sync
//   ui_step_p95_ms, ui_sync_p95_ms  the two parts apart
//   cards_in_view the cards at least partly in view at the top, for comparison
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/core/library_pages.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "music/hash.h"
#include "support/fake_source.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems()) {
    if (QQuickItem* found = findNamed(c, name)) return found;
  }
  return nullptr;
}

// The cards whose box meets the list's visible part.
int cardsSeen(QQuickItem* root, QQuickItem* list) {
  if (!root) return 0;
  int n = 0;
  if (root->objectName().startsWith(QLatin1String("album-")) && root->isVisible()) {
    const QRectF box = root->mapRectToItem(list, QRectF(0, 0, root->width(), root->height()));
    if (box.bottom() > 0 && box.top() < list->height()) n = 1;
  }
  for (QQuickItem* c : root->childItems()) n += cardsSeen(c, list);
  return n;
}

int cardsIn(QQuickItem* root) {
  if (!root) return 0;
  int n = root->objectName().startsWith(QLatin1String("album-")) && root->isVisible() ? 1 : 0;
  for (QQuickItem* c : root->childItems()) n += cardsIn(c);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-gridbench-");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  QQuickWindow* win = bench::openWindow(*app);

  constexpr int kAlbums = 3000, kCovers = 120;
  const std::vector<std::string> covers = bench::writeCovers(root / "covers", kCovers, 300);
  music::AlbumList first;
  for (int i = 0; i < kAlbums; ++i) {
    music::Album a;
    a.ID = "al" + std::to_string(i);
    a.Name = "Album number " + std::to_string(i);
    music::Artist artist;
    artist.ID = "ar" + std::to_string(i % 80);
    artist.Name = "Artist " + std::to_string(i % 80);
    a.Artists = {artist};
    a.Released = std::to_string(1960 + i % 60) + "-01-01";
    a.ImageURL = covers[static_cast<size_t>(i % kCovers)];
    first.Albums.push_back(std::move(a));
  }
  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"album", "savedAlbums"});
  src->savedAlbums(first);
  app::Library* lib = app->sources()->add(src);
  app::route home;
  home.src = lib->id;
  app->router().open(home);
  app->libraryPages()->loadSavedAlbums(lib);
  bench::spin([&] { return lib->savedAlbumsPaged.loaded; });
  bench::spinFor(500);

  QElapsedTimer clock;
  clock.start();
  // The route change, then the first frame whose scene holds a card.
  app::route saved;
  saved.page = app::Page::SavedAlbums;
  saved.src = lib->id;
  // Returns the time from the route change to the first frame with cards,
  // and the route change's own time.
  const auto openOnce = [&]() -> std::pair<double, double> {
    qint64 openedAt = -1, shownAt = -1;
    auto frames = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      if (openedAt >= 0 && shownAt < 0 && cardsIn(win->contentItem()) > 0) shownAt = clock.nsecsElapsed();
    });
    openedAt = clock.nsecsElapsed();
    app->router().open(saved);
    const double built = (clock.nsecsElapsed() - openedAt) / 1e6;
    bench::spin([&] { return shownAt >= 0; });
    QObject::disconnect(frames);
    return {shownAt < 0 ? -1 : (shownAt - openedAt) / 1e6, built};
  };
  // The first open also makes the covers' shaders for the process; the
  // second, after going home, is what every later open costs.
  const auto [openMs, builtMs] = openOnce();
  bench::spinFor(500);
  app->router().open(home);
  bench::spinFor(800);
  const auto [openWarmMs, builtWarmMs] = openOnce();
  bench::spinFor(300);

  auto* list = qobject_cast<QQuickItem*>(findNamed(win->contentItem(), QStringLiteral("savedAlbumsPage")));
  if (!list) {
    std::fprintf(stderr, "no saved-albums page\n");
    return 1;
  }
  const auto bottom = [&] {
    return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
           list->property("bottomMargin").toDouble() - list->height();
  };
  bench::spinFor(800);
  const int inView = cardsSeen(list, list);
  if (qEnvironmentVariableIsSet("GRID_BENCH_DEBUG")) {
    auto* content = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* c : content->childItems())
      std::fprintf(stderr, "row y %.0f h %.0f visible %d cards %d\n", c->y(), c->height(), c->isVisible(), cardsIn(c));
    std::fprintf(stderr, "contentY %.0f height %.0f\n", list->property("contentY").toDouble(), list->height());
  }

  std::vector<double> gaps, ui, steps, syncs;
  int liveMax = 0;
  qint64 last = -1;
  std::atomic<qint64> syncStart{-1};
  double stepMs = 0;
  bool done = false;
  QObject::connect(
      win, &QQuickWindow::beforeSynchronizing, win, [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
  QObject::connect(
      win, &QQuickWindow::afterSynchronizing, win,
      [&] {
        const qint64 s = syncStart.load();
        if (s < 0 || done) return;
        const double sync = (clock.nsecsElapsed() - s) / 1e6;
        ui.push_back(stepMs + sync);
        steps.push_back(stepMs);
        syncs.push_back(sync);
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
    list->setProperty("contentY", std::min(bottom(), y + 60));
    QMetaObject::invokeMethod(list, "forceLayout");
    stepMs = t.nsecsElapsed() / 1e6;
    liveMax = std::max(liveMax, cardsIn(list));
  };
  QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0 && !done) gaps.push_back((now - last) / 1e6);
    last = now;
    if (!done) QMetaObject::invokeMethod(win, step, Qt::QueuedConnection);
  });
  step();
  win->update();
  bench::spin([&] { return done; }, 300000);

  std::printf("open_ms %.1f\n", openMs);
  std::printf("open_build_ms %.1f\n", builtMs);
  std::printf("open_warm_ms %.1f\n", openWarmMs);
  std::printf("open_warm_build_ms %.1f\n", builtWarmMs);
  std::printf("live_cards %d\n", liveMax);
  std::printf("cards_in_view %d\n", inView);
  std::printf("frame_p95_ms %.2f\n", bench::at(gaps, 0.95));
  std::printf("frame_median_ms %.2f\n", bench::at(gaps, 0.5));
  std::printf("ui_p95_ms %.2f\n", bench::at(ui, 0.95));
  std::printf("ui_median_ms %.2f\n", bench::at(ui, 0.5));
  std::printf("ui_step_p95_ms %.2f\n", bench::at(steps, 0.95));
  std::printf("ui_sync_p95_ms %.2f\n", bench::at(syncs, 0.95));
  std::printf("frames %zu\n", gaps.size());
  app.reset();
  fs::remove_all(root);
  return 0;
}
