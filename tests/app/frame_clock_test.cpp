#include <gtest/gtest.h>

#include <QQuickItem>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/views/views.h"
#include "player/null_output.h"
#include "app/core/frame_clock.h"
#include "app/views/player/transport.h"
#include "view_timers.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// The clock on the test's own time, each painter repainting at every tick
// that serves it and asking again as a moving painter does.
struct FrameClockRun : ::testing::Test {
  std::unique_ptr<App> app;
  viewTimers timers;
  std::unique_ptr<FrameClock> clock;
  std::vector<std::pair<nanoseconds, std::string>> repaints;  // when, who
  std::map<std::string, nanoseconds> every;                   // each painter's wait for its next frame

  void SetUp() override {
    App::options o;
    o.views = registerViews;
    o.folders.data = std::filesystem::temp_directory_path() / "vozo-frame-clock" / "data";
    o.folders.cache = std::filesystem::temp_directory_path() / "vozo-frame-clock" / "cache";
    o.audio = std::make_shared<player::nullAudio>();
    app = std::make_unique<App>(o);
    timers.hook(*app);
    clock = std::make_unique<FrameClock>([this] { return timers.viewNow; });
  }
  void TearDown() override {
    clock.reset();
    app.reset();
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "vozo-frame-clock");
  }
  void ask(const std::string& who) {
    clock->want(every.find(who)->first.c_str(), every[who], [this, who] {
      repaints.emplace_back(timers.viewNow, who);
      ask(who);
    });
  }
  // Distinct instants at which something repainted.
  std::vector<nanoseconds> frames() const {
    std::vector<nanoseconds> out;
    for (const auto& [at, who] : repaints)
      if (out.empty() || out.back() != at) out.push_back(at);
    return out;
  }
};

TEST_F(FrameClockRun, PaintersShareTicksAndTheClockNeverPassesThirtyASecond) {
  struct run {
    const char* name;
    std::map<std::string, nanoseconds> painters;
    int most;  // frames in the second, at most
  };
  const std::vector<run> runs = {
      // Three painters at 30 a second, each on its own phase, used to make
      // 90 frames; they now share 30.
      {"three at full rate", {{"cover", 33'333'333ns}, {"eq", 33'333'333ns}, {"wave", 33'333'333ns}}, 30},
      {"one asks for every 10 ms", {{"glow", 10ms}}, 30},
      {"slow strip beside the turning cover", {{"cover", 72ms}, {"wave", 500ms}}, 14},
      {"the strip alone", {{"wave", 500ms}}, 2},
  };
  for (const run& r : runs) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    repaints.clear();
    every = r.painters;
    nanoseconds phase = 0ns;
    for (const auto& [who, wait] : every) {
      timers.advance(phase);
      ask(who);
      phase = 7ms;  // painters start out of step
    }
    timers.advance(1s);
    const auto f = frames();
    EXPECT_LE(int(f.size()), r.most);
    EXPECT_EQ(clock->ticks, int(f.size()));
    for (size_t i = 1; i < f.size(); i++) EXPECT_GE(f[i] - f[i - 1], FrameClock::kFrame);
    // Every painter was served, none more often than it asked.
    for (const auto& [who, wait] : every) {
      const long n = std::count_if(repaints.begin(), repaints.end(), [&](const auto& p) { return p.second == who; });
      EXPECT_GE(n, 1) << who;
      EXPECT_LE(n, 1s / std::max(wait, FrameClock::kFrame) + 1) << who;
    }
  }
}

TEST_F(FrameClockRun, ALaterWishReplacesTheEarlierAndAStillPainterEndsTheTicks) {
  int fired = 0;
  clock->want("strip", 400ms, [&] { fired++; });
  clock->want("strip", 900ms, [&] { fired++; });  // its last paint knows best
  timers.advance(800ms);
  EXPECT_EQ(fired, 0);
  timers.advance(100ms);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(clock->waiting(), 0u);
  EXPECT_TRUE(timers.timers.empty());  // nothing asks: no tick pending
  timers.advance(5s);
  EXPECT_EQ(clock->ticks, 1);
}

TEST(FrameWaits, TheTurnAndTheBarsAskOnlyForFramesThatMoveAPixel) {
  struct wait {
    const char* name;
    nanoseconds got, want;
  };
  const std::vector<wait> cases = {
      // 36° a second moves the rim of a 44 px cover 13.8 px a second.
      {"cover, 22 px radius", spinFrame(22), nanoseconds(72'343'000)},
      {"cover at scale 2", spinFrame(44), nanoseconds(36'172'000)},
      {"a big cover is held to 30 a second", spinFrame(400), FrameClock::kFrame},
      {"no radius", spinFrame(0), FrameClock::kFrame},
      {"equaliser, 14 px", eqFrame(14), nanoseconds(52'008'000)},
  };
  for (const wait& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(double(c.got.count()), double(c.want.count()), 1e6);
  }
}

}  // namespace vozo::app::testing
