/*
 * Checks how the player drives tracks that play on another device. A fake device logs each command
 * as a short text and answers state polls from a script or, once that is empty, from a standing
 * state. A test sets what the device will say, moves the test clock on, and compares the player's
 * state with the log. The player calls the device from other threads, so the log, script and poll
 * count sit behind one mutex, and tests wait for an effect before checking it.
 */
#include <gtest/gtest.h>

#include <future>

#include "player_fixture.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using testing::playerFixture;
using testing::track;

// A source that plays on another device, with a scripted device.
class fakeRemote : public music::BasicSource {
 public:
  music::Info Info() override {
    music::Info i;
    i.ID = "rem";
    i.Playback = "remote";
    return i;
  }
  Error RemotePlay(const std::vector<std::string>& ids, int64_t start, std::chrono::milliseconds at) override {
    // The call is logged before playErr is returned, so a refused start still shows in sent().
    std::lock_guard lock(mu);
    calls.push_back("play " + join(ids) + " @" + std::to_string(start) + " " + std::to_string(at.count()));
    return playErr;
  }
  Error RemotePause() override { return note("pause"); }
  Error RemoteResume() override { return note("resume"); }
  Error RemoteSeek(std::chrono::milliseconds at) override {
    // The gate is waited on before note() takes the mutex. Waiting with the mutex held would block
    // sent() and every other command too.
    if (seekGate) seekGate->wait();
    return note("seek " + std::to_string(at.count()));
  }
  Error RemoteVolume(int64_t percent) override { return note("volume " + std::to_string(percent)); }
  Result<std::optional<music::RemoteState>> RemoteState() override {
    // Waits outside the mutex as well, so commands can still be logged while a poll hangs.
    if (stateGate) stateGate->wait();
    std::lock_guard lock(mu);
    // Counted before the answer is chosen, so failed polls count too. The player has not yet seen
    // the answer when polled() rises.
    stateCalls++;
    if (answers.empty()) return std::optional<music::RemoteState>(state);
    auto a = answers.front();
    answers.pop_front();
    // A scripted error wins over the state stored beside it, which scriptError() leaves empty.
    if (a.err) return a.err;
    return a.state;
  }

  struct answer {
    std::optional<music::RemoteState> state;
    Error err;
  };
  void script(std::optional<music::RemoteState> s) {
    std::lock_guard lock(mu);
    answers.push_back({std::move(s), {}});
  }
  void scriptError(Error e) {
    std::lock_guard lock(mu);
    answers.push_back({std::nullopt, std::move(e)});
  }
  std::vector<std::string> sent() {
    std::lock_guard lock(mu);
    return calls;
  }
  int polled() {
    std::lock_guard lock(mu);
    return stateCalls;
  }

  std::mutex mu;
  std::vector<std::string> calls;
  std::deque<answer> answers;
  music::RemoteState state;  // answered when nothing is scripted
  int stateCalls = 0;
  Error playErr;
  std::shared_future<void>* seekGate = nullptr;
  std::shared_future<void>* stateGate = nullptr;

 private:
  Error note(std::string what) {
    std::lock_guard lock(mu);
    calls.push_back(std::move(what));
    return {};
  }
  static std::string join(const std::vector<std::string>& ids) {
    std::string s;
    for (auto& id : ids) s += (s.empty() ? "" : ",") + id;
    return s;
  }
};

class localSource : public music::BasicSource {
 public:
  music::Info Info() override {
    music::Info i;
    i.ID = "src";
    return i;
  }
};

music::RemoteState playing(const std::string& id, int64_t pos, int64_t dur = 0) {
  music::RemoteState s;
  s.Playing = true;
  s.TrackID = id;
  s.Position = pos;
  s.Duration = dur;
  return s;
}

music::RemoteState stopped(const std::string& id, int64_t pos, int64_t dur = 0) {
  auto s = playing(id, pos, dur);
  s.Playing = false;
  return s;
}

struct remoteTest : playerFixture {
  std::shared_ptr<fakeRemote> dev = std::make_shared<fakeRemote>();
  std::shared_ptr<localSource> local = std::make_shared<localSource>();
  std::vector<std::pair<std::string, Error>> failures;

