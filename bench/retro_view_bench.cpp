// The retro players in the now-playing cover's place, each at 440 px in the
// main window, the player playing a song of silence on its null output.
// Prints, per player (turntable_, cassette_):
//   art_wait_ms          the UI thread's wait for the art when a view is made
//                        the moment its renders start, cold (once per run)
//   paints_per_s         repaints of the moving layer a second while playing
//   paused_paints_per_s  the same while paused
//   frame_p95_ms         the time between frames while playing
//   ui_p95_ms            the UI thread's own CPU time per frame, painting in
// Run under xvfb-run (the frame figures are then llvmpipe's); compare the
// waits with retro_bench's render times.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "app/kit/retro_pictures.h"
#include "app/views/nowplaying/retro_views.h"
#include "music/hash.h"
#include "player/player.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;
using bench::at;
using bench::spin;
using bench::spinFor;

namespace {

// Starts the renders on a worker and makes a view on this thread at once.
template <class Warm, class View>
double coldWait(Warm warm, View view) {
  std::jthread worker(warm);
  view();
  return app::kit::retroArtWait().lastMs;
}

// The item of that name, through the item tree (loaders' items included).
template <class T>
T* named(QQuickItem* in, const char* name) {
  for (QQuickItem* c : in->childItems()) {
    if (auto* t = qobject_cast<T*>(c); t && c->objectName() == QLatin1String(name)) return t;
    if (T* found = named<T>(c, name)) return found;
  }
  return nullptr;
}

template <class T>
T* findLayer(QQuickWindow* win, const char* name) {
  T* found = nullptr;
  spin([&] { return (found = named<T>(win->contentItem(), name)) != nullptr; });
  return found;
}

void measure(app::App& a, QQuickWindow* win, app::RetroLayer* layer, const char* prefix) {
  if (!layer) {
    std::fprintf(stderr, "no %slayer\n", prefix);
    return;
  }
  if (!a.pl()->Playing()) a.pl()->TogglePlay();
  spin([&] { return a.ps()->playing(); });
  spinFor(1500);  // the spring settles
  std::vector<double> gaps, ui;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  double lastCpu = bench::threadCpuMs();
  auto conn = QObject::connect(win, &QQuickWindow::frameSwapped, [&] {
    const qint64 t = clock.nsecsElapsed();
    const double cpu = bench::threadCpuMs();
    if (last >= 0) {
      gaps.push_back((t - last) / 1e6);
      ui.push_back(cpu - lastCpu);
    }
    last = t;
    lastCpu = cpu;
  });
  const int from = layer->paints;
  spinFor(3000);
  const double playing = (layer->paints - from) / 3.0;
  QObject::disconnect(conn);

  a.pl()->TogglePlay();
  spin([&] { return !a.ps()->playing(); });
  spinFor(1500);  // the arm swings to its rest and the lamp fades
  const int paused = layer->paints;
  spinFor(3000);
  std::printf("%spaints_per_s %.1f\n", prefix, playing);
  std::printf("%spaused_paints_per_s %.1f\n", prefix, (layer->paints - paused) / 3.0);
  std::printf("%sframe_p95_ms %.2f\n", prefix, at(gaps, 0.95));
  std::printf("%sui_p95_ms %.2f\n", prefix, at(ui, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-retrobench-" + randomHex(6));
  fs::create_directories(root / "data");

  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  app->ready();
  QQuickWindow* win = app->win();
  win->resize(1500, 1000);  // a 440 px cover

  const double turntableWait =
      coldWait([] { app::kit::turntableImagesOnce(); }, [] { app::TurntableLayer view; });
  const double cassetteWait = coldWait([] { app::kit::cassetteImagesOnce(); }, [] { app::CassetteLayer view; });
  std::printf("turntable_art_wait_ms %.1f\n", turntableWait);
  std::printf("cassette_art_wait_ms %.1f\n", cassetteWait);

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
  t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(cover.string())).toString().toStdString();
  t.Duration = 600000;
  app->pl()->PlayQueue({t}, 0);
  spin([&] { return app->ps()->hasTrack() && !app->ps()->loading(); });
  app->nowPlaying()->setOpen(true);
  spin([&] { return app->nowPlaying()->t() >= 1; });

  app->editSettings().playerStyle = "vinyl";
  app->changed();
  auto* turntable = findLayer<app::TurntableLayer>(win, "turntableLayer");
  if (turntable) std::printf("size_px %.0f\n", turntable->width());
  measure(*app, win, turntable, "turntable_");

  app->editSettings().playerStyle = "cassette";
  app->changed();
  measure(*app, win, findLayer<app::CassetteLayer>(win, "cassetteUnder"), "cassette_");

  app.reset();
  fs::remove_all(root);
  return 0;
}
