#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/player_state.h"
#include "player/player_fixture.h"
#include "support/fake_source.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;
using player::testing::playerFixture;
using player::testing::track;
using player::testing::tracks;

struct PlayerMirror : playerFixture {
  PlayerState ps;

  void sync() { ps.sync(p.get()); }
};

// Each case brings the player to a state, syncs, acts, syncs again, and
// says which readers the second sync must tell.
struct mirrorCase {
  const char* name;
  std::function<void(PlayerMirror&)> before;
  std::function<void(PlayerMirror&)> act;
  bool trackTold;
  bool seekBumped;
  bool queueBumped;
};

TEST_F(PlayerMirror, SyncTellsReadersOnlyOfWhatChanged) {
  const auto play = [](PlayerMirror& f) {
    f.p->PlayQueue(tracks(3), 0);
    f.waitLoaded();
  };
  const std::vector<mirrorCase> cases = {
      // A queue assigned over one of the same length may keep its storage:
      // it still counts as a new queue.
      {"a new record of the same track", play,
       [](PlayerMirror& f) {
         auto list = f.p->Queue();
         list[0].Name = "Renamed";
         f.p->PlayQueue(list, 0);
         f.waitLoaded();
       },
       false, false, true},
      {"another queue of the same length from the same place", play,
       [](PlayerMirror& f) {
         f.p->PlayQueue({track("b0"), track("b1"), track("b2")}, 0);
         f.waitLoaded();
       },
       true, true, true},
      {"no track, then a track", [](PlayerMirror&) {}, play, true, true, true},
      {"pausing after playing a while", play,
       [](PlayerMirror& f) {
         f.clock.advance(300ms);
         f.ui.settle(5ms);
         f.p->TogglePlay();
         f.ui.settle(5ms);
       },
       false, true, false},
      {"nothing happened between syncs", play, [](PlayerMirror&) {}, false, false, false},
      {"a seek to where it is", play, [](PlayerMirror& f) { f.p->Seek(f.p->Position()); }, false, true, false},
      {"shuffle toggled", play, [](PlayerMirror& f) { f.p->ToggleShuffle(); }, false, false, true},
  };
  for (const mirrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.before(*this);
    sync();
    const auto posBefore = ps.pos();
    QSignalSpy track(&ps, &PlayerState::trackChanged);
    QSignalSpy seek(&ps, &PlayerState::seeked);
    QSignalSpy queue(&ps, &PlayerState::queueChanged);
    const int rev = ps.rev();
    c.act(*this);
    sync();
    EXPECT_EQ(track.count() > 0, c.trackTold);
    EXPECT_EQ(seek.count(), c.seekBumped ? 1 : 0) << posBefore.count() << " -> " << ps.pos().count() << " playing " << p->Playing();
    EXPECT_EQ(queue.count(), c.queueBumped ? 1 : 0);
    EXPECT_EQ(ps.rev(), rev + 1);
  }
}

TEST_F(PlayerMirror, DurationFallsBackToTheOutputsLength) {
  // Duration 0 in the record: the tone's own second shows.
  p->PlayQueue({track("t0", "src", 0)}, 0);
  waitLoaded();
  sync();
  EXPECT_EQ(ps.dur(), 1s);
  // A known duration wins.
  p->PlayQueue({track("t1", "src", 2500)}, 0);
  waitLoaded();
  sync();
  EXPECT_EQ(ps.dur(), 2500ms);
  // Neither known: zero.
  failing.insert("t2");
  p->PlayTrack({track("t2", "src", 0)}, 0);
  ASSERT_TRUE(ui.until([&] { return !p->Err().empty() && !p->Loading(); }));
  sync();
  EXPECT_EQ(ps.dur(), 0ns);
  EXPECT_FALSE(ps.err().empty());
}

// Songs whose lyrics have the same number of lines: only the lines tell them
// apart, also when two songs load between syncs.
TEST_F(PlayerMirror, LyricsOfTheSameLengthAreToldByTheirLines) {
  auto src = std::make_shared<vozo::testing::FakeSource>("src", std::set<std::string>{"lyrics"});
  for (const char* word : {"one", "two", "three", "one"}) {
    music::Lyrics l;
    l.LRC = std::string("[00:01.00]") + word + "\n[00:02.00]" + word + " again\n";
    src->lyrics(l);
  }
  p->Source = [src](const std::string&) { return src; };
  const auto playAt = [&](int64_t at) {
    p->PlayQueue(tracks(4), at);
    ASSERT_TRUE(ui.until([&] { return p->Lyrics().second && !p->Loading(); }));
  };
  QSignalSpy told(&ps, &PlayerState::lyricsChanged);
  playAt(0);
  sync();
  ASSERT_EQ(told.count(), 1);
  ASSERT_EQ(p->Lyrics().first.size(), 2u);
  sync();
  EXPECT_EQ(told.count(), 1) << "nothing new";
  playAt(1);
  sync();
  EXPECT_EQ(told.count(), 2) << "the next song's lines";
  EXPECT_EQ(p->Lyrics().first[0].Text, "two");
  // Two songs between syncs: the second's lines may lie where the first
  // seen ones did.
  playAt(2);
  playAt(3);
  sync();
  EXPECT_EQ(told.count(), 3);
  EXPECT_EQ(p->Lyrics().first[0].Text, "one");
}

TEST(SameTrack, ComparesIdAndSource) {
  music::Track a = track("1", "x");
  music::Track b = a;
  b.Name = "other";
  EXPECT_TRUE(sameTrack(a, b));
  EXPECT_TRUE(sameTrack(std::nullopt, std::nullopt));
  EXPECT_FALSE(sameTrack(a, std::nullopt));
  b.Source = "y";
  EXPECT_FALSE(sameTrack(a, b));
}

}  // namespace vozo::app::testing