  // The base fixture is set up first because the hooks below are installed on its player. Only
  // "rem" and "src" resolve to a source; other ids get null.
  void SetUp() override {
    playerFixture::SetUp();
    p->Quiet = ui.quietRunner();
    p->Source = [this](const std::string& id) -> std::shared_ptr<music::Source> {
      if (id == "rem") return dev;
      if (id == "src") return local;
      return nullptr;
    };
    p->Failed = [this](const std::string& id, const Error& err) { failures.emplace_back(id, err); };
  }

  std::vector<music::Track> remoteQueue(int n, int64_t durationMs = 200000) {
    std::vector<music::Track> list;
    for (int i = 0; i < n; i++) list.push_back(track("r" + std::to_string(i), "rem", durationMs));
    return list;
  }

  // Waits until the device has been told n things.
  void sentCount(size_t n) {
    // Waits for at least n commands, then settles briefly so that a surplus one shows up in exact
    // comparisons. A failed ASSERT here leaves only this helper, and the test goes on.
    ASSERT_TRUE(ui.until([&] { return dev->sent().size() >= n; })) << dev->sent().size();
    ui.settle(5ms);
  }

  void started() {
    ASSERT_TRUE(ui.until([&] { return p->Ready() && !p->Loading(); }));
  }

  // Lets one second pass and the poll that it brings be answered.
  void poll() {
    // Read before the clock moves. Otherwise the poll could be answered first, and the wait below
    // would look for a rise that had already happened.
    int before = dev->polled();
    clock.advance(1s);
    ASSERT_TRUE(ui.until([&] { return dev->polled() > before; }));
    // The count rises inside the device call, so the player needs this time to act on the answer.
    ui.settle(10ms);
  }
};

TEST_F(remoteTest, PlaySendsTheSourcesTracksInPlayOrder) {
  std::vector<music::Track> list = {track("a", "src"), track("b", "rem"), track("c", "src"), track("d", "rem"),
                                    track("e", "rem")};
  // Index 4 is track e. With a and c left out as tracks of another source, the device's list is b,
  // d, e and the start index becomes 2.
  p->PlayQueue(list, 4);
  started();
  EXPECT_EQ(dev->sent(), (std::vector<std::string>{"play b,d,e @2 0"}));
  EXPECT_TRUE(p->Playing());
  EXPECT_TRUE(opened().empty());  // no local output for a remote track
  EXPECT_EQ(audio->count(), 0u);
}

TEST_F(remoteTest, RestoredRemoteTrackWaitsForPlayThenStartsAtTheSavedPosition) {
  player::Session s;
  s.Queue = remoteQueue(3);
  s.Order = {0, 1, 2};
  s.At = 1;
  s.Position = 42000;
  p->Restore(s);
  ui.settle(20ms);
  EXPECT_TRUE(dev->sent().empty());
  EXPECT_FALSE(p->Loading());
  EXPECT_EQ(p->Position(), 42s);
  p->TogglePlay();
  sentCount(1);
  EXPECT_EQ(dev->sent()[0], "play r0,r1,r2 @1 42000");
  started();
  EXPECT_EQ(p->Position(), 42s);
  // Half a second brings no poll, so the new position is the saved 42000 ms plus 500 ms of clock
  // time.
  clock.advance(500ms);
  EXPECT_EQ(p->Position(), 42500ms);
}

TEST_F(remoteTest, NotPlayingCountsAsPausedOnlyAfterTheCommandGrace) {
  p->PlayQueue(remoteQueue(2), 0);
  started();
  dev->state = playing("r0", 1000, 200000);
  poll();  // seen playing
  p->TogglePlay();  // pause
  // Puts the start command well in the past. Only a grace counted from the resume, the latest
  // command, can then explain why the first stopped report is ignored.
  clock.advance(3s);
  p->TogglePlay();  // resume: the command was sent now
  sentCount(3);
  EXPECT_EQ(dev->sent().back(), "resume");
  // 1 s after the resume the device still says paused: not believed yet.
  dev->state = stopped("r0", 5000, 200000);
  poll();
  EXPECT_TRUE(p->Playing());
  // 2 s after it: paused on the device.
  poll();
  EXPECT_FALSE(p->Playing());
  // The position is the device's 5000 ms, not the player's own estimate.
  EXPECT_EQ(p->Position(), 5s);
  EXPECT_EQ(currentId(), "r0");
}

