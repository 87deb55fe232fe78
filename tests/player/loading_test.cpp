/*
 * Plays queues through the player's real opening of songs and checks which tracks are requested,
 * skipped, prefetched, cached or reported as failed. Scripted sources answer by track id and log
 * each request, so a test can tell a reused song from one asked for again. A test starts playback,
 * pumps the UI loop until loading settles and compares the log, the visited tracks and the
 * player's state. One test replaces the opener to control timing, and the last one leaves the
 * player out and drives the watched stream wrapper on a manual clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "music/fetch.h"
#include "music/format.h"
#include "player_fixture.h"
#include "support/loopback_server.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::playerFixture;
using testing::track;

// A 16-bit stereo PCM WAV file of a quiet tone.
std::string wavBytes(int rate, int frames) {
  // Appends the n lowest bytes, least significant first, as WAV wants: le(w, 8000, 4) writes 40 1f
  // 00 00 in hex.
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  std::string w = "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file. With 4 bytes a frame, 4000 frames make
  // 16000 bytes of data, a size field of 16036 and a file of 16044 bytes.
  le(w, 36 + frames * 4, 4);
  w += "WAVEfmt ";
  // The format chunk: 16 bytes long, PCM, 2 channels, frame rate, bytes per second, bytes per
  // frame, bits per sample.
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, 2, 2);
  le(w, rate, 4);
  le(w, rate * 4, 4);
  le(w, 4, 2);
  le(w, 16, 2);
  w += "data";
  le(w, frames * 4, 4);
  for (int i = 0; i < frames; i++) {
    auto v = static_cast<int16_t>(3000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate));
    le(w, static_cast<uint16_t>(v), 2);
    le(w, static_cast<uint16_t>(v), 2);
  }
  return w;
}

// A source answering streams from a script: a URL per track id, or an error.
class scriptedSource : public music::BasicSource, public music::Recorder {
 public:
  explicit scriptedSource(std::string id) : id_(std::move(id)) {}
  music::Info Info() override {
    music::Info i;
    i.ID = id_;
    return i;
  }
  // With lyricsOn false the player has to settle on empty lyrics.
  bool Can(std::string_view c) override { return c == "lyrics" && lyricsOn; }
  // Logs the request, waits at the track's gate if there is one, then answers. An error set for
  // the track wins over its URL, and a track with neither gets an empty URL.
  Result<music::Stream> Stream(const std::string& trackId, const std::string& quality) override {
    std::shared_future<void> gate;
    {
      std::lock_guard lock(mu);
      // Logged before the gate, so a request that is still waiting already counts.
      asked.push_back(trackId + "/" + quality);
      if (auto it = gates.find(trackId); it != gates.end()) gate = it->second;
    }
    // Waits on a copy of the future with mu released; holding it would block the log readers and
    // requests for other tracks.
    if (gate.valid()) gate.wait();
    std::lock_guard lock(mu);
    if (auto it = errors.find(trackId); it != errors.end()) return it->second;
    music::Stream s;
    // The count test keeps operator[] from adding an empty entry for an unknown track.
    s.URL = urls.count(trackId) ? urls[trackId] : "";
    s.Type = "wav";
    s.Quality = quality;
    s.Gain = gain;
    return s;
  }
  Result<music::Lyrics> Lyrics(const std::string& trackId) override {
    music::Lyrics l;
    // The track id in the text shows whose lyrics the player holds.
    l.LRC = "[00:01.00]first line of " + trackId + "\n[00:02.00]second\n";
    return l;
  }
  void Played(const music::Track& t) override {
    std::lock_guard lock(mu);
    played.push_back(t.ID);
  }

  std::vector<std::string> calls() {
    std::lock_guard lock(mu);
    return asked;
  }
  int callsFor(const std::string& id) {
    std::lock_guard lock(mu);
    // The slash is part of the prefix so that "t1" does not count requests for "t10".
    return static_cast<int>(std::count_if(asked.begin(), asked.end(),
                                          [&](const std::string& a) { return a.rfind(id + "/", 0) == 0; }));
  }
  std::vector<std::string> playedIds() {
    std::lock_guard lock(mu);
    return played;
  }

  std::mutex mu;
  std::map<std::string, std::string> urls;
  std::map<std::string, Error> errors;
  std::map<std::string, std::shared_future<void>> gates;
  std::vector<std::string> asked;
  std::vector<std::string> played;
  double gain = 0;
  bool lyricsOn = false;

 private:
  std::string id_;
};

struct loadingTest : playerFixture {
  fs::path dir;
  std::shared_ptr<scriptedSource> local = std::make_shared<scriptedSource>("local");
  std::shared_ptr<scriptedSource> plug = std::make_shared<scriptedSource>("plug");
  std::vector<std::pair<std::string, std::string>> failures;
  std::vector<std::string> visits;  // the current track at each change

  void SetUp() override {
    playerFixture::SetUp();
    p->opener = nullptr;  // the real opening: prefetch, cache, files, downloads
    dir = fs::temp_directory_path() / ("vozo-player-load-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    p->Source = [this](const std::string& id) -> std::shared_ptr<music::Source> {
      if (id == "local") return local;
      if (id == "plug") return plug;
      // Other ids have no source, which is how a test plays a track whose plugin is gone.
      return nullptr;
    };
    p->Failed = [this](const std::string& id, const Error& err) { failures.emplace_back(id, err.Message()); };
    p->OnState = [this] {
      // Keeps the state counter going, since this hook takes the place of any set before it.
      states++;
      std::string id = currentId();
      // Repeated notices for the same track collapse into one visit, so visits lists the tracks in
      // the order they became current.
      if (!id.empty() && (visits.empty() || visits.back() != id)) visits.push_back(id);
    };
  }
  void TearDown() override {
    // The player goes first, as it may still be using files in the directory.
    playerFixture::TearDown();
    fs::remove_all(dir);
  }

  // Local tracks backed by WAV files of half a second.
  std::vector<music::Track> localTracks(int n) {
    std::vector<music::Track> list;
    for (int i = 0; i < n; i++) {
      std::string id = "t" + std::to_string(i);
      fs::path f = dir / (id + ".wav");
      // The temporary stream closes at the end of the statement, so the file is whole before its
      // address is given out. 4000 frames at 8000 Hz last the 500 ms that the track states.
      std::ofstream(f, std::ios::binary) << wavBytes(8000, 4000);
      local->urls[id] = music::FileURL(f);
      list.push_back(track(id, "local", 500));
    }
    return list;
  }

  void waitSettled() {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(ui.until([&] { return !p->Loading(); }));
    // Lets tasks run that were queued as loading finished.
    ui.settle(20ms);
  }
};

// Going on from t0, four tracks fail and the pass wraps to t0, which plays. Once t0 fails as well,
// the same pass tries each of the five tracks once and must stop there instead of circling
// forever.
TEST_F(loadingTest, SkipsFailingTracksForwardsThenWrapsOrStops) {
  auto list = localTracks(5);
  for (int i = 1; i <= 4; i++) local->errors["t" + std::to_string(i)] = music::ErrUnavailable;
  p->PlayQueue(list, 0);
  waitSettled();
  // Drops the visit made by starting the queue, so that only the tracks reached by Next are
  // compared.
  visits.clear();
  p->Next();
  waitSettled();
  EXPECT_EQ(visits, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t0"}));
  EXPECT_EQ(currentId(), "t0");
  EXPECT_TRUE(p->Playing());
  EXPECT_TRUE(p->Err().empty());  // skipped tracks leave no message

  // Place 0 fails too now: one pass over the order, then it stops on it.
  local->errors["t0"] = music::ErrUnavailable;
  visits.clear();
  p->Next();
  waitSettled();
  EXPECT_EQ(visits, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t0"}));
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "This song isn't available");
  EXPECT_FALSE(p->Ready());
}

// Skipping keeps the direction of travel: back from t0 wraps to t4, then t3 fails too and t2
// plays.
TEST_F(loadingTest, PrevSkipsBackwardsAndWraps) {
  auto list = localTracks(5);
  local->errors["t4"] = music::ErrUnavailable;
  local->errors["t3"] = music::ErrUnavailable;
  p->PlayQueue(list, 0);
  waitSettled();
  visits.clear();
  p->Prev();
  waitSettled();
  EXPECT_EQ(visits, (std::vector<std::string>{"t4", "t3", "t2"}));
  EXPECT_TRUE(p->Playing());
}

// An unavailable track is skipped without a call to Failed, but a missing sign-in ends the pass at
// t2: the hook gets that one failure and t3 is never requested.
TEST_F(loadingTest, SignInStopsThePassAndReachesTheFailureHook) {
  auto list = localTracks(4);
  local->errors["t1"] = music::ErrUnavailable;
  local->errors["t2"] = music::Fail(music::ErrSignIn, "session expired");
  p->PlayQueue(list, 0);
  waitSettled();
  visits.clear();
  p->Next();
  waitSettled();
  EXPECT_EQ(visits, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "Sign in to play this song");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "local");
  EXPECT_EQ(local->callsFor("t3"), 0);
}

TEST_F(loadingTest, ErrorTexts) {
  struct {
    Error err;
    const char* want;
  } cases[] = {
      {ErrNoSuchSource, "The plugin of this song is gone"},
      {Errorf("plugin: %w", music::ErrUnavailable), "This song isn't available"},
      {music::Fail(music::ErrSignIn, "x"), "Sign in to play this song"},
      {music::Fail(music::ErrSetup, "Pick a region first"), "Pick a region first"},
      {music::ErrSetup, "The plugin needs setting up"},
      {Error::New("wav: no data chunk"), "wav: no data chunk"},
  };
  // A wrapped error is still recognised by its kind. Sign-in errors get a fixed text whatever
  // their detail, setup errors show their own message if they have one, and unknown errors pass
  // through unchanged.
  for (auto& c : cases) EXPECT_EQ(errorText(c.err), c.want);

  // A track whose plug-in is gone.
  p->PlayTrack({track("x", "removed")}, 0);
  waitSettled();
  EXPECT_EQ(p->Err(), "The plugin of this song is gone");
}

TEST_F(loadingTest, PluginFileAddressesAreNotOpened) {
  auto list = localTracks(1);
  // The file exists and plays from the local source further down, so the refusal depends on who
  // gave the address, not on the file.
  plug->urls["p"] = local->urls["t0"];  // a plug-in pointing at a local file
  p->PlayTrack({track("p", "plug")}, 0);
  waitSettled();
  EXPECT_EQ(p->Err(), "This song isn't available");
  EXPECT_FALSE(p->Ready());
  p->PlayTrack(list, 0);
  waitSettled();
  EXPECT_TRUE(p->Ready());
  EXPECT_TRUE(p->Err().empty());
}

TEST_F(loadingTest, OverTakenLoadIsClosedAndOnlyTheNewestPlays) {
  p->opener = [this](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
    // Keeps the first load busy while the second is asked for.
    if (t.ID == "slow") std::this_thread::sleep_for(100ms);
    auto tone = std::make_shared<testing::toneStream>(8000, 8000);
    {
      // Both lists grow under one lock, so entry i of each belongs to the same open.
      std::lock_guard lock(openMu);
      tones.push_back(tone);
      opens.push_back(t.ID);
    }
    openedSong s;
    s.s = tone;
    return s;
  };
  p->PlayTrack({track("slow", "local")}, 0);
  p->PlayTrack({track("fast", "local")}, 0);
  // Waits for both opens; the pumping after it gives the overtaken result time to arrive and be
  // dropped.
  ASSERT_TRUE(ui.until([&] { return opened().size() == 2; }));
  ui.settle(30ms);
  EXPECT_EQ(audio->count(), 1u);
  EXPECT_EQ(currentId(), "fast");
  std::lock_guard lock(openMu);
  // The slow stream never reached an output, so the player itself has to close it, exactly once.
  // The fast one is still in use.
  for (size_t i = 0; i < opens.size(); i++) EXPECT_EQ(tones[i]->closes.load(), opens[i] == "slow" ? 1 : 0);
}

TEST_F(loadingTest, PrefetchedTrackIsTakenOverWithoutASecondRequest) {
  auto list = localTracks(3);
  p->PlayQueue(list, 0);
  waitSettled();
  // Needed before Next: if the prefetch had not begun, Next would make the single request itself
  // and the count below would prove nothing about reuse.
  ASSERT_TRUE(ui.until([&] { return local->callsFor("t1") == 1; }));
  EXPECT_EQ(local->calls().back(), "t1/high");
  p->Next();
  waitSettled();
  EXPECT_EQ(currentId(), "t1");
  EXPECT_TRUE(p->Ready());
  EXPECT_EQ(local->callsFor("t1"), 1);
  ASSERT_TRUE(ui.until([&] { return local->callsFor("t2") == 1; }));
}

// The last entry has no successor with repeat off, repeat one stays on its own track, and repeat
// all wraps from entry 1 to entry 0.
TEST_F(loadingTest, PrefetchFollowsTheNextEntryRules) {
  auto list = localTracks(2);
  struct {
    const char* name;
    RepeatMode repeat;
    int64_t start;
    const char* prefetched;  // empty: nothing
  } cases[] = {
      {"last entry, repeat off", kRepeatOff, 1, ""},
      {"repeat one", kRepeatOne, 0, ""},
      {"last entry, repeat all", kRepeatAll, 1, "t0"},
  };
  for (auto& c : cases) {
    while (p->Repeat() != c.repeat) p->CycleRepeat();
    local->asked.clear();
    p->PlayQueue(list, c.start);
    waitSettled();
    // A prefetch that must not happen cannot be waited for, so this gives a wrong one time to be
    // logged.
    ui.settle(30ms);
    auto calls = local->calls();
    std::vector<std::string> want = {list[c.start].ID + "/high"};
    if (*c.prefetched) want.push_back(std::string(c.prefetched) + "/high");
    EXPECT_EQ(calls, want) << c.name;
  }
  // A one-track queue prefetches nothing, even with repeat all.
  local->asked.clear();
  // Repeat all is still on from the last case, and the next entry would be the playing track
  // itself.
  p->PlayQueue({list[1]}, 0);
  waitSettled();
  ui.settle(30ms);
  EXPECT_EQ(local->calls(), (std::vector<std::string>{"t1/high"}));
}

TEST_F(loadingTest, QualityChangeDropsThePrefetch) {
  auto list = localTracks(3);
  std::string quality = "high";
  // Captured by reference, so changing the variable later changes what the player is told at its
  // next question.
  p->Quality = [&] { return quality; };
  p->PlayQueue(list, 0);
  waitSettled();
  ASSERT_TRUE(ui.until([&] { return local->callsFor("t1") == 1; }));
  quality = "lossless";
  p->Next();
  waitSettled();
  // The log holds t0/high, then the prefetched t1/high, then this request: a prefetch in another
  // quality must not be used.
  EXPECT_EQ(local->calls()[2], "t1/lossless");  // not taken over: asked afresh
}

TEST_F(loadingTest, StreamedSongsArePrefetchedIntoTheCacheAndFoundThere) {
  testkit::LoopbackServer server;
  server.Serve("/a.wav", wavBytes(8000, 4000));
  server.Serve("/b.wav", wavBytes(8000, 4000));
  plug->urls["a"] = server.Url("/a.wav");
  plug->urls["b"] = server.Url("/b.wav");
  // Set before playing, so that the first song and the prefetch of the second can both be kept;
  // the bound is 64 MiB.
  p->Cache = std::make_shared<Cache>(dir / "songs", 64 << 20);
  std::vector<music::Track> list = {track("a", "plug", 500), track("b", "plug", 500)};
  p->PlayQueue(list, 0);
  waitSettled();
  // Waits for the prefetch to reach the server, so the single hit checked after Next shows that
  // its download was taken over.
  ASSERT_TRUE(ui.until([&] { return server.Hits("/b.wav") == 1; }));
  p->Next();
  waitSettled();
  EXPECT_EQ(currentId(), "b");
  EXPECT_EQ(plug->callsFor("b"), 1);
  EXPECT_EQ(server.Hits("/b.wav"), 1);
  // Waits for the complete song, as the replay below relies on finding it in the cache.
  ASSERT_TRUE(ui.until([&] { return p->Downloaded().first == 1; }));
  EXPECT_TRUE(p->Downloaded().second);
  // Played again later: straight from the cache, no source call, no fetch.
  p->PlayTrack(list, 1);
  waitSettled();
  EXPECT_TRUE(p->Ready());
  EXPECT_EQ(plug->callsFor("b"), 1);
  EXPECT_EQ(server.Hits("/b.wav"), 1);
  EXPECT_EQ(server.Hits("/a.wav"), 1);
}

// The report belongs to the load, not to the play button: pausing and resuming t0 adds nothing,
// while jumping to it again does.
TEST_F(loadingTest, PlayedIsReportedOncePerLoad) {
  auto list = localTracks(2);
  p->PlayQueue(list, 0);
  waitSettled();
  p->TogglePlay();
  clock.advance(200ms);
  ui.settle(20ms);
  p->TogglePlay();
  ui.settle(20ms);
  EXPECT_EQ(local->playedIds(), (std::vector<std::string>{"t0"}));
  p->Jump(0);  // loaded again: reported again
  waitSettled();
  ASSERT_TRUE(ui.until([&] { return local->playedIds().size() == 2; }));
  // A restored, paused track is reported when it first plays.
  player::Session s;
  s.Queue = list;
  s.Order = {0, 1};
  // The order is the plain one, so place 1 is t1.
  s.At = 1;
  p->Restore(s);
  waitSettled();
  // Restoring loads the track but leaves it paused, so there is still no new report.
  EXPECT_EQ(local->playedIds().size(), 2u);
  p->TogglePlay();
  ASSERT_TRUE(ui.until([&] { return local->playedIds().size() == 3; }));
  EXPECT_EQ(local->playedIds().back(), "t1");
}

TEST_F(loadingTest, LyricsArriveTimedOrEmpty) {
  auto list = localTracks(2);
  p->PlayQueue(list, 0);
  // The second value tells that the lyrics question is settled, which also happens when there are
  // none.
  ASSERT_TRUE(ui.until([&] { return p->Lyrics().second; }));
  EXPECT_TRUE(p->Lyrics().first.empty());  // the source offers no lyrics
  local->lyricsOn = true;
  p->Next();
  // Checked before the UI loop is pumped: changing the track must clear the old answer at once.
  EXPECT_FALSE(p->Lyrics().second);
  ASSERT_TRUE(ui.until([&] { return p->Lyrics().second; }));
  ASSERT_EQ(p->Lyrics().first.size(), 2u);
  EXPECT_EQ(p->Lyrics().first[0].Text, "first line of t1");
}

// The extra reader starts at the beginning whatever the player's own position is, and reading it
// to the end and closing it must leave the loaded song usable.
TEST_F(loadingTest, OpenAudioGivesASecondReaderOfTheLoadedSong) {
  auto none = p->OpenAudio();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Message(), "player: nothing loaded");
  auto list = localTracks(1);
  p->PlayQueue(list, 0);
  waitSettled();
  auto reader = p->OpenAudio();
  ASSERT_TRUE(reader.ok()) << reader.error().Message();
  EXPECT_EQ((*reader)->SampleRate(), 8000);
  EXPECT_EQ((*reader)->Channels(), 2);
  std::vector<float> buf(8000);
  size_t total = 0;
  for (;;) {
    auto r = (*reader)->Read(buf);
    if (!r.ok()) {
      EXPECT_TRUE(Is(r.error(), ErrEOF()));
      break;
    }
    total += *r;
  }
  // 4000 frames of 2 channels; Read counts single samples, not frames.
  EXPECT_EQ(total, 8000u);
  (*reader)->Close();
  EXPECT_TRUE(p->Ready());
}

TEST_F(loadingTest, LoudnessGainOfTheAnswerApplies) {
  auto list = localTracks(1);
  local->gain = -6;
  p->Normalize = [] { return true; };
  p->PlayQueue(list, 0);
  waitSettled();
  // At full volume the output's volume is the loudness gain alone: -6 dB raised by 4 dB gives
  // 10^(-2/20) = 0.794. The stream itself keeps the -6 it came with.
  p->SetVolume(1);
  EXPECT_NEAR(audio->last()->volume(), 0.794, 0.001);
  EXPECT_EQ(p->Stream()->Gain, -6);
}

TEST(starvedTest, ASlowReadShowsAsStarvedAndRefreshesOnce) {
  testing::manualClock clock;
  auto tone = std::make_shared<testing::toneStream>(8000, 80000);
  std::atomic<int> refreshes{0};
  watched w(tone, clock.clock(), [&] { refreshes++; });
  std::vector<float> buf(160);

  // The read is held until the clock has moved past the limit.
  tone->hold();
  std::thread reader([&] { EXPECT_TRUE(w.Read(buf).ok()); });
  // The read must have begun before the clock moves, or the time would not count towards it.
  EXPECT_TRUE(tone->heldReads(1));
  clock.advance(150ms);
  EXPECT_FALSE(w.starved());
  // 250 ms in all. Together with the 200 ms read below, which is not starved, this puts the limit
  // between the two.
  clock.advance(100ms);
  EXPECT_TRUE(w.starved());
  tone->release();
  reader.join();
  EXPECT_FALSE(w.starved());
  // The refresh belongs to the slow read as a whole; asking starved() several times during it adds
  // none.
  EXPECT_EQ(refreshes.load(), 1);

  // A read shorter than the limit refreshes nothing.
  tone->hold();
  reader = std::thread([&] { EXPECT_TRUE(w.Read(buf).ok()); });
  // heldReads counts from the stream's creation, so the second held read is number 2.
  EXPECT_TRUE(tone->heldReads(2));
  clock.advance(200ms);
  EXPECT_FALSE(w.starved());
  tone->release();
  reader.join();
  EXPECT_EQ(refreshes.load(), 1);
  // Seeking goes through to the wrapped stream and is not taken for a slow read.
  ASSERT_FALSE(w.SetPosition(10));
  EXPECT_EQ(tone->lastSeek.load(), 10);
  EXPECT_EQ(refreshes.load(), 1);
}

}  // namespace
}  // namespace vozo::player
