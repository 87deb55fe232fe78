// The peek drawer at 1180×780 over an album page of song rows, on an artist
// with 500 songs and 100 albums over covers on disk: 20 rounds of a click on
// a row's artist link, a drill into an album, a step back and the close
// button. The first round loads the pages and reads the covers; later rounds
// find them cached. Prints, each as `name value`:
//   open_to_content_ms  median over the cached rounds: the click on the
//                       link to the first frame that shows the artist
//   open_to_content_worst_ms  the slowest of them
//   frame_median_ms, frame_p95_ms, frame_worst_ms  the time between frames
//                       while the drawer slides in and out (llvmpipe)
//   ui_p95_ms           95th percentile of the UI thread's own time per
//                       frame meanwhile: its CPU time between animation
//                       ticks (the click's work included) and the scene's sync
//   ui_worst_ms         the slowest of them
//   ui_sync_p95_ms      of which the scene's sync, its 95th percentile
//   frames              the frames measured
// Run under xvfb-run: Xvfb has no vertical blank, so frames come as fast as
// the renderer allows while something moves.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/peek.h"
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

constexpr int kRounds = 20, kSongs = 500, kAlbums = 100, kCovers = 60;

bool shown(QQuickItem* root, const char* name) {
  QQuickItem* it = bench::findNamed(root, name);
  if (it == nullptr) return false;
  for (QQuickItem* p = it; p != nullptr; p = p->parentItem()) {
    if (!p->isVisible()) return false;
  }
  return true;
}