TEST_F(remoteTest, NotPlayingInTheEndZoneAdvancesTheQueue) {
  p->PlayQueue(remoteQueue(2), 0);
  started();
  dev->state = playing("r0", 198000, 200000);
  poll();
  poll();  // past the grace of the start command
  // Stopped 1 s before the end of a 200 s track is taken as finished, where the same report at 5 s
  // would be a pause.
  dev->state = stopped("r0", 199000, 200000);
  poll();
  EXPECT_EQ(currentId(), "r1");
  sentCount(2);
  EXPECT_EQ(dev->sent()[1], "play r0,r1 @1 0");
}

TEST_F(remoteTest, EarlyAnswersMayShowThePreviousTrackThreeTimes) {
  p->PlayQueue(remoteQueue(3), 0);
  started();
  // This id is not in the queue, so it can be read as a leftover from before the start or as
  // somebody else's choice. Three such answers are put up with.
  dev->state = playing("elsewhere", 1000);
  for (int i = 0; i < 3; i++) {
    poll();
    EXPECT_TRUE(p->Playing()) << i;
    EXPECT_TRUE(p->Err().empty());
  }
  poll();  // the fourth counts as a move to something not in the queue
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "Playing something else elsewhere");
  // Only the first play was sent: the player gives way without pausing what the device now plays.
  EXPECT_EQ(dev->sent().size(), 1u);
}

TEST_F(remoteTest, DeviceMovingOnIsFollowedWithoutACommand) {
  p->PlayQueue(remoteQueue(3), 0);
  started();
  dev->state = playing("r0", 1000, 200000);
  poll();
  // The queue gives r1 200 s and the device says 180 s. The device's figure is the one expected
  // below.
  dev->state = playing("r1", 2000, 180000);
  poll();
  EXPECT_EQ(currentId(), "r1");
  EXPECT_EQ(p->PlayOrder().second, 1);
  EXPECT_TRUE(p->Playing());
  EXPECT_EQ(p->Duration(), 180s);
  EXPECT_EQ(p->Position(), 2s);
  EXPECT_EQ(system->published.back().title, "Song r1");
  ui.settle(10ms);
  EXPECT_EQ(dev->sent(), (std::vector<std::string>{"play r0,r1,r2 @0 0"}));

  // With repeat one, a move is answered by sending the current track again.
  p->CycleRepeat();
  p->CycleRepeat();
  // The current track is r1, so the device's move to r2 is undone by a play at index 1 from
  // position 0.
  dev->state = playing("r2", 0, 180000);
  poll();
  sentCount(2);
  EXPECT_EQ(dev->sent()[1], "play r0,r1,r2 @1 0");
}

TEST_F(remoteTest, ReportsCloseToTheEstimateDoNotRefresh) {
  p->PlayQueue(remoteQueue(1), 0);
  started();
  dev->state = playing("r0", 1000, 200000);
  poll();
  poll();  // the estimate now runs from the last report
  int before = changes;
  // The estimate is 1000 plus one second, 2000 ms, and the report is 3400 ms. A gap of 1.4 s must
  // not cause a refresh.
  dev->state = playing("r0", 1000 + 1000 + 1400, 200000);  // 1.4 s ahead
  poll();
  EXPECT_EQ(changes, before);
  // The estimate is now 3400 plus 1000, 4400 ms, against a report of 6000 ms. The limit thus lies
  // between 1.4 and 1.6 s.
  dev->state = playing("r0", 3400 + 1000 + 1600, 200000);  // 1.6 s ahead
  poll();
  EXPECT_GT(changes, before);
  EXPECT_EQ(p->Position(), 6s);
}

