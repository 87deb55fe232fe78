#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/retro/players.h"

namespace vozo::app::retro {
namespace {

TEST(RetroClocks, TheAngleFollowsThePositionAtEachSpeed) {
  struct row {
    double position, speed;
    bool reduced;
    double angle;
  };
  const std::vector<row> cases = {
      {0, 200, false, 0},
      {0.5, 200, false, 100},
      {1.8, 200, false, 0},  // 360: a whole turn is back at 0
      {2, 200, false, 40},
      {2, 150, false, 300},
      {2.4, 150, false, 0},
      {61.25, 150, false, 187.5},
      // Reduced motion stands the record and the hubs still.
      {2, 200, true, 0},
      {61.25, 150, true, 0},
      // A position before the start still gives an angle in range.
      {-0.5, 200, false, 260},
  };
  for (const row& c : cases)
    EXPECT_NEAR(spinAngle(c.position, c.speed, c.reduced), c.angle, 1e-9)
        << c.position << " s at " << c.speed << (c.reduced ? " reduced" : "");
  EXPECT_EQ(spinAngle(std::numeric_limits<double>::quiet_NaN(), 200, false), 0);
}

TEST(RetroClocks, TheAngleHoldsWhilePausedAndJumpsOnASeek) {
  // Paused at 10.1 s: the same position paints the same angle however late.
  const double held = spinAngle(10.1, kRecordDegreesPerSecond, false);
  EXPECT_DOUBLE_EQ(spinAngle(10.1, kRecordDegreesPerSecond, false), held);
  EXPECT_NEAR(held, 220, 1e-9);
  // A seek to 95.3 s turns straight to that position's angle.
  EXPECT_NEAR(spinAngle(95.3, kRecordDegreesPerSecond, false), 340, 1e-9);
}

TEST(RetroClocks, ProgressIsClampedAndZeroWithoutADuration) {
  struct row {
    double position, duration, played;
  };
  const std::vector<row> cases = {
      {30, 0, 0},  {30, -5, 0}, {0, 0, 0},     {90, 180, 0.5}, {45, 180, 0.25},
      {200, 180, 1}, {-3, 180, 0}, {180, 180, 1},
  };
  for (const row& c : cases)
    EXPECT_DOUBLE_EQ(playedFraction(c.position, c.duration), c.played) << c.position << " of " << c.duration;
  EXPECT_EQ(playedFraction(10, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(RetroClocks, TheTonearmTravelsTheGroovesAndRestsWhenStopped) {
  struct row {
    double played, v, degrees, within;
  };
  const std::vector<row> cases = {
      {0, 1, 98.8, 0.05},
      {1, 1, 122.1, 0.05},
      // At rest whatever the progress.
      {0, 0, 85.42, 0.01},
      {0.7, 0, 85.42, 0.01},
      // Half way up the spring: half way between the rest and the groove.
      {0, 0.5, (85.42 + 98.8) / 2, 0.05},
      // Past the end the stylus stays at the inner edge of the grooves.
      {1.5, 1, 122.1, 0.05},
  };
  for (const row& c : cases)
    EXPECT_NEAR(tonearmDegrees(c.played, c.v), c.degrees, c.within) << "played " << c.played << " v " << c.v;
  EXPECT_NEAR(tonearmRestDegrees(), 85.42, 0.01);
  // Inward all the way across the song.
  double last = tonearmDegrees(0, 1);
  for (int i = 1; i <= 20; i++) {
    const double a = tonearmDegrees(i / 20.0, 1);
    EXPECT_GT(a, last) << i;
    last = a;
  }
  // The spring's overshoot swings past the groove rather than stopping at it.
  EXPECT_GT(tonearmDegrees(0.5, 1.08), tonearmDegrees(0.5, 1));
}

TEST(RetroClocks, TapePacksHoldTheirShareOfTheTape) {
  struct row {
    double fraction, radius;
  };
  const std::vector<row> cases = {
      {0, 0.055}, {1, 0.19}, {0.5, 0.13986}, {-1, 0.055}, {2, 0.19},
  };
  for (const row& c : cases) EXPECT_NEAR(tapePackRadius(c.fraction), c.radius, 1e-5) << c.fraction;
  // Half way through the song both reels are the same size.
  EXPECT_DOUBLE_EQ(tapePackRadius(1 - 0.5), tapePackRadius(0.5));
  // The area, not the radius, grows in step with the tape.
  const double hub = kBareHub * kBareHub;
  const double quarter = tapePackRadius(0.25);
  EXPECT_NEAR(quarter * quarter - hub, (kFullPack * kFullPack - hub) / 4, 1e-12);
}

TEST(RetroClocks, StylesPickThePlayer) {
  struct row {
    std::string style;
    playerKind kind;
  };
  const std::vector<row> cases = {
      {"vinyl", playerKind::turntable},   {"retro", playerKind::turntable},
      {"cassette", playerKind::cassette}, {"", playerKind::cover},
      {"Cassette", playerKind::turntable},
  };
  for (const row& c : cases) EXPECT_EQ(playerFor(c.style), c.kind) << '"' << c.style << '"';
}

}  // namespace
}  // namespace vozo::app::retro
