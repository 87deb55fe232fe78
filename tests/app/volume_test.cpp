/*
 * Checks how the volume is muted, scrolled and matched to an icon. The fixture tests start the
 * app, set a level, act on it through the player views and compare the result in both the app and
 * its player. The plain tests call the icon and scroll conversions directly, with no app running.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

#include "app_fixture.h"
#include "app/views/player/volume.h"

namespace vozo::app::testing {

struct Volume : AppFixture {
  PlayerViews* views() { return PlayerViews::of(*app); }
};

TEST_F(Volume, MuteRemembersTheLevelAndComesBackAtHalfAtLeast) {
  struct step {
    double from, muted, back;
  };
  start();
  // The steps share one app, so their order counts: the second leaves 0.2 remembered, and the
  // third, where 0.001 already counts as muted, lifts that to 0.5.
  for (const step& s : std::vector<step>{{0.8, 0, 0.8}, {0.2, 0, 0.5}, {0.001, 0.5, 0.5}}) {
    SCOPED_TRACE(s.from);
    app->setVolume(s.from);
    views()->toggleMute();
    EXPECT_EQ(app->volume(), s.muted);
    EXPECT_EQ(app->pl()->Volume(), s.muted);
    // From 0.001 the first toggle has already unmuted, so a second would mute again.
    if (s.from != 0.001) {
      views()->toggleMute();
      EXPECT_EQ(app->volume(), s.back);
      EXPECT_EQ(app->pl()->Volume(), s.back);
    }
  }
  // Dragged to 0 by hand: unmuting takes the last muted-from level (0.2).
  app->setVolume(0);
  views()->toggleMute();
  EXPECT_EQ(app->volume(), 0.5);
}

TEST_F(Volume, WheelStepsAndStopsAtTheEnds) {
  struct wheelCase {
    double from;
    QPointF pixel, angle;
    double to;
  };
  start();
  // A notch of 120 is worth 0.03 and a pixel 1/400. Where both are given the pixels decide: 40 /
  // 400 = 0.1.
  const std::vector<wheelCase> cases = {
      {0.98, {}, {0, 120}, 1},        // one step up
      {0.02, {}, {0, -120}, 0},       // one step down
      {0.5, {}, {0, -120}, 0.47},     // down
      {0.5, {}, {0, 0}, 0.5},         // sideways only
      {0.5, {0, -40}, {0, -80}, 0.4}, // precise dy 40 scrolls down by 0.1
      {0.5, {0, 40}, {0, 80}, 0.6},
      {0.05, {0, -400}, {}, 0},
  };
  for (const wheelCase& c : cases) {
    SCOPED_TRACE(c.from);
    app->setVolume(c.from);
    EXPECT_TRUE(views()->scrollVolume(c.pixel, c.angle));
    EXPECT_NEAR(app->volume(), c.to, 1e-9);
    EXPECT_NEAR(app->pl()->Volume(), c.to, 1e-9);
  }
}

TEST(VolumeIcon, FollowsTheLevel) {
  struct iconCase {
    double level;
    const char* icon;
  };
  // Each limit belongs to the quieter icon: 0.33 still gives volume-1.
  for (const iconCase& c : std::vector<iconCase>{{0, "volume-x"},
                                                 {0.001, "volume-x"},
                                                 {0.0011, "volume-1"},
                                                 {0.33, "volume-1"},
                                                 {0.66, "volume-2"},
                                                 {0.67, "volume"},
                                                 {1, "volume"}}) {
    EXPECT_EQ(volumeIcon(c.level), QString::fromLatin1(c.icon)) << c.level;
  }
}

TEST(ScrollDelta, DownIsPositive) {
  const scrollDelta precise = scrollDeltaOf(QPointF(3, -40), QPointF(0, -80), true);
  EXPECT_TRUE(precise.precise);
  EXPECT_TRUE(precise.momentum);
  EXPECT_EQ(precise.dy, 40);
  EXPECT_EQ(precise.dx, -3);
  // An angle of 240 is two notches, yet counts as one step.
  const scrollDelta step = scrollDeltaOf(QPointF(), QPointF(0, 240), false);
  EXPECT_FALSE(step.precise);
  EXPECT_EQ(step.dy, -1);
}

}  // namespace vozo::app::testing
