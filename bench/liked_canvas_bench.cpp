// The liked-songs canvas at 1180×780 (then 2560×1440) over a scripted
// source whose first page holds 10,000 songs over 120 covers on disk, each
// read once before measuring. Scripted drags, flings, wheel steps and spins
// move the plane. Prints, each as `name value`:
//   build_ms            route change to the first frame that shows covers
//   rebuild_ms          the canvas's rebuild after the list's revision bump
//   live_tiles, pool    the covers alive, and the pool the window needs
//   cover_builds_per_s  slots given another cell a second while moving
//   idle_frames_per_s   frames a second with the canvas at rest, paused
//   frame_p95_ms        95th percentile of the time between frames while
//                       moving (llvmpipe's under xvfb-run)
//   ui_p95_ms           95th percentile of the UI thread's own time a frame
// and the same moving figures at 2560×1440 with a `_big` suffix.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/core/library.h"
#include "app/core/player_state.h"
#include "app/core/router.h"
#include "app/views/browse/liked_canvas.h"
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

app::LikedCanvas* findCanvas(QQuickItem* item) {
  if (!item) return nullptr;
  if (auto* c = qobject_cast<app::LikedCanvas*>(item)) return c;
  for (QQuickItem* child : item->childItems())
    if (auto* c = findCanvas(child)) return c;
  return nullptr;
}

int tilesIn(QQuickItem* root) {
  if (!root) return 0;
  int n = root->objectName() == QLatin1String("canvas-tile") ? 1 : 0;
  for (QQuickItem* c : root->childItems()) n += tilesIn(c);
  return n;
}

