// The screenshot hook: with QV_SHOTS naming a folder, the program starts as
// usual, walks through a few scripted scenes, saves a picture of the main
// window after each ("1-home.png", "2-playing.png", "3-now-playing.png",
// "4-queue.png") and quits, without saving its settings.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace vozo::app {

class App;

// Run by the ready step at its end when installed; returns at once. It is
// installed at start-up when QV_SHOTS is not empty.
extern std::function<void(App&)> screenshotHook;

// How long each scene settles before its picture.
struct shotPacing {
  std::chrono::milliseconds settle{3000};
  std::chrono::milliseconds queue{2000};
};

// The hook that photographs into `folder`; none for no folder or an empty one.
std::function<void(App&)> shotsHook(const char* folder, shotPacing pacing = {});

// The notch player would follow the mouse pointer with this; the desktop
// here gives no such thing, so it watches nothing and the stop function it
// returns does nothing.
std::function<void()> watchPointer(const std::function<void(double x, double y)>& moved);

}  // namespace vozo::app
