#include "app/retro/retro_art.h"

#include <system_error>
#include <thread>

#include "app/retro/cassette_art.h"
#include "app/retro/once_value.h"
#include "app/retro/turntable_art.h"

namespace vozo::app::retro {

namespace {

// Runs `first` on a task of its own and `second` on the caller, returning when
// both are done. When no thread can be had, the two run one after the other.
template <class First, class Second>
void bothAtOnce(First first, Second second) {
  std::jthread task;
  try {
    task = std::jthread(first);
  } catch (const std::system_error&) {
    first();
  }
  second();
}

}  // namespace

vinylArt renderVinylArt() {
  vinylArt art;
  bothAtOnce(
      [&art] {
        art.arm = renderArm();
        art.armShadow = blurAlpha(art.arm, 9);
      },
      [&art] { art.deck = renderDeck(); });
  return art;
}

cassetteArt renderCassetteArt() {
  cassetteArt art;
  bothAtOnce([&art] { art.hub = renderHub(); }, [&art] { art.cassette = renderCassette(); });
  return art;
}

const vinylArt& turntableArt() {
  static OnceValue<vinylArt> art(renderVinylArt);
  return art.get();
}

const cassetteArt& cassettePictures() {
  static OnceValue<cassetteArt> art(renderCassetteArt);
  return art.get();
}

}  // namespace vozo::app::retro
