/*
 * Checks the kit's buttons by building small QML scenes, finding the parts by object name and
 * reading their size, colour, scale and opacity. Presses and hovers go in as real mouse events,
 * while some spring positions are set directly to look at a moment in mid-motion. Anything
 * animated or laid out later is polled until it settles. Dark mode and reduced motion live on the
 * shared Kit instance, so a test that switches one on switches it back before it ends.
 */
#include <gtest/gtest.h>

#include "app/icon/hex_color.h"
#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "app/kit/themes.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

// The text is lower-case, with alpha as a last pair of digits when the colour is translucent, as
// in "#ffffffc7".
std::string hexOf(const QVariant& v) { return icon::hexOf(v.value<QColor>()); }

TEST(Buttons, RoundButtonsAreTheIconPlusSixteen) {
  auto view = testing::showQml(R"~(
Row {
  IconButton { objectName: "small"; glyph: "heart"; size: 16; label: "Like" }
  IconButton { objectName: "large"; glyph: "x"; size: 22; label: "Close" }
})~");
  auto* small = testing::child(*view, "small");
  auto* large = testing::child(*view, "large");
  ASSERT_TRUE(small && large);
  // 16 + 16 = 32 and 22 + 16 = 38. The extra room goes around the glyph, which keeps its own 16.
  EXPECT_EQ(small->size(), QSizeF(32, 32));
  EXPECT_EQ(large->size(), QSizeF(38, 38));
  auto* glyph = testing::item<QQuickItem>(small, "glyph");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->size(), QSizeF(16, 16));
}

// Presses the button, waits for its spring to settle and reads its scale.
void pressScale(QQuickView& view, QQuickItem* button, double& scale) {
  // The QTRY macros leave the function with a bare `return` on failure, so it has to be void and
  // hand the scale back by reference. If the spring does not settle, -1 remains and the caller's
  // comparison fails too.
  scale = -1;
  QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, centre);
  auto* feedback = testing::item<MotionValue>(button, "feedback");
  EXPECT_NE(feedback, nullptr);
  // The spring is at rest before the press as well. Without this pause the check below could pass
  // before the motion starts and read an unpressed scale of 1.
  QTest::qWait(30);
  QTRY_VERIFY_WITH_TIMEOUT(feedback->atRest(), 3000);
  scale = button->scale();
  QTest::mouseRelease(&view, Qt::LeftButton, {}, centre);
  // Waiting for the full return to 1 lets the next press start from a button at rest.
  QTRY_VERIFY_WITH_TIMEOUT(feedback->atRest() && button->scale() == 1, 3000);
}

// Wraps the void helper so that the scale can be used directly inside an expectation.
double pressedScale(QQuickView& view, QQuickItem* button) {
  double scale = -1;
  pressScale(view, button, scale);
  return scale;
}

TEST(Buttons, PressedButtonsShrinkUnlessMotionIsReduced) {
  auto view = testing::showQml(R"~(
Row {
  spacing: 20
  IconButton { objectName: "round"; glyph: "plus"; size: 16 }
  PillButton { objectName: "pill"; label: "Follow" }
})~");
  auto* round = testing::child(*view, "round");
  auto* pill = testing::child(*view, "pill");
  ASSERT_TRUE(round && pill);
  EXPECT_NEAR(pressedScale(*view, round), 0.88, 1e-3);
  EXPECT_NEAR(pressedScale(*view, pill), 0.96, 1e-3);
  Kit::instance()->setReduceMotion(true);
  // With motion reduced the scale must not move at all, so it is compared exactly, not within a
  // tolerance.
  EXPECT_EQ(pressedScale(*view, round), 1);
  EXPECT_EQ(pressedScale(*view, pill), 1);
  Kit::instance()->setReduceMotion(false);
}

