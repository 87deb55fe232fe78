// The playback engine: the queue and its play order, shuffle and repeat,
// the transport (play, pause, next, previous, jump, seek, volume), track
// loading with skipping, fades and loudness, and the saved session.
//
// Threads: every public operation and accessor is called on the UI thread,
// and every hook except `after` runs there too. Background work (opening
// songs, fetching covers and lyrics, fader ticks, timers) never touches the
// player's state; it hands results back through `post` with the generation
// it was made for, and stale results are dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "music/error.h"
#include "music/music.h"
#include "music/source.h"
#include "lyrics/lyrics.h"
#include "player/ahead.h"
#include "player/clock.h"
#include "player/fade.h"
#include "player/now_playing.h"
#include "player/output.h"
#include "player/remote.h"
#include "player/session.h"
#include "player/song.h"
#include "player/song_cache.h"
#include "player/spectrum.h"
#include "player/starved.h"
#include "player/stream.h"
#include "player/timers.h"

namespace vozo::player {

using Task = std::function<void()>;
// Runs a task on the UI thread.
using TaskRunner = std::function<void(Task)>;
using std::chrono::nanoseconds;

// The hook knows no source for the track's source id.
inline const Error ErrNoSuchSource = Error::New("player: no such source");

// What opening a song gives: the source's stream answer and the decoded
// stream, or an error.
struct openedSong {
  music::Stream info;
  std::shared_ptr<stream> s;
  Error err;
};

inline openedSong songFailed(Error err) {
  openedSong o;
  o.err = std::move(err);
  return o;
}

// A station's feed: called on the UI thread with a deliver function, which
// it must call exactly once, on the UI thread, with the station's next
// tracks (possibly none).
using Deliver = std::function<void(std::vector<music::Track>)>;
using Feed = std::function<void(Deliver deliver)>;

// The user text of a load or playback failure.
std::string errorText(const Error& err);

// A second reader of the loaded song, for the captions feature. Calls on
// one reader never overlap; it lives on after the song is unloaded.
class Audio {
 public:
  virtual ~Audio() = default;
  virtual int Channels() = 0;
  virtual Error Close() = 0;
  // Interleaved samples; fails with ErrEOF() at the end.
  virtual Result<size_t> Read(std::span<float> samples) = 0;
  virtual int SampleRate() = 0;
  virtual Error SetPosition(int64_t frame) = 0;
};

class Player : public std::enable_shared_from_this<Player> {
 public:
  // The platform pieces the player plays through. Missing ones are the
  // defaults: the sound device (or the null output), and no now-playing
  // service.
  struct Devices {
    std::shared_ptr<player::audio> audio;
    std::shared_ptr<NowPlaying> nowPlaying;
  };

  // Makes the player. `post` runs a task on the UI thread and then refreshes
  // the application's mirror of the player.
  static std::shared_ptr<Player> New(TaskRunner post, Devices devices = {});
  // Closes the output and waits for the background tasks.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Hooks, set by the application before use.
  // Runs a task on the UI thread without the refresh; the caller waits.
  TaskRunner Quiet;
  // Finds the source a track belongs to; none when unknown.
  std::function<std::shared_ptr<music::Source>(const std::string& sourceId)> Source;
  // Told when a load or remote command fails because the source needs
  // sign-in or setup.
  std::function<void(const std::string& sourceId, const Error& err)> Failed;
  // The audio quality to ask sources for; "high" when missing.
  std::function<std::string()> Quality;
  // Where streamed songs are looked up and kept; none for no cache.
  std::shared_ptr<player::Cache> Cache;
  // Whether loudness normalisation applies.
  std::function<bool()> Normalize;
  // Called at the end of every state sync (the application saves its session).
  std::function<void()> Changed;
  // Called after every change of observable state.
  std::function<void()> OnState;
  // Timer hook: runs the task once the delay has passed, on a timer thread.
  std::function<void(nanoseconds delay, Task task)> after;
  // Clock hook.
  Clock now;
  // Opens a song on a background task; by default the song cache, a local
  // file or the source's stream. Replaceable for tests.
  std::function<openedSong(std::shared_ptr<music::Source> src, const std::string& quality,
                           const music::Track& track)>
      opener;

