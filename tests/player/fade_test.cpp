/*
 * Checks how a fader ramps the level of an output and how a stream's loudness data becomes a gain.
 * Levels follow a manual clock, so their values are exact, while completions are awaited in real
 * time.
 */
#include "player/fade.h"

#include <gtest/gtest.h>

#include <future>

#include "fakes.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using testing::manualClock;
using testing::toneStream;

struct fadeFixture : ::testing::Test {
  // Declared first because the output and the fader read it through a pointer.
  manualClock clock;
  std::shared_ptr<nullOutput> out = std::make_shared<nullOutput>(std::make_shared<toneStream>(8000, 8000), nullptr,
                                                                 clock.clock(), 40ms);
  fader f{clock.clock()};
};

// 100 of 260 ms gives (1 - cos(pi * 100 / 260)) / 2 = 0.3227. The way down takes that share of its
// full time, 180 * 0.3227 = 58.1 ms, so 59 ms complete it.
TEST_F(fadeFixture, PauseDuringFadeInReversesFromThePresentLevel) {
  f.attach(out, 0);
  f.fade(260ms, nullptr, 1);
  clock.advance(100ms);
  EXPECT_NEAR(f.levelNow(), 0.3227, 0.001);
  std::promise<void> done;
  f.fade(180ms, [&] { done.set_value(); }, 0);
  auto r = f.current();
  EXPECT_NEAR(r.from, 0.3227, 0.001);
  EXPECT_EQ(r.to, 0);
  double ms = std::chrono::duration<double, std::milli>(r.dur).count();
  EXPECT_NEAR(ms, 58.1, 0.2);
  EXPECT_FALSE(f.silent());
  clock.advance(59ms);
  ASSERT_EQ(done.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(f.silent());
  EXPECT_EQ(out->volume(), 0);
}

// The clock is never moved: with no distance to cover, the completion must still run.
TEST_F(fadeFixture, FadeBetweenEqualLevelsCompletesAtOnce) {
  f.attach(out, 1);
  std::promise<void> done;
  f.fade(260ms, [&] { done.set_value(); }, 1);
  EXPECT_EQ(f.current().dur, 0ns);
  EXPECT_EQ(done.get_future().wait_for(2s), std::future_status::ready);
}

TEST_F(fadeFixture, AttachEndsARampWithoutItsCompletion) {
  f.attach(out, 1);
  std::atomic<bool> ran{false};
  f.fade(180ms, [&] { ran = true; }, 0);
  f.attach(out, 1);
  clock.advance(1s);
  // Real time for a wrongly kept completion to show itself.
  std::this_thread::sleep_for(40ms);  // several ticks
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(f.levelNow(), 1);
}

TEST_F(fadeFixture, OutputGetsLevelTimesGainAndSilentOnlyAtZero) {
  f.attach(out, 1);
  f.setGain(0.8 * 0.8);
  EXPECT_DOUBLE_EQ(out->volume(), 0.64);
  f.setGain(2.5);  // amplification passes through
  EXPECT_DOUBLE_EQ(out->volume(), 2.5);
  EXPECT_FALSE(f.silent());
  f.attach(out, 0);
  EXPECT_TRUE(f.silent());
  EXPECT_EQ(out->volume(), 0);
}

// Known gains are raised by 4 dB and limited by 1 / peak: 3 dB gives 10^(7/20) = 2.239, cut to 1 /
// 0.9 = 1.111. A zero gain counts as known only when a peak comes with it.
TEST(normGainTest, WorkedExamples) {
  struct {
    double gain, peak, want;
  } cases[] = {
      {0, 0, 1},             // nothing known
      {-6, 0, 0.794},        // 10^(-2/20)
      {3, 0.9, 1.111},       // min(10^(7/20), 1/0.9)
      {0, 0.5, 1.585},       // min(10^(4/20), 2)
      {-4, 0, 1},            // -4 dB raised by 4 dB
  };
  for (auto& c : cases) {
    music::Stream s;
    s.Gain = c.gain;
    s.Peak = c.peak;
    EXPECT_NEAR(normGain(&s), c.want, 0.001) << c.gain << " " << c.peak;
  }
  EXPECT_EQ(normGain(nullptr), 1);
}

}  // namespace
}  // namespace vozo::player