TEST_F(remoteTest, ThreeFailedPollsInARowStopWithTheErrorsText) {
  p->PlayQueue(remoteQueue(1), 0);
  started();
  auto offline = Error::New("the device is offline");
  dev->scriptError(offline);
  dev->scriptError(offline);
  // One good answer resets the count of failures. Without that, the fourth poll would be the third
  // failure and would stop playback too early.
  dev->script(playing("r0", 2000));
  dev->scriptError(offline);
  dev->scriptError(offline);
  dev->scriptError(offline);
  for (int i = 0; i < 5; i++) {
    poll();
    EXPECT_TRUE(p->Playing()) << i;
  }
  clock.advance(300ms);
  poll();
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "the device is offline");
  // A device that cannot be reached ends playback but does not go to the Failed hook, unlike a
  // sign-in failure.
  EXPECT_TRUE(failures.empty());
  // The position was extrapolated to the moment of stopping and stays.
  auto at = p->Position();
  clock.advance(5s);
  EXPECT_EQ(p->Position(), at);
  int polled = dev->polled();
  clock.advance(3s);
  ui.settle(20ms);
  EXPECT_EQ(dev->polled(), polled);  // polling has ended
}

TEST_F(remoteTest, SignInFailureOfAPollStopsAndIsReported) {
  p->PlayQueue(remoteQueue(1), 0);
  started();
  // A sign-in error stops at the first poll instead of the third, and the user sees a fixed text
  // in place of "expired".
  dev->scriptError(music::Fail(music::ErrSignIn, "expired"));
  poll();
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "Sign in to play this song");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "rem");
}

TEST_F(remoteTest, BurstOfVolumeChangesSendsOneCommandWithTheLatest) {
  p->SetVolume(0.3);  // before the device started: not sent
  p->PlayQueue(remoteQueue(1), 0);
  started();
  std::promise<void> release;
  // A shared future lets any number of device calls wait on it and pass at once after the release.
  // The fake keeps only a pointer, so the gate must outlive those calls.
  std::shared_future<void> gate = release.get_future().share();
  dev->seekGate = &gate;
  p->Seek(10s);  // holds the command worker
  p->SetVolume(0.2);
  p->SetVolume(0.5);
  p->SetVolume(0.9);
  release.set_value();
  // The three are play, seek and a single volume; 0.2 and 0.5 were replaced while the seek held
  // the worker.
  sentCount(3);
  ui.settle(20ms);
  EXPECT_EQ(dev->sent(), (std::vector<std::string>{"play r0 @0 0", "seek 10000", "volume 90"}));
}

TEST_F(remoteTest, SlowDeviceNeverHoldsUpTimersOrTransport) {
  p->PlayQueue(remoteQueue(1), 0);
  started();
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  dev->stateGate = &gate;
  // Real time, not the test clock: advance() must return while the device call is still blocked.
  auto t0 = std::chrono::steady_clock::now();
  clock.advance(1s);  // the poll's timer fires and hands the call on
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
  p->TogglePlay();
  sentCount(2);
  // The pause gets through during the hanging poll, so polls and commands cannot be waiting on
  // each other.
  EXPECT_EQ(dev->sent()[1], "pause");
  release.set_value();
  ui.settle(20ms);
  // The poll answer that arrives late must not undo the pause.
  EXPECT_FALSE(p->Playing());
}

TEST_F(remoteTest, FailedStartSkipsLikeAStreamedTrack) {
  // The device refuses the start, so the player is expected to move on to l1 and open one local
  // output for it.
  dev->playErr = music::ErrUnavailable;
  std::vector<music::Track> list = {track("r0", "rem"), track("l1", "src")};
  p->PlayQueue(list, 0);
  ASSERT_TRUE(ui.until([&] { return currentId() == "l1"; }));
  waitLoaded();
  EXPECT_TRUE(p->Playing());
  EXPECT_EQ(audio->count(), 1u);
}

TEST_F(remoteTest, LocalTakeOverPausesTheDevice) {
  std::vector<music::Track> list = {track("r0", "rem"), track("l1", "src")};
  p->PlayQueue(list, 0);
  started();
  p->Next();
  sentCount(2);
  // The device would play on by itself, so it has to be told to stop when a local track takes
  // over.
  EXPECT_EQ(dev->sent()[1], "pause");
  waitLoaded();
  EXPECT_EQ(audio->count(), 1u);
}

}  // namespace
}  // namespace vozo::player
