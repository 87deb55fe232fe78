// The lyrics pane at 1180 × 780 over the real player on its null output,
// playing three minutes of silence with its LRC lyrics (the words spread
// over every line). It plays for a minute, then pauses for half a minute,
// and prints per minute of each:
//   line_wakeups       the current-line timer's wake-ups
//   lines_started      lines that began meanwhile (the goal: one wake-up each)
//   word_wakeups       the word fill's wake-ups
//   word_wakeups_per_sounding_s   the same per second in which a word sounds
//   frames             frames drawn, and of them:
//     motion_frames    while a glide or fade (an animator) moves, and the
//                      two frames after it stops
//     tick_frames      after a line or word timer's tick, with nothing moving
//     other_frames     for neither (the goal: none)
//   motion_s           seconds in which something moves
//   cpu_pct            the whole process's CPU time over wall time
// Arguments: seconds playing, seconds paused (60 and 30). Run under xvfb-run.
// Xvfb has no vertical blank, so while something moves frames come as fast
// as the renderer allows, not at a display's 60 a second: motion_s is the
// figure that carries over to a real display.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/kit/motion_value.h"
#include "lyrics/lyrics.h"
#include "music/hash.h"
#include "player/null_output.h"
#include "player/player.h"
#include "window_bench.h"
#include "support/fake_source.h"
#include "app/views/nowplaying/lyric_text.h"
#include "app/views/nowplaying/timed_index.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kSeconds = 180;


// Every item under root, through the item tree (rows made by repeaters and
// loaders are not QObject children of the root).
void eachItem(QQuickItem* root, const std::function<void(QQuickItem*)>& f) {
  f(root);
  for (QQuickItem* c : root->childItems()) eachItem(c, f);
}

struct counts {
  int lineWakes = 0;
  int wordWakes = 0;
  int frames = 0;
  int motionFrames = 0;
  int tickFrames = 0;
  double motionSeconds = 0;
  double cpu = 0;
  std::chrono::nanoseconds position{};
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const int playingS = argc > 1 ? std::atoi(argv[1]) : 60;
  const int pausedS = argc > 2 ? std::atoi(argv[2]) : 30;
  const fs::path root = fs::temp_directory_path() / ("vozo-lyricsbench-" + randomHex(6));
  fs::create_directories(root / "data");

