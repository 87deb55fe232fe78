// Playing tracks of a source whose audio plays on another device: commands
// go out in order through one queue, the position is estimated here, and a
// poll once a second follows what really happens on the device.
#include <algorithm>

#include "player/player.h"
#include "player/ranges.h"
#include "i18n/i18n.h"

namespace vozo::player {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr nanoseconds kPollEvery = 1s;
// Reports this soon after a command may not show its effect yet.
constexpr nanoseconds kCommandGrace = 1500ms;
// A stop this close to the end is the end of the track.
constexpr nanoseconds kEndZone = 2500ms;
// Estimate and report closer than this are not worth a refresh.
constexpr nanoseconds kDrift = 1500ms;
// Answers that may still show the previous track after a start.
constexpr int kEarlyAnswers = 3;
// Failed polls tolerated in a row.
constexpr int kPollFailures = 2;

// Errors that trying again cannot cure: the user has to act first.
bool needsUser(const Error& err) { return Is(err, music::ErrSignIn) || Is(err, music::ErrSetup); }

}  // namespace

// Queues `op` behind the commands already waiting and returns at once. Success brings no message
// back; a failure is reported only if the entry current at the time of the call still is.
void Player::command(std::shared_ptr<music::Source> src, std::function<Error(music::Source&)> op) {
  uint64_t g = gen_;
  cmds_->add([this, g, src, op = std::move(op)] {
    Error err = op(*src);
    if (!err) return;
    postSelf([g, src, err](Player& me) {
      if (me.gen_ == g) me.remoteFailed(src, err);
    });
  });
}

// An error the user has to resolve stops playback and freezes the position; any other just shows
// its message and leaves the playing state as it was.
void Player::remoteFailed(std::shared_ptr<music::Source> src, const Error& err) {
  err_ = errorText(err);
  if (needsUser(err)) {
    playing_ = false;
    if (remote_) {
      remote_->pos = remotePositionStopped(*remote_);
      remote_->at = now();
      remote_->running = false;
    }
    if (Failed) Failed(src->Info().ID, err);
  }
  sync();
}

void Player::loadRemote(uint64_t gen, std::shared_ptr<music::Source> src, int64_t place, int64_t tries,
                        int direction, nanoseconds pending) {
  auto r = std::make_shared<remote>();
  r->src = src;
  remote_ = r;
  if (!playing_) {
    // Nothing goes to the device until the user plays, which loads again.
    loading_ = false;
    sync();
    return;
  }
  std::string sourceId = src->Info().ID;
  std::vector<std::string> ids;
  int64_t start = 0;
  // The device gets only this source's entries, in play order, so the place is counted anew. With
  // sources A, B, A, A and place 3, `ids` holds entries 0, 2 and 3, and `start` is 2.
  for (size_t q = 0; q < order_.size(); q++) {
    const auto& t = queue_[order_[q]];
    if (t.Source != sourceId) continue;
    if (static_cast<int64_t>(q) < place) start++;
    ids.push_back(t.ID);
  }
  auto at = std::chrono::duration_cast<milliseconds>(pending);
  // Queued directly rather than through command, because a failed start must go to loadFailed,
  // which can skip to another entry.
  cmds_->add([this, gen, src, sourceId, ids, start, at, place, tries, direction] {
    Error err = src->RemotePlay(ids, start, at);
    postSelf([gen, sourceId, err, place, tries, direction](Player& me) {
      if (me.gen_ != gen) return;
      me.loading_ = false;
      if (err) {
        me.remote_.reset();
        me.loadFailed(sourceId, err, place, tries, direction);
        return;
      }
      auto r = me.remote_;
      if (!r) return;
      r->started = r->running = true;
      r->pos = me.pending_;
      // The clock starts at the device's answer, so the time the start took is not counted as
      // played.
      r->at = r->command = me.now();
      me.pending_ = nanoseconds(0);
      if (me.playing_) {
        me.record();
        me.remotePoll(r);
      } else {
        // Paused while the device was starting: pause it at once.
        me.playing_ = true;
        // remoteToggle flips playing_, so it must find true there to take its pausing branch.
        me.remoteToggle();
      }
      me.sync();
    });
  });
}

// The last known position plus the time since, while running: 60 s noted 5 s ago gives 65 s. It is
// capped at the length the device reported, else at the track's own; with neither known there is
// no cap.
nanoseconds Player::remotePosition(const remote& r) const {
  nanoseconds p = r.pos;
  if (r.running) p += std::chrono::duration_cast<nanoseconds>(now() - r.at);
  if (r.duration > nanoseconds(0)) return std::min(r.duration, p);
  if (track_ && track_->Duration > 0 && saneDuration(track_->Duration) < p) return saneDuration(track_->Duration);
  return p;
}

