#include "app/core/player_state.h"

#include "app/core/store.h"
#include "player/player.h"

namespace vozo::app {

bool sameTrack(const std::optional<music::Track>& a, const std::optional<music::Track>& b) {
  if (!a || !b) return !a && !b;
  return a->ID == b->ID && a->Source == b->Source;
}

void PlayerState::setPos(std::chrono::nanoseconds p) { store(this, pos_, p, &PlayerState::posChanged); }

QString PlayerState::title() const { return track_ ? QString::fromStdString(track_->Name) : QString(); }
QString PlayerState::artists() const { return track_ ? QString::fromStdString(track_->ArtistNames()) : QString(); }
QString PlayerState::album() const { return track_ ? QString::fromStdString(track_->Album.Name) : QString(); }

void PlayerState::sync(const player::Player* p) {
  if (!p) return;
  const std::optional<music::Track> prevTrack = track_;
  const std::chrono::nanoseconds prevPos = pos_;

  // A new record of the same track keeps the old one, so readers are not told.
  std::optional<music::Track> now = p->Current();
  if (!sameTrack(track_, now)) {
    track_ = std::move(now);
    Q_EMIT trackChanged();
  } else if (now) {
    track_ = std::move(now);
  }
  store(this, playing_, p->Playing(), &PlayerState::playingChanged);
  store(this, loading_, p->Loading(), &PlayerState::loadingChanged);
  store(this, ready_, p->Ready(), &PlayerState::readyChanged);
  store(this, err_, p->Err(), &PlayerState::errChanged);
  store(this, shuffle_, p->Shuffle(), &PlayerState::shuffleChanged);
  store(this, repeat_, static_cast<int>(p->Repeat()), &PlayerState::repeatChanged);
  store(this, radio_, p->Radio(), &PlayerState::radioChanged);
  store(this, stream_, p->Stream(), &PlayerState::streamChanged);
  store(this, pos_, p->Position(), &PlayerState::posChanged);
  store(this, dur_, p->Duration(), &PlayerState::durChanged);

  const bool trackMoved = !prevTrack || !track_ || !sameTrack(prevTrack, track_);
  if (pos_ != prevPos || p->SeekRev() != lastSeekRev_ || trackMoved) {
    lastSeekRev_ = p->SeekRev();
    Q_EMIT seeked();
  }

  // The lines themselves, not their storage: the next song's lines may come
  // to lie where the last ones were freed.
  const auto [lines, loaded] = p->Lyrics();
  if (loaded != lastLyricsLoaded_ || lines != lastLyrics_) {
    lastLyrics_ = lines;
    lastLyricsLoaded_ = loaded;
    Q_EMIT lyricsChanged();
  }

  // The queue's generation, not its storage: a new queue of the same length
  // may reuse the old one's.
  const int64_t at = p->PlayOrder().second;
  if (p->QueueGen() != lastQueueGen_ || at != lastAt_ || p->Shuffle() != lastShuffle_) {
    lastQueueGen_ = p->QueueGen();
    lastAt_ = at;
    lastShuffle_ = p->Shuffle();
    Q_EMIT queueChanged();
  }

  bump(this, rev_, &PlayerState::revChanged);
}

}  // namespace vozo::app

#include "moc_player_state.cpp"
