/*
 * Starts a list in order or shuffled on the application's player, and does nothing while there is
 * no application or player.
 */
#include "app/core/play_pair.h"

#include "app/core/app.h"
#include "app/core/library.h"
#include "player/player.h"

namespace vozo::app {

void playInOrder(player::Player& pl, const std::vector<music::Track>& tracks) {
  // Comes before the empty check, because pressing play on an empty list must still turn shuffle
  // off.
  if (pl.Shuffle()) pl.ToggleShuffle();
  if (tracks.empty()) return;
  pl.PlayQueue(tracks, firstPlayable(tracks));
}

void PlayPair::play() {
  App* a = App::instance();
  if (a == nullptr || !a->pl()) return;
  playInOrder(*a->pl(), tracks_ ? *tracks_ : std::vector<music::Track>{});
}

void PlayPair::shuffle() {
  App* a = App::instance();
  if (a == nullptr || !a->pl()) return;
  // The player leaves an empty list alone; the button still turns shuffle on.
  if (!tracks_ || tracks_->empty()) {
    if (!a->pl()->Shuffle()) a->pl()->ToggleShuffle();
    return;
  }
  a->pl()->PlayShuffled(*tracks_);
}

}  // namespace vozo::app

#include "moc_play_pair.cpp"
