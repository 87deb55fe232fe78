// The player on the real sound device: a null sink of the sound server
// stands in for the speakers and its monitor is recorded, so these tests
// check what is heard, not what the player believes.
#include <gtest/gtest.h>

#include <future>

#include "device.h"
#include "fakes.h"
#include "player/player.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using testing::heard;
using testing::monitorRecorder;
using testing::steppedTone;
using testing::testSink;
using testing::toneStream;
using testing::uiLoop;

double seconds(nanoseconds d) { return std::chrono::duration<double>(d).count(); }

struct deviceFixture : ::testing::Test {
  std::unique_ptr<testSink> sink;
  std::unique_ptr<monitorRecorder> rec;
  uiLoop ui;
  std::shared_ptr<Player> p;
  std::shared_ptr<steppedTone> tone;
  int songSeconds = 8;

  void SetUp() override {
    sink = std::make_unique<testSink>();
    if (!sink->ok()) GTEST_SKIP() << "no sound server answers";
    rec = std::make_unique<monitorRecorder>(sink->name());
    if (!rec->ok()) GTEST_SKIP() << "the sink's monitor cannot be recorded";
    p = Player::New(ui.runner(), {DeviceAudio(sink->name()), nullptr});
    p->opener = [this](std::shared_ptr<music::Source>, const std::string&, const music::Track&) {
      tone = std::make_shared<steppedTone>(44100, songSeconds);
      openedSong s;
      s.info.URL = "http://127.0.0.1/song";
      s.s = tone;
      return s;
    };
    p->SetVolume(1);
  }

  void TearDown() override {
    ui.close();
    p.reset();
  }

  void play() {
    p->PlayQueue({testing::track("a")}, 0);
    ASSERT_TRUE(ui.until([&] { return p->Ready(); }));
  }

  // Pumps the UI loop until the position reaches `at`.
  bool reach(nanoseconds at) {
    return ui.until([&] { return p->Position() >= at; }, 10s);
  }

  std::vector<heard::stretch> stop() {
    auto samples = rec->stop();
    recording = samples;
    return heard::stretches(samples);
  }
  std::vector<float> recording;
};

// The sound server answers when the test script has started one; without it
// there is nothing to play through.
TEST(deviceOutputTest, PlaysAShortToneToTheEnd) {
  testing::testSink sink;
  if (!sink.ok()) GTEST_SKIP() << "no sound server answers";
  auto dev = DeviceAudio(sink.name());
  dev->SetLongLatency(true);
  auto tone = std::make_shared<toneStream>(44100, 44100 * 3 / 10);  // 300 ms
  std::promise<void> ended;
  std::atomic<int> ends{0};
  auto out = dev->Open(tone, [&] {
    if (ends.fetch_add(1) == 0) ended.set_value();
  });
  EXPECT_EQ(std::dynamic_pointer_cast<nullOutput>(out), nullptr) << "expected the device's output";
  EXPECT_EQ(out->Len(), 13230);
  out->SetVolume(0.5);
  out->Play();
  EXPECT_TRUE(out->IsPlaying());
  ASSERT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_GE(out->Position(), 250ms);
  EXPECT_LE(out->Position(), 310ms);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(ends.load(), 1);
  out->Close();
  EXPECT_EQ(tone->closes.load(), 1);
}

TEST_F(deviceFixture, PausesFadeAudiblyAndThePositionFollowsWhatIsHeard) {
  play();
  std::vector<double> paused;
  for (auto at : {2300ms, 4800ms}) {
    ASSERT_TRUE(reach(at));
    p->TogglePlay();
    // The fade and the pause it ends with: done once the position stands
    // (a loaded machine may take longer than the fade's own time).
    ui.settle(400ms);
    for (int i = 0; i < 50; i++) {
      const auto before = p->Position();
      ui.settle(100ms);
      if (p->Position() == before) break;
    }
    paused.push_back(seconds(p->Position()));
    ui.settle(300ms);
    EXPECT_NEAR(seconds(p->Position()), paused.back(), 0.001) << "a paused song stands still";
    p->TogglePlay();
  }
  ASSERT_TRUE(ui.until([&] { return !p->Playing(); }, 10s)) << "played to the end";
  EXPECT_NEAR(seconds(p->Position()), songSeconds, 0.05);
  ui.settle(200ms);
  auto parts = stop();

  ASSERT_EQ(parts.size(), 3u);
  std::vector<int> steps;
  for (size_t i = 0; i < parts.size(); i++) {
    steps.insert(steps.end(), parts[i].steps.begin(), parts[i].steps.end());
    if (i < 2) {
      // What was heard last before the pause is where the player says it is.
      EXPECT_NEAR(parts[i].songAt(parts[i].to), paused[i], 0.05) << "pause " << i;
      // The fade is heard to its end: no click into silence.
      float full = heard::peak(recording, parts[i].to - 48000, parts[i].to - 9600);
      float tail = heard::peak(recording, parts[i].to - 480, parts[i].to);
      EXPECT_GT(full, 0.4f);
      EXPECT_LT(tail, 0.05f) << "pause " << i;
    }
  }
  // The song went on where it was paused and never started again.
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << ::testing::PrintToString(steps);
  EXPECT_EQ(steps.front(), 0);
  EXPECT_EQ(steps.back(), songSeconds - 1);
}

TEST_F(deviceFixture, SeekingASlowSongReturnsAtOnceAndPlaysOnAtTheTarget) {
  play();
  ASSERT_TRUE(reach(1200ms));
  tone->hold();
  p->Seek(3500ms);
  // The UI loop goes on running while the stream waits for its bytes.
  ASSERT_TRUE(ui.until([&] { return tone->seekHeld(0ms); }, 5s));
  ui.settle(400ms);
  EXPECT_EQ(p->Position(), 3500ms);
  EXPECT_TRUE(p->Playing());
  tone->release();
  ASSERT_TRUE(reach(4500ms));
  auto parts = stop();

  ASSERT_EQ(parts.size(), 2u) << "silence while the seek waits";
  EXPECT_EQ(parts[1].steps.front(), 3);
  EXPECT_NEAR(parts[1].songAt(parts[1].from), 3.5, 0.05);
}

TEST_F(deviceFixture, QuickResumeRunsOnAndPlayingNearTheEndStartsAgain) {
  play();
  ASSERT_TRUE(reach(1000ms));
  // Paused and played again within the fade: the fade turns back and the
  // device never stops.
  p->TogglePlay();
  ui.settle(90ms);
  p->TogglePlay();
  ASSERT_TRUE(reach(2000ms));
  p->TogglePlay();
  ui.settle(400ms);
  const double paused = seconds(p->Position());
  // Paused, a seek moves at once.
  p->Seek(7500ms);
  ui.settle(100ms);
  EXPECT_EQ(p->Position(), 7500ms);
  // Within the last second, playing starts the song again.
  p->TogglePlay();
  ui.settle(600ms);
  EXPECT_LT(p->Position(), 1s);
  auto parts = stop();

  ASSERT_EQ(parts.size(), 2u) << "one gap: the real pause";
  EXPECT_EQ(parts[0].steps.back(), 2);  // the fade-out plays on past 2 s
  EXPECT_NEAR(parts[0].songAt(parts[0].to), paused, 0.05);
  EXPECT_EQ(parts[1].steps.front(), 0);
}

}  // namespace
}  // namespace vozo::player


