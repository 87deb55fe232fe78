// The daily card on the home feed in the real window at 1334×860, its
// covers cached on disk: 10 s playing (the record turning, the rings
// moving, the bars live), ten hovers in and out, then 10 s after playback
// stops. Prints, each as `name value`:
//   home_open_ms             the route change to the first frame with the card
//   playing_frame_p95_ms     95th percentile of the time between frames while
//                            playing (llvmpipe)
//   playing_ui_p95_ms        the UI thread's own time per frame, the same
//   hover_frame_p95_ms, hover_ui_p95_ms  the same over the hovers
//   backdrop_paint_ms        the median of one backdrop paint (1040×212)
//   idle_frames              frames swapped once the record is still
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <filesystem>

#include "app/core/library.h"
#include "app/core/router.h"
#include "app/views/home/daily.h"
#include "app/views/home/daily_colors.h"
#include "app/views/home/daily_paint.h"
#include "app/core/sources.h"
#include "music/source.h"
#include "player/player.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

// A home feed whose first section is eight songs with covers.
class DailySource : public music::BasicSource {
 public:
  explicit DailySource(std::vector<std::string> covers) : covers_(std::move(covers)) {}
  bool Can(std::string_view c) override { return c == "home"; }
  music::Info Info() override {
    music::Info i;
    i.ID = "bench";
    i.Name = "Bench";
    return i;
  }
  Result<music::Browse> Home() override {
    music::Browse b;
    music::Section s;
    s.Title = "Made for You";
    for (int i = 0; i < 8; ++i) {
      music::Track t;
      t.ID = "d" + std::to_string(i);
      t.Name = "Song " + std::to_string(i);
      t.Artists = {{"", "Artist " + std::to_string(i % 3), ""}};
      t.Album.ImageURL = covers_[static_cast<size_t>(i) % covers_.size()];
      s.Tracks.push_back(t);
    }
    b.Sections.push_back(s);
    return b;
  }

 private:
  std::vector<std::string> covers_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-dailybench-");
  const auto covers = bench::writeCovers(root / "covers", 8, 600);
  double openMs = -1;
  int idleFrames = -1;
  bench::FrameSamples playing, hovering;
  {
    auto app = std::make_unique<app::App>(bench::silentOptions(root));
    QQuickWindow* win = bench::openWindow(*app);
    win->resize(1334, 860);
    if (!QTest::qWaitForWindowExposed(win)) return 1;
    app->sources()->add(std::make_shared<DailySource>(covers));
    app->sources()->switchTo("bench");
    // Once, so that the covers are in the cache.
    bench::spin([&] { return bench::findNamed(win->contentItem(), "dailyCard") != nullptr; }, 30000);
    bench::spinFor(1500);
    app::route away;
    away.page = app::Page::Liked;
    app->router().open(away);
    bench::spinFor(500);

    QElapsedTimer clock;
    qint64 at = -1;
    auto c = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      if (at < 0 && bench::findNamed(win->contentItem(), "dailyCard")) at = clock.nsecsElapsed();
    });
    app::route home;
    home.src = "bench";
    clock.start();
    app->router().open(home);
    bench::spin([&] { return at >= 0; }, 60000);
    QObject::disconnect(c);
    openMs = at >= 0 ? at / 1e6 : -1;
    bench::spinFor(500);

    QQuickItem* card = bench::findNamed(win->contentItem(), "dailyCard");
    QQuickItem* play = bench::findNamed(win->contentItem(), "dailyPlay");
    if (!card || !play) {
      std::fprintf(stderr, "no daily card\n");
      return 1;
    }
    const QPoint inside = card->mapToScene(QPointF(60, 40)).toPoint();
    const QPoint outside(4, win->height() - 4);
    QTest::mouseClick(win, Qt::LeftButton, {}, play->mapToScene(QPointF(20, 19)).toPoint());
    QTest::mouseMove(win, outside);
    bench::spin([&] { return app->pl()->Current().has_value(); }, 10000);
    playing = bench::sampleFrames(win, 10000, [] {});

    int hovers = 0;
    QElapsedTimer since;
    since.start();
    hovering = bench::sampleFramesUntil(
        win,
        [&] {
          if (since.elapsed() < 500) return;
          since.restart();
          QTest::mouseMove(win, hovers % 2 ? outside : inside);
          ++hovers;
        },
        [&] { return hovers >= 20; }, 60000);

    if (app->pl()->Playing()) app->pl()->TogglePlay();
    app::Daily* daily = app::Daily::of(*app);
    bench::spin([&] { return daily->spin.speed == 0; }, 20000);
    bench::spinFor(1000);
    int swaps = 0;
    auto counted = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] { ++swaps; }, Qt::DirectConnection);
    bench::spinFor(10000);
    QObject::disconnect(counted);
    idleFrames = swaps;
  }

  std::vector<double> paints;
  {
    QImage img(1040, 212, QImage::Format_ARGB32_Premultiplied);
    QImage blurred(48, 48, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(QColor(120, 60, 40));
    const app::DailyColors colours = app::dailyColors(nullptr);
    for (int i = 0; i < 60; ++i) {
      img.fill(Qt::transparent);
      QPainter p(&img);
      QElapsedTimer t;
      t.start();
      app::drawDailyBackdrop(p, &blurred, QRectF(0, 0, 1040, 212), 900, i % 18, (i % 10) / 10.0, colours.deep,
                             colours.mid, colours.light);
      p.end();
      paints.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  std::printf("home_open_ms %.1f\n", openMs);
  std::printf("playing_frame_p95_ms %.2f\n", bench::at(playing.frames, 0.95));
  std::printf("playing_ui_p95_ms %.2f\n", bench::at(playing.ui, 0.95));
  std::printf("hover_frame_p95_ms %.2f\n", bench::at(hovering.frames, 0.95));
  std::printf("hover_ui_p95_ms %.2f\n", bench::at(hovering.ui, 0.95));
  std::printf("backdrop_paint_ms %.2f\n", bench::at(paints, 0.5));
  std::printf("idle_frames %d\n", idleFrames);
  fs::remove_all(root);
  return 0;
}
