// Runs the main window at 1180 × 780 with the player on its null output
// playing ten minutes of silence, and holds the player bar 20 s in each
// state: expanded playing (on the home page), compact playing, paused
// (settled), hidden, covered, and playing with the queue wall open. For each
// it prints frames a second, ticks a second of the views' frame clock, paints
// a second of the waveform strip, the mini cover and the equaliser, and the
// process's CPU %, as lines `name value`; then `paused_fps` (frames a second while paused
// and settled) and `max_paints_per_s` (the busiest painter while playing).
// `--seconds N` shortens each state.
#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/core/app.h"
#include "app/core/frame_clock.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"
#include "app/core/player_state.h"
#include "app/views/player/mini_cover.h"
#include "app/views/player/transport.h"
#include "app/views/player/volume.h"
#include "app/views/player/wave.h"
#include "player/null_output.h"
#include "player/player.h"
#include "player/stream.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

namespace fs = std::filesystem;
using namespace vozo;


// Runs the event loop for ms.
void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until pred holds or ms pass.
bool waitFor(const std::function<bool()>& pred, int ms) {
  QDeadlineTimer deadline(ms);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    wait(10);
  }
  return true;
}

// The item of that name and type in the window's item tree.
template <class T>
T* find(QQuickItem* in, const char* name) {
  for (QQuickItem* c : in->childItems()) {
    if (c->objectName() == QLatin1String(name)) {
      if (T* t = qobject_cast<T*>(c)) return t;
    }
    if (T* found = find<T>(c, name)) return found;
  }
  return nullptr;
}

template <class T>
T* find(QQuickWindow* win, const char* name) {
  return find<T>(win->contentItem(), name);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  int seconds = 20;
  for (int i = 1; i + 1 < argc; i++)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));

  const fs::path home = fs::temp_directory_path() / ("vozo-playbar-bench-" + std::to_string(::getpid()));
  const app::App::options o = bench::silentOptions(home, 600, 44100);
  int code = 0;
  {
    app::App a(o);
    a.ready();
    QQuickWindow* win = a.win();
    if (!win) {
      std::fprintf(stderr, "playbar_bench: no window\n");
      return 1;
    }
    win->resize(1180, 780);
    waitFor([&] { return win->isExposed(); }, 5000);
    int frames = 0;
    QObject::connect(win, &QQuickWindow::frameSwapped, [&] { frames++; });

    music::Track t;
    t.ID = "bench";
    t.Source = "local";
    t.Name = "Ten Minutes of Silence";
    t.Album.Name = "Bench";
    t.Duration = 600'000;
    a.pl()->PlayQueue({t}, 0);
    waitFor([&] { return a.ps()->playing() && !a.ps()->loading(); }, 10000);

    auto* views = app::PlayerViews::of(a);
    double pausedFps = 0, maxPaints = 0;
    struct state {
      const char* name;
      std::function<void()> enter;
      bool playing;
    };
    const state states[] = {
        {"expanded_playing", [&] { a.shell()->setBarExpanded(true); }, true},
        {"compact_playing", [&] { a.shell()->setBarExpanded(false); }, true},
        {"paused", [&] {
           a.shell()->setBarExpanded(true);
           a.pl()->TogglePlay();
         }, false},
        {"hidden", [&] { views->setPlaybarVisible(false); }, false},
        {"covered", [&] {
           views->setPlaybarVisible(true);
           a.pl()->TogglePlay();
           waitFor([&] { return a.ps()->playing(); }, 5000);
           // Until the now-playing layer lands, the flag is forced.
           if (QQuickItem* bar = find<QQuickItem>(win, "playerBar")) bar->setProperty("covered", true);
         }, true},
        // The queue wall open over the window, its own bar along the bottom.
        {"wall_playing", [&] {
           if (QQuickItem* bar = find<QQuickItem>(win, "playerBar")) bar->setProperty("covered", false);
           a.nowPlaying()->setPane(6);
           a.nowPlaying()->setOpen(true);
           waitFor([&] { return a.nowPlaying()->t() >= 1; }, 5000);
         }, true},
    };
    for (const state& s : states) {
      s.enter();
      wait(1500);  // let motion settle
      auto* wave = find<app::WaveItem>(win, "wavePaint");
      auto* cover = find<app::MiniCoverItem>(win, "mini-cover");
      auto* eq = find<app::EqualiserItem>(win, "compact-eq");
      const int w0 = wave ? wave->paints : 0, c0 = cover ? cover->paints : 0, e0 = eq ? eq->paints : 0;
      const int t0ticks = app::FrameClock::of(a).ticks;
      frames = 0;
      const double cpu0 = bench::cpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      wait(seconds * 1000);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double cpu = bench::cpuSeconds() - cpu0;
      wave = find<app::WaveItem>(win, "wavePaint");
      cover = find<app::MiniCoverItem>(win, "mini-cover");
      eq = find<app::EqualiserItem>(win, "compact-eq");
      const double fps = frames / wall;
      const double wp = wave ? (wave->paints - w0) / wall : 0, cp = cover ? (cover->paints - c0) / wall : 0,
                   ep = eq ? (eq->paints - e0) / wall : 0;
      const double ticks = (app::FrameClock::of(a).ticks - t0ticks) / wall;
      std::printf("%s_fps %.1f\n%s_clock_ticks_per_s %.1f\n%s_strip_paints_per_s %.1f\n%s_cover_paints_per_s %.1f\n"
                  "%s_eq_paints_per_s %.1f\n%s_cpu_pct %.1f\n",
                  s.name, fps, s.name, ticks, s.name, wp, s.name, cp, s.name, ep, s.name, 100 * cpu / wall);
      std::fflush(stdout);
      if (std::string(s.name) == "paused") pausedFps = fps;
      if (s.playing && std::string(s.name) != "covered" && std::string(s.name) != "wall_playing") maxPaints = std::max({maxPaints, wp, cp, ep});
    }
    std::printf("paused_fps %.1f\nmax_paints_per_s %.1f\n", pausedFps, maxPaints);
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return code;
}
