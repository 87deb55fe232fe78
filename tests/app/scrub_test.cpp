/*
 * Drives a scrub gesture, the state behind it and the item that paints it against the fixture's
 * player on a test clock, to pin down when a seek happens and when the next repaint is asked for.
 * A gesture changes the state and seeks on the player; the other way round, playback reaches the
 * state only through PlayerState, so a test must call ps.sync after moving the clock. Seeks are
 * counted by comparing SeekRev before and after an action. Table tests restart the fixture for
 * each row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "app/core/app.h"
#include "app/core/player_state.h"
#include "app/views/views.h"
#include "player/null_output.h"
#include "player/player_fixture.h"
#include "app/views/player/scrub.h"
#include "app/views/player/scrubber_item.h"

namespace vozo::app::testing {

using namespace std::chrono;
using namespace std::chrono_literals;
using player::testing::playerFixture;
using player::testing::track;

struct Scrub : playerFixture {
  PlayerState ps;
  ScrubState state;
  ScrubGesture gesture;

  void SetUp() override {
    playerFixture::SetUp();
    gesture.setState(&state);
    gesture.setPlayer(p.get());
    state.watch(ps);
  }
  // Plays one track of that length (milliseconds; 0 leaves it to the
  // decoded tone of toneFrames).
  void play(int64_t durationMs) {
    // The sync follows the load, so that ps, and the state watching it, see the loaded track.
    p->PlayQueue({track("a", "src", durationMs)}, 0);
    waitLoaded();
    ps.sync(p.get());
  }
  // Seconds with their fraction, the unit the state's value uses, so the two compare directly.
  double position() { return duration<double>(p->Position()).count(); }
};

struct seekCase {
  const char* name;
  int64_t durationMs;  // -1: no track at all
  std::function<void(Scrub&)> act;
  std::optional<double> seeksTo;  // none: no seek
};

// The expected targets stay one second short of the end and never go below zero: on 200 s both 250
// and 200 land on 199, and on a 600 ms track 0.5 lands on 0.
TEST_F(Scrub, SeeksOnceWhenTheUserLetsGo) {
  // The release seeks to whatever value the state holds by then. The changed() in between must not
  // seek, or the revision would rise by two.
  const auto drag = [](double to) {
    return [to](Scrub& f) {
      f.gesture.press(Qt::LeftButton, 10);
      f.state.setV(to);
      f.gesture.changed();  // the slider's own change during the drag
      f.gesture.release();
    };
  };
  const std::vector<seekCase> cases = {
      {"drag past the end of 200 s", 200'000, drag(250), 199},
      {"drag to the very end", 200'000, drag(200), 199},
      {"drag into the middle", 200'000, drag(42.5), 42.5},
      {"drag on a track shorter than a second", 600, drag(0.5), 0},
      {"drag with no track", -1, drag(0.7), 0},
      {"a key step while idle", 200'000,
       [](Scrub& f) {
         // With no press before it, changed() is what seeks; there is no release to wait for.
         f.state.setV(30);
         f.gesture.changed();
       },
       30},
      {"a key step during a drag seeks only at the release", 200'000,
       [](Scrub& f) {
         f.gesture.press(Qt::LeftButton, 0);
         f.state.setV(30);
         f.gesture.changed();
         // Zero is exact here: the row starts on a new player, and nothing before this point may
         // count as a seek.
         EXPECT_EQ(f.p->SeekRev(), 0);
         f.state.setV(60);
         f.gesture.release();
       },
       60},
      {"a secondary press", 200'000,
       [](Scrub& f) {
         f.gesture.press(Qt::RightButton, 0);
         EXPECT_FALSE(f.state.held());
         f.gesture.release();
       },
       std::nullopt},
      {"a cancel seeks like a release", 200'000, drag(80), 80},
  };
  for (const seekCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so the loop tears down first; its own final
    // TearDown matches the last SetUp here. SetUp also points the gesture, which outlives the row,
    // at the new player.
    TearDown();
    SetUp();
    if (c.durationMs >= 0) play(c.durationMs);
    // Read after the track has loaded, so only the act itself is measured.
    const int64_t rev = p->SeekRev();
    c.act(*this);
    EXPECT_FALSE(state.held());
    EXPECT_FALSE(state.active);
    if (c.seeksTo) {
      EXPECT_EQ(p->SeekRev(), rev + 1);
      EXPECT_NEAR(position(), *c.seeksTo, 1e-6);
    } else {
      EXPECT_EQ(p->SeekRev(), rev);
    }
  }
}

// The range has a floor of 1, also for a null player; 200'000 ms gives 200.
TEST_F(Scrub, RangeIsTheDurationAndAtLeastASecond) {
  EXPECT_EQ(scrubDuration(p.get()), 1);
  EXPECT_EQ(scrubDuration(nullptr), 1);
  play(200'000);
  EXPECT_EQ(scrubDuration(p.get()), 200);
}

TEST_F(Scrub, PlayingMovesTheValueButNeverSeeks) {
  toneFrames = 8000 * 10;
  play(10'000);
  const int64_t rev = p->SeekRev();
  int repaints = 0;
  // Connected before the loop, so the count checked at the end covers both the playing and the
  // held part.
  QObject::connect(&gesture, &ScrubGesture::repaint, [&] { repaints++; });
  // Five steps of 300 ms make 1.5 s, three times what the wait below asks for.
  for (int i = 0; i < 5; i++) {
    clock.advance(300ms);
    ui.settle(5ms);
    ps.sync(p.get());
  }
  // The decoder may lag the clock on a loaded machine: the position catches
  // up with what the clock let play.
  EXPECT_TRUE(ui.until([&] {
    ps.sync(p.get());
    return state.v() > 0.5;
  }));
  EXPECT_EQ(p->SeekRev(), rev);

  // While held the value stays where the drag put it.
  gesture.press(Qt::LeftButton, 0);
  // 7 is far from the second or two played so far, so a sync that overwrote the held value would
  // show.
  state.setV(7);
  clock.advance(300ms);
  ui.settle(5ms);
  ps.sync(p.get());
  EXPECT_EQ(state.v(), 7);
  EXPECT_EQ(p->SeekRev(), rev);
  EXPECT_EQ(repaints, 0);
}

TEST_F(Scrub, PointerCallbackHearsOnlyTheDrag) {
  std::vector<double> xs;
  // The left press reports its own x, 3, and the move during the drag reports 4. Moves before and
  // after the drag and the right press stay silent.
  gesture.pointer = [&](double x) { xs.push_back(x); };
  gesture.move(1);
  gesture.press(Qt::RightButton, 2);
  gesture.press(Qt::LeftButton, 3);
  gesture.move(4);
  gesture.release();
  gesture.move(5);
  EXPECT_EQ(xs, (std::vector<double>{3, 4}));
}

// One call of scrubNextFrame: dur is in seconds, and next is the wait until the following repaint,
// or none when nothing will change.
struct frameCase {
  const char* name;
  double glow;
  bool playing, active;
  double dur, width, scale;
  std::optional<nanoseconds> next;
};

TEST(ScrubFrames, RepaintsOnlyWhileSomethingMoves) {
  // The wait is the time the position needs to cross one device pixel: 200 s over 400 px is 500
  // ms, and half that at scale 2. A 2 s track would need 5 ms, so the limit of a thirtieth of a
  // second applies, as it does while a glow shows during playback or fades.
  const std::vector<frameCase> cases = {
      {"200 s on 400 px", 0, true, false, 200, 400, 1, 500ms},
      {"200 s on 400 px at scale 2", 0, true, false, 200, 400, 2, 250ms},
      {"short track: never more than 30 a second", 0, true, false, 2, 400, 1, 33'333'333ns},
      {"glowing", 1, true, false, 200, 400, 1, 33'333'333ns},
      {"fading out after a pause", 0.5, false, false, 200, 400, 1, 33'333'333ns},
      {"paused after the fade", 0, false, false, 200, 400, 1, std::nullopt},
      {"paused, fully glowing", 1, false, false, 200, 400, 1, std::nullopt},
      {"width 0", 0, true, false, 200, 0, 1, std::nullopt},
      {"width 0 while glowing", 1, true, false, 200, 0, 1, std::nullopt},
      {"dragging", 0, true, true, 200, 400, 1, std::nullopt},
      {"no track", 0, true, false, 0, 400, 1, std::nullopt},
  };
  for (const frameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scrubNextFrame(c.glow, c.playing, c.active, c.dur, c.width, c.scale), c.next);
  }
}

// The painter on the real player, its delayed repaints on the App's view
// timer, which runs on the test's clock.
struct ScrubberFrames : Scrub {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "vozo-scrubber-frames";
  std::unique_ptr<App> app;
  std::vector<nanoseconds> requests;
  ScrubberItem item;

  void SetUp() override {
    Scrub::SetUp();
    App::options o;
    o.views = registerViews;
    o.folders.data = home / "data";
    o.folders.cache = home / "cache";
    o.audio = std::make_shared<player::nullAudio>();
    app = std::make_unique<App>(o);
    // The hook notes each delay and puts the callback on the test's clock, so a frame comes due
    // only when the test advances it.
    app->setRunLater([this](nanoseconds d, std::function<void()> f) {
      requests.push_back(d);
      clock.after(d, std::move(f));
    });
    item.setPlayer(p.get());
    item.setState(&state);
    // The item lives through all rows of a table, so a glow set by one row is taken off before the
    // next.
    item.setGlow(0);
    item.setProperty("glowColor", QColor());
  }
  void TearDown() override {
    // The app goes first, because its hook uses this fixture's clock; its folders are removed once
    // nothing is using them.
    app.reset();
    Scrub::TearDown();
    std::filesystem::remove_all(home);
  }
  // The image keeps its size and only the box takes the width, as a painter cannot work on an
  // image of width 0.
  void paint(double width, double scale) {
    QImage img(400, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    item.paintBox(painter, QRectF(0, 0, width, 16), scale);
  }
};

TEST_F(ScrubberFrames, AsksForTheNextFrameOnlyWhileSomethingMoves) {
  struct frames {
    const char* name;
    std::function<void(ScrubberFrames&)> set;
    double width;
    std::optional<nanoseconds> next;
  };
  const auto glowing = [](ScrubberFrames& f) {
    f.item.setProperty("glowColor", QColor("#f5d033"));
    f.item.setGlow(1);
  };
  const auto pause = [](ScrubberFrames& f) {
    f.p->TogglePlay();
    f.clock.advance(300ms);
    f.ui.settle(5ms);
  };
  // The fading row sets 0.4 last: glowing leaves the glow at 1, and a paused item at full glow
  // needs no frame.
  const std::vector<frames> cases = {
      {"200 s on 400 px", [](ScrubberFrames&) {}, 400, 500ms},
      {"glowing", glowing, 400, 33'333'333ns},
      {"paused after the fade", [&](ScrubberFrames& f) { pause(f); }, 400, std::nullopt},
      {"paused, still fading", [&](ScrubberFrames& f) { glowing(f); pause(f); f.item.setGlow(0.4); }, 400,
       33'333'333ns},
      {"width 0", glowing, 0, std::nullopt},
      {"dragging", [](ScrubberFrames& f) { f.gesture.press(Qt::LeftButton, 20); }, 400, std::nullopt},
  };
  for (const frames& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    toneFrames = 8000 * 300;
    play(200'000);
    c.set(*this);
    // Setting up a row may ask for frames too; only what the paint asks for is counted, and the
    // timers are compared with those already pending.
    requests.clear();
    const size_t before = clock.pendingTimers();
    paint(c.width, 1);
    if (!c.next) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], *c.next);
    // The frame is due on the test's clock and not a moment before.
    clock.advance(*c.next - 1ms);
    EXPECT_EQ(clock.pendingTimers(), before + 1);
    clock.advance(1ms);
    EXPECT_EQ(clock.pendingTimers(), before);
  }
}

// One second passes both the 500 ms and the 100 ms mark, yet only one call comes, so the second
// start took the first one's place. The last start is still pending when the block ends; fired
// lives outside it to catch a late call.
TEST_F(ScrubberFrames, ARestartReplacesThePendingFrameAndTheItemsEndDropsIt) {
  int fired = 0;
  {
    ViewTimer timer([&] { fired++; });
    timer.start(500ms);
    timer.start(100ms);
    EXPECT_TRUE(timer.active());
    clock.advance(1s);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.active());
    timer.start(100ms);
  }
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
}

}  // namespace vozo::app::testing
