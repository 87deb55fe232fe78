#include <gtest/gtest.h>

#include "quick_view.h"

namespace vozo::app::kit {
namespace {

// A long list whose foot sits at the end of 3000 px of content; the test
// plays the loader: it counts the requests and settles them by hand.
const char* const list = R"~(
Flickable {
  id: list
  property int asked: 0
  property alias foot: foot
  width: 400; height: 300
  contentHeight: column.height
  Column {
    id: column
    width: 400
    Rectangle { width: 400; height: 3000; color: "#eeeeee" }
    PageFoot {
      id: foot
      width: 400
      flickable: list
      more: true
      onLoadMore: list.asked++
    }
  }
})~";

TEST(PageFoot, FetchesWithinReachAndWaitsForRetryAfterAnError) {
  auto view = testing::showQml(list, {400, 300});
  QQuickItem* root = view->rootObject();
  ASSERT_NE(root, nullptr);
  auto* foot = testing::child(*view, "foot");
  ASSERT_NE(foot, nullptr);
  EXPECT_EQ(foot->height(), 56);
  // 3000 px down: out of reach.
  EXPECT_EQ(root->property("asked").toInt(), 0);

  // Scrolled to within 800 px of the foot: one request.
  root->setProperty("contentY", 3000 - 300 - 799);
  EXPECT_EQ(root->property("asked").toInt(), 1);
  foot->setProperty("loading", true);
  root->setProperty("contentY", 2500);
  EXPECT_EQ(root->property("asked").toInt(), 1);

  // The page fails: the error shows with Retry, and scrolling asks nothing.
  foot->setProperty("err", "the source gave no answer");
  foot->setProperty("loading", false);
  auto* retry = testing::item<QQuickItem>(foot, "retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(retry->isVisible());
  root->setProperty("contentY", 0);
  root->setProperty("contentY", 2700);
  EXPECT_EQ(root->property("asked").toInt(), 1);

  QTest::qWait(50);
  QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(root->property("asked").toInt(), 2);

  // The retried page arrives with the foot still in reach: the next is asked.
  foot->setProperty("loading", true);
  foot->setProperty("err", "");
  foot->setProperty("loading", false);
  EXPECT_EQ(root->property("asked").toInt(), 3);
  // No more pages: nothing more is asked.
  foot->setProperty("loading", true);
  foot->setProperty("more", false);
  foot->setProperty("loading", false);
  EXPECT_EQ(root->property("asked").toInt(), 3);
  EXPECT_FALSE(retry->isVisible());
}

}  // namespace
}  // namespace vozo::app::kit
