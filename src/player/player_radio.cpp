// The station feed: a queue that grows from a station's feed as playback
// nears its end, and waits for the station when it runs out.
#include <set>
#include <utility>

#include "player/player.h"
#include "i18n/i18n.h"

namespace vozo::player {

void Player::endRadio() {
  radioGen_++;
  radio_.clear();
  feed_ = nullptr;
  feeding_ = awaiting_ = false;
}

void Player::PlayRadio(const std::string& key, const std::vector<music::Track>& first, Feed feed) {
  if (first.empty()) return;
  // A station plays in the order it gives; the shuffle setting itself stays.
  bool shuffle = shuffle_;
  shuffle_ = false;
  playQueue(first, 0, +1);
  shuffle_ = shuffle;
  AttachRadio(key, std::move(feed));
}

void Player::AttachRadio(const std::string& key, Feed feed) {
  radioGen_++;
  feeding_ = awaiting_ = false;
  radio_ = key;
  feed_ = std::move(feed);
  refill();
  stateChanged();
}

void Player::refill() {
  if (!feed_ || feeding_ || at_ < static_cast<int64_t>(order_.size()) - 2) return;
  feeding_ = true;
  uint64_t g = radioGen_;
  // The feed may deliver at once, so it gets its own copy to call.
  Feed feed = feed_;
  feed([self = self_, g](std::vector<music::Track> list) {
    if (auto me = self.lock()) me->delivered(g, std::move(list));
  });
}

void Player::delivered(uint64_t radioGen, std::vector<music::Track> list) {
  if (radioGen != radioGen_) return;
  feeding_ = false;
  appendTracks(list);
  if (!awaiting_) return;
  awaiting_ = false;
  if (at_ + 1 < static_cast<int64_t>(order_.size())) {
    loadSkipping(at_ + 1, 0, +1, true, nanoseconds(0));
    return;
  }
  playing_ = false;
  err_ = i18n::T("The station has nothing more right now");
  sync();
}

void Player::appendTracks(const std::vector<music::Track>& list) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& t : queue_) seen.emplace(t.Source, t.ID);
  for (const auto& t : list) {
    if (!seen.emplace(t.Source, t.ID).second) continue;
    queue_.push_back(t);
    order_.push_back(static_cast<int64_t>(queue_.size()) - 1);
    queueGen_++;
  }
  stateChanged();
}

void Player::awaitFeed() {
  awaiting_ = true;
  refill();
  stateChanged();
}

void Player::EndRadio() {
  if (radio_.empty() && !feed_) return;
  bool awaiting = awaiting_;
  endRadio();
  if (at_ >= 0 && at_ + 1 < static_cast<int64_t>(order_.size())) {
    std::vector<music::Track> played;
    for (int64_t q = 0; q <= at_; q++) played.push_back(queue_[order_[q]]);
    queue_ = std::move(played);
    queueGen_++;
    order_.resize(queue_.size());
    for (size_t i = 0; i < order_.size(); i++) order_[i] = static_cast<int64_t>(i);
  }
  if (awaiting) {
    playing_ = false;
    sync();
    return;
  }
  stateChanged();
}

}  // namespace vozo::player
