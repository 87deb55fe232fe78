// The lyrics stage's clock over the real player on the null sound device,
// its view timers and frames on the test's own clock.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "app/views/stage/stage_clock.h"
#include "view_timers.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

lyrics::Line sung(nanoseconds at, nanoseconds end, std::vector<std::pair<nanoseconds, nanoseconds>> words) {
  lyrics::Line l;
  l.At = at;
  l.End = end;
  for (auto [s, e] : words) l.Words.push_back({"la ", s, e});
  return l;
}

struct StageClockRun : AppFixture, viewTimers {
  nanoseconds frameTime{0};
  int frameAsks = 0;
  std::unique_ptr<StageClock> clock;

  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(120));
    hook(*app);
    app->ready();
    clock = std::make_unique<StageClock>();
    clock->frameNow = [this] { return frameTime; };
    clock->requestFrame = [this] { ++frameAsks; };
  }
  void TearDown() override {
    clock.reset();
    AppFixture::TearDown();
  }
  void play() {
    music::Track t;
    t.ID = "t1";
    t.Source = "local";
    t.Name = "Song";
    t.Duration = 120'000;
    app->pl()->PlayQueue({t}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->playing() && !app->ps()->loading(); }));
  }
  void pause() {
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  }
  void seek(nanoseconds to) {
    app->pl()->Seek(to);
    ASSERT_TRUE(until([&] { return clock->position() >= to && clock->position() < to + 1s; }));
  }
  // Frames every 5 ms of the frame clock for `span`.
  void frames(nanoseconds span) {
    for (nanoseconds end = frameTime + span; frameTime < end; frameTime += 5ms) clock->frame();
  }
};

TEST_F(StageClockRun, PausedItSleepsAndASeekStillMovesTheWords) {
  play();
  // One word over the whole song: always moving.
  clock->setLineList({sung(0s, 100s, {{0s, 100s}})});
  EXPECT_TRUE(clock->looping());
  pause();
  EXPECT_FALSE(clock->looping());
  EXPECT_FALSE(clock->timerArmed());
  const int asked = frameAsks;
  const int samples = clock->samples();
  frames(100ms);
  EXPECT_EQ(clock->samples(), samples) << "no frame is handled while paused";
  EXPECT_EQ(frameAsks, asked);
  seek(42s);
  EXPECT_GE(clock->position(), 42s);
  EXPECT_FALSE(clock->looping());
  EXPECT_FALSE(clock->timerArmed());
  EXPECT_EQ(frameAsks, asked);
}

TEST_F(StageClockRun, FramesRunOnlyInAWordsWindowAtMostEvery15ms) {
  play();
  clock->setLineList({sung(9s, 12s, {{10500ms, 11s}})});
  // The word moves from 10.42 s (80 ms ahead of it): asleep before that,
  // for at most 250 ms at a time.
  app->pl()->Seek(10s);
  ASSERT_TRUE(until([&] { return clock->position() >= 10s && clock->position() < 10100ms; }));
  EXPECT_FALSE(clock->looping());
  ASSERT_TRUE(clock->timerArmed());
  bool quarter = false;
  for (const auto& [when, f] : timers) quarter = quarter || when - viewNow == 250ms;
  EXPECT_TRUE(quarter);

  // In the word's window every frame is asked for, and one in three of
  // frames 5 ms apart is sampled.
  app->pl()->Seek(10500ms);
  ASSERT_TRUE(until([&] { return clock->looping(); }));
  const int before = clock->samples();
  const int asked = frameAsks;
  frames(150ms);
  const int sampled = clock->samples() - before;
  EXPECT_GE(sampled, 9);
  EXPECT_LE(sampled, 10) << "30 frames 5 ms apart, sampled at most every 15 ms";
  EXPECT_EQ(frameAsks - asked, 30);

  // Far past the word's window: a timer, no frames.
  app->pl()->Seek(60s);
  ASSERT_TRUE(until([&] { return clock->position() >= 60s; }));
  EXPECT_FALSE(clock->looping());
  EXPECT_TRUE(clock->timerArmed());
  const int idle = frameAsks;
  frames(50ms);
  EXPECT_EQ(frameAsks, idle);
}

TEST_F(StageClockRun, TheQuietCardStopsTheClockAndItsFadeResumesIt) {
  play();
  clock->setLineList({sung(0s, 100s, {{0s, 100s}})});
  EXPECT_TRUE(clock->looping());
  clock->setHidden(true);
  EXPECT_FALSE(clock->looping());
  EXPECT_FALSE(clock->timerArmed());
  const int samples = clock->samples();
  frames(100ms);
  EXPECT_EQ(clock->samples(), samples);
  clock->setHidden(false);
  EXPECT_TRUE(clock->looping());
  frames(20ms);
  EXPECT_GT(clock->samples(), samples + 1);
}

TEST_F(StageClockRun, TiltSchedulesWithALongerLead) {
  play();
  // The player plays; the position is held 200 ms before the word.
  clock->playerPosition = [] { return nanoseconds(9800ms); };
  clock->setLineList({sung(9s, 12s, {{10s, 11s}})});
  // Flow: the word moves 80 ms ahead, 120 ms from now.
  EXPECT_EQ(clock->lead(), 80ms);
  EXPECT_FALSE(clock->looping());
  EXPECT_TRUE(clock->timerArmed());
  bool due = false;
  for (const auto& [when, f] : timers) due = due || when - viewNow == 120ms;
  EXPECT_TRUE(due);
  // Tilt: 250 ms ahead, so it already moves.
  app->editSettings().stageStyle = "tilt";
  app->changed();
  EXPECT_EQ(clock->lead(), 250ms);
  EXPECT_TRUE(clock->looping());
  EXPECT_FALSE(clock->timerArmed());
}

TEST_F(StageClockRun, ThePositionNotifiesOnlyWhenItChanges) {
  play();
  pause();
  seek(5s);
  clock->setLineList({sung(1s, 3s, {{1s, 3s}}), sung(4500ms, 6s, {{4500ms, 6s}})});
  int notices = 0;
  QObject::connect(clock.get(), &StageClock::positionChanged, [&] { ++notices; });
  clock->schedule();
  clock->schedule();
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(clock->cur(), 1);
  EXPECT_EQ(clock->prev(), -1);
  seek(4700ms);
  EXPECT_GE(notices, 1);
  const int after = notices;
  clock->schedule();
  EXPECT_EQ(notices, after);
  EXPECT_EQ(clock->prev(), 0);
  EXPECT_NEAR(clock->prevOpacity(), 0.125, 0.05);
}

}  // namespace
}  // namespace vozo::app::testing