  // Starts a new queue at `start`, skipping unplayable tracks forwards.
  void PlayQueue(const std::vector<music::Track>& tracks, int64_t start);
  // Starts a new queue at `start`; a failing track stops with its message.
  void PlayTrack(const std::vector<music::Track>& tracks, int64_t start);
  // Turns shuffle on and starts a new queue at a random track.
  void PlayShuffled(const std::vector<music::Track>& tracks);
  void Next();
  void Prev();
  // Plays the track at that index of the queue.
  void Jump(int64_t index);
  void TogglePlay();
  void Seek(nanoseconds to);
  // The user volume, 0..1.
  void SetVolume(double v);
  void ToggleShuffle();
  // Repeat off -> all -> one -> off.
  void CycleRepeat();
  // Starts a station: its first tracks in the order given, then more from
  // its feed whenever the queue nears its end.
  void PlayRadio(const std::string& key, const std::vector<music::Track>& first, Feed feed);
  // Attaches a station to the queue as it is (after a restore).
  void AttachRadio(const std::string& key, Feed feed);
  // Detaches the station and keeps only the played part of the queue.
  void EndRadio();
  // A snapshot for saving; none without a loaded track.
  std::optional<player::Session> Session() const;
  // Takes over a saved snapshot, paused at its position; ignores one that
  // fails its checks.
  void Restore(const player::Session& s);

  // A second reader of the loaded song.
  Result<std::unique_ptr<player::Audio>> OpenAudio();
  // Finds a track's bytes for saving: the song cache, a local file or the
  // stream address.
  Result<Song> FindSong(std::shared_ptr<music::Source> src, const std::string& quality, const music::Track& t);

  // Plain reads of the state.
  std::optional<music::Track> Current() const { return track_; }
  const std::vector<music::Track>& Queue() const { return queue_; }
  std::pair<const std::vector<int64_t>&, int64_t> PlayOrder() const { return {order_, at_}; }
  // Moves on with every edit of the queue or its play order; a new queue
  // equal in length to the old one is told apart by it alone.
  uint64_t QueueGen() const { return queueGen_; }
  bool Playing() const { return playing_; }
  bool Loading() const;
  bool Ready() const;
  const std::string& Err() const { return err_; }
  bool Shuffle() const { return shuffle_; }
  RepeatMode Repeat() const { return repeat_; }
  // The key of the attached station; empty when none.
  const std::string& Radio() const { return radio_; }
  std::optional<music::Stream> Stream() const { return info_; }
  int64_t SeekRev() const { return posGen_; }
  double Volume() const { return volume_; }
  // The loaded track's timed lines, and whether its lyrics answer has come.
  std::pair<const std::vector<lyrics::Line>&, bool> Lyrics() const { return {lyrics_, lyricsLoaded_}; }
  // The download progress of the loaded song, and whether one is known.
  std::pair<double, bool> Downloaded() const;
  // The level bars at the audible position; false while nothing plays.
  std::pair<bandLevels, bool> Levels() const;
  nanoseconds Position() const;
  nanoseconds Duration() const;

  // For tests: the fader of the output.
  fader& fadeForTest() { return *fade_; }

 private:
  explicit Player(TaskRunner post, Devices devices);

  // Runs fn on the UI thread through `post` while the player lives.
  void postSelf(std::function<void(Player&)> fn);
  void postEmpty();

  void playQueue(const std::vector<music::Track>& tracks, int64_t start, int direction);
  void shuffleOrder(int64_t f);
  void load(int64_t place);
  void loadSkipping(int64_t place, int64_t tries, int direction, bool play, nanoseconds pending);
  void loaded(uint64_t gen, openedSong song, int64_t place, int64_t tries, int direction,
              const std::string& quality);
  void loadFailed(const std::string& sourceId, const Error& err, int64_t place, int64_t tries, int direction);
  void ended(uint64_t gen);
  void stop();
  void stopForFeed();
  void sync();
  void stateChanged();
  // Tells the state hook and `Changed` (the session is saved) of a change
  // the desktop's now-playing record does not show.
  void edited();
  void announce(const music::Track& t, std::string artwork);
  void applyGain();
  void onMedia(const MediaEvent& ev);
  openedSong open(std::shared_ptr<music::Source> src, const std::string& quality, std::shared_ptr<ahead> pre,
                  const music::Track& t);
  void loadCover(uint64_t gen, const music::Track& t);
  void loadLyrics(uint64_t gen, std::shared_ptr<music::Source> src, const music::Track& t);