void mouse(QWindow* win, QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
  QMouseEvent e(type, p, win->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QCoreApplication::sendEvent(win, &e);
}

void wheel(QWindow* win, QPointF p, QPoint pixels) {
  QWheelEvent e(p, win->mapToGlobal(p), pixels, {}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(win, &e);
}

struct moving {
  bench::FrameSamples s;
  double buildsPerS = 0;
};

// Drags, flings, wheel steps and spins for a few seconds, one scripted
// input a frame.
moving move(QQuickWindow* win, app::LikedCanvas* c) {
  const QPointF mid = c->mapToScene(QPointF(c->width() / 2, c->height() / 2));
  int frame = 0;
  QPointF pointer = mid;
  const long long before = c->slotModel()->builds();
  QElapsedTimer t;
  t.start();
  moving out;
  out.s = bench::sampleFrames(win, 6000, [&] {
    const int phase = frame++ % 240;
    if (phase < 60) {  // a slow drag to the left and up
      if (phase == 0) mouse(win, QEvent::MouseButtonPress, pointer = mid, Qt::LeftButton);
      pointer += QPointF(-14, -6);
      mouse(win, QEvent::MouseMove, pointer, Qt::LeftButton);
      if (phase == 59) mouse(win, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    } else if (phase < 90) {  // a fling: a few fast moves, then the glide
      if (phase == 60) mouse(win, QEvent::MouseButtonPress, pointer = mid, Qt::LeftButton);
      if (phase < 66) {
        pointer += QPointF(60, 30);
        mouse(win, QEvent::MouseMove, pointer, Qt::LeftButton);
      }
      if (phase == 66) mouse(win, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    } else if (phase < 150) {  // wheel steps
      if (phase % 3 == 0) wheel(win, mid, QPoint(phase % 2 ? 40 : -30, -50));
    } else if (phase == 150) {
      c->spin();
    }
  });
  out.buildsPerS = static_cast<double>(c->slotModel()->builds() - before) / (t.nsecsElapsed() / 1e9);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-canvasbench-" + randomHex(6));
  fs::create_directories(root / "data");
  fs::create_directories(root / "covers");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  app->ready();
  QQuickWindow* win = app->win();
  win->resize(1180, 780);

  constexpr int kSongs = 10000, kCovers = 120;
  const std::vector<std::string> covers = bench::writeCovers(root / "covers", kCovers, 400);
  music::Page first;
  for (int i = 0; i < kSongs; ++i) {
    music::Track t;
    t.ID = "s" + std::to_string(i);
    t.Source = "bench";
    t.Name = "Song number " + std::to_string(i);
    music::Artist artist;
    artist.Name = "Artist " + std::to_string(i % 80);
    t.Artists = {artist};
    t.Album.Name = "Album";
    t.Album.ImageURL = covers[static_cast<size_t>(i % kCovers)];
    t.Duration = 600000;
    first.Tracks.push_back(std::move(t));
  }
  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"liked"});
  src->liked(first);
  app::Library* lib = app->sources()->add(src);
  app::route home;
  home.src = lib->id;
  app->router().open(home);
  bench::spinFor(500);

  app::route liked;
  liked.page = app::Page::Liked;
  liked.src = lib->id;
  QElapsedTimer clock;
  clock.start();
  // The first visit loads the page; the measured one finds it held.
  app->router().open(liked);
  bench::spin([&] { return findCanvas(win->contentItem()) != nullptr; });
  bench::spinFor(1500);
  app->router().open(home);
  bench::spinFor(500);
  qint64 openedAt = -1, shownAt = -1;
  auto frames = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
    if (openedAt >= 0 && shownAt < 0 && tilesIn(win->contentItem()) > 0) shownAt = clock.nsecsElapsed();
  });
  openedAt = clock.nsecsElapsed();
  app->router().open(liked);
  bench::spin([&] { return shownAt >= 0; });
  QObject::disconnect(frames);
  const double buildMs = shownAt < 0 ? -1 : (shownAt - openedAt) / 1e6;
  app::LikedCanvas* c = findCanvas(win->contentItem());
  if (!c) {
    std::fprintf(stderr, "no canvas\n");
    return 1;
  }
  bench::spinFor(500);

  QElapsedTimer t;
  t.start();
  lib->bumpLiked();
  const double rebuildMs = t.nsecsElapsed() / 1e6;

  // Every cover read once, then the idle window. The spin started a song:
  // pause it, so the player bar's clock does not count as the canvas's.
  move(win, c);
  bench::spin([&] { return c->atRest(); });
  if (app->ps()->playing()) app->pl()->TogglePlay();
  bench::spin([&] { return !app->ps()->playing(); }, 3000);
  bench::spinFor(1500);
  int idleFrames = 0;
  auto idle = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] { ++idleFrames; });
  bench::spinFor(2000);
  QObject::disconnect(idle);

  const moving small = move(win, c);
  const int live = tilesIn(c);
  const int pool = c->poolCols() * c->poolRows();
  bench::spin([&] { return c->atRest(); });

  win->resize(2560, 1440);
  bench::spin([&] { return c->poolCols() * c->poolRows() > pool; }, 3000);
  bench::spinFor(800);
  move(win, c);
  const moving big = move(win, c);
  const int liveBig = tilesIn(c);
  const int poolBig = c->poolCols() * c->poolRows();

  std::printf("build_ms %.1f\n", buildMs);
  std::printf("rebuild_ms %.2f\n", rebuildMs);
  std::printf("live_tiles %d\n", live);
  std::printf("pool %d\n", pool);
  std::printf("cover_builds_per_s %.0f\n", small.buildsPerS);
  std::printf("idle_frames_per_s %.1f\n", idleFrames / 2.0);
  std::printf("frame_p95_ms %.2f\n", bench::at(small.s.frames, 0.95));
  std::printf("ui_p95_ms %.2f\n", bench::at(small.s.ui, 0.95));
  std::printf("frames %zu\n", small.s.frames.size());
  std::printf("live_tiles_big %d\n", liveBig);
  std::printf("pool_big %d\n", poolBig);
  std::printf("cover_builds_per_s_big %.0f\n", big.buildsPerS);
  std::printf("frame_p95_ms_big %.2f\n", bench::at(big.s.frames, 0.95));
  std::printf("ui_p95_ms_big %.2f\n", bench::at(big.s.ui, 0.95));
  app.reset();
  fs::remove_all(root);
  return 0;
}