// Counts the time since `r.at` into the result and leaves `r` stopped. The caller must store the
// result and renew `at`, or the same stretch would be counted again.
nanoseconds Player::remotePositionStopped(remote& r) const {
  r.running = true;
  nanoseconds p = remotePosition(r);
  r.running = false;
  return p;
}

// The state changes here at once, without waiting for the device; `command` marks the moment, so
// reports that still show the old state can be passed over.
void Player::remoteToggle() {
  auto r = remote_;
  if (playing_) {
    // Must come before `running` is cleared, since the elapsed time is added only while running.
    r->pos = remotePosition(*r);
    r->running = false;
    r->at = r->command = now();
    playing_ = false;
    command(r->src, [](music::Source& s) { return s.RemotePause(); });
  } else {
    playing_ = true;
    r->running = true;
    r->at = r->command = now();
    command(r->src, [](music::Source& s) { return s.RemoteResume(); });
    remotePoll(r);
  }
  sync();
}

void Player::remoteSeek(nanoseconds to) {
  auto r = remote_;
  r->pos = to;
  r->at = r->command = now();
  // The new place may be far from the end; left set, a stop on the device would be taken for the
  // end of the track.
  r->near = false;
  auto ms = std::chrono::duration_cast<milliseconds>(to);
  command(r->src, [ms](music::Source& s) { return s.RemoteSeek(ms); });
  sync();
}

void Player::remoteVolume(double v) {
  if (!remote_ || !remote_->started) return;
  {
    std::lock_guard lock(cmds_->mu);
    // Rounds to the nearest percent: 0.456 becomes 46.1 and is cut to 46.
    volumeAsked_ = static_cast<int64_t>(v * 100 + 0.5);
    if (volumeQueued_) return;  // the waiting job sends the newest value
    volumeQueued_ = true;
  }
  auto src = remote_->src;
  command(src, [this](music::Source& s) {
    int64_t percent;
    {
      std::lock_guard lock(cmds_->mu);
      percent = volumeAsked_;
      // Cleared under the same lock that reads the value, so a volume set after this point queues
      // a new job and is not lost.
      volumeQueued_ = false;
    }
    return s.RemoteVolume(percent);
  });
}

// Keeps at most one poll under way for each `remote`. Each answer asks for the next poll, so the
// chain ends by itself on a pause or when another `remote` takes over.
void Player::remotePoll(std::shared_ptr<remote> r) {
  if (r->polling || !playing_ || remote_ != r) return;
  r->polling = true;
  // The timer only hands the call to a task of its own, so a slow device
  // never holds up the other timers (seek settling, closing outputs).
  after(kPollEvery, [this, r] {
    tasks_->go([this, r] {
      auto answer = r->src->RemoteState();
      std::optional<music::RemoteState> state;
      Error err;
      if (answer.ok()) state = *answer; else err = answer.error();
      TaskRunner quiet = Quiet ? Quiet : post_;
      quiet([self = self_, r, state, err] {
        auto me = self.lock();
        if (!me) return;
        // Has to be cleared before remoteAnswered, whose call to remotePoll would otherwise be
        // turned away and end the polling.
        r->polling = false;
        if (me->remote_ == r && me->playing_ && r->started) me->remoteAnswered(r, state, err);
      });
    });
  });
}

// Sorts a report into four cases: the device is on another track, is playing ours, has stopped, or
// tells nothing. Shortly after a start or command, doubtful reports only lead to another poll.
void Player::remoteAnswered(std::shared_ptr<remote> r, std::optional<music::RemoteState> state, Error err) {
  if (err) {
    r->fails++;
    // Two failures in a row are tolerated and the third stops playback; an answer in between sets
    // the count back to 0.
    if (needsUser(err) || r->fails > kPollFailures) {
      playing_ = false;
      r->pos = remotePositionStopped(*r);
      r->running = false;
      // Renewed before remoteFailed, which may work out the stopped position again and would
      // otherwise add the elapsed time twice.
      r->at = now();
      remoteFailed(r->src, err);
      postEmpty();
      return;
    }
    remotePoll(r);
    return;
  }
  r->fails = 0;
  if (!r->seen) r->polls++;
  // Holds for the first three answers, and only until the device has once been seen playing this
  // track.
  bool early = !r->seen && r->polls <= kEarlyAnswers;
  auto since = now() - r->command;
  std::string current = track_ ? track_->ID : "";

  if (state && !state->TrackID.empty() && state->TrackID != current) {
    if (early) {
      remotePoll(r);
      return;
    }
    remoteMoved(r, *state);
    return;
  }
  if (state && state->Playing) {
    remoteGoes(*r, *state, since < kCommandGrace);
    remotePoll(r);
    return;
  }
  if (state) {
    if (early || since < kCommandGrace) {
      remotePoll(r);
      return;
    }
    nanoseconds d = r->duration;
    if (d <= nanoseconds(0) && track_) d = saneDuration(track_->Duration);
    nanoseconds reported = saneDuration(state->Position);
    // Tells a pause from an end. In a 180 s track a stop at 100 s is a pause, one at 178 s the
    // end, as the line lies at 177.5 s. `near` remembers that the last playing report was in that
    // zone, for devices that go back to 0 when they finish.
    if (!r->near && (d <= nanoseconds(0) || reported < d - kEndZone)) {
      // Paused on the device itself.
      r->pos = reported;
      r->at = now();
      r->running = false;
      playing_ = false;
      sync();
      postEmpty();
      return;
    }
    remoteEnded(r);
    return;
  }
  if (early) {
    remotePoll(r);
    return;
  }
  remoteEnded(r);
}

