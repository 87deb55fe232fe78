/*
 * Shows small QML scenes holding the player's volume controls and scrubber strips, drives them
 * with real mouse and wheel events, and checks what the app and the scene report back. Each test
 * starts the app, loads its scene, finds items by objectName and polls with until wherever the
 * interface answers later. The popover tests click the button first, since the slider and the
 * glass they measure are reached through the open popover. Screenshots go under
 * VOZO_SHOTS_DIR/player and are compared with nothing here, so a change in looks alone fails no
 * test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QWheelEvent>
#include <QQuickView>
#include <QTest>

#include <filesystem>

#include "app_fixture.h"
#include "quick_view.h"
#include "app/views/player/scrubber_item.h"
#include "app/views/player/volume.h"

namespace vozo::app::testing {

struct PlayerViewsWindow : AppFixture {
  void shot(QQuickView& view, const char* name) {
    const auto dir = std::filesystem::path(VOZO_SHOTS_DIR) / "player";
    // Succeeds quietly when the directory is already there, so the tests can write in any order.
    std::filesystem::create_directories(dir);
    view.grabWindow().save(QString::fromStdString((dir / name).string()));
  }
  // Only the part of the window that item covers.
  void shot(QQuickView& view, QQuickItem* part, const char* name) {
    const auto dir = std::filesystem::path(VOZO_SHOTS_DIR) / "player";
    std::filesystem::create_directories(dir);
    // Eight pixels of margin on each side keep a glow or knob that spills over the item in the
    // picture: a 400 by 16 strip is cut out as 416 by 32. The aligned rectangle rounds outwards,
    // so no edge is lost.
    const QRectF r = part->mapRectToScene(QRectF(-8, -8, part->width() + 16, part->height() + 16));
    view.grabWindow().copy(r.toAlignedRect()).save(QString::fromStdString((dir / name).string()));
  }
  // Positions are in the view's coordinates. A mouse wheel is told by angle alone, with 120 to a
  // step, a precise device by pixel as well. sendEvent delivers before it returns, so callers may
  // check the result at once.
  static void wheel(QQuickView& view, QPointF at, QPoint pixel, QPoint angle) {
    QWheelEvent e(at, view.mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&view, &e);
  }
};

TEST_F(PlayerViewsWindow, VolumePopoverOpensAboveAndClosesOnAnOutsideClick) {
  start();
  auto view = showQml(R"(
    import QtQuick
    import Vozo
    Rectangle {
      width: 480; height: 320; color: "#202024"
      VolumeButton { objectName: "button"; x: 40; y: 260 }
      Scrubber { objectName: "scrub"; x: 120; y: 300; width: 300; state: PlayerViews.barScrub;
                 glowColor: "#f5d033" }
      NpVolumeRow { x: 120; y: 40; sliderWidth: 180 }
    })", {480, 320});
  auto* button = child(*view, "button");
  ASSERT_NE(button, nullptr);
  app->setVolume(0.5);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(15, 15)).toPoint());
  ASSERT_TRUE(until([&] { return PlayerViews::of(*app)->volumeOpen(); }));
  auto* slider = child(*view, "volume");
  // The slider was looked up once, before this wait: if it was not found then, the null check
  // makes the wait run out and the test fail instead of crashing.
  ASSERT_TRUE(until([&] { return slider && slider->hasActiveFocus(); }, 2000));
  // Scene y grows downwards, so the slider's bottom edge must have a smaller y than the button's
  // top.
  EXPECT_LT(slider->mapToScene(QPointF(0, slider->height())).y(), button->mapToScene(QPointF(0, 0)).y());
  QTest::qWait(200);
  shot(*view, "volume-popover.png");
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(400, 100));
  EXPECT_TRUE(until([&] { return !PlayerViews::of(*app)->volumeOpen(); }));
  shot(*view, "scrubber-and-row.png");
}

// The button sits only 20 pixels below the window's top, which leaves no room for the popover
// above it.
TEST_F(PlayerViewsWindow, VolumePopoverOpensBelowNearTheWindowTop) {
  start();
  auto view = showQml(R"(
    import QtQuick
    import Vozo
    Rectangle {
      width: 480; height: 320; color: "#202024"
      VolumeButton { objectName: "button"; x: 40; y: 20 }
    })", {480, 320});
  auto* button = child(*view, "button");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(15, 15)).toPoint());
  ASSERT_TRUE(until([&] { return PlayerViews::of(*app)->volumeOpen(); }));
  auto* slider = child(*view, "volume");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(until([&] { return slider->isVisible(); }));
  // With the button at y 20, the slider must start below 20 + 30 = 50 in the scene.
  EXPECT_GT(slider->mapToScene(QPointF(0, 0)).y(), button->mapToScene(QPointF(0, 30)).y());
}

TEST_F(PlayerViewsWindow, WheelSetsTheVolumeOverButtonPopoverAndSliderAndNeverScrollsThePage) {
  start();
  auto view = showQml(R"(
    import QtQuick
    import Vozo
    Flickable {
      objectName: "page"
      width: 480; height: 320; contentHeight: 2000
      Column {
        Repeater {
          model: 40
          Rectangle { required property int index; width: 480; height: 50
                      color: Qt.hsla(index / 12 % 1, 0.7, 0.55, 1) }
        }
      }
      VolumeButton { objectName: "button"; x: 40; y: 260 }
    })", {480, 320});
  QQuickItem* page = view->rootObject();
  auto* button = child(*view, "button");
  ASSERT_NE(button, nullptr);
  app->setVolume(0.5);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(15, 15)).toPoint());
  auto* slider = child(*view, "volume");
  ASSERT_TRUE(until([&] { return slider && slider->hasActiveFocus(); }, 2000));
  auto* popover = child(*view, "volume-glass");
  ASSERT_NE(popover, nullptr);

  // One wheel event at a scene position, and the volume expected after it. The cases share one
  // volume, so each expectation builds on the case before and their order matters.
  struct over {
    const char* name;
    QPointF at;
    QPoint pixel, angle;
    double to;
  };
  // From 0.5, a step of -120 takes off 0.03, giving 0.47 and then 0.44. The last case carries both
  // deltas: its 40 pixels add 0.10, giving 0.54, where the angle of 80 at the step's rate would
  // add only 0.02.
  const std::vector<over> cases = {
      {"the button, a wheel step down", button->mapToScene(QPointF(15, 15)), {}, {0, -120}, 0.47},
      {"the popover above the slider", popover->mapToScene(QPointF(22, 5)), {}, {0, -120}, 0.44},
      {"the slider, precise, up", slider->mapToScene(QPointF(20, 57)), {0, 40}, {0, 80}, 0.54},
  };
  for (const over& c : cases) {
    SCOPED_TRACE(c.name);
    wheel(*view, c.at, c.pixel, c.angle);
    EXPECT_NEAR(app->volume(), c.to, 1e-9);
    // The page is 2000 high in a view of 320 and could scroll, so staying at 0 shows that the
    // wheel event did not move it.
    EXPECT_EQ(page->property("contentY").toDouble(), 0);
  }
  EXPECT_TRUE(PlayerViews::of(*app)->volumeOpen());
  QTest::qWait(200);
  shot(*view, "volume-popover-frosted.png");
}

// Draws the scrubber in four states and the volume row at two levels, from fixed inputs instead of
// a playing song.
TEST_F(PlayerViewsWindow, Shots) {
  start();
  auto view = showQml(R"(
    import QtQuick
    import Vozo
    Rectangle {
      width: 480; height: 320; color: "#202024"
      NpVolumeRow { objectName: "row"; x: 40; y: 20; sliderWidth: 180 }
      Column {
        x: 40; y: 90; spacing: 24
        ScrubberItem { objectName: "plain"; width: 400; height: 16 }
        ScrubberItem { objectName: "hovered"; width: 400; height: 16; thickness: 6; knob: 1 }
        ScrubberItem { objectName: "buffered"; width: 400; height: 16 }
        ScrubberItem { objectName: "glowing"; width: 400; height: 16; glow: 1; glowColor: "#f5d033" }
      }
    })", {480, 320});
  for (const char* name : {"plain", "hovered", "buffered", "glowing"}) {
    auto* paint = child<ScrubberItem>(*view, name);
    ASSERT_NE(paint, nullptr) << name;
    // With this hook cleared, the test asks for repaints itself through update().
    paint->requestFrame = nullptr;
    const bool buffered = std::string(name) == "buffered";
    // The flag is captured by value because the item still calls this function after the loop's
    // variable is gone. Position 70 of 200 puts the play head at 35 percent, and only the buffered
    // strip gets a buffered part, up to 0.6.
    paint->source = [buffered] {
      ScrubberItem::feed in;
      in.dur = 200;
      in.pos = 70;
      in.playing = true;
      if (buffered) in.buffered = {0.6, true};
      in.levels = {{}, true};
      in.levels.first.fill(0.8f);
      return in;
    };
    // A constant time keeps whatever is drawn from the clock the same in every frame and every
    // run.
    paint->wallClock = [] { return 12345.678; };
    paint->update();
  }
  // The glow's levels rise over a few frames.
  auto* glowing = child<ScrubberItem>(*view, "glowing");
  // Thirty rounds of 16 ms give the levels about half a second to rise.
  for (int i = 0; i < 30; i++) {
    glowing->update();
    QTest::qWait(16);
  }
  // The joined file name is a temporary that lives until the call ends, so its c_str() stays valid
  // inside shot.
  for (const char* name : {"plain", "hovered", "buffered", "glowing"})
    shot(*view, child(*view, name), (std::string("scrubber-") + name + ".png").c_str());
  auto* row = child(*view, "row");
  for (const auto& [level, name] : std::vector<std::pair<double, const char*>>{{0, "volume-row-0.png"},
                                                                               {0.5, "volume-row-half.png"}}) {
    app->setVolume(level);
    QTest::qWait(100);
    shot(*view, row, name);
  }
}

}  // namespace vozo::app::testing
