// Making an entry current and opening its song: from the prefetch, the song
// cache, a local file or the source's stream, skipping unplayable tracks in
// the direction of travel. Also the played report, cover and lyrics, and a
// second reader of the loaded song.
#include <algorithm>
#include <cmath>

#include "i18n/i18n.h"
#include "music/fetch.h"
#include "music/format.h"
#include "music/log.h"
#include "player/open_stream.h"
#include "player/player.h"

namespace vozo::player {

namespace {

// The only source whose file addresses are opened: a plug-in must not make
// the player read arbitrary local files.
constexpr std::string_view kLocalSource = "local";

// The size of the cover asked for the now-playing service.
constexpr int kCoverSize = 600;

// The size is read from the handle already open rather than from the path, so both belong to the
// same file; the handle then moves into the download.
Result<std::shared_ptr<download>> openFile(const std::filesystem::path& path) {
  auto file = fileHandle::openRead(path);
  if (!file.ok()) return file.error();
  auto size = file->fileSize();
  if (!size.ok()) return size.error();
  return download::opened(std::move(*file), *size);
}

// A file address answered for a track of another source is refused.
Result<std::shared_ptr<download>> openLocal(const std::filesystem::path& path, const music::Track& t,
                                            music::Source& src) {
  // Two ids are compared: the one stored in the track and the one the source reports of itself. If
  // either differs, the result is ErrUnavailable, which errorText shows as an unavailable song.
  if (t.Source != kLocalSource || src.Info().ID != kLocalSource) {
    return Errorf("player: %s: %w", "a plugin's file address", music::ErrUnavailable);
  }
  return openFile(path);
}

// The loaded song's second reader.
class sharedAudio : public Audio {
 public:
  explicit sharedAudio(std::unique_ptr<stream> s) : s_(std::move(s)) {}
  // An owner that calls Close and then destroys the object reaches the stream's Close twice, so
  // that has to bear a repeat.
  ~sharedAudio() override { s_->Close(); }
  int Channels() override { return s_->Channels(); }
  Error Close() override { return s_->Close(); }
  Result<size_t> Read(std::span<float> samples) override { return s_->Read(samples); }
  int SampleRate() override { return s_->SampleRate(); }
  Error SetPosition(int64_t frame) override { return s_->SetPosition(frame); }

