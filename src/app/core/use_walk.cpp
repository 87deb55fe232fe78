/*
 * Drives the program through a fixed script of pages, search, playback and now-playing panes. A
 * timer starts walk on the UI thread, which hands the script to a worker; each step posts its
 * action to the main thread, asks the window to redraw and then sleeps on the worker, leaving the
 * UI free to draw. The end is announced only after playback has been brought to rest.
 */
#include "app/core/use_walk.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/now_playing.h"
#include "app/core/search.h"
#include "app/core/shell.h"
#include "local/local.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

void walk(App& app) {
  app.editSettings().path.clear();
  app.runWorker([&app] {
    auto step = [&app](const std::function<void()>& f, std::chrono::milliseconds settle) {
      // f, and locals such as playing further down, are captured by reference, so the script
      // relies on runOnMain having run the task before it returns.
      app.runOnMain([&app, &f] {
        f();
        if (app.win()) app.win()->update();
      });
      std::this_thread::sleep_for(settle);
    };
    std::vector<music::Track> songs;
    if (app.sources()->local()) {
      // A failed search leaves songs empty, and the rounds then open the now-playing view without
      // starting a queue.
      if (Result<music::SearchResult> found = app.sources()->local()->Search("track", "tracks", 0)) songs = found->Tracks;
    }
    // The pauses of one round add up to 5.6 seconds, so ten rounds take about 56 seconds plus the
    // work itself.
    for (int round = 0; round < 10; round++) {
      for (Page page : {Page::Playlists, Page::Liked, Page::Search, Page::Home}) {
        step([&app, page] {
          route r;
          r.page = page;
          if (page == Page::Search) r.query = "track 3";
          app.router().open(r);
        }, 300ms);
      }
      step([&app] {
        if (!app.sources()->current() || app.sources()->current()->mine.empty()) return;
        route r;
        r.page = Page::Playlist;
        r.id = app.sources()->current()->mine.front().ID;
        app.router().open(r);
      }, 300ms);
      step([&app] { app.shell()->setSearchOpen(true); }, 200ms);
      step([&app, round] { app.search()->setQuery("track " + std::to_string(round)); }, 400ms);
      step([&app] { app.shell()->setSearchOpen(false); app.search()->setQuery(""); }, 200ms);
      step([&app, &songs, round] {
        // Each round starts seven songs further on, wrapping at the end: with 20 songs, round 3
        // starts at 21 % 20 = 1.
        if (app.pl() && !songs.empty()) app.pl()->PlayQueue(songs, static_cast<size_t>(round * 7) % songs.size());
        app.nowPlaying()->setOpen(true);
      }, 600ms);
      for (int pane : {0, 1, 2, 6, 0}) step([&app, pane] { app.nowPlaying()->choosePane(pane); }, 400ms);
      step([&app] { app.nowPlaying()->setOpen(false); }, 500ms);
      step([&app] { app.router().open(route{}); }, 200ms);
    }
    // The bench's songs last a tenth of a second, so the queue moves on all
    // the time: a pause asked while the next song loads is a play. Ask until
    // the player has stayed paused a while.
    for (int still = 0, tries = 0; still < 5 && tries < 100; tries++) {
      bool playing = false;
      step([&app, &playing] {
        playing = app.pl() && app.pl()->Playing();
        if (playing) app.pl()->TogglePlay();
      }, 100ms);
      // Five quiet looks in a row end the loop, and one that finds music playing starts the count
      // again. The limit of 100 tries caps the pauses at about 10 seconds.
      still = playing ? 0 : still + 1;
    }
    std::fputs("walk done\n", stderr);
    std::fflush(stderr);
  });
}

}  // namespace

void planUseWalk(App& app) {
  const char* after = std::getenv("VOZO_WALK_AFTER");
  if (!after || !*after) return;
  // Text that is not a number gives 0, which starts the walk as soon as the event loop gets to it.
  const int seconds = std::atoi(after);
  // With app as the context object, the call is dropped if app is destroyed first.
  QTimer::singleShot(std::chrono::seconds(seconds), &app, [&app] { walk(app); });
}


}  // namespace vozo::app
