#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <filesystem>

#include "app_fixture.h"
#include "quick_view.h"
#include "views/player/volume.h"

namespace vozo::app::testing {

struct PlayerViewsWindow : AppFixture {
  void shot(QQuickView& view, const char* name) {
    const auto dir = std::filesystem::path(VOZO_SHOTS_DIR) / "player";
    std::filesystem::create_directories(dir);
    view.grabWindow().save(QString::fromStdString((dir / name).string()));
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
      VolumeRow { x: 120; y: 40; sliderWidth: 180 }
    })", {480, 320});
  auto* button = child(*view, "button");
  ASSERT_NE(button, nullptr);
  app->setVolume(0.5);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(15, 15)).toPoint());
  ASSERT_TRUE(until([&] { return PlayerViews::of(*app)->volumeOpen(); }));
  auto* slider = child(*view, "volume");
  ASSERT_TRUE(until([&] { return slider && slider->hasActiveFocus(); }, 2000));
  EXPECT_LT(slider->mapToScene(QPointF(0, slider->height())).y(), button->mapToScene(QPointF(0, 0)).y());
  QTest::qWait(200);
  shot(*view, "volume-popover.png");
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(400, 100));
  EXPECT_TRUE(until([&] { return !PlayerViews::of(*app)->volumeOpen(); }));
  shot(*view, "scrubber-and-row.png");
}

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
  EXPECT_GT(slider->mapToScene(QPointF(0, 0)).y(), button->mapToScene(QPointF(0, 30)).y());
}

}  // namespace vozo::app::testing
