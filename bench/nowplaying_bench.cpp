// The now-playing view under motion, in the main window at 1180 × 780 with a
// cached cover, growing from the bar cover. It opens and closes the view 20
// times, then opens it and pulls it closed 20 times, and prints:
//   frame_median_ms, p95_ms, worst_ms  the time between frames during motion
//   frames                             how many frames that was
//   still_fps                          frames a second while open, paused, still
// Run under xvfb-run (the figures are then llvmpipe's).
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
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
#include "app/views/nowplaying/np_layer_state.h"

// One frameSwapped handler supplies both kinds of figure: it counts each swap in `frames`, and
// while `motion` has `measuring` set it also records the gap since the previous swap. The track is
// loaded and paused first, then one unmeasured open and close precedes the timed rounds. That
// first opening also yields the layer object, whose press, move and release drive the pulls.
Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;
using bench::at;
using bench::spin;
using bench::spinFor;

int main(int argc, char** argv) {
  // Qt reads this attribute when the application object is built, so it must be set first.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-npbench-" + randomHex(6));
  fs::create_directories(root / "data");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  app->ready();
  app->editSettings().growFromCover = true;
  Q_EMIT app->settingsChanged();
  QQuickWindow* win = app->win();
  win->resize(1180, 780);

  const fs::path cover = root / "cover.png";
  QImage picture(600, 600, QImage::Format_RGB32);
  picture.fill(QColor(70, 110, 190));
  picture.save(QString::fromStdString(cover.string()));
  music::Track t;
  t.ID = "bench";
  t.Name = "Bench Song";
  music::Artist artist;
  artist.Name = "Bench Artist";
  t.Artists = {artist};
  t.Album.Name = "Bench Album";
  t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(cover.string())).toString().toStdString();
  t.Duration = 600000;
  app->pl()->PlayQueue({t}, 0);
  spin([&] { return app->ps()->hasTrack() && !app->ps()->loading(); });
  // TogglePlay flips the state, so it is called only while playing; otherwise it would start the
  // track.
  if (app->pl()->Playing()) app->pl()->TogglePlay();
  spin([&] { return !app->ps()->playing(); });

  // The cover is cached before measuring.
  app->nowPlaying()->setOpen(true);
  spin([&] { return app->nowPlaying()->t() >= 1; });
  spinFor(500);
  auto* layer = win->findChild<app::NpLayerState*>();
  if (!layer) {
    std::fprintf(stderr, "no now-playing layer\n");
    return 1;
  }
  app->nowPlaying()->setOpen(false);
  spin([&] { return !layer->mounted(); });

  bool measuring = false;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  int frames = 0;
  std::vector<double> gaps;
  QObject::connect(win, &QQuickWindow::frameSwapped, [&] {
    const qint64 now = clock.nsecsElapsed();
    ++frames;
    // `last` is -1 until a motion's first swap, which therefore only sets the starting point:
    // swaps at 5, 21 and 38 ms give two gaps, 16 and 17.
    if (measuring && last >= 0) gaps.push_back((now - last) / 1e6);
    last = now;
  });
  const auto motion = [&](const std::function<void()>& act, const std::function<bool()>& done) {
    // Cleared before measuring starts, or the idle time since the last motion would count as a
    // frame gap.
    last = -1;
    measuring = true;
    act();
    spin(done);
    measuring = false;
  };

  for (int i = 0; i < 20; ++i) {
    motion([&] { app->nowPlaying()->setOpen(true); }, [&] { return app->nowPlaying()->t() >= 1 && layer->progress()->atRest(); });
    motion([&] { app->nowPlaying()->setOpen(false); }, [&] { return !layer->mounted(); });
  }
  for (int i = 0; i < 20; ++i) {
    app->nowPlaying()->setOpen(true);
    spin([&] { return app->nowPlaying()->t() >= 1 && layer->progress()->atRest(); });
    motion(
        [&] {
          // Thirty moves of 10 px, 8 ms apart, pull from 200 to 500. Nothing calls setOpen(false)
          // here: the release itself must lead to the unmount that ends the motion.
          layer->press(Qt::LeftButton, 200);
          for (int y = 210; y <= 500; y += 10) {
            layer->move(y);
            spinFor(8);
          }
          layer->release();
        },
        [&] { return !layer->mounted(); });
  }

  // Open, paused and still: nothing should be drawn.
  app->nowPlaying()->setOpen(true);
  spin([&] { return app->nowPlaying()->t() >= 1 && layer->progress()->atRest(); });
  spinFor(500);
  const int before = frames;
  spinFor(3000);
  // `frames` also counts outside motions, so the difference covers just these three seconds: 6
  // swaps would give 2.0.
  const double stillFps = (frames - before) / 3.0;

  std::printf("frame_median_ms %.2f\n", at(gaps, 0.5));
  std::printf("p95_ms %.2f\n", at(gaps, 0.95));
  // On an empty vector max_element returns end(), which must not be dereferenced.
  std::printf("worst_ms %.2f\n", gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
  std::printf("frames %zu\n", gaps.size());
  std::printf("still_fps %.1f\n", stillFps);
  // The app goes first, while the locals captured by the frame handler still exist and before its
  // directory is deleted.
  app.reset();
  fs::remove_all(root);
  return 0;
}
