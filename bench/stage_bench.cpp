// The lyrics stage at 1180 × 780 in the main window, over the real player on
// its null output playing three minutes of silence with its LRC lyrics (the
// library spreads the words over each line). For each style with sparks on
// (flow_, steps_, tilt_) it prints:
//   frame_p95_ms     the time between frames while words move (llvmpipe)
//   ui_p95_ms        the UI thread's own CPU time per frame meanwhile
//   samples_per_s    the most player positions the stage read in one second
//   paused_frames    frames drawn in 10 s paused
// Run under xvfb-run: Xvfb has no vertical blank, so frames come as fast as
// the renderer allows while something moves.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/now_playing.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/stage/stage_clock.h"
#include "music/hash.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

constexpr int64_t kSeconds = 180;


app::StageClock* stageClock(QQuickWindow* win) {
  app::StageClock* found = nullptr;
  bench::spin([&] {
    found = qobject_cast<app::StageClock*>(bench::findNamed(win->contentItem(), "stageClock"));
    return found != nullptr;
  });
  return found;
}

void measure(app::App& a, QQuickWindow* win, const std::string& style, const char* prefix) {
  a.editSettings().stageStyle = style;
  a.editSettings().stageSparks = true;
  a.changed();
  if (!a.pl()->Playing()) a.pl()->TogglePlay();
  bench::spin([&] { return a.ps()->playing(); });
  bench::spinFor(1500);
  app::StageClock* clock = stageClock(win);
  if (!clock) {
    std::fprintf(stderr, "%sno stage clock\n", prefix);
    return;
  }
  // Every read of the player's position, by the second it fell in.
  std::map<qint64, int> perSecond;
  QElapsedTimer wall;
  wall.start();
  auto read = clock->playerPosition;
  clock->playerPosition = [&perSecond, &wall, read] {
    ++perSecond[wall.elapsed() / 1000];
    return read();
  };
  // Frames only as the stage asks for them: the samples count what the
  // stage itself does, the frame figures what each of its frames costs.
  const bench::FrameSamples s = bench::sampleFrames(win, 6000, [] {});
  int most = 0;
  for (const auto& [second, n] : perSecond) most = std::max(most, n);

  a.pl()->TogglePlay();
  bench::spin([&] { return !a.ps()->playing(); });
  bench::spinFor(1500);  // the fade out and the last words settle
  int frames = 0;
  auto counted = QObject::connect(win, &QQuickWindow::frameSwapped, [&] { ++frames; });
  bench::spinFor(10000);
  QObject::disconnect(counted);
  clock->playerPosition = read;

  std::printf("%sframe_p95_ms %.2f\n", prefix, bench::at(s.frames, 0.95));
  std::printf("%sui_p95_ms %.2f\n", prefix, bench::at(s.ui, 0.95));
  std::printf("%ssamples_per_s %d\n", prefix, most);
  std::printf("%spaused_frames %d\n", prefix, frames);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-stagebench-" + randomHex(6));
  fs::create_directories(root / "data");

  auto app = std::make_unique<app::App>(bench::silentOptions(root, kSeconds));
  QQuickWindow* win = bench::openWindow(*app);
  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"lyrics"});
  music::Lyrics words;
  words.LRC = bench::spacedLrc(2000, 178000);
  src->lyrics(words);
  app->sources()->add(src);

  music::Track t;
  t.ID = "bench";
  t.Source = "bench";
  t.Name = "Bench Song";
  music::Artist artist;
  artist.Name = "Bench Artist";
  t.Artists = {artist};
  t.Duration = kSeconds * 1000;
  app->pl()->PlayTrack({t}, 0);
  bench::spin([&] { return app->ps()->playing() && app->pl()->Lyrics().second; });
  app::NpViews::of(*app)->choosePane(2);
  app->nowPlaying()->setOpen(true);
  bench::spin([&] { return app->nowPlaying()->t() >= 1 && bench::findNamed(win->contentItem(), "stage"); });

  measure(*app, win, "", "flow_");
  measure(*app, win, "partita", "steps_");
  measure(*app, win, "tilt", "tilt_");

  app.reset();
  fs::remove_all(root);
  return 0;
}
