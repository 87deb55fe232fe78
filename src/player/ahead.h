// The prefetch of the next entry: its stream answer asked for, and its
// download started, while the current track plays, so that the next load
// finds its audio already under way.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "music/error.h"
#include "music/music.h"
#include "player/download.h"

namespace vozo::player {

struct ahead {
  std::string source;
  std::string id;
  std::string quality;

  // Written only by the prefetch task, before `done` fires; read by others
  // only after waiting for it.
  std::optional<music::Stream> info;
  std::shared_ptr<download> dl;  // none for a file URL or on failure
  Error err;

  std::promise<void> fire;
  std::shared_future<void> done = fire.get_future().share();

  void wait() const { done.wait(); }
  // Waits for the task, then closes the download it made.
  void close() {
    wait();
    if (dl) dl->Close();
  }
};

}  // namespace vozo::player
