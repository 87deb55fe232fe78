/*
 * Drives a real QQuickView with simulated mouse and key input to check when an icon button's glyph
 * plays its motion, restarts it, carries it over to another glyph or stays still. Each test builds
 * a new scene with the pointer parked off the button, then reads the glyph's playing state,
 * motionTime and motionEnd, in milliseconds. Many checks compare motionTime with a threshold, so a
 * test first lets the motion run past a mark and then looks for a smaller or larger value. The
 * reduced motion setting lives in the shared Kit instance, so the test that turns it on also turns
 * it off.
 */
#include <gtest/gtest.h>

#include "app/icon/icon_motion.h"
#include "app/icon/icon_set.h"
#include "app/kit/icon_item.h"
#include "app/kit/kit.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

// Fractional milliseconds, so the result can be compared exactly with the glyph's motionEnd and
// final motionTime.
double lengthMs(const char* name) {
  return std::chrono::duration<double, std::milli>(icon::MotionOf(icon::Must(name))->Duration()).count();
}

// Scene coordinates are what QTest's mouse calls on the view expect, so the item's own offset has
// to be mapped in.
QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The view owns the item tree, so button and glyph are valid only while view lives. Returning the
// struct by value moves the view and leaves both pointers good.
struct scene {
  std::unique_ptr<QQuickView> view;
  QQuickItem* button = nullptr;
  IconItem* glyph = nullptr;
};

// A play button away from the pointer, and a switch for its glyph.
scene heartButton() {
  scene s;
  s.view = testing::showQml(R"~(
Item {
  property bool swapped
  property int enters
  IconButton {
    objectName: "button"
    x: 200; y: 120
    glyph: parent.swapped ? "pause" : "play"
    size: 24
    Keys.onReturnPressed: parent.enters++
    Keys.onEnterPressed: parent.enters++
  }
})~");
  s.button = testing::child(*s.view, "button");
  s.glyph = testing::item<IconItem>(s.button, "glyph");
  EXPECT_TRUE(s.button && s.glyph);
  // Hover must be off before a test starts, or its move onto the button would not count as an
  // entry.
  QTest::mouseMove(s.view.get(), QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.button->property("hovered").toBool(); }, 2000));
  return s;
}

TEST(IconMotionButtons, HoverPlaysAndEveryEntryStartsAgain) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  EXPECT_FALSE(s.glyph->playing());
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTRY_VERIFY(s.glyph->playing());
  EXPECT_EQ(s.glyph->motionEnd(), lengthMs("play"));
  // Running past 250 first makes the later reading below 150 proof of a restart rather than of a
  // motion that had barely begun.
  QTRY_VERIFY(s.glyph->motionTime() > 250);
  QImage mid = s.view->grabWindow();
  QTest::mouseMove(s.view.get(), QPoint(5, 5));
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTRY_VERIFY(s.glyph->motionTime() < 150);
  EXPECT_TRUE(s.glyph->playing());
  QTRY_VERIFY_WITH_TIMEOUT(!s.glyph->playing(), 3000);
  EXPECT_EQ(s.glyph->motionTime(), lengthMs("play"));
  // At rest the still icon shows again.
  QImage rest = s.view->grabWindow();
  EXPECT_NE(mid, rest);
}

