// One prefetch of the entry after the current one, started once the current
// track has loaded and taken over when that entry is chosen.
#include "music/fetch.h"
#include "player/player.h"

namespace vozo::player {

const music::Track* Player::nextEntry() const {
  auto n = static_cast<int64_t>(order_.size());
  if (at_ < 0 || at_ >= n || repeat_ == kRepeatOne) return nullptr;
  int64_t next = at_ + 1;
  if (next >= n) {
    if (repeat_ != kRepeatAll || feed_) return nullptr;
    next = 0;
  }
  if (next == at_) return nullptr;
  return &queue_[order_[next]];
}

void Player::getAhead(const std::string& quality) {
  const music::Track* next = nextEntry();
  if (ahead_) {
    if (next && ahead_->source == next->Source && ahead_->id == next->ID && ahead_->quality == quality) return;
    dropAhead();
  }
  if (!next) return;
  auto src = Source ? Source(next->Source) : nullptr;
  if (!src || src->Info().Playback == "remote") return;
  if (Cache && Cache->has(next->Source, next->ID, quality)) return;
  auto a = std::make_shared<ahead>();
  a->source = next->Source;
  a->id = next->ID;
  a->quality = quality;
  ahead_ = a;
  tasks_->go([a, src, cache = Cache] {
    // `done` fires on every way out.
    struct fireOnExit {
      ahead& a;
      ~fireOnExit() { a.fire.set_value(); }
    } guard{*a};
    auto answer = src->Stream(a->id, a->quality);
    if (!answer.ok()) {
      a->err = answer.error();
      return;
    }
    a->info = *answer;
    if (music::PathOf(answer->URL)) return;
    if (cache) {
      a->dl = cache->download(a->source, a->id, a->quality, *answer);
    } else {
      a->dl = download::startDownload(answer->URL, answer->Size, answer->Headers, std::nullopt, nullptr);
    }
  });
}

void Player::dropAhead() {
  auto a = std::move(ahead_);
  ahead_.reset();
  if (!a) return;
  // Closing waits for the prefetch task; never on the UI thread.
  tasks_->go([a] { a->close(); });
}

}  // namespace vozo::player