QPoint centre(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-peekbench-");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  QQuickWindow* win = bench::openWindow(*app);
  if (!QTest::qWaitForWindowExposed(win)) {
    std::fprintf(stderr, "peek_bench: no window\n");
    return 1;
  }

  const std::vector<std::string> covers = bench::writeCovers(root / "covers", kCovers, 300, 37, 140, 200);
  music::Artist ann;
  ann.ID = "ann";
  ann.Name = "Ann Lee";
  ann.ImageURL = covers[0];
  const auto album = [&](int i) {
    music::Album a;
    a.ID = "al" + std::to_string(i);
    a.Name = "Record number " + std::to_string(i);
    a.Artists = {ann};
    a.Released = std::to_string(1970 + i % 50) + "-03-01";
    a.ImageURL = covers[static_cast<size_t>(i % kCovers)];
    return a;
  };
  const auto song = [&](const std::string& id, int n, const music::Album& on) {
    music::Track t;
    t.ID = id;
    t.Source = "bench";
    t.Name = "Song number " + std::to_string(n);
    t.Artists = {ann};
    t.Album = on;
    t.Duration = 150'000 + n * 731 % 90'000;
    return t;
  };
  music::ArtistPage artist;
  artist.Artist = ann;
  for (int i = 0; i < kAlbums; ++i) artist.Albums.push_back(album(i));
  for (int i = 0; i < kSongs; ++i) artist.Tracks.push_back(song("s" + std::to_string(i), i, album(i % kAlbums)));
  music::AlbumPage drilled;
  drilled.Album = album(0);
  for (int i = 0; i < 14; ++i) drilled.Tracks.push_back(song("d" + std::to_string(i), i, drilled.Album));
  music::AlbumPage behind;
  behind.Album = album(1);
  behind.Album.ID = "page";
  for (int i = 0; i < 30; ++i) behind.Tracks.push_back(song("p" + std::to_string(i), i, behind.Album));

  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"album", "artist"});
  src->artist("ann", artist);
  src->album("al0", drilled);
  src->album("page", behind);
  app::Library* lib = app->sources()->add(src);
  app::route page;
  page.page = app::Page::Album;
  page.src = lib->id;
  page.id = "page";
  app->router().open(page);
  QQuickItem* top = win->contentItem();
  bench::spin([&] { return shown(top, "row1"); });
  bench::spinFor(800);
  QQuickItem* links = bench::findNamed(bench::findNamed(top, "row1"), "artistLinks");
  if (links == nullptr) {
    std::fprintf(stderr, "peek_bench: no artist link in the song rows\n");
    return 1;
  }
  app::Peek* peek = app->peek();

  // The frames of the slides: on while the drawer moves in or out.
  QElapsedTimer clock;
  clock.start();
  bool sliding = false;
  double lastSwap = -1, cpuBefore = -1;
  std::atomic<double> syncMs{0};
  std::atomic<qint64> syncStart{0};
  std::vector<double> gaps, ui, syncs;
  QObject::connect(win, &QQuickWindow::afterAnimating, win, [&] {
    const double cpu = bench::threadCpuMs();
    if (sliding && cpuBefore >= 0) {
      ui.push_back(cpu - cpuBefore + syncMs.load());
      syncs.push_back(syncMs.load());
    }
    cpuBefore = sliding ? cpu : -1;
    if (sliding) win->update();
  });
  QObject::connect(
      win, &QQuickWindow::beforeSynchronizing, win, [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
  QObject::connect(
      win, &QQuickWindow::afterSynchronizing, win,
      [&] { syncMs = static_cast<double>(clock.nsecsElapsed() - syncStart.load()) / 1e6; }, Qt::DirectConnection);
  std::atomic<bool> measuring{false};
  std::vector<double> swapGaps;
  QObject::connect(
      win, &QQuickWindow::frameSwapped, win,
      [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (measuring.load() && lastSwap >= 0) swapGaps.push_back(now - lastSwap);
        lastSwap = measuring.load() ? now : -1;
      },
      Qt::DirectConnection);
  // Starts measuring at an action: its own work counts in the first frame.
  const auto startSlide = [&] {
    sliding = true;
    cpuBefore = bench::threadCpuMs();
    lastSwap = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    measuring = true;
  };
  const auto stopSlide = [&] {
    measuring = false;
    sliding = false;
    if (qEnvironmentVariableIsSet("PEEK_BENCH_DEBUG")) {
      static size_t seen = 0;
      std::fprintf(stderr, "slide:");
      for (size_t i = seen; i < ui.size(); ++i) std::fprintf(stderr, " %.1f", ui[i]);
      std::fprintf(stderr, " | gaps:");
      for (double g : swapGaps) std::fprintf(stderr, " %.0f", g);
      std::fprintf(stderr, "\n");
      seen = ui.size();
    }
    bench::spinFor(30);
    gaps.insert(gaps.end(), swapGaps.begin(), swapGaps.end());
    swapGaps.clear();
  };
  const auto drawerAtRest = [&] {
    QQuickItem* d = bench::findNamed(top, "peek-drawer");
    return d != nullptr && d->opacity() == 1 && std::abs(d->x() + d->width() + 14 - win->width()) < 0.01;
  };

  std::vector<double> opens;
  for (int round = 0; round < kRounds; ++round) {
    // Open: the click on the link, then the first frame with the artist.
    qint64 clickedAt = -1, contentAt = -1;
    auto first = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      if (clickedAt >= 0 && contentAt < 0 && shown(top, "peekArtist")) contentAt = clock.nsecsElapsed();
    });
    QTest::mouseMove(win, links->mapToScene(QPointF(4, links->height() / 2)).toPoint());
    bench::spinFor(50);
    startSlide();
    clickedAt = clock.nsecsElapsed();
    QTest::mouseClick(win, Qt::LeftButton, {}, links->mapToScene(QPointF(4, links->height() / 2)).toPoint());
    bench::spin([&] { return contentAt >= 0 && drawerAtRest(); }, 30000);
    stopSlide();
    QObject::disconnect(first);
    if (!peek->isOpen() || contentAt < 0) {
      std::fprintf(stderr, "peek_bench: the drawer did not open on the artist\n");
      return 1;
    }
    if (round > 0) opens.push_back(static_cast<double>(contentAt - clickedAt) / 1e6);
    bench::spinFor(100);

    // Drill into the first album and back.
    peek->drillPeek(lib->qid(), "album", "al0", "Record number 0", "");
    bench::spin([&] { return shown(top, "peekAlbum"); });
    bench::spinFor(100);
    QQuickItem* back = bench::findNamed(top, "peek-back");
    if (back == nullptr) {
      std::fprintf(stderr, "peek_bench: no back button after the drill\n");
      return 1;
    }
    QTest::mouseClick(win, Qt::LeftButton, {}, centre(back));
    bench::spin([&] { return peek->depth() == 0 && shown(top, "peekArtist"); });
    bench::spinFor(100);

    // Close with the button: the slide out until the drawer hides.
    QQuickItem* close = bench::findNamed(top, "peek-close");
    startSlide();
    QTest::mouseClick(win, Qt::LeftButton, {}, centre(close));
    bench::spin([&] { return !shown(top, "peek-overlay"); }, 30000);
    stopSlide();
    bench::spinFor(100);
  }

  std::printf("open_to_content_ms %.1f\n", bench::at(opens, 0.5));
  std::printf("open_to_content_worst_ms %.1f\n", bench::at(opens, 1));
  std::printf("frame_median_ms %.2f\n", bench::at(gaps, 0.5));
  std::printf("frame_p95_ms %.2f\n", bench::at(gaps, 0.95));
  std::printf("frame_worst_ms %.2f\n", bench::at(gaps, 1));
  std::printf("ui_p95_ms %.2f\n", bench::at(ui, 0.95));
  std::printf("ui_worst_ms %.2f\n", bench::at(ui, 1));
  std::printf("ui_sync_p95_ms %.2f\n", bench::at(syncs, 0.95));
  std::printf("frames %zu\n", gaps.size());
  app.reset();
  fs::remove_all(root);
  return 0;
}
