// What the application record is made over: its folders, the sound device,
// the desktop's services and the views; tests give fakes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/folders.h"

namespace vozo::player {
class Player;
class audio;
class NowPlaying;
}  // namespace vozo::player

namespace vozo::app {

class Router;
class Captions;

struct appOptions {
  app::folders folders;
  // The sound device; none for the system's.
  std::shared_ptr<player::audio> audio;
  // The desktop's now-playing service; none for nothing.
  std::shared_ptr<player::NowPlaying> nowPlaying;
  // The operating system's preferred languages.
  std::function<std::vector<std::string>()> systemLanguages;
  // Whether the main window is shown at the end of the ready step.
  bool show = true;
  // Runs on the player as soon as it is made, before the session is
  // restored: tests give it their clock and song opener.
  std::function<void(player::Player&)> tunePlayer;
  // Runs on the captions as soon as they are made: tests give them their
  // speech calls.
  std::function<void(Captions&)> tuneCaptions;
  // The views the window is made of: each registers its pages and layers
  // with the router (views/views.h). None: the window shows no pages.
  std::function<void(Router&)> views;
};

}  // namespace vozo::app