 private:
  std::unique_ptr<stream> s_;
};

}  // namespace

// Tests run from top to bottom and the first match wins. For a setup error the plug-in's own
// reason goes before the general sentence, and an error of no known kind shows its raw message.
std::string errorText(const Error& err) {
  if (Is(err, ErrNoSuchSource)) return i18n::T("The plugin of this song is gone");
  if (Is(err, music::ErrUnavailable)) return i18n::T("This song isn't available");
  if (Is(err, music::ErrSignIn)) return i18n::T("Sign in to play this song");
  if (Is(err, music::ErrSetup)) {
    std::string reason = music::Reason(err);
    if (!reason.empty()) return reason;
    return i18n::T("The plugin needs setting up");
  }
  return err.Message();
}

// `place` indexes order_, whose value indexes queue_: with order_ {2, 0, 1}, place 1 loads
// queue_[0]. `tries` counts the entries already skipped in this run, and a `direction` of 0 means
// a failure is not followed by another entry. `pending` is where the song is to start.
void Player::loadSkipping(int64_t place, int64_t tries, int direction, bool play, nanoseconds pending) {
  // A copy, because refill below may get its tracks at once and append to queue_, and a
  // reallocation would leave a reference dangling.
  music::Track t = queue_[order_[place]];
  std::shared_ptr<music::Source> src = Source ? Source(t.Source) : nullptr;
  // Local playback or another source takes over: the other device stops.
  if (remoteStarted() && playing_ && !(src && src->Info().ID == remote_->src->Info().ID)) {
    // Goes out before gen_ moves on, so an error from this pause belongs to an older generation
    // and is dropped in command.
    command(remote_->src, [](music::Source& s) { return s.RemotePause(); });
  }
  stop();
  // Loads, covers, lyrics and command errors still on their way carry the number they started
  // with. From here on they no longer match and are ignored.
  gen_++;
  at_ = place;
  track_ = t;
  loading_ = true;
  playing_ = play;
  err_.clear();
  // Has to be cleared before refill: with it still set, tracks delivered at once would start
  // another load from inside this one.
  awaiting_ = false;
  clearLyrics();
  pending_ = pending;
  // Forgets the last report, so playing the same track again is reported again.
  recorded_.clear();
  announce(t, {});
  refill();
  stateChanged();

  uint64_t g = gen_;
  loadExtras(g, src, t);
  if (src && src->Info().Playback == "remote") {
    loadRemote(g, src, place, tries, direction, pending);
    return;
  }
  std::string quality = Quality ? Quality() : "high";
  std::shared_ptr<ahead> pre;
  // The prefetch is taken over only on a full match, quality included. Otherwise it stays in
  // ahead_ until getAhead compares it with the next entry.
  if (ahead_ && ahead_->source == t.Source && ahead_->id == t.ID && ahead_->quality == quality) {
    pre = std::move(ahead_);
    ahead_.reset();
  }
  tasks_->go([this, g, src, quality, pre, t, place, tries, direction] {
    openedSong song;
    if (opener) {
      // A custom opener is not handed the prefetch, so it is closed here instead of being left
      // running.
      if (pre) pre->close();
      song = opener(src, quality, t);
    } else {
      song = open(src, quality, pre, t);
    }
    // The result returns through post_ with a weak pointer. If the player is gone by then, nobody
    // else would close the opened stream.
    post_([self = self_, g, song, place, tries, direction, quality]() mutable {
      auto me = self.lock();
      if (!me) {
        if (song.s) song.s->Close();
        return;
      }
      me->loaded(g, std::move(song), place, tries, direction, quality);
    });
  });
}

void Player::loaded(uint64_t gen, openedSong song, int64_t place, int64_t tries, int direction,
                    const std::string& quality) {
  // Another entry became current while this one was opening; its stream was not adopted and is
  // closed here.
  if (gen != gen_) {
    if (song.s) song.s->Close();
    return;
  }
  loading_ = false;
  if (song.err || !song.s) {
    // A result with neither error nor stream counts as an unavailable song, so it is skipped like
    // one.
    loadFailed(track_->Source, song.err ? song.err : music::ErrUnavailable, place, tries, direction);
    return;
  }
  stream_ = song.s;
  info_ = song.info;
  gain_ = normGain(&*info_);
  watch_ = std::make_shared<watched>(stream_, now, [post = post_] { post([] {}); });
  // The output may call this hook from a thread of its own, so it only posts. `gen` goes along to
  // tell ended which load it speaks of.
  out_ = audio_->Open(watch_, [self = self_, post = post_, gen] {
    post([self, gen] {
      if (auto me = self.lock()) me->ended(gen);
    });
  });
  // A song opened at a saved or sought position starts silent and fades in.
  fade_->attach(out_, pending_ > nanoseconds(0) ? 0 : 1);
  applyGain();
  if (pending_ > nanoseconds(0)) {
    if (Error err = out_->Seek(pending_)) log::Printf("player: seeking the song: %v", err);
    pending_ = nanoseconds(0);
  }
  // playing_ is read now, not when the load began: after a pause in between, the output is open
  // but stays still, and nothing is reported as played.
  if (playing_) {
    out_->Play();
    fade_->fade(kPlayFade, nullptr, 1);
    record();
  }
  sync();
  getAhead(quality);
}

void Player::loadFailed(const std::string& sourceId, const Error& err, int64_t place, int64_t tries,
                        int direction) {
  err_ = errorText(err);
  // Signing in or setting up concerns the source, not this one track, so skipping on would not
  // help; playback stops and the error goes to Failed.
  if (Is(err, music::ErrSignIn) || Is(err, music::ErrSetup)) {
    playing_ = false;
    if (Failed) Failed(sourceId, err);
    sync();
    return;
  }
  auto n = static_cast<int64_t>(order_.size());
  // Bounds the run to one round of the queue: with n = 3, loads with tries 0, 1 and 2 may fail,
  // then it stops.
  if (direction != 0 && tries + 1 < n) {
    // Adding n keeps the remainder from going negative: from place 0 backwards with n = 3, (0 - 1
    // + 3) % 3 is 2. The wrap does not depend on the repeat mode.
    loadSkipping((place + direction + n) % n, tries + 1, direction, playing_, nanoseconds(0));
    return;
  }
  playing_ = false;
  sync();
}

// Runs on a task, since it may wait for the network. It looks for the song in the prefetch, then
// the cache, then asks the source; the first to set `dl` wins, and `info` comes from the same
// place.
openedSong Player::open(std::shared_ptr<music::Source> src, const std::string& quality, std::shared_ptr<ahead> pre,
                        const music::Track& t) {
  if (!src) {
    if (pre) pre->close();
    return songFailed(ErrNoSuchSource);
  }
  std::shared_ptr<download> dl;
  music::Stream info;
  if (pre) {
    pre->wait();
    // A failed prefetch is not final: `dl` stays null and the cache and a fresh Stream call get
    // their turn.
    if (!pre->err && pre->info) {
      info = *pre->info;
      if (pre->dl) {
        dl = pre->dl;
      } else if (auto path = music::PathOf(info.URL)) {
        auto opened = openLocal(*path, t, *src);
        if (!opened.ok()) return songFailed(opened.error());
        dl = *opened;
      }
    }
  }
  if (!dl && Cache) {
    if (auto hit = Cache->lookup(t.Source, t.ID, quality)) {
      dl = hit->dl;
      info = hit->st;
    }
  }
  if (!dl) {
    auto answer = src->Stream(t.ID, quality);
    if (!answer.ok()) return songFailed(answer.error());
    info = *answer;
    if (auto path = music::PathOf(info.URL)) {
      auto opened = openLocal(*path, t, *src);
      if (!opened.ok()) return songFailed(opened.error());
      dl = *opened;
    } else if (Cache) {
      dl = Cache->download(t.Source, t.ID, quality, info);
    } else {
      dl = download::startDownload(info.URL, info.Size, info.Headers, std::nullopt, nullptr);
    }
  }
  auto s = openStream(dl, t.Duration);
  if (!s.ok()) {
    dl->Close();
    return songFailed(s.error());
  }
  openedSong song;
  song.info = std::move(info);
  song.s = std::shared_ptr<stream>(std::move(*s));
  return song;
}

// Tells a source that keeps a history that the current track is playing. A missing source also
// ends here, as the cast of a null pointer gives null.
void Player::record() {
  if (!track_ || !playing_) return;
  auto src = Source ? Source(track_->Source) : nullptr;
  auto* recorder = dynamic_cast<music::Recorder*>(src.get());
  if (recorder == nullptr) return;
  // The zero byte keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would give
  // the same key.
  std::string key = track_->Source + '\0' + track_->ID;
  if (key == recorded_) return;
  recorded_ = key;
  // `recorder` is a plain pointer into the source; capturing `src` as well keeps it alive until
  // the call is over.
  tasks_->go([src, recorder, t = *track_] { recorder->Played(t); });
}

void Player::clearLyrics() {
  lyrics_.clear();
  lyricsLoaded_ = false;
}

void Player::loadExtras(uint64_t gen, std::shared_ptr<music::Source> src, const music::Track& t) {
  loadCover(gen, t);
  loadLyrics(gen, std::move(src), t);
}

// loadSkipping and follow have already announced the track without a picture; this announces it
// again with one. On failure the first announcement stands.
void Player::loadCover(uint64_t gen, const music::Track& t) {
  if (t.Album.ImageURL.empty()) return;
  tasks_->go([this, gen, t] {
    auto bytes = music::Fetch(music::SizedImage(t.Album.ImageURL, kCoverSize));
    if (!bytes.ok()) return;
    postSelf([gen, t, bytes = std::move(*bytes)](Player& me) {
      if (me.gen_ == gen) me.announce(t, bytes);
    });
  });
}

void Player::loadLyrics(uint64_t gen, std::shared_ptr<music::Source> src, const music::Track& t) {
  tasks_->go([this, gen, src, t] {
    std::vector<lyrics::Line> lines;
    if (src && src->Can("lyrics")) {
      auto answer = src->Lyrics(t.ID);
      if (answer.ok()) lines = lyrics::FromSource(&*answer);
    }
    postSelf([gen, lines = std::move(lines)](Player& me) mutable {
      if (me.gen_ != gen) return;
      me.lyrics_ = std::move(lines);
      // Set even when no lines were found, so "no lyrics" can be told from "still loading".
      me.lyricsLoaded_ = true;
      me.stateChanged();
    });
  });
}

// Reads through the download already behind the playing stream instead of asking the source for
// the song again.
Result<std::unique_ptr<Audio>> Player::OpenAudio() {
  if (!stream_ || !track_) return Error::New("player: nothing loaded");
  auto s = openShared(stream_->source().dl, track_->Duration);
  if (!s.ok()) return s.error();
  return std::unique_ptr<Audio>(std::make_unique<sharedAudio>(std::move(*s)));
}

Result<Song> Player::FindSong(std::shared_ptr<music::Source> src, const std::string& quality, const music::Track& t) {
  return findSong(Cache.get(), src.get(), quality, t);
}

// The second value says whether there is a download to speak of, so a progress of 0 is not
// mistaken for nothing loaded.
std::pair<double, bool> Player::Downloaded() const {
  if (!stream_) return {0, false};
  auto dl = stream_->source().dl;
  if (!dl) return {0, false};
  return {dl->Progress(), true};
}

std::pair<bandLevels, bool> Player::Levels() const {
  if (!stream_ || !out_ || !playing_) return {bandLevels{}, false};
  auto* analyser = stream_->source().analyser;
  if (analyser == nullptr) return {bandLevels{}, false};
  double seconds = std::chrono::duration<double>(Position()).count();
  // Turns the position into a frame: 1.5 s at 44100 Hz is frame 66150.
  return analyser->at(static_cast<int64_t>(std::trunc(seconds * stream_->SampleRate())));
}

}  // namespace vozo::player
