// "session.json": the player's queue and place, so that the next start shows
// the same song paused at the same spot. Written at most every 30 seconds
// while the player changes, and at quit. Owned by the App.
//
// Threads: UI thread only; the file is read on a worker task.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/core/folders.h"
#include "player/radio_feed.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

class App;

// The feed of a saved or chosen station, over the application's sources.
player::Feed radioFeedOf(App& app, const std::string& key);

class SessionFile {
 public:
  // What the session needs of the application.
  struct hooks {
    // The player; none before it is made.
    std::function<player::Player*()> player;
    std::function<void(std::chrono::nanoseconds, std::function<void()>)> runLater;
    std::function<void(std::function<void()>)> runWorker;
    std::function<void(std::function<void()>)> post;
    // The feed of the saved station.
    std::function<player::Feed(const std::string& key)> radioFeed;
  };

  // f must outlive the session file.
  SessionFile(const folders& f, hooks h) : folders_(f), h_(std::move(h)) {}

  // Writes the player's session when it differs from what was last written
  // or read.
  void save();
  // Saves in 30 seconds, and again every 30 seconds while the player plays.
  void keep();
  // Reads the saved session on a worker and restores it, unless the user
  // started something meanwhile. Once.
  void restore();
  // The bytes of session.json last written or read.
  const std::string& saved() const { return saved_; }

 private:
  const folders& folders_;
  hooks h_;
  std::string saved_;
  bool due_ = false;
  bool restored_ = false;
};

}  // namespace vozo::app
