#include "app/core/use_walk.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/core/app.h"
#include "app/core/now_playing.h"
#include "app/core/search.h"
#include "app/core/shell.h"
#include "local/local.h"
#include "player/player.h"

namespace vozo::app {

using namespace std::chrono_literals;

void planUseWalk(App& app) {
  const char* after = std::getenv("VOZO_WALK_AFTER");
  if (!after || !*after) return;
  const int seconds = std::atoi(after);
  QTimer::singleShot(std::chrono::seconds(seconds), &app, [&app] { app.walkForBenchmark(); });
}

void App::walkForBenchmark() {
  settings.path.clear();
  runWorker([this] {
    auto step = [this](const std::function<void()>& f, std::chrono::milliseconds settle) {
      runOnMain([this, &f] {
        f();
        if (win_) win_->update();
      });
      std::this_thread::sleep_for(settle);
    };
    std::vector<music::Track> songs;
    if (local_) {
      if (Result<music::SearchResult> found = local_->Search("track", "tracks", 0)) songs = found->Tracks;
    }
    for (int round = 0; round < 10; round++) {
      for (Page page : {Page::Playlists, Page::Liked, Page::Search, Page::Home}) {
        step([this, page] {
          route r;
          r.page = page;
          if (page == Page::Search) r.query = "track 3";
          router_->open(r);
        }, 300ms);
      }
      step([this] {
        if (!current_ || current_->mine.empty()) return;
        route r;
        r.page = Page::Playlist;
        r.id = current_->mine.front().ID;
        router_->open(r);
      }, 300ms);
      step([this] { shell_->setSearchOpen(true); }, 200ms);
      step([this, round] { search_->setQuery("track " + std::to_string(round)); }, 400ms);
      step([this] { shell_->setSearchOpen(false); search_->setQuery(""); }, 200ms);
      step([this, &songs, round] {
        if (pl_ && !songs.empty()) pl_->PlayQueue(songs, static_cast<size_t>(round * 7) % songs.size());
        nowPlaying_->setOpen(true);
      }, 600ms);
      for (int pane : {0, 1, 2, 6, 0}) step([this, pane] { nowPlaying_->choosePane(pane); }, 400ms);
      step([this] { nowPlaying_->setOpen(false); }, 500ms);
      step([this] { router_->open(route{}); }, 200ms);
    }
    step([this] { if (pl_ && pl_->Playing()) pl_->TogglePlay(); }, 0ms);
    std::fputs("walk done\n", stderr);
    std::fflush(stderr);
  });
}

}  // namespace vozo::app