TEST(Buttons, PillHoverComparesPairs) {
  const tables& t = packageTables();
  struct hoverCase {
    lightDark fill;
    const char* light;
    const char* dark;
  };
  // A fill is recognised by its light and dark colours together. Known pairs have hover colours of
  // their own; for others each channel, alpha included, moves about 12% of the way to 255. Black
  // gives 0.12 × 255 ≈ 31, or 1f, and an alpha of 100 gives 100 + 0.12 × 155 ≈ 119, or 77.
  const hoverCase cases[] = {
      {lightDark::plain(QColor(0, 0, 0)), "#1f1f1f", "#1f1f1f"},
      {t.themedPalette.subtle, "#ebebee", "#2e2e33"},
      {t.themedPalette.accent, "#27272a", "#ffffff"},
      {t.themedPalette.button, "#3f3f46", "#ffffff"},
      {t.colors.headerGlass, "#ffffffc7", "#ffffff29"},
      // The light palette's subtle is the same pair as its sidebar: neither is a known fill.
      {t.lightPalette.subtle, "#f6f6f8", "#f6f6f8"},
      {t.lightPalette.sidebar, "#f6f6f8", "#f6f6f8"},
      {lightDark{QColor(0, 0, 0, 0), QColor(255, 255, 255, 100)}, "#1f1f1f1f", "#ffffff77"},
  };
  for (const hoverCase& c : cases) {
    lightDark hover = pillHoverColor(c.fill);
    EXPECT_EQ(icon::hexOf(hover.light), c.light) << icon::hexOf(c.fill.light);
    EXPECT_EQ(icon::hexOf(hover.dark), c.dark) << icon::hexOf(c.fill.dark);
  }

  auto view = testing::showQml(R"~(
Row {
  PillButton { objectName: "pill"; fill: "subtle"; label: "Sort" }
})~");
  auto* pill = testing::child(*view, "pill");
  ASSERT_NE(pill, nullptr);
  auto* capsule = testing::item<QQuickItem>(pill, "capsule");
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(hexOf(capsule->property("color")), "#f5f5f7");
  QTest::mouseMove(view.get(), pill->mapToScene(QPointF(10, 10)).toPoint());
  QTRY_COMPARE(hexOf(capsule->property("color")), std::string("#ebebee"));
  Kit::instance()->setDark(true);
  // The pointer is still over the pill, so this is the dark hover colour. It is read without
  // waiting: a change of theme has to show at once.
  EXPECT_EQ(hexOf(capsule->property("color")), "#2e2e33");
  Kit::instance()->setDark(false);
}

TEST(Buttons, PlayPauseCrossFadesOnItsSpring) {
  auto view = testing::showQml(R"~(
Item { PlayButton { objectName: "button"; size: 20 } })~");
  auto* button = testing::child(*view, "button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->size(), QSizeF(36, 36));
  auto* spring = testing::item<MotionValue>(button, "spring");
  auto* play = testing::item<QQuickItem>(button, "play");
  auto* pause = testing::item<QQuickItem>(button, "pause");
  ASSERT_TRUE(spring && play && pause);
  EXPECT_EQ(play->opacity(), 1);
  EXPECT_EQ(pause->opacity(), 0);
  // The spring's value is the mix: 0 shows play, 1 shows pause. Halfway, both are half visible and
  // equally shrunk.
  spring->jumpTo(0.5);
  EXPECT_DOUBLE_EQ(play->opacity(), 0.5);
  EXPECT_DOUBLE_EQ(pause->opacity(), 0.5);
  EXPECT_DOUBLE_EQ(play->scale(), 0.92);
  EXPECT_DOUBLE_EQ(pause->scale(), 0.92);
  spring->jumpTo(1.05);  // past its target, as the spring overshoots
  // Past 1 the opacities stay within 0 and 1, while the scale follows the overshoot and gives the
  // icon its bounce.
  EXPECT_EQ(pause->opacity(), 1);
  EXPECT_GT(pause->scale(), 1);
  EXPECT_EQ(play->opacity(), 0);

  EXPECT_EQ(spring->springDuration(), 240);
  EXPECT_DOUBLE_EQ(spring->bounce(), 0.18);
  button->setProperty("playing", true);
  // The jump left the spring at 1.05, so it still has a way to go to its target of 1 when playing
  // starts.
  EXPECT_FALSE(spring->atRest());
  QTRY_VERIFY_WITH_TIMEOUT(spring->atRest(), 3000);
  EXPECT_EQ(pause->opacity(), 1);
}

TEST(Buttons, PillIconAppearsWithoutARebuild) {
  auto view = testing::showQml(R"~(
Item { PillButton { objectName: "pill"; label: "Shuffle"; fill: "accent"; textColor: Kit.pal.onAccent } })~");
  auto* pill = testing::child(*view, "pill");
  ASSERT_NE(pill, nullptr);
  auto* glyph = testing::item<QQuickItem>(pill, "glyph");
  auto* label = testing::item<QQuickItem>(pill, "label");
  ASSERT_TRUE(glyph && label);
  EXPECT_FALSE(glyph->isVisible());
  EXPECT_EQ(pill->height(), 36);
  double narrow = pill->width();
  // The label sits in 36 px of side padding in total; the hidden glyph takes up no width yet.
  EXPECT_EQ(narrow, 36 + label->width());
  pill->setProperty("glyph", "shuffle");
  // The same pointer comes back, so the pill was updated in place and not replaced.
  EXPECT_EQ(testing::child(*view, "pill"), pill);
  EXPECT_TRUE(glyph->isVisible());
  EXPECT_EQ(glyph->size(), QSizeF(14, 14));
  // The glyph adds its 14 px and a gap of 8. The width is polled because the layout may catch up
  // only after the property is set.
  QTRY_COMPARE(pill->width(), narrow + 14 + 8);
  EXPECT_GT(label->mapToItem(pill, QPointF()).x(), glyph->mapToItem(pill, QPointF()).x());
}

}  // namespace
}  // namespace vozo::app::kit