TEST(IconMotionButtons, APressPlaysOnlyAtRest) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTRY_VERIFY(s.glyph->motionTime() > 300);
  QTest::mousePress(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  // A restart would have dropped the time to near zero, so a value still above 300 shows the press
  // left the running motion alone.
  EXPECT_GT(s.glyph->motionTime(), 300);
  QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  QTRY_VERIFY_WITH_TIMEOUT(!s.glyph->playing(), 3000);
  QTest::mousePress(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  // Checked without waiting: a press at rest starts the motion within the press event itself.
  EXPECT_TRUE(s.glyph->playing());
  EXPECT_LT(s.glyph->motionTime(), 150);
  QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
}

TEST(IconMotionButtons, EnterPlaysAndStillReachesTheButton) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  s.button->forceActiveFocus();
  QObject* root = s.view->rootObject();
  struct keyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool plays;
  };
  const keyCase cases[] = {
      {Qt::Key_Return, Qt::ShiftModifier, false, false},
      {Qt::Key_Return, Qt::ControlModifier, false, false},
      {Qt::Key_Return, Qt::NoModifier, true, false},
      // Space presses the button, and a press plays.
      {Qt::Key_Space, Qt::NoModifier, false, true},
      {Qt::Key_Return, Qt::NoModifier, false, true},
      {Qt::Key_Enter, Qt::KeypadModifier, false, true},
  };
  int reached = 0;
  for (const keyCase& c : cases) {
    // Events are built by hand so that a case can set the auto-repeat flag.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
    QCoreApplication::sendEvent(s.view.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
    QCoreApplication::sendEvent(s.view.get(), &release);
    EXPECT_EQ(s.glyph->playing(), c.plays) << c.key << " " << c.modifiers.toInt();
    // Every Return or Enter must reach the QML handlers, even those that play nothing, while Space
    // does not count: the expected totals run 1, 2, 3, 3, 4, 5.
    if (c.key != Qt::Key_Space) ++reached;
    EXPECT_EQ(root->property("enters").toInt(), reached) << c.key;
    // The next case needs a glyph at rest, or a motion left over from this one would pass for its
    // own.
    QTRY_VERIFY_WITH_TIMEOUT(!s.glyph->playing(), 3000);
  }
}

TEST(IconMotionButtons, AGlyphChangeCarriesTheMotionToItsOwnLength) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  // With equal lengths, the motionEnd check after the swap could not tell the two glyphs apart.
  ASSERT_NE(lengthMs("play"), lengthMs("pause"));
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTRY_VERIFY(s.glyph->motionTime() > 200);
  s.view->rootObject()->setProperty("swapped", true);
  EXPECT_TRUE(s.glyph->playing());
  EXPECT_EQ(s.glyph->motionEnd(), lengthMs("pause"));
  // The swap keeps the elapsed time: only the end moves, and the motion runs on to the new glyph's
  // length.
  EXPECT_GT(s.glyph->motionTime(), 200);
  QTRY_VERIFY_WITH_TIMEOUT(!s.glyph->playing(), 3000);
  EXPECT_EQ(s.glyph->motionTime(), lengthMs("pause"));
}

TEST(IconMotionButtons, ReducedMotionStopsAPlayAndPlaysNothing) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  QImage still = s.view->grabWindow();
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTRY_VERIFY(s.glyph->motionTime() > 100);
  Kit::instance()->setReduceMotion(true);
  EXPECT_FALSE(s.glyph->playing());
  // Turning the setting on rewinds to 0, unlike a motion that finishes, which stays at its full
  // length.
  EXPECT_EQ(s.glyph->motionTime(), 0);
  QTest::mouseMove(s.view.get(), QPoint(5, 5));
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  QTest::mousePress(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  EXPECT_FALSE(s.glyph->playing());
  QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  Kit::instance()->setReduceMotion(false);
}

TEST(IconMotionButtons, ADrawingWithoutAMotionStaysStill) {
  scene s = heartButton();
  ASSERT_TRUE(s.glyph);
  Result<icon::SvgRef> trash = icon::Svg::parse(icon::trashDrawing);
  ASSERT_TRUE(trash.ok());
  s.glyph->setSvg(*trash);
  QTest::mouseMove(s.view.get(), centreOf(s.button));
  // Waiting for hovered shows the pointer did arrive, so a still glyph cannot be put down to a
  // missed entry.
  QTRY_VERIFY(s.button->property("hovered").toBool());
  QTest::mousePress(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
  EXPECT_FALSE(s.glyph->playing());
  QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, centreOf(s.button));
}

}  // namespace
}  // namespace vozo::app::kit