  // The prefetch of the next entry.
  const music::Track* nextEntry() const;
  void getAhead(const std::string& quality);
  void dropAhead();

  // What goes with a loaded track: its played report, cover and lyrics.
  void record();
  void clearLyrics();
  void loadExtras(uint64_t gen, std::shared_ptr<music::Source> src, const music::Track& t);

  // Remote playback.
  void command(std::shared_ptr<music::Source> src, std::function<Error(music::Source&)> op);
  void remoteFailed(std::shared_ptr<music::Source> src, const Error& err);
  void loadRemote(uint64_t gen, std::shared_ptr<music::Source> src, int64_t place, int64_t tries, int direction,
                  nanoseconds pending);
  bool remoteStarted() const { return remote_ && remote_->started; }
  nanoseconds remotePosition(const remote& r) const;
  nanoseconds remotePositionStopped(remote& r) const;
  void remoteToggle();
  void remoteSeek(nanoseconds to);
  void remoteVolume(double v);
  void remotePoll(std::shared_ptr<remote> r);
  void remoteAnswered(std::shared_ptr<remote> r, std::optional<music::RemoteState> state, Error err);
  void remoteGoes(remote& r, const music::RemoteState& s, bool recent);
  void remoteEnded(std::shared_ptr<remote> r);
  void remoteMoved(std::shared_ptr<remote> r, const music::RemoteState& s);
  void follow(std::shared_ptr<remote> r, int64_t place, const music::RemoteState& s);

  // The station feed.
  void endRadio();
  void refill();
  void awaitFeed();
  void delivered(uint64_t radioGen, std::vector<music::Track> list);
  void appendTracks(const std::vector<music::Track>& list);

  TaskRunner post_;
  std::weak_ptr<Player> self_;
  std::shared_ptr<player::audio> audio_;
  std::shared_ptr<NowPlaying> nowPlaying_;

  std::vector<music::Track> queue_;
  std::vector<int64_t> order_;
  int64_t at_ = -1;
  uint64_t queueGen_ = 0;
  bool shuffle_ = false;
  RepeatMode repeat_ = kRepeatOff;
  double volume_ = 0.8;
  std::string radio_;
  Feed feed_;
  uint64_t radioGen_ = 0;
  bool feeding_ = false;
  bool awaiting_ = false;
  std::optional<music::Track> track_;
  std::shared_ptr<output> out_;
  std::shared_ptr<stream> stream_;
  std::shared_ptr<watched> watch_;
  std::optional<music::Stream> info_;
  double gain_ = 1.0;
  bool loading_ = false;
  bool playing_ = false;
  std::string err_;
  uint64_t gen_ = 0;
  nanoseconds pending_{0};
  bool seeking_ = false;
  nanoseconds seekTo_{0};
  uint64_t seekGen_ = 0;
  int64_t posGen_ = 0;
  std::shared_ptr<remote> remote_;
  std::vector<lyrics::Line> lyrics_;
  bool lyricsLoaded_ = false;
  std::shared_ptr<ahead> ahead_;
  std::string recorded_;  // source id, NUL, track id of the last played report
  // Guarded by cmds_->mu.
  int64_t volumeAsked_ = 0;
  bool volumeQueued_ = false;

  // Declared last among the workers' users so they stop first: timer tasks
  // and background tasks may still reach the fader and the outputs.
  std::unique_ptr<fader> fade_;
  std::unique_ptr<timers> timers_;
  std::unique_ptr<tasks> tasks_;
  std::unique_ptr<commands> cmds_;
};

}  // namespace vozo::player
