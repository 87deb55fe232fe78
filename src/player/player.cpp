/*
 * Keeps a queue, a play order made of indexes into it, and a transport that drives either a local
 * output or a remote source. Queue commands become a place in order_ and go through loadSkipping.
 * TogglePlay and Seek first ask whether a remote has started, then whether an output exists, and
 * otherwise work on playing_, pending_ or a new load. Work that must wait, such as a pause after
 * its fade or a seek after its settle time, comes back through postSelf and checks that its output
 * is still the current one. State changes are told through sync, edited or stateChanged, which
 * differ in whether the desktop record and the Changed hook hear of them.
 */
#include "player/player.h"
#include "player/ranges.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "music/format.h"
#include "i18n/i18n.h"

namespace vozo::player {

using namespace std::chrono_literals;

namespace {

// The process-wide random source of shuffling; used on the UI thread only.
std::mt19937_64& shuffleRandom() {
  static std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

constexpr nanoseconds kSeekSettle = 30ms;
constexpr nanoseconds kSeekRefresh = 300ms;
constexpr nanoseconds kCloseDelay = 100ms;
constexpr nanoseconds kRestartZone = 1s;

// Goes through long double because frames times 1e9 can overflow 64 bits on very long input. 66150
// frames at 44100 Hz give 1.5 s; an unknown rate gives 0 instead of a division by zero.
nanoseconds framesToTime(int64_t frames, int rate) {
  if (rate <= 0) return nanoseconds(0);
  return nanoseconds(static_cast<int64_t>(static_cast<long double>(frames) * 1e9L / rate));
}

}  // namespace

std::shared_ptr<Player> Player::New(TaskRunner post, Devices devices) {
  std::shared_ptr<Player> p(new Player(std::move(post), std::move(devices)));
  // Must be set before the hooks below copy it. They hold the player weakly, so the desktop
  // service does not keep it alive, and a call that comes after its end finds nothing to lock.
  p->self_ = p;
  p->audio_->SetLongLatency(true);
  if (p->nowPlaying_) {
    // Commands may arrive on any thread; they act on the UI thread.
    p->nowPlaying_->Listen([post = p->post_, self = p->self_](const MediaEvent& ev) {
      post([self, ev] {
        if (auto me = self.lock()) me->onMedia(ev);
      });
      post([] {});
    });
    p->nowPlaying_->Locate([self = p->self_] {
      auto me = self.lock();
      return me ? me->Position() : nanoseconds(0);
    });
    p->nowPlaying_->Volume(p->volume_);
  }
  return p;
}

Player::Player(TaskRunner post, Devices devices)
    : post_(std::move(post)),
      audio_(devices.audio ? std::move(devices.audio) : DefaultAudio()),
      nowPlaying_(std::move(devices.nowPlaying)) {
  now = systemNow;
  timers_ = std::make_unique<timers>();
  tasks_ = std::make_unique<tasks>();
  cmds_ = std::make_unique<commands>(*tasks_);
  // Reads the member at each call, so a clock hook replaced after construction is the one the
  // fader sees.
  fade_ = std::make_unique<fader>([this] { return now(); });
  after = [t = timers_.get()](nanoseconds delay, Task task) { t->after(delay, std::move(task)); };
}

Player::~Player() {
  // Timers first: their tasks may start background work; then the
  // background tasks, which may still post; then the output.
  timers_.reset();
  tasks_.reset();
  cmds_.reset();
  if (ahead_) ahead_->close();
  fade_->attach(nullptr, 1);
  if (out_) out_->Close();
  fade_.reset();
}

// The task may run after the player is gone; the weak pointer then fails to lock and fn is
// dropped.
void Player::postSelf(std::function<void(Player&)> fn) {
  post_([self = self_, fn = std::move(fn)] {
    if (auto me = self.lock()) fn(*me);
  });
}

void Player::postEmpty() { post_([] {}); }

// ---- queue and order ----

void Player::PlayQueue(const std::vector<music::Track>& tracks, int64_t start) { playQueue(tracks, start, +1); }

void Player::PlayTrack(const std::vector<music::Track>& tracks, int64_t start) { playQueue(tracks, start, 0); }

void Player::PlayShuffled(const std::vector<music::Track>& tracks) {
  if (tracks.empty()) return;
  shuffle_ = true;
  playQueue(tracks, -1, +1);
}

void Player::playQueue(const std::vector<music::Track>& tracks, int64_t start, int direction) {
  if (tracks.empty()) return;
  endRadio();
  queue_ = tracks;
  queueGen_++;
  order_.resize(queue_.size());
  std::iota(order_.begin(), order_.end(), int64_t{0});
  // Only the upper end is clamped here: in a queue of 4, a start of 9 becomes 3. A start of -1
  // must reach shuffleOrder unchanged, where it means no fixed first track; without shuffle it
  // becomes 0 below.
  int64_t s = std::min<int64_t>(start, static_cast<int64_t>(queue_.size()) - 1);
  if (shuffle_) {
    shuffleOrder(s);
    s = 0;
  }
  loadSkipping(std::max<int64_t>(s, 0), 0, direction, true, nanoseconds(0));
}

// Shuffles the whole order, then swaps index f to the front: with f = 2, a shuffled 3,0,2,1
// becomes 2,0,3,1. An f that is not in the order, such as -1, leaves the first track random.
void Player::shuffleOrder(int64_t f) {
  auto& rng = shuffleRandom();
  for (size_t i = order_.size(); i > 1; i--) {
    std::uniform_int_distribution<size_t> pick(0, i - 1);
    std::swap(order_[i - 1], order_[pick(rng)]);
  }
  auto it = std::find(order_.begin(), order_.end(), f);
  if (it != order_.end()) std::iter_swap(order_.begin(), it);
}

void Player::ToggleShuffle() {
  shuffle_ = !shuffle_;
  if (order_.empty()) {
    edited();
    return;
  }
  // The queue index of the current track, kept so that it plays on without a reload while its
  // place changes. With order 2,0,3,1 and at_ = 2 it is 3: turning shuffle off moves at_ to 3,
  // turning it on puts the track at place 0.
  int64_t c = order_[std::max<int64_t>(at_, 0)];
  queueGen_++;
  if (!shuffle_) {
    std::iota(order_.begin(), order_.end(), int64_t{0});
    at_ = c;
  } else {
    shuffleOrder(c);
    at_ = 0;
  }
  edited();
}

void Player::CycleRepeat() {
  repeat_ = (repeat_ + 1) % 3;
  edited();
}

void Player::load(int64_t place) { loadSkipping(place, 0, +1, true, nanoseconds(0)); }

void Player::Next() {
  if (order_.empty()) return;
  int64_t p = at_ + 1;
  // A press past the last track waits for the station if there is one, and otherwise wraps to the
  // first whatever the repeat mode; stopping at the end with repeat off is decided in ended.
  if (p >= static_cast<int64_t>(order_.size())) {
    if (feed_) {
      stopForFeed();
      awaitFeed();
      return;
    }
    p = 0;
  }
  load(p);
}

void Player::Prev() {
  if (order_.empty()) return;
  int64_t p = at_ - 1;
  if (p < 0) p = static_cast<int64_t>(order_.size()) - 1;
  loadSkipping(p, 0, -1, true, nanoseconds(0));
}

void Player::Jump(int64_t index) {
  auto it = std::find(order_.begin(), order_.end(), index);
  if (it == order_.end()) return;
  loadSkipping(it - order_.begin(), 0, 0, true, nanoseconds(0));
}

void Player::ended(uint64_t gen) {
  // An end event can arrive after another song has taken over; its older generation gives it away.
  if (gen != gen_) return;
  if (repeat_ == kRepeatOne && out_) {
    out_->Seek(nanoseconds(0));
    out_->Play();
    if (nowPlaying_) nowPlaying_->Seeked(nanoseconds(0));
    stateChanged();
    return;
  }
  if (at_ + 1 < static_cast<int64_t>(order_.size())) {
    Next();
    return;
  }
  if (feed_) {
    awaitFeed();
    return;
  }
  if (repeat_ == kRepeatOff) {
    playing_ = false;
    sync();
    return;
  }
  Next();
}

// ---- transport ----

void Player::TogglePlay() {
  if (remoteStarted()) {
    remoteToggle();
    return;
  }
  if (out_ && playing_) {
    playing_ = false;
    auto o = out_;
    // playing_ is already false while the sound fades, and the output pauses only when the fade is
    // done. By then the user may have resumed or changed the song, so the posted task checks both
    // before pausing.
    fade_->fade(kPauseFade,
                [this, o] {
                  postSelf([o](Player& me) {
                    if (me.out_ != o || me.playing_) return;
                    o->Pause();
                    me.sync();
                  });
                },
                0);
    sync();
    return;
  }
  if (out_) {
    playing_ = true;
    record();
    // When resumed during the pause fade the output still runs, and only the fade turns round.
    // While a seek settles, its timer task starts the output, so Play is left to it.
    if (!seeking_ && !out_->IsPlaying()) {
      int64_t len = out_->Len();
      // A press within the last second starts over: a 180 s song at 179 s or later goes back to 0.
      if (len > 0 && out_->Position() >= framesToTime(len, out_->SampleRate()) - kRestartZone) {
        out_->Seek(nanoseconds(0));
      }
      out_->Play();
    }
    fade_->fade(kPlayFade, nullptr, 1);
    sync();
    return;
  }
  if (loading_) {
    playing_ = !playing_;
    sync();
    return;
  }
  if (order_.empty()) return;
  // Nothing is loaded, so the current place is loaded again, starting from the position a Seek may
  // have left in pending_.
  loadSkipping(std::max<int64_t>(at_, 0), 0, 0, true, pending_);
}

void Player::Seek(nanoseconds d) {
  posGen_++;
  if (nowPlaying_ && track_) nowPlaying_->Seeked(d);
  if (remoteStarted()) {
    remoteSeek(d);
    return;
  }
  if (!out_) {
    pending_ = d;
    stateChanged();
    return;
  }
  // Each posted task is followed by a refresh of the application's mirror, so an empty one brings
  // it up to date after the seek has settled.
  after(kSeekRefresh, [this] { postEmpty(); });
  // The first seek of a burst pauses the output, so seeking_ is what leads the next ones here.
  // With seeks at 0, 10 and 20 ms, the first two timers find seekGen_ moved on, and only the
  // third, at 50 ms, moves the stream.
  if (out_->IsPlaying() || seeking_) {
    seekGen_++;
    seeking_ = true;
    seekTo_ = d;
    out_->Pause();
    uint64_t g = seekGen_;
    auto o = out_;
    // Only the last of a burst of seeks within the settle time is performed.
    after(kSeekSettle, [this, g, o, d] {
      postSelf([g, o, d](Player& me) {
        if (me.seekGen_ != g || me.out_ != o) return;
        me.seeking_ = false;
        o->Seek(d);
        // With playing_ false but the fader not yet silent, a pause fade is still under way; the
        // output runs on until that fade's own task pauses it.
        if (me.playing_ || !me.fade_->silent()) o->Play();
        me.sync();
      });
    });
  } else {
    out_->Seek(d);
  }
  sync();
}

void Player::SetVolume(double v) {
  const bool moved = v != volume_;
  volume_ = v;
  if (moved && nowPlaying_) nowPlaying_->Volume(v);
  applyGain();
  if (remote_) remoteVolume(v);
}

void Player::applyGain() {
  double v = volume_ * volume_;
  if (Normalize && Normalize()) v *= gain_;
  fade_->setGain(v);
}

// Unloads the song but leaves track_, playing_ and gen_ to the caller. The delayed task holds its
// own reference, so the output outlives the reset of out_ until it is closed.
void Player::stop() {
  if (out_) {
    auto o = out_;
    o->Pause();
    // The device may still be draining; closing a moment later avoids a click.
    after(kCloseDelay, [o] { o->Close(); });
  }
  out_.reset();
  stream_.reset();
  watch_.reset();
  info_.reset();
  remote_.reset();
  seeking_ = false;
  fade_->attach(nullptr, 1);
}

void Player::stopForFeed() {
  // Must come before stop, which drops remote_ and with it the source to command.
  if (remoteStarted() && playing_) command(remote_->src, [](music::Source& s) { return s.RemotePause(); });
  stop();
}

// ---- state ----

bool Player::Loading() const { return loading_ || awaiting_ || (watch_ && watch_->starved()); }

bool Player::Ready() const { return out_ != nullptr || remoteStarted(); }

nanoseconds Player::Position() const {
  if (remoteStarted()) return remotePosition(*remote_);
  // Until the settled seek is performed the output still reports the old position, so the target
  // is shown instead.
  if (out_) return seeking_ ? seekTo_ : out_->Position();
  return pending_;
}

nanoseconds Player::Duration() const {
  if (!track_) return nanoseconds(0);
  if (remote_ && remote_->duration > nanoseconds(0)) return remote_->duration;
  // The track's own duration goes before the stream's length, which serves only when the track
  // gives none.
  if (track_->Duration > 0) return saneDuration(track_->Duration);
  if (out_) {
    int64_t len = out_->Len();
    if (len > 0) return framesToTime(len, out_->SampleRate());
  }
  return nanoseconds(0);
}

void Player::stateChanged() {
  if (OnState) OnState();
}

void Player::edited() {
  stateChanged();
  if (Changed) Changed();
}

void Player::sync() {
  if (nowPlaying_) {
    if (track_) nowPlaying_->Update(!playing_, Position());
    else nowPlaying_->Clear();
  }
  stateChanged();
  if (Changed) Changed();
}

void Player::announce(const music::Track& t, std::string artwork) {
  if (!nowPlaying_) return;
  NowPlayingRecord r;
  r.title = t.Name;
  r.artist = t.ArtistNames();
  r.album = t.Album.Name;
  r.artwork = std::move(artwork);
  r.duration = saneDuration(t.Duration);
  r.position = Position();
  r.paused = !playing_;
  r.commands = {MediaCommand::Play, MediaCommand::Pause, MediaCommand::Next, MediaCommand::Previous,
                MediaCommand::Seek};
  nowPlaying_->Publish(r);
}

void Player::onMedia(const MediaEvent& ev) {
  switch (ev.command) {
    case MediaCommand::Play:
      // TogglePlay flips the state, so a Play command that arrives while playing would pause
      // without this test.
      if (!playing_) TogglePlay();
      break;
    case MediaCommand::Pause:
      if (playing_) TogglePlay();
      break;
    case MediaCommand::Next:
      Next();
      break;
    case MediaCommand::Previous:
      Prev();
      break;
    case MediaCommand::Seek:
      Seek(ev.position);
      break;
    case MediaCommand::Volume:
      SetVolume(std::clamp(ev.volume, 0.0, 1.0));
      stateChanged();
      break;
    default:
      break;
  }
}

// ---- session ----

std::optional<player::Session> Player::Session() const {
  if (!track_ || at_ < 0) return std::nullopt;
  player::Session s;
  s.Queue = queue_;
  s.Order = order_;
  s.At = at_;
  s.Shuffle = shuffle_;
  s.Repeat = repeat_;
  s.Position = std::chrono::duration_cast<std::chrono::milliseconds>(Position()).count();
  s.Radio = radio_;
  return s;
}

void Player::Restore(const player::Session& s) {
  size_t n = s.Queue.size();
  if (n == 0 || s.Order.size() != n || s.At < 0 || s.At >= static_cast<int64_t>(n)) return;
  // With the size already equal to n, indexes in range and none repeated make the order name each
  // queue entry once; 0,2,2 is refused. All checks come before the first member is changed, so a
  // bad snapshot leaves the player as it was.
  std::vector<bool> seen(n, false);
  for (int64_t i : s.Order) {
    if (i < 0 || i >= static_cast<int64_t>(n) || seen[i]) return;
    seen[i] = true;
  }
  queue_ = s.Queue;
  order_ = s.Order;
  queueGen_++;
  shuffle_ = s.Shuffle;
  // A negative saved value would stay negative under a plain remainder.
  repeat_ = ((s.Repeat % 3) + 3) % 3;
  loadSkipping(s.At, 0, 0, false, saneDuration(s.Position));
}

}  // namespace vozo::player
