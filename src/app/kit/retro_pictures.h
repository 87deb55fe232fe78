// The retro players' rendered artwork as images of the toolkit: wrapped once
// over the pixels the holders keep until exit, never copied. The first call
// renders the art (see app/retro/retro_art.h) and every caller meanwhile
// waits; a view made before then waits on the UI thread, so start-up and the
// settings window warm the art on a worker as soon as a player is picked.
#pragma once

#include <QImage>

#include <functional>
#include <string_view>
#include <thread>

namespace vozo::app::kit {

struct turntableImages {
  QImage deck;
  QImage arm;
  QImage armShadow;
};

struct cassetteImages {
  QImage cassette;
  QImage hub;
};

// Safe from any thread; blocks while the art renders.
const turntableImages& turntableImagesOnce();
const cassetteImages& cassetteImagesOnce();

// Whether the art is there already: a caller would not wait.
bool turntableReady();
bool cassetteReady();

// Where each was wrapped: the thread that first asked, which is the one that
// rendered (for the warm-up's tests).
std::thread::id turntableMadeOn();
std::thread::id cassetteMadeOn();

// Warms the art for a player style on a task started by `go` (a worker);
// nothing for the plain cover, or when the art is already there.
void warmRetroArt(std::string_view style, const std::function<void(std::function<void()>)>& go);

// What a view made before its art was ready waited for it on the UI thread:
// the last wait in milliseconds and how many views waited at all.
struct artWait {
  double lastMs = 0;
  int waits = 0;
};
artWait retroArtWait();
// Takes the art for a view, counting the wait when it was not ready.
const turntableImages& turntableForView();
const cassetteImages& cassetteForView();

}  // namespace vozo::app::kit
