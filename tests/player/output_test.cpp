#include <gtest/gtest.h>

#include <future>

#include "fakes.h"
#include "player/output.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using testing::manualClock;
using testing::toneStream;

TEST(nullOutputTest, FollowsItsClockAndEndsOnce) {
  manualClock clock;
  auto tone = std::make_shared<toneStream>(8000, 4000);  // half a second
  std::atomic<int> ends{0};
  manualClock readClock;  // reads take no time
  nullOutput out(tone, [&] { ends++; }, clock.clock(), 40ms, readClock.clock());
  EXPECT_EQ(out.Len(), 4000);
  EXPECT_EQ(out.SampleRate(), 8000);
  EXPECT_FALSE(out.IsPlaying());
  out.Play();
  EXPECT_TRUE(out.IsPlaying());
  // Reading runs ahead of the clock by its buffer only.
  std::this_thread::sleep_for(30ms);
  EXPECT_LE(tone->reads.load(), 10);
  clock.advance(100ms);
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (out.Position() < 100ms && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(out.Position(), 100ms);
  out.Pause();
  clock.advance(100ms);
  EXPECT_EQ(out.Position(), 100ms);
  EXPECT_EQ(ends.load(), 0);
  out.Play();
  clock.advance(1s);
  deadline = std::chrono::steady_clock::now() + 2s;
  while (ends.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(ends.load(), 1);
  EXPECT_EQ(out.Position(), 500ms);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ends.load(), 1);  // raised once

  // Played out again after a seek, it ends again.
  ASSERT_FALSE(out.Seek(400ms));
  EXPECT_EQ(out.Position(), 400ms);  // the target, while the stream moves
  deadline = std::chrono::steady_clock::now() + 2s;
  while (tone->lastSeek.load() != 3200 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(tone->lastSeek.load(), 3200);
  EXPECT_EQ(out.Position(), 400ms);
  clock.advance(200ms);
  deadline = std::chrono::steady_clock::now() + 2s;
  while (ends.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(ends.load(), 2);
  out.Close();
  out.Close();
  EXPECT_EQ(tone->closes.load(), 1);
}

TEST(nullOutputTest, RealClockPositionAdvancesInRealTime) {
  auto tone = std::make_shared<toneStream>(8000, 80000);
  nullOutput out(tone, nullptr, systemNow, 40ms);
  auto start = std::chrono::steady_clock::now();
  out.Play();
  std::this_thread::sleep_for(150ms);
  auto p = out.Position();
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GT(p, 100ms);
  EXPECT_LE(p, elapsed);
}

TEST(nullOutputTest, SlowReadsHoldTheAudiblePosition) {
  auto tone = std::make_shared<toneStream>(8000, 80000);
  nullOutput out(tone, nullptr, systemNow, 40ms);
  out.Play();
  std::this_thread::sleep_for(50ms);
  tone->readDelay.store(150ms);
  std::this_thread::sleep_for(400ms);
  // Each 10 ms read took 150 ms: far less than 400 ms of audio was heard.
  EXPECT_LT(out.Position(), 250ms);
  out.Close();
}

TEST(nullOutputTest, OnlyReadsSlowOnTheReadClockHoldThePosition) {
  manualClock clock, readClock;
  auto tone = std::make_shared<toneStream>(8000, 8000);
  nullOutput out(tone, nullptr, clock.clock(), 40ms, readClock.clock());
  auto deadline = std::chrono::steady_clock::now() + 10s;
  auto waitFor = [&](auto pred) {
    while (!pred() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return pred();
  };
  out.Play();
  ASSERT_TRUE(waitFor([&] { return tone->reads.load() == 4; }));  // 40 ms buffered

  // Reads slow in real time only, as on a busy machine, hold nothing back.
  tone->readDelay.store(25ms);
  clock.advance(100ms);
  ASSERT_TRUE(waitFor([&] { return out.Position() == 100ms; }));
  ASSERT_TRUE(waitFor([&] { return tone->reads.load() == 14; }));  // 40 ms ahead again
  tone->readDelay.store(0ms);

  // A read that takes 50 ms on the read clock starves the device: the
  // position stays where the reading was and resumes from there.
  tone->hold();
  clock.advance(10ms);
  EXPECT_TRUE(tone->heldReads(1));
  clock.advance(200ms);
  readClock.advance(50ms);
  tone->release();
  ASSERT_TRUE(waitFor([&] { return tone->reads.load() == 18; }));
  EXPECT_EQ(out.Position(), 140ms);
  clock.advance(30ms);
  ASSERT_TRUE(waitFor([&] { return out.Position() == 170ms; }));
  out.Close();
}

}  // namespace
}  // namespace vozo::player
