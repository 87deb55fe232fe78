// The queue wall with 2,000 songs, each with a cover of its own, in the
// main window at 1180 × 780 while playing. The covers are fetched once
// before measuring. It drags the wall across the whole grid and back, then
// wheels it across, 60 px a step, each step sent as soon as the last frame
// is out, then leaves it alone for three seconds while the rows sway, and
// prints:
//   tiles_max, visible_max        the most tiles alive at once, and the most
//                                 tiles that can be seen at once (partly)
//   drag_median_ms, drag_p95_ms, drag_worst_ms, drag_frames
//   sway_median_ms, sway_p95_ms, sway_worst_ms, sway_frames
// the time between frames, and
//   step_median_ms, step_p95_ms, step_worst_ms
// the UI thread's time to take one drag or wheel step (moving the plane and
// renumbering, building or hiding tiles), which a software rasteriser does
// not slow. Run under xvfb-run (the frame figures are then llvmpipe's).
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "music/hash.h"
#include "player/null_output.h"
#include "player/player.h"
#include "player/stream.h"
#include "window_bench.h"
#include "app/views/nowplaying/wall.h"
#include "app/views/nowplaying/wall_plane.h"
#include "app/views/nowplaying/wall_state.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;
using bench::at;
using bench::spin;
using bench::spinFor;

namespace {

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void mouse(QWindow* win, QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
  QMouseEvent e(type, p, win->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QCoreApplication::sendEvent(win, &e);
}

void wheel(QWindow* win, QPointF p, QPoint pixels) {
  QWheelEvent e(p, win->mapToGlobal(p), pixels, pixels, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(win, &e);
}

// The tiles alive: the built cells of the built rows.
int tilesAlive(QQuickItem* plane) {
  int n = 0;
  for (QQuickItem* row : plane->childItems())
    for (QQuickItem* cell : row->childItems())
      if (cell->property("item").value<QObject*>() != nullptr) ++n;
  return n;
}

// Tiles that can be seen, in part, with the plane at `origin`.
int tilesSeen(const app::wallLayout& l, QPointF origin, double w, double h, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const QPointF c = l.cell(i) + origin;
    if (c.x() + app::kWallTile > 0 && c.x() < w && c.y() + app::kWallTile > 0 && c.y() < h) ++n;
  }
  return n;
}

// The wall's plane, searched through the item tree.
app::WallPlane* findPlane(QQuickItem* item) {
  if (auto* p = qobject_cast<app::WallPlane*>(item)) return p;
  for (QQuickItem* c : item->childItems())
    if (auto* p = findPlane(c)) return p;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-wallbench-");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  QQuickWindow* win = bench::openWindow(*app);

  constexpr int kSongs = 2000;
  std::vector<music::Track> queue;
  for (int i = 0; i < kSongs; ++i) {
    const fs::path cover = root / "covers" / ("c" + std::to_string(i) + ".png");
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((i * 29) % 360, 160, 200));
    picture.save(QString::fromStdString(cover.string()));
    music::Track t;
    t.ID = "s" + std::to_string(i);
    t.Name = "Song " + std::to_string(i);
    music::Artist artist;
    artist.Name = "Artist " + std::to_string(i % 50);
    t.Artists = {artist};
    t.Album.Name = "Album";
    t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(cover.string())).toString().toStdString();
    t.Duration = 600000;
    queue.push_back(std::move(t));
  }
  app->pl()->PlayQueue(queue, 0);
  spin([&] { return app->ps()->hasTrack() && app->ps()->playing(); });
  app->nowPlaying()->setPane(6);
  app->nowPlaying()->setOpen(true);
  spin([&] { return app->nowPlaying()->t() >= 1 && findPlane(win->contentItem()) != nullptr; });
  spinFor(500);
  auto* plane = findPlane(win->contentItem());
  if (!plane) {
    std::fprintf(stderr, "no wall\n");
    return 1;
  }
  const app::wallLayout layout = plane->layout();
  const double w = plane->areaWidth(), h = plane->areaHeight();
  const QRectF range = layout.bounds;
  const double wallTop = app::wallPaneFor(780).wallTop;
  // Where the pointer drags: the middle of the wall.
  const QPointF grip(590, wallTop + h / 2);

