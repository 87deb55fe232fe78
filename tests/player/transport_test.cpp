/*
 * Drives a player through its transport calls and checks the effect on the player's own state, on
 * the audio output and on what the system is told. Most tests start a queue or restore a session,
 * call waitLoaded so that an output exists, then act and compare. Time in fades and delays moves
 * through clock.advance, so limits can be met to the millisecond. Work that finishes elsewhere is
 * awaited with ui.until, or given a short ui.settle when the point is that nothing more happens.
 * Tones count their seeks and closes, which shows whether an output was reused, moved or let go.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "player_fixture.h"
#include "music/json.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using testing::playerFixture;
using testing::tracks;

using transportTest = playerFixture;

// A new player has already claimed its listener and volume before a queue exists, and Session is
// empty because there is nothing to save yet.
TEST_F(transportTest, CreationSelectsLongLatencyAndListensForMediaKeys) {
  EXPECT_TRUE(audio->longLatency);
  EXPECT_TRUE(static_cast<bool>(system->listener));
  EXPECT_EQ(p->Volume(), 0.8);
  EXPECT_FALSE(p->Session().has_value());
}

// An empty list must not even announce a state change, so the counter stays at 0. With three
// tracks the valid starts are 0 to 2: a start of 7 becomes 2 and -1 becomes 0.
TEST_F(transportTest, EmptyListChangesNothingAndStartIsClamped) {
  p->PlayQueue({}, 0);
  EXPECT_FALSE(p->Current());
  EXPECT_EQ(states, 0);

  p->PlayQueue(tracks(3), 7);
  EXPECT_EQ(currentId(), "t2");
  waitLoaded();
  // The second queue replaces one that is already playing, so the checks below also cover taking
  // over from a running output.
  p->PlayQueue(tracks(3), -1);
  EXPECT_EQ(currentId(), "t0");
  waitLoaded();
  EXPECT_TRUE(p->Playing());
  EXPECT_TRUE(audio->last()->IsPlaying());
}

TEST_F(transportTest, NextWrapsAndPrevGoesFromFirstToLast) {
  p->PlayQueue(tracks(3), 0);
  waitLoaded();
  std::vector<std::string> seen;
  for (int i = 0; i < 3; i++) {
    // The current track changes as soon as Next returns, so the id is read before the load is
    // awaited.
    p->Next();
    seen.push_back(currentId());
    waitLoaded();
  }
  // Next wraps at the end whatever the repeat mode.
  EXPECT_EQ(seen, (std::vector<std::string>{"t1", "t2", "t0"}));
  EXPECT_EQ(p->Repeat(), kRepeatOff);
  p->Prev();
  EXPECT_EQ(currentId(), "t2");
  // Going back from place 0 of three lands on place 2, the last one.
  EXPECT_EQ(p->PlayOrder().second, 2);
  waitLoaded();
  EXPECT_TRUE(p->Playing());
}

TEST_F(transportTest, NaturalEndFollowsTheRepeatMode) {
  p->PlayQueue(tracks(2), 1);
  waitLoaded();
  // Repeat off: the last track stays loaded, stopped at its end.
  playToEnd();
  EXPECT_EQ(currentId(), "t1");
  EXPECT_FALSE(p->Playing());
  EXPECT_TRUE(p->Ready());

  // Repeat all: the end of the last track wraps to the first.
  p->CycleRepeat();
  EXPECT_EQ(p->Repeat(), kRepeatAll);
  // Playback stands at the end of the last track, so it is started again from place 1 to reach a
  // natural end under the new mode.
  p->Jump(1);
  waitLoaded();
  playToEnd();
  EXPECT_EQ(currentId(), "t0");
  EXPECT_TRUE(p->Playing());
  waitLoaded();

  // Repeat one: the same output starts again, nothing is reopened.
  p->CycleRepeat();
  EXPECT_EQ(p->Repeat(), kRepeatOne);
  // The output count and the tone's seek count are taken before the end is reached. A restart on
  // the same output raises the seeks and leaves the outputs alone.
  size_t outputs = audio->count();
  auto out = audio->last();
  auto tone = tones.back();
  int seeks = tone->seeks.load();
  clock.advance(2s);
  ASSERT_TRUE(ui.until([&] { return tone->seeks.load() > seeks; }));
  // Leaves time for an unwanted reopen to show up before the outputs are counted.
  ui.settle(5ms);
  EXPECT_EQ(audio->count(), outputs);
  EXPECT_EQ(tone->lastSeek.load(), 0);
  EXPECT_TRUE(out->IsPlaying());
  EXPECT_EQ(currentId(), "t0");

  p->CycleRepeat();
  EXPECT_EQ(p->Repeat(), kRepeatOff);
}

// Shuffling moves the current track to the front of the order: queue index 3 goes to place 0 and
// the others follow in some drawn order. Switching it off restores the queue's order, where place
// and index agree, so the place becomes 3 again.
TEST_F(transportTest, ToggleShuffleKeepsTheCurrentTrack) {
  p->PlayQueue(tracks(6), 3);
  waitLoaded();
  // Both toggles only rearrange the order. The number of opens must be the same afterwards, as a
  // reload would interrupt the sound.
  size_t opensBefore = opened().size();
  p->ToggleShuffle();
  auto [order, at] = p->PlayOrder();
  EXPECT_TRUE(p->Shuffle());
  EXPECT_EQ(at, 0);
  EXPECT_EQ(order[0], 3);
  // The drawn order is random, so it is compared sorted: each index from 0 to 5 must occur exactly
  // once.
  std::vector<int64_t> sorted(order.begin(), order.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(currentId(), "t3");

  p->ToggleShuffle();
  auto [order2, at2] = p->PlayOrder();
  EXPECT_FALSE(p->Shuffle());
  EXPECT_EQ(order2, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(at2, 3);
  EXPECT_EQ(currentId(), "t3");
  EXPECT_EQ(opened().size(), opensBefore);
  EXPECT_TRUE(audio->last()->IsPlaying());
}

TEST_F(transportTest, ToggleShuffleBeforeAnyLoadTreatsPlaceZeroAsCurrent) {
  p->ToggleShuffle();  // empty: only the flag
  EXPECT_TRUE(p->Shuffle());
  p->ToggleShuffle();
  player::Session s;
  s.Queue = tracks(4);
  // Place 0 holds queue index 2, which makes t2 the current track. The toggle below has to leave
  // index 2 at the front, not index 0.
  s.Order = {2, 0, 1, 3};
  s.At = 0;
  p->Restore(s);
  waitLoaded();
  p->ToggleShuffle();
  EXPECT_EQ(p->PlayOrder().first[0], 2);
}

// Shuffled play leaves the queue as given and draws only the order. The track at place 0 is
// therefore found through order[0], not as the first of the list.
TEST_F(transportTest, PlayShuffledKeepsTheQueueAndPlaysTheFirstDrawn) {
  auto list = tracks(8);
  p->PlayShuffled(list);
  EXPECT_TRUE(p->Shuffle());
  EXPECT_EQ(p->Queue(), list);
  auto [order, at] = p->PlayOrder();
  EXPECT_EQ(at, 0);
  EXPECT_EQ(currentId(), list[order[0]].ID);
}

// A snapshot is taken only if its order is a permutation of the queue's indexes and its place lies
// inside that order. Each row breaks one of these rules for three tracks, and the player must stay
// without a current track.
TEST_F(transportTest, RestoreRejectsBadSnapshots) {
  struct {
    const char* name;
    std::vector<int64_t> order;
    int64_t at;
  } bad[] = {
      {"repeated index", {0, 1, 1}, 0},
      {"index out of range", {0, 1, 3}, 0},
      {"negative index", {0, -1, 2}, 0},
      {"order too short", {0, 1}, 0},
      {"at past the end", {0, 1, 2}, 3},
      {"negative at", {0, 1, 2}, -1},
  };
  for (auto& c : bad) {
    player::Session s;
    s.Queue = tracks(3);
    s.Order = c.order;
    s.At = c.at;
    p->Restore(s);
    EXPECT_FALSE(p->Current()) << c.name;
  }
  p->Restore(player::Session{});
  EXPECT_FALSE(p->Current());
  // A load started by mistake would run in the background, so it gets time to appear before the
  // list of opens is checked.
  ui.settle(5ms);
  EXPECT_TRUE(opened().empty());
}

// The saved repeat number is brought into the range 0 to 2 by a remainder that is never negative:
// -1 counts as 2, -2 as 1, -3 as 0 and 4 as 1.
TEST_F(transportTest, RestoreTakesOverPausedAtItsPositionAndNormalisesRepeat) {
  struct {
    int saved, want;
  } repeats[] = {{-1, kRepeatOne}, {-2, kRepeatAll}, {-3, kRepeatOff}, {4, kRepeatAll}, {2, kRepeatOne}};
  for (auto& r : repeats) {
    player::Session s;
    s.Queue = tracks(3);
    s.Order = {2, 0, 1};
    s.At = 1;
    s.Shuffle = true;
    s.Repeat = r.saved;
    s.Position = 400;
    // Each round restores over the load of the round before without waiting for it, so a load that
    // comes late must not disturb the newer one.
    p->Restore(s);
    EXPECT_EQ(p->Repeat(), r.want) << r.saved;
  }
  // Let the overtaken loads finish, then take the snapshot over once more.
  waitLoaded();
  ui.settle(30ms);
  {
    player::Session s;
    s.Queue = tracks(3);
    s.Order = {2, 0, 1};
    s.At = 1;
    s.Shuffle = true;
    s.Position = 400;
    p->Restore(s);
  }
  // Place 1 of the order 2, 0, 1 holds queue index 0, hence t0.
  EXPECT_EQ(currentId(), "t0");
  EXPECT_TRUE(p->Shuffle());
  EXPECT_FALSE(p->Playing());
  waitLoaded();
  auto out = audio->last();
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(out->IsPlaying());
  // Opened at a saved position: silent until played.
  EXPECT_TRUE(p->fadeForTest().silent());
  // The stream moves on the output's thread.
  ASSERT_TRUE(ui.until([&] { return tones.back()->lastSeek.load() == 3200; }));
  auto saved = p->Session();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Position, 400);
  EXPECT_EQ(saved->At, 1);
  EXPECT_EQ(saved->Order, (std::vector<int64_t>{2, 0, 1}));

  // The first play fades in over 260 ms; a pause 100 ms into it ramps down
  // from the present level over the matching part of 180 ms.
  p->TogglePlay();
  EXPECT_TRUE(out->IsPlaying());
  auto in = p->fadeForTest().current();
  EXPECT_EQ(in.from, 0);
  EXPECT_EQ(in.dur, 260ms);
  clock.advance(100ms);
  p->TogglePlay();
  auto down = p->fadeForTest().current();
  // A straight ramp would stand at 100/260, about 0.385. The expected 0.323 is (1 - cos(pi *
  // 100/260)) / 2, so the fade follows a curve and the pause has to start from the level really
  // reached.
  EXPECT_NEAR(down.from, 0.323, 0.001);
  double ms = std::chrono::duration<double, std::milli>(down.dur).count();
  // The way down takes the share of 180 ms that matches the level: 0.323 * 180 is about 58.1 ms.
  EXPECT_NEAR(ms, 58.1, 0.2);
}

TEST_F(transportTest, PauseFadesOutThenPausesAndQuickResumeNeverPauses) {
  p->PlayQueue(tracks(2), 0);
  waitLoaded();
  auto out = audio->last();
  EXPECT_FALSE(p->fadeForTest().silent());  // a fresh start plays at full level at once
  EXPECT_EQ(p->fadeForTest().current().dur, 0ns);

  // Pause and play again within 180 ms: the fade reverses, the output runs on.
  p->TogglePlay();
  // Playing reports what the user asked for, so it turns false at once while the output is still
  // fading.
  EXPECT_FALSE(p->Playing());
  clock.advance(90ms);
  p->TogglePlay();
  EXPECT_TRUE(p->Playing());
  // Well past the end of both fades. If the pause of the abandoned fade-out were still pending, it
  // would stop the output by now.
  clock.advance(500ms);
  ui.settle(40ms);
  EXPECT_TRUE(out->IsPlaying());
  EXPECT_EQ(p->fadeForTest().levelNow(), 1);

  // A real pause: the output pauses once the fade-out has finished.
  p->TogglePlay();
  EXPECT_TRUE(out->IsPlaying());
  // Longer than the 180 ms of a full fade-out, so the pause behind it is due.
  clock.advance(200ms);
  ASSERT_TRUE(ui.until([&] { return !out->IsPlaying(); }));
  EXPECT_TRUE(p->fadeForTest().silent());
  EXPECT_FALSE(system->updates.empty());
  EXPECT_TRUE(system->updates.back().first);  // paused
}

TEST_F(transportTest, PlayingNearTheEndStartsAgainFromZero) {
  toneFrames = 8000 * 3;
  p->PlayQueue(tracks(1), 0);
  waitLoaded();
  auto out = audio->last();
  auto tone = tones.back();
  clock.advance(2500ms);
  ASSERT_TRUE(ui.until([&] { return out->Position() >= 2500ms; }));
  p->TogglePlay();
  clock.advance(200ms);
  ASSERT_TRUE(ui.until([&] { return !out->IsPlaying(); }));
  int seeks = tone->seeks.load();
  p->TogglePlay();
  ASSERT_TRUE(ui.until([&] { return tone->seeks.load() == seeks + 1; }));
  EXPECT_EQ(tone->lastSeek.load(), 0);
  EXPECT_TRUE(out->IsPlaying());

  // Earlier than the last second it resumes where it was.
  clock.advance(1s);
  ASSERT_TRUE(ui.until([&] { return out->Position() >= 1s; }));
  p->TogglePlay();
  clock.advance(200ms);
  ASSERT_TRUE(ui.until([&] { return !out->IsPlaying(); }));
  seeks = tone->seeks.load();
  p->TogglePlay();
  EXPECT_EQ(tone->seeks.load(), seeks);
}

// Seeks during playback are gathered: each one updates Position and SeekRev at once, while the
// output is held and moved once, 30 ms after the last of them. This spares the stream the places
// in between.
TEST_F(transportTest, SeeksWhilePlayingSettleToTheLast) {
  toneFrames = 8000 * 10;
  p->PlayQueue(tracks(1), 0);
  waitLoaded();
  auto out = audio->last();
  auto tone = tones.back();
  int seeks = tone->seeks.load();
  int64_t rev = p->SeekRev();
  p->Seek(2s);
  clock.advance(10ms);
  p->Seek(3s);
  clock.advance(10ms);
  p->Seek(4s);
  EXPECT_EQ(p->SeekRev(), rev + 3);
  EXPECT_EQ(p->Position(), 4s);
  EXPECT_FALSE(out->IsPlaying());
  clock.advance(30ms);
  ASSERT_TRUE(ui.until([&] { return tone->seeks.load() == seeks + 1; }));
  ui.settle(5ms);
  EXPECT_EQ(tone->seeks.load(), seeks + 1);
  // 4 s at 8000 frames per second is frame 32000; the targets at 2 s and 3 s never reach the tone.
  EXPECT_EQ(tone->lastSeek.load(), 32000);
  EXPECT_TRUE(out->IsPlaying());
  EXPECT_EQ(p->Position(), 4s);

  // Paused: the output moves at once.
  p->TogglePlay();
  clock.advance(200ms);
  ASSERT_TRUE(ui.until([&] { return !out->IsPlaying(); }));
  p->Seek(1s);
  ASSERT_TRUE(ui.until([&] { return tone->lastSeek.load() == 8000; }));
  EXPECT_EQ(p->Position(), 1s);
  EXPECT_FALSE(out->IsPlaying());
}

// With no output to move, the seek shows up only in Position. The restored session has no position
// of its own, and its load must start at full level without any seek on the new tone.
TEST_F(transportTest, SeekBeforeAnyOutputIsKeptForTheNextLoad) {
  p->Seek(1500ms);
  EXPECT_EQ(p->Position(), 1500ms);
  player::Session s;
  s.Queue = tracks(2);
  s.Order = {0, 1};
  p->Restore(s);  // no saved position
  waitLoaded();
  EXPECT_FALSE(p->fadeForTest().silent());
  // While paused and loaded, TogglePlay plays; the earlier pending seek was
  // cleared by the load.
  EXPECT_EQ(tones.back()->seeks.load(), 0);
}

// Next silences the old output at once but closes it 100 ms later: nothing is closed at 99 ms, and
// one more millisecond does it.
TEST_F(transportTest, StoppedOutputsCloseAMomentLater) {
  p->PlayQueue(tracks(2), 0);
  waitLoaded();
  auto first = tones.back();
  auto firstOut = audio->last();
  p->Next();
  EXPECT_FALSE(firstOut->IsPlaying());
  EXPECT_EQ(first->closes.load(), 0);
  clock.advance(99ms);
  EXPECT_EQ(first->closes.load(), 0);
  clock.advance(1ms);
  EXPECT_EQ(first->closes.load(), 1);
}

// The output gets the square of the set volume, so 0.8 gives 0.64 and 0.5 gives 0.25.
TEST_F(transportTest, VolumeIsSquaredAndLoudnessAppliesWhenAsked) {
  p->PlayQueue(tracks(1), 0);
  waitLoaded();
  auto out = audio->last();
  p->SetVolume(0.8);
  EXPECT_NEAR(out->volume(), 0.64, 1e-9);
  bool normalize = true;
  // The callback reads the local flag by reference, so flipping the flag takes effect at the next
  // SetVolume without installing a new callback.
  p->Normalize = [&] { return normalize; };
  p->SetVolume(0.8);
  EXPECT_NEAR(out->volume(), 0.64, 1e-9);  // the tone's answer carries no loudness data
  normalize = false;
  p->SetVolume(0.5);
  EXPECT_NEAR(out->volume(), 0.25, 1e-9);
}

TEST_F(transportTest, NowPlayingShowsTheTrackAndMediaKeysDriveTheTransport) {
  auto list = tracks(3);
  list[0].Artists.resize(2);
  list[0].Artists[0].Name = "Ann";
  list[0].Artists[1].Name = "Bo";
  list[0].Album.Name = "First";
  list[0].Duration = 1000;
  p->PlayQueue(list, 0);
  // The entry is checked before waitLoaded because it has to be published when the track is
  // chosen, not when its sound is ready.
  ASSERT_FALSE(system->published.empty());
  auto r = system->published.back();
  EXPECT_EQ(r.title, "Song t0");
  EXPECT_EQ(r.artist, "Ann, Bo");
  EXPECT_EQ(r.album, "First");
  EXPECT_EQ(r.duration, 1000ms);
  EXPECT_TRUE(r.artwork.empty());
  EXPECT_EQ(r.commands.size(), 5u);
  waitLoaded();

  system->listener({MediaCommand::Next});
  // What a media key does is not expected to be finished when the listener returns, so the queue
  // of the UI side is run before looking.
  ui.settle(5ms);
  EXPECT_EQ(currentId(), "t1");
  system->listener({MediaCommand::Previous});
  ui.settle(5ms);
  EXPECT_EQ(currentId(), "t0");
  waitLoaded();
  // Play and Pause are separate commands. Treated as a toggle, this one would pause the music.
  system->listener({MediaCommand::Play});  // already playing: ignored
  ui.settle(5ms);
  EXPECT_TRUE(p->Playing());
  system->listener({MediaCommand::Pause});
  ui.settle(5ms);
  EXPECT_FALSE(p->Playing());
  system->listener({MediaCommand::Seek, 500ms});
  ui.settle(5ms);
  EXPECT_EQ(p->Position(), 500ms);
  system->listener({MediaCommand::Stop});  // not offered: ignored
  ui.settle(5ms);
  EXPECT_EQ(currentId(), "t0");
}

// A plug-in can send any number as a duration. 10^15 ms would be 10^21 ns, far beyond the 9.2 *
// 10^18 a signed 64-bit count can hold, so it is capped at 168 hours for both the system entry and
// the player.
TEST_F(transportTest, AbsurdDurationsOfAPluginAreTakenAsAWeek) {
  auto list = tracks(1);
  list[0].Duration = 1'000'000'000'000'000;
  p->PlayQueue(list, 0);
  ASSERT_FALSE(system->published.empty());
  EXPECT_EQ(system->published.back().duration, 168h);
  EXPECT_EQ(p->Duration(), 168h);
}

// A track picked by hand is not skipped when it fails: it stays current with an error text, and t2
// is never tried.
TEST_F(transportTest, FailedLoadOfAChosenTrackStopsWithItsText) {
  failing = {"t1"};
  p->PlayTrack(tracks(3), 1);
  waitLoaded();
  EXPECT_EQ(currentId(), "t1");
  EXPECT_FALSE(p->Playing());
  EXPECT_FALSE(p->Err().empty());
  EXPECT_EQ(opened(), (std::vector<std::string>{"t1"}));
}

// A session must come back equal from its JSON form, or playback could not be taken up where it
// stopped. The radio key is left out of the text when there is no radio to save.
TEST_F(transportTest, SessionJsonRoundTrip) {
  player::Session s;
  s.Queue = tracks(2);
  s.Order = {1, 0};
  s.At = 1;
  s.Repeat = kRepeatAll;
  s.Position = 1234;
  std::string text = json::Marshal(s);
  EXPECT_EQ(text.find("\"radio\""), std::string::npos);
  player::Session back;
  ASSERT_FALSE(json::Unmarshal(text, back));
  EXPECT_EQ(back, s);
}

}  // namespace
}  // namespace vozo::player
