/*
 * Checks how an icon's JSON effect and layered SVG become animation frames. A loaded motion is
 * asked for the SVG text at chosen times, and the tests search that text for the attributes each
 * effect should write. Others cover the transform writer, the still icon outside the span and the
 * layers refused on loading. Most use one small drawing with a visible line and a hidden ghost.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/icon/icon_motion.h"
#include "app/icon/icon_set.h"

namespace vozo::app::icon {
namespace {

// A line 16 units long and a ghost stroke, in the layered form.
const char* drawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" )"
    R"(stroke="currentColor" stroke-width="1.75" data-variant="outline" data-s="1.75"><g data-l="all">)"
    R"(<g data-l="line"><path d="M4 12H20" pathLength="1"/></g>)"
    R"(<g data-l="ghost" opacity="0"><path d="M4 4H8" pathLength="1"/></g></g></svg>)";

Motion loaded(std::string_view name, const char* fx, const char* svg = drawing) {
  // The name matters as well as the drawing: the "outline/" prefix selects stroke drawing, while a
  // plain name gets the solid treatment.
  Result<Motion> m = loadMotion(name, nlohmann::json::parse(fx), svg);
  EXPECT_TRUE(m.ok()) << fx << ": " << (m ? "" : m.error().Message());
  // On failure the expectation above is recorded and an empty motion returned, so the calling test
  // runs on instead of reading a missing value.
  return m ? std::move(*m) : Motion{};
}

// The time at which a draw effect's eased value reaches d.
double drawTime(double d) { return 380 * (1 - std::cbrt(1 - d)); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(IconMotion, OutlineStrokesDrawOnByTheirMeasuredLength) {
  Motion m = loaded("outline/heart", R"({"t":"draw","on":["line"]})");
  EXPECT_EQ(m.span, 420);
  EXPECT_FALSE(m.fill);
  // At half a percent the stroke is hidden outright instead of getting a tiny dash.
  std::string early = m.svgAt(drawTime(0.005));
  EXPECT_TRUE(has(early, R"(<path d="M4 12H20" stroke-opacity="0"/>)")) << early;
  // Half is reached at 380 × (1 − 0.794), about 78 ms. The line runs from 4 to 20, so 8 of its 16
  // units are dashed, followed by a gap of twice the length.
  std::string half = m.svgAt(drawTime(0.5));
  EXPECT_TRUE(has(half, R"(<path d="M4 12H20" stroke-dasharray="8 32"/>)")) << half;
  // Just short of the end the dash is already dropped and the path is plain again.
  std::string done = m.svgAt(drawTime(0.9997));
  EXPECT_FALSE(has(done, "stroke-dasharray")) << done;
  EXPECT_FALSE(has(done, "stroke-opacity")) << done;
  // Markers never reach a frame; the ghost that no effect moves stays hidden.
  EXPECT_FALSE(has(half, "data-")) << half;
  // With pathLength="1" left in, a dash of 8 would be measured against a length of 1 and show the
  // whole line.
  EXPECT_FALSE(has(half, "pathLength")) << half;
  EXPECT_TRUE(has(half, R"(<g opacity="0"><path d="M4 4H8"/></g>)")) << half;
}

TEST(IconMotion, SolidDrawFadesAndGrowsInstead) {
  Motion m = loaded("heart", R"({"t":"draw","on":["line"]})");
  std::string half = m.svgAt(drawTime(0.5));
  // Half progress gives opacity 0.5 and scale 0.85 about the centre of the box. The ~ delimiter is
  // needed because the text itself contains a parenthesis followed by a quote, which would end a
  // plain raw string.
  EXPECT_TRUE(has(half, R"~(<g transform="translate(12 12) rotate(0) scale(0.85 0.85) translate(-12 -12)" opacity="0.5">)~"))
      << half;
  EXPECT_FALSE(has(half, "stroke-dasharray"));
  EXPECT_FALSE(has(half, "stroke-opacity"));
}

TEST(IconMotion, GhostsShowOnlyWhenAnEffectSetsTheirOpacity) {
  Motion m = loaded("heart", R"({"t":"keys","on":["ghost"],"ghost":true,"a":[1],"x":[1]})");
  EXPECT_TRUE(m.ghosts.contains("ghost"));
  std::string frame = m.svgAt(150);
  EXPECT_TRUE(has(frame, R"(opacity="0.)")) << frame;
  // The closing quote is part of the search, so "0.5" does not match. It shows that the layer's
  // own zero was replaced, not written beside the new value.
  EXPECT_FALSE(has(frame, R"(opacity="0")")) << frame;
  // Moved but not faded, the ghost keeps its hidden opacity, once.
  Motion moved = loaded("heart", R"({"t":"keys","on":["ghost"],"x":[1]})");
  std::string still = moved.svgAt(150);
  EXPECT_TRUE(has(still, R"~(translate(-12 -12)" opacity="0">)~")) << still;
}

TEST(IconMotion, GeometryScalesBendPathsOnlyBeyondAMillionth) {
  // 1.0000005 is off by half a millionth, so the path keeps its text.
  Motion tiny = loaded("heart", R"({"t":"keys","on":["line"],"gx":[1.0000005]})");
  EXPECT_TRUE(has(tiny.svgAt(200), R"(d="M4 12H20")"));
  // Doubling about x = 12 moves 4 to 12 − 16 = −4 and 20 to 12 + 16 = 28.
  Motion wide = loaded("heart", R"({"t":"keys","on":["line"],"gx":[2],"o":[12,12]})");
  std::string frame = wide.svgAt(190);
  EXPECT_TRUE(has(frame, R"(d="M-4 12H28")")) << frame;
  // Geometry scales leave the transform alone.
  EXPECT_FALSE(has(frame, "transform")) << frame;
}

TEST(IconMotion, TransformsAreWrittenOnlyAwayFromRest) {
  struct transformCase {
    pose p;
    const char* want;
  };
  pose scaled;
  // The overall and the per-axis scale multiply: x becomes 2 × 0.5 = 1 and y stays 2.
  scaled.values[vS] = 2;
  scaled.values[vSX] = 0.5;
  pose moved;
  moved.values[vX] = 1.5;
  moved.values[vR] = -90;
  // The first translate adds the offset to the origin, 3 + 1.5 = 4.5, and the last one takes off
  // the origin alone.
  moved.origin = point{3, 4};
  const transformCase cases[] = {
      {pose{}, ""},
      {scaled, R"~( transform="translate(12 12) rotate(0) scale(1 2) translate(-12 -12)")~"},
      {moved, R"~( transform="translate(4.5 4) rotate(-90) scale(1 1) translate(-3 -4)")~"},
  };
  for (const transformCase& c : cases) {
    std::string text;
    writeTransform(text, c.p);
    EXPECT_EQ(text, c.want);
  }
  std::string attr;
  writeNumberAttr(attr, "opacity", 0.12345);
  // Numbers are cut to three decimals, and the leading space lets the attribute follow a tag name
  // directly.
  EXPECT_EQ(attr, R"( opacity="0.123")");
}

TEST(IconMotion, FramesOutsideTheSpanAreTheStillIcon) {
  Motion m = loaded("heart", R"({"t":"beat","on":["line"]})");
  using std::chrono::milliseconds;
  EXPECT_EQ(m.Duration(), milliseconds(760));
  // The end is exclusive: 760 ms itself is already still. That still icon is the set's own
  // "heart", although this motion was loaded from the test drawing.
  EXPECT_EQ(m.Frame(milliseconds(760)), Must("heart"));
  EXPECT_EQ(m.Frame(milliseconds(-1)), Must("heart"));
  SvgRef inside = m.Frame(milliseconds(100));
  ASSERT_NE(inside, nullptr);
  EXPECT_NE(inside, Must("heart"));
  // A drawing from elsewhere has no motion.
  EXPECT_EQ(MotionOf(*Svg::parse(drawing)), nullptr);
}

TEST(IconMotion, WipesClipFromTheEdgeAndBadgesPivotOnTheirCentre) {
  Motion scan = loaded("heart", R"({"t":"scan","on":["ghost","line"]})");
  // At 500 ms the clip reaches from −6 to 3, so only the left edge of the drawing shows. It stands
  // 6 units beyond the box above and below.
  std::string frame = scan.svgAt(500);
  EXPECT_TRUE(has(frame, R"(<defs><clipPath id="vezuv-wipe" clipPathUnits="userSpaceOnUse"><rect x="-6" y="-6" width="9" height="36"/></clipPath></defs>)"))
      << frame;
  EXPECT_TRUE(has(frame, R"~(<g clip-path="url(#vezuv-wipe)">)~")) << frame;
  // The frame must still be well-formed SVG with the clip definition added.
  ASSERT_TRUE(Svg::parse(QByteArray::fromStdString(frame)).ok());

  Motion badge = loaded("heart", R"({"t":"rotate","on":["ghost"],"oBadge":true,"o":[1,1]})");
  // The badge flag overrides the given origin (1, 1): the ghost runs from (4, 4) to (8, 4), so its
  // middle is (6, 4). With no shapes the pivot is the centre of the box.
  EXPECT_EQ(badge.effects[0].origin, (point{6, 4}));
  EXPECT_EQ(badgeCenter({}), (point{12, 12}));
}

TEST(IconMotion, LoadingRejectsLayersThatFramesWouldRepeat) {
  struct badCase {
    const char* fx;
    const char* layer;
    const char* error;
  };
  // Frames write these attributes themselves, and an element with the same attribute twice is not
  // valid XML. The later rows cover path commands, an unknown effect and an unclosed tag.
  const badCase cases[] = {
      {R"({"t":"beat","on":["l"]})", R"~(<g data-l="l" transform="scale(2)"><path d="M1 1H3"/></g>)~", "transform"},
      {R"({"t":"beat","on":["l"]})", R"(<g data-l="l" opacity="0.5"><path d="M1 1H3"/></g>)", "opacity"},
      {R"({"t":"beat","on":["l"]})", R"~(<g data-l="l" clip-path="url(#c)"><path d="M1 1H3"/></g>)~", "clip-path"},
      {R"({"t":"beat","on":["l"]})", R"(<g data-l="l" stroke-dasharray="1 1"><path d="M1 1H3"/></g>)", "stroke-dasharray"},
      {R"({"t":"draw","on":["l"]})", R"(<g data-l="l"><path d="M1 1H3" stroke-opacity="0.5"/></g>)", "stroke-opacity"},
      {R"({"t":"draw","on":["l"]})", R"(<g data-l="l"><path d="M1 1Q3 3 5 1"/></g>)", "unsupported outline draw command"},
      {R"({"t":"beat","on":["l"]})", R"(<g data-l="l"><path d="M1"/></g>)", "invalid path command"},
      {R"({"t":"spin","on":["l"]})", R"(<g data-l="l"><path d="M1 1H3"/></g>)", "unknown or empty effect \"spin\""},
      {R"({"t":"beat","on":["l"]})", R"(<g data-l="l"><path d="M1 1H3"></g>)", ""},
  };
  for (const badCase& c : cases) {
    std::string svg = std::string(R"(<svg viewBox="0 0 24 24"><g data-l="all">)") + c.layer + "</g></svg>";
    // The outline name is needed for the draw rows, whose limits concern stroke drawing.
    Result<Motion> m = loadMotion("outline/heart", nlohmann::json::parse(c.fx), svg);
    // Stops the test here if loading succeeds, since the next line reads the error.
    ASSERT_FALSE(m.ok()) << c.layer;
    EXPECT_NE(m.error().Message().find(c.error), std::string::npos) << m.error().Message();
  }
  // A ghost's own "0" is the one opacity a layer may carry.
  EXPECT_TRUE(loadMotion("heart", nlohmann::json::parse(R"({"t":"beat"})"), drawing).ok());
}

}  // namespace
}  // namespace vozo::app::icon