void Player::remoteGoes(remote& r, const music::RemoteState& s, bool recent) {
  r.seen = true;
  // Soon after a command the reported position may be the old one, so it must not overwrite the
  // estimate.
  if (recent) return;
  // Taken before the report replaces the fields, to measure how far the estimate was off.
  nanoseconds e = remotePosition(r);
  nanoseconds reportedLength = saneDuration(s.Duration);
  bool changed = s.Duration > 0 && reportedLength != r.duration;
  if (s.Duration > 0) r.duration = reportedLength;
  r.pos = saneDuration(s.Position);
  r.at = now();
  r.running = true;
  nanoseconds d = s.Duration > 0 ? reportedLength : (track_ ? nanoseconds(saneDuration(track_->Duration)) : nanoseconds(0));
  r.near = d > nanoseconds(0) && r.pos >= d - kEndZone;
  auto drift = r.pos - e;
  if (drift < nanoseconds(0)) drift = -drift;
  // The fields are already corrected; only the refresh is spared when nobody would notice the
  // difference.
  if (drift <= kDrift && !changed) return;
  sync();
  postEmpty();
}

// Chooses what follows: the same entry, the next one, the station's feed, the first entry again,
// or a stop. The feed is asked before repeat-all, so a station's queue does not wrap around.
void Player::remoteEnded(std::shared_ptr<remote> r) {
  auto n = static_cast<int64_t>(order_.size());
  if (repeat_ == kRepeatOne) {
    loadSkipping(at_, 0, +1, true, nanoseconds(0));
  } else if (at_ + 1 < n) {
    loadSkipping(at_ + 1, 0, +1, true, nanoseconds(0));
  } else if (feed_) {
    stopForFeed();
    awaitFeed();
  } else if (repeat_ == kRepeatAll) {
    loadSkipping(0, 0, +1, true, nanoseconds(0));
  } else {
    playing_ = false;
    r->running = false;
    r->pos = nanoseconds(0);
    r->at = now();
    r->near = false;
    sync();
  }
  postEmpty();
}

// The device went to another track by itself. Under repeat-one the current entry is started again;
// otherwise the track is looked up in play order and followed, the first match counting if it is
// queued twice.
void Player::remoteMoved(std::shared_ptr<remote> r, const music::RemoteState& s) {
  if (repeat_ == kRepeatOne) {
    loadSkipping(at_, 0, +1, true, nanoseconds(0));
    postEmpty();
    return;
  }
  std::string sourceId = track_ ? track_->Source : "";
  for (size_t q = 0; q < order_.size(); q++) {
    const auto& t = queue_[order_[q]];
    if (t.ID == s.TrackID && t.Source == sourceId) {
      follow(r, static_cast<int64_t>(q), s);
      postEmpty();
      return;
    }
  }
  // The device plays something outside the queue: the entry stays current, stopped at its
  // estimated position, and no pause is sent.
  r->pos = remotePositionStopped(*r);
  r->at = now();
  playing_ = false;
  err_ = i18n::T("Playing something else elsewhere");
  sync();
  postEmpty();
}

// Makes the entry current as loadSkipping does, but sends nothing, as the device is already there.
void Player::follow(std::shared_ptr<remote> r, int64_t place, const music::RemoteState& s) {
  // Covers, lyrics and command errors of the previous track are outdated from here.
  gen_++;
  at_ = place;
  track_ = queue_[order_[place]];
  err_.clear();
  clearLyrics();
  r->seen = true;
  r->near = false;
  r->polls = 0;
  r->pos = saneDuration(s.Position);
  r->at = now();
  r->running = s.Playing;
  r->duration = saneDuration(s.Duration);
  playing_ = s.Playing;
  announce(*track_, {});
  refill();
  loadExtras(gen_, r->src, *track_);
  // Cleared first so that record reports the new track; if the device is paused, record does
  // nothing.
  recorded_.clear();
  record();
  remotePoll(r);
  sync();
}

}  // namespace vozo::player
