// The rendered artwork of the two retro players, computed once per run on
// first use (or ahead of time on a background task) and kept until exit.
#pragma once

#include "app/retro/render.h"

namespace vozo::app::retro {

// The turntable's images: the deck, the tonearm and the tonearm's shadow.
struct vinylArt {
  Image deck;
  Image arm;
  Image armShadow;  // black, with the tonearm's alpha blurred by radius 9
};

// The cassette's images: the shell and one reel hub.
struct cassetteArt {
  Image cassette;
  Image hub;
};

// The turntable art. The first caller renders the deck and the tonearm on
// two tasks at once (each render using every core); callers arriving
// meanwhile wait, and all share the same images. Callable from any thread;
// blocks until the art exists.
const vinylArt& turntableArt();

// The cassette art, computed once in the same way.
const cassetteArt& cassettePictures();

// The renders behind the two holders, each run on two tasks at once.
vinylArt renderVinylArt();
cassetteArt renderCassetteArt();

}  // namespace vozo::app::retro