  bool measuring = false;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  std::vector<double>* gaps = nullptr;
  // The UI thread's time per measured step.
  std::vector<double>* steps = nullptr;
  const auto timed = [&](const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    if (steps) steps->push_back(t.nsecsElapsed() / 1e6);
  };
  std::function<void()> step;
  int tilesMax = 0, seenMax = 0;
  QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (measuring && last >= 0 && gaps) gaps->push_back((now - last) / 1e6);
    last = now;
    if (!measuring) return;
    tilesMax = std::max(tilesMax, tilesAlive(plane));
    seenMax = std::max(seenMax, tilesSeen(layout, plane->origin(), w, h, kSongs));
    // The next step goes out as soon as this frame is.
    if (step) QMetaObject::invokeMethod(win, step, Qt::QueuedConnection);
  });

  // Drags the grid from its current offset to `to`, 60 px a frame.
  const auto dragTo = [&](QPointF to) {
    const QPointF from = plane->origin();
    const int n = std::max(1, static_cast<int>(std::hypot(to.x() - from.x(), to.y() - from.y()) / 60));
    int i = 0;
    QPointF pointer = grip;
    mouse(win, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    bool done = false;
    step = [&, from, to, n]() mutable {
      if (++i > n) {
        mouse(win, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
        step = nullptr;
        done = true;
        return;
      }
      const QPointF target = from + (to - from) * (static_cast<double>(i) / n);
      pointer = grip + (target - from);
      timed([&] { mouse(win, QEvent::MouseMove, pointer, Qt::LeftButton); });
    };
    step();
    spin([&] { return done; }, 60000);
  };
  // Wheels the grid across by `delta` px a frame.
  const auto wheelBy = [&](QPoint delta, int frames) {
    int i = 0;
    bool done = false;
    step = [&, delta, frames] {
      if (++i > frames) {
        step = nullptr;
        done = true;
        return;
      }
      timed([&] { wheel(win, grip, delta); });
    };
    step();
    spin([&] { return done; }, 60000);
  };

  // Fetch every cover once, so that the measured passes find them cached.
  const auto sweep = [&] {
    for (double y = range.bottom(); y >= range.top() - 1; y -= h) {
      dragTo({range.right(), y});
      dragTo({range.left(), y});
    }
    dragTo({range.right(), range.bottom()});
  };
  measuring = true;
  std::vector<double> warm;
  gaps = &warm;
  sweep();
  spinFor(1500);

  std::vector<double> drag, stepTimes;
  gaps = &drag;
  steps = &stepTimes;
  last = -1;
  sweep();
  const int wheels = static_cast<int>(range.height() / 60) + 1;
  wheelBy({0, -60}, wheels);
  wheelBy({-60, 0}, static_cast<int>(range.width() / 60) + 1);
  wheelBy({0, 60}, wheels);

  steps = nullptr;

  // Only the sway moves.
  spinFor(1200);
  std::vector<double> sway;
  gaps = &sway;
  last = -1;
  spinFor(3000);
  measuring = false;

  std::printf("tiles_max %d\n", tilesMax);
  std::printf("visible_max %d\n", seenMax);
  std::printf("grid %d x %d\n", layout.cols, layout.rows);
  std::printf("drag_median_ms %.2f\n", at(drag, 0.5));
  std::printf("drag_p95_ms %.2f\n", at(drag, 0.95));
  std::printf("drag_worst_ms %.2f\n", worst(drag));
  std::printf("drag_frames %zu\n", drag.size());
  std::printf("sway_median_ms %.2f\n", at(sway, 0.5));
  std::printf("sway_p95_ms %.2f\n", at(sway, 0.95));
  std::printf("sway_worst_ms %.2f\n", worst(sway));
  std::printf("sway_frames %zu\n", sway.size());
  std::printf("step_median_ms %.2f\n", at(stepTimes, 0.5));
  std::printf("step_p95_ms %.2f\n", at(stepTimes, 0.95));
  std::printf("step_worst_ms %.2f\n", worst(stepTimes));
  app.reset();
  fs::remove_all(root);
  return 0;
}
