/*
 * Shows the Segmented control in a QML view and checks its geometry, its selection and the sprung
 * move of its thumb, first with label widths given and then with widths it measures itself.
 */
#include <gtest/gtest.h>

#include "app/kit/motion_value.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

TEST(Segmented, EqualSegmentsAndASpringingThumb) {
  auto view = testing::showQml(R"~(
Item {
  property int chosen: -1
  Segmented {
    objectName: "tabs"; x: 10; y: 10
    labels: ["Songs", "Albums"]; labelWidths: [40, 64]
    onActivated: (v) => parent.chosen = v
  }
})~");
  auto* tabs = testing::child(*view, "tabs");
  ASSERT_NE(tabs, nullptr);
  auto* thumb = testing::item<QQuickItem>(tabs, "thumb");
  auto* spring = testing::item<MotionValue>(tabs, "thumbSpring");
  auto* first = testing::item<QQuickItem>(tabs, "segment0");
  auto* second = testing::item<QQuickItem>(tabs, "segment1");
  ASSERT_TRUE(thumb && spring && first && second);
  // The widest label sets both segments: 64 plus 26 of padding is 90, though the first label is
  // just 40 wide.
  EXPECT_EQ(first->width(), 90);
  EXPECT_EQ(second->width(), 90);
  EXPECT_EQ(tabs->height(), 32);
  EXPECT_EQ(tabs->width(), 6 + 180);
  EXPECT_EQ(thumb->x(), 3);
  EXPECT_EQ(thumb->height(), 26);

  QPointF centre = second->mapToScene(QPointF(45, 13));
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(tabs->property("value").toInt(), 1);
  EXPECT_EQ(view->rootObject()->property("chosen").toInt(), 1);
  // The value changes at once while the thumb is still travelling, so its end position, 3 + 90 =
  // 93, is read after the spring has come to rest.
  EXPECT_FALSE(spring->atRest());
  QTRY_VERIFY_WITH_TIMEOUT(spring->atRest(), 3000);
  EXPECT_EQ(thumb->x(), 93);
  EXPECT_TRUE(second->property("checked").toBool());
  EXPECT_FALSE(first->property("checked").toBool());
}

TEST(Segmented, MeasuresItsWidestLabel) {
  auto view = testing::showQml(R"~(
Item { Segmented { objectName: "tabs"; labels: ["A", "A much longer label"] } })~");
  auto* tabs = testing::child(*view, "tabs");
  ASSERT_NE(tabs, nullptr);
  double w = tabs->property("segmentWidth").toDouble();
  // The 26 is the padding again, so the measured text has to be wider than 60.
  EXPECT_GT(w, 26 + 60);
  EXPECT_EQ(testing::item<QQuickItem>(tabs, "segment0")->width(), w);
}

}  // namespace
}  // namespace vozo::app::kit
