/*
 * Keeps the now-playing view's state as fields, each property setter handing its field, new value
 * and change signal to store(). Tabs run through two replaceable callbacks, one listing the panes
 * and one applying a choice. The default list is empty, so chooseTab() does nothing until the view
 * installs its own.
 */
#include "app/core/now_playing.h"

#include "app/core/player_state.h"
#include "app/core/store.h"

namespace vozo::app {

NowPlaying::NowPlaying(const PlayerState& ps, QObject* parent) : QObject(parent), ps_(ps) {}

void NowPlaying::setOpen(bool on) { store(this, open_, on, &NowPlaying::openChanged); }
void NowPlaying::setPane(int pane) { store(this, pane_, pane, &NowPlaying::paneChanged); }
void NowPlaying::setT(double t) { store(this, t_, t, &NowPlaying::tChanged); }
void NowPlaying::setShift(double px) { store(this, shift_, px, &NowPlaying::shiftChanged); }
void NowPlaying::setHeld(bool on) { store(this, held_, on, &NowPlaying::heldChanged); }
void NowPlaying::setStill(bool on) { store(this, still_, on, &NowPlaying::stillChanged); }
void NowPlaying::setFrom(const QRectF& r) { store(this, from_, r, &NowPlaying::fromChanged); }
void NowPlaying::setShown(bool on) { store(this, shown_, on, &NowPlaying::shownChanged); }
void NowPlaying::setLyricIndex(int i) { store(this, lyricIndex_, i, &NowPlaying::lyricIndexChanged); }
void NowPlaying::setQueueIndex(int i) { store(this, queueIndex_, i, &NowPlaying::queueIndexChanged); }

void NowPlaying::chooseTab(int n) {
  if (!open_ || !ps_.hasTrack()) return;
  const std::vector<int> all = tabs_();
  // With panes {0, 2}, n = 2 picks pane 2 and n = 3 does nothing.
  if (n >= 1 && n <= static_cast<int>(all.size())) choosePane(all[n - 1]);
}

void NowPlaying::keepArt(std::shared_ptr<const Artwork> art, std::string key) {
  // Without a picture the key would name something no longer held.
  if (!art) key.clear();
  art_ = std::move(art);
  artKey_ = std::move(key);
}

}  // namespace vozo::app

#include "moc_now_playing.cpp"