  app::App::options o = bench::silentOptions(root, kSeconds);
  o.show = false;
  auto app = std::make_unique<app::App>(o);
  app->ready();
  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"lyrics"});
  music::Lyrics words;
  words.LRC = bench::spacedLrc(12000, 172000);
  src->lyrics(words);
  app->sources()->add(src);

  music::Track t;
  t.ID = "bench";
  t.Source = "bench";
  t.Name = "Bench Song";
  t.Duration = kSeconds * 1000;
  app->pl()->PlayTrack({t}, 0);
  bench::spin([&] { return app->ps()->playing() && app->pl()->Lyrics().second; }, 10000);

  auto owned = std::make_unique<QQuickView>();
  QQuickView& view = *owned;
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  auto* component = new QQmlComponent(view.engine(), &view);
  component->setData("import QtQuick\nimport Vozo\nRectangle { color: \"#1c1c22\"; LyricsPane { anchors.fill: parent } }",
                    QUrl("file:///bench.qml"));
  QObject* made = component->create();
  if (!made) {
    std::fprintf(stderr, "%s\n", component->errorString().toUtf8().constData());
    return 1;
  }
  view.setContent(QUrl(), component, made);
  view.resize(1180, 780);
  view.show();
  // Each frame is put down to what asked for it: an animator that moves,
  // else a line or word timer that ticked since the last frame.
  app::TimedIndex* index = nullptr;
  int frames = 0, motionFrames = 0, tickFrames = 0, lastTicks = 0;
  double motionSeconds = 0;
  QElapsedTimer frameClock;
  frameClock.start();
  int64_t lastFrameNs = 0;
  int settleFrames = 0;
  QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
    ++frames;
    bool moving = false;
    int ticks = index ? index->tick() : 0;
    eachItem(view.rootObject(), [&](QQuickItem* i) {
      if (auto* a = qobject_cast<app::kit::MotionValue*>(i)) moving = moving || !a->atRest();
      if (auto* text = qobject_cast<app::LyricText*>(i)) ticks += text->ticks();
    });
    const int64_t now = frameClock.nsecsElapsed();
    // The two frames after an animator's last tick show where it came to
    // rest and what was laid out anew around it.
    const bool settling = settleFrames > 0;
    settleFrames = moving ? 2 : std::max(settleFrames - 1, 0);
    if (moving || settling) {
      ++motionFrames;
      motionSeconds += std::min<int64_t>(now - lastFrameNs, 100'000'000) / 1e9;
    } else if (ticks != lastTicks) {
      ++tickFrames;
    }
    lastTicks = ticks;
    lastFrameNs = now;
  });
  bench::spin([] { return false; }, 2000);
  index = view.rootObject()->findChild<app::TimedIndex*>("timedIndex");
  if (!index) {
    std::fprintf(stderr, "no lyrics list\n");
    return 1;
  }

  const auto sample = [&] {
    counts c;
    c.lineWakes = index->tick();
    eachItem(view.rootObject(), [&](QQuickItem* i) {
      if (auto* text = qobject_cast<app::LyricText*>(i)) c.wordWakes += text->ticks();
    });
    c.frames = frames;
    c.motionFrames = motionFrames;
    c.tickFrames = tickFrames;
    c.motionSeconds = motionSeconds;
    c.cpu = bench::cpuSeconds();
    c.position = app->pl()->Position();
    return c;
  };
  const auto report = [&](const char* name, const counts& a, const counts& b, double seconds) {
    const double perMin = 60.0 / seconds;
    const auto lines = app->pl()->Lyrics().first;
    int started = 0;
    double sounding = 0;
    for (const lyrics::Line& l : lines) {
      if (l.At > a.position && l.At <= b.position) ++started;
      for (const lyrics::Word& w : l.Words) {
        const auto from = std::max(w.Start, a.position);
        const auto to = std::min(std::max(w.End, w.Start + 50ms), b.position);
        if (to > from) sounding += std::chrono::duration<double>(to - from).count();
      }
    }
    const int wordWakes = b.wordWakes - a.wordWakes;
    std::printf("%s line_wakeups %.1f\n", name, (b.lineWakes - a.lineWakes) * perMin);
    std::printf("%s lines_started %.1f\n", name, started * perMin);
    std::printf("%s word_wakeups %.1f\n", name, wordWakes * perMin);
    std::printf("%s word_wakeups_per_sounding_s %.1f\n", name, sounding > 0 ? wordWakes / sounding : 0.0);
    const int all = b.frames - a.frames, motion = b.motionFrames - a.motionFrames, tick = b.tickFrames - a.tickFrames;
    std::printf("%s frames %.1f\n", name, all * perMin);
    std::printf("%s motion_frames %.1f\n", name, motion * perMin);
    std::printf("%s tick_frames %.1f\n", name, tick * perMin);
    std::printf("%s other_frames %.1f\n", name, (all - motion - tick) * perMin);
    std::printf("%s motion_s %.1f\n", name, (b.motionSeconds - a.motionSeconds) * perMin);
    std::printf("%s cpu_pct %.1f\n", name, 100 * (b.cpu - a.cpu) / seconds);
  };

  // Playing, from 10 s on: the intro ends and the lines run.
  app->pl()->Seek(10s);
  bench::spin([] { return false; }, 1000);
  QElapsedTimer wall;
  counts a = sample();
  wall.start();
  bench::spin([] { return false; }, playingS * 1000);
  counts b = sample();
  report("playing", a, b, wall.nsecsElapsed() / 1e9);

  app->pl()->TogglePlay();
  bench::spin([&] { return !app->ps()->playing(); }, 5000);
  bench::spin([] { return false; }, 1000);
  a = sample();
  wall.restart();
  bench::spin([] { return false; }, pausedS * 1000);
  b = sample();
  report("paused", a, b, wall.nsecsElapsed() / 1e9);

  owned.reset();
  app.reset();
  fs::remove_all(root);
  return 0;
}
