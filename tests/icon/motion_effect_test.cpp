/*
 * Checks the step from an effect's JSON to the poses it gives over time. compileEffect validates
 * the JSON and sorts the layers into groups; the resulting effect then answers at(group, t) with a
 * pose for a time in milliseconds, and duration() says how long it plays. Expected values are
 * mostly written with the same curves the effects use (easeOut, inOut, settle), so a failure
 * points at timing or scaling, while the curves have a test of their own. Further tests cover
 * merging poses and refusing bad input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/icon/motion_effect.h"

namespace vozo::app::icon {
namespace {

// A failed compile is recorded without stopping the test, and an empty effect comes back so that
// the caller can go on. fill compiles the effect as for a solid icon.
effect compiled(const char* text, bool fill = false) {
  Result<effect> e = compileEffect(nlohmann::json::parse(text), fill);
  EXPECT_TRUE(e.ok()) << text << ": " << (e ? "" : e.error().Message());
  return e ? *e : effect{};
}

TEST(MotionEffect, KeysEaseOutOfRestThenInOutThenSpringBack) {
  effect e = compiled(R"({"t":"keys","on":["a"],"x":[1.6,-0.3]})");
  // Two keys share 340 ms, so a segment takes 170 and the samples at 85 and 255 fall halfway
  // through one. The way back to rest adds 420, giving 760. At 440 the spring has run for 100 ms,
  // which settle takes as 0.1 seconds.
  EXPECT_EQ(e.keyTime(), 340);
  EXPECT_EQ(e.duration(), 760);
  EXPECT_EQ(e.at(0, 0)[vX], 0);
  EXPECT_NEAR(e.at(0, 85)[vX], 1.6 * easeOut(0.5), 1e-9);
  EXPECT_NEAR(e.at(0, 170)[vX], 1.6, 1e-9);
  EXPECT_NEAR(e.at(0, 255)[vX], 1.6 + inOut(0.5) * -1.9, 1e-9);
  EXPECT_NEAR(e.at(0, 340)[vX], -0.3, 1e-9);
  EXPECT_NEAR(e.at(0, 440)[vX], -0.3 * settle(0.1, 2.2, 0.55), 1e-9);
  EXPECT_NEAR(e.at(0, 5000)[vX], 0, 1e-6);
}

TEST(MotionEffect, KeyRunsOfOneDirectionAreOneStroke) {
  struct keyCase {
    std::vector<double> keys;
    const char* name;
    double span, t, want;
  };
  const keyCase cases[] = {
      // 2 then 3: one rise from 0 to 3 eased out over the whole span.
      {{2, 3}, "x", 300, 150, 3 * easeOut(0.5)},
      {{2, 3}, "x", 300, 100, 3 * easeOut(1.0 / 3)},
      // Opacity 0.15, 1, 0.15, 1: four strokes, only the first eased out.
      {{0.15, 1, 0.15, 1}, "a", 400, 50, 1 - 0.85 * easeOut(0.5)},
      {{0.15, 1, 0.15, 1}, "a", 400, 150, 0.15 + 0.85 * inOut(0.5)},
      {{0.15, 1, 0.15, 1}, "a", 400, 225, 1 - 0.85 * inOut(0.25)},
      {{0.15, 1, 0.15, 1}, "a", 400, 375, 0.15 + 0.85 * inOut(0.75)},
      // A flat segment holds.
      {{2, 2}, "x", 300, 250, 2},
      // After the span opacity eases back to rest over 252 ms.
      {{0.5}, "a", 100, 226, 0.5 + 0.5 * (1 - std::pow(0.5, 3))},
      {{0.5}, "a", 100, 400, 1},
  };
  // Keys divide the span evenly: four over 400 get 100 each, so t = 225 is a quarter into the
  // third stroke, from 1 down to 0.15, and gives 1 - 0.85 · inOut(0.25).
  for (const keyCase& c : cases) {
    EXPECT_NEAR(keyPose(c.keys, c.name, false, c.t, c.span), c.want, 1e-9) << c.name << " at " << c.t;
  }
  // A ghost's opacity rests at 0.
  EXPECT_EQ(keyPose({1}, "a", true, 0, 100), 0);
  EXPECT_EQ(keyPose({1}, "a", true, 1000, 100), 0);
  EXPECT_EQ(keyPose({1}, "x", true, 0, 100), 0);
}

TEST(MotionEffect, GroupingFollowsKindAndBy) {
  struct groupCase {
    const char* json;
    std::vector<std::vector<std::string>> groups;
    double secondOffsetX;  // x of the last group at t = 70, -1 when one group
  };
  // A missing, null or "all" value of on gives the single group all. A list is one group unless by
  // is true, and a nested list then stays together as one group. draw and variable split their
  // list without by.
  const groupCase cases[] = {
      {R"({"t":"keys","x":[1]})", {{"all"}}, -1},
      {R"({"t":"keys","on":"all","x":[1]})", {{"all"}}, -1},
      {R"({"t":"keys","on":null,"x":[1]})", {{"all"}}, -1},
      {R"({"t":"keys","on":"bar","x":[1]})", {{"bar"}}, -1},
      {R"({"t":"keys","on":["a","b","c"],"x":[1]})", {{"a", "b", "c"}}, -1},
      {R"({"t":"keys","on":["a",["b","c"]],"by":true,"x":[1]})", {{"a"}, {"b", "c"}}, 0},
      {R"({"t":"draw","on":["a","b"]})", {{"a"}, {"b"}}, -1},
      {R"({"t":"variable","on":["a","b","c"]})", {{"a"}, {"b"}, {"c"}}, -1},
      {R"({"t":"rotate","on":["a","b"]})", {{"a", "b"}}, -1},
  };
  for (const groupCase& c : cases) {
    effect e = compiled(c.json);
    EXPECT_EQ(e.groups, c.groups) << c.json;
    // A value of -1 skips this check, also for the draw and variable rows with several groups. The
    // second group sets off at 70, so its x is still exactly 0 at that moment.
    if (c.secondOffsetX >= 0) {
      EXPECT_EQ(e.at(1, 70)[vX], 0) << c.json;
    }
  }
  // Keys by group start 70 ms apart and, with three groups, last until the
  // third has played: 420 + 190 + 2 · 70.
  effect staggered = compiled(R"({"t":"keys","on":["a","b","c"],"by":true,"x":[1]})");
  EXPECT_EQ(staggered.duration(), 750);
  EXPECT_EQ(staggered.at(2, 140)[vX], 0);
  EXPECT_GT(staggered.at(2, 150)[vX], 0);
  // With two groups there is only one 70 ms offset: 420 + 190 + 70.
  EXPECT_EQ(compiled(R"({"t":"keys","on":["a","b"],"by":true,"x":[1]})").duration(), 680);
}

TEST(MotionEffect, FillMembersReplaceForSolidIconsOnly) {
  const char* json = R"({"t":"rotate","deg":90,"fill":{"deg":-360}})";
  EXPECT_EQ(compiled(json, true).number("deg", 0), -360);
  // The duration changes along with deg, so the fill members must be in place before the duration
  // is worked out.
  EXPECT_EQ(compiled(json, true).duration(), 1050);
  EXPECT_EQ(compiled(json, false).number("deg", 0), 90);
  EXPECT_EQ(compiled(json, false).duration(), 820);
}

TEST(MotionEffect, KindsAtTheirTellingTimes) {
  effect variable = compiled(R"({"t":"variable","on":["a","b","c"]})");
  EXPECT_EQ(variable.duration(), 1060);
  // 0.625 is midway between full opacity, 1, and the dim level, 0.25; all three groups dim
  // together and only come back one by one.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(variable.at(i, 60)[vA], 0.625, 1e-12);
  // Cumulative: the first group is back while the last is still dim.
  EXPECT_NEAR(variable.at(0, 240)[vA], 1, 1e-12);
  EXPECT_NEAR(variable.at(2, 240)[vA], 0.25, 1e-12);
  EXPECT_TRUE(variable.at(0, 240).hasAlpha);

  effect slow = compiled(R"({"t":"rotate","deg":-360})");
  EXPECT_EQ(slow.duration(), 1050);
  // settle runs from 1 down to 0, so one minus it carries the angle from 0 to deg. The full turn
  // uses a slower spring and a longer duration than the quarter turn.
  EXPECT_NEAR(slow.at(0, 300)[vR], (1 - settle(0.3, 1.25, 0.62)) * -360, 1e-9);
  effect quick = compiled(R"({"t":"rotate","deg":90})");
  EXPECT_EQ(quick.duration(), 820);
  EXPECT_NEAR(quick.at(0, 300)[vR], (1 - settle(0.3, 1.9, 0.5)) * 90, 1e-9);

  effect wiggle = compiled(R"({"t":"wiggle","delay":200})");
  EXPECT_EQ(wiggle.duration(), 1200);
  EXPECT_EQ(wiggle.at(0, 150)[vR], 0);
  EXPECT_EQ(wiggle.at(0, 200)[vR], 0);
  EXPECT_NE(wiggle.at(0, 260)[vR], 0);

  effect beat = compiled(R"({"t":"beat"})");
  // The first beat peaks at 1.12 and the second at 0.7 of that swell, 1.084.
  EXPECT_NEAR(beat.at(0, 100)[vS], 1.12, 1e-9);
  EXPECT_NEAR(beat.at(0, 340)[vS], 1 + 0.7 * 0.12, 1e-9);

  effect draw = compiled(R"({"t":"draw","on":["a","b"]})");
  EXPECT_EQ(draw.duration(), 570);
  // set tells a draw value of 0 from no draw value at all, so the second group has one from the
  // start, before its turn comes.
  EXPECT_TRUE(draw.at(1, 0).draw.set);
  EXPECT_EQ(draw.at(1, 150).draw.value, 0);
  EXPECT_NEAR(draw.at(0, 190).draw.value, easeOut(0.5), 1e-12);

  effect scan = compiled(R"({"t":"scan","on":["line","body"]})");
  EXPECT_EQ(scan.duration(), 1240);
  EXPECT_NEAR(scan.at(0, 0)[vX], 9, 1e-12);
  EXPECT_NEAR(scan.at(1, 500).clipX.value, 3, 1e-12);
  // Only the x axis is clipped here; the y clip stays unset rather than holding a zero.
  EXPECT_FALSE(scan.at(1, 500).clipY.set);

  effect turn = compiled(R"({"t":"turn","on":["m1","m2"],"at":[30,210],"step":360})");
  EXPECT_EQ(turn.duration(), 1100);
  EXPECT_NEAR(turn.at(0, 0)[vGX], 1, 1e-12);
  EXPECT_NEAR(turn.at(0, 0)[vA], 1, 1e-12);
  EXPECT_NEAR(turn.at(1, 0)[vA], 0, 1e-12);
  // Sixty of the 360 degrees take a sixth of the 1100 ms and bring the first layer from 30° to
  // 90°. The expected 2 equals sin 90° / sin 30°, just as the scale at the start is 1.
  EXPECT_NEAR(turn.at(0, 1100 * 60 / 360.0)[vGX], 2, 1e-9);

  effect bounce = compiled(R"({"t":"bounce","on":["a","b"],"by":true})");
  EXPECT_EQ(bounce.duration(), 810);
  EXPECT_LT(bounce.at(0, 300)[vY], 0);
  // The second group runs 90 ms behind, so both samples are 200 ms into their own bounce and must
  // match exactly. Negative y is upwards.
  EXPECT_EQ(bounce.at(1, 290)[vY], bounce.at(0, 200)[vY]);
  EXPECT_GT(compiled(R"({"t":"bounce","dir":"down"})").at(0, 300)[vY], 0);

  EXPECT_EQ(compiled(R"({"t":"orbit","turns":2})").duration(), 1400);
  EXPECT_EQ(compiled(R"({"t":"flip"})").duration(), 820);
  // Halfway through the 820 ms the drawing is fully mirrored, with a horizontal scale of -1.
  EXPECT_NEAR(compiled(R"({"t":"flip"})").at(0, 410)[vSX], -1, 1e-12);
  EXPECT_EQ(compiled(R"({"t":"leaf","on":["a","b"]})").duration(), 760);
  EXPECT_EQ(compiled(R"({"t":"leaf","on":["a","b"]})").at(1, 100)[vA], 0);
  EXPECT_EQ(compiled(R"({"t":"shake"})").duration(), 520);
  EXPECT_EQ(compiled(R"({"t":"from","x":2,"by":true,"on":["a","b"]})").duration(), 840);
  EXPECT_EQ(compiled(R"({"t":"sparkle"})").duration(), 0);
}

TEST(MotionEffect, CurvesPeakAndSettle) {
  // A damped sine peaks where tan(wd · t) = wd / (damping · w). With frequency 3 and damping 0.5,
  // wd is w · sqrt(1 - 0.5²), and impulse is scaled to reach exactly 1 at that time.
  double w = 2 * M_PI * 3, wd = w * std::sqrt(1 - 0.25);
  double peak = std::atan(wd / (0.5 * w)) / wd;
  EXPECT_NEAR(impulse(peak, 3, 0.5), 1, 1e-12);
  EXPECT_EQ(impulse(0, 3, 0.5), 0);
  EXPECT_EQ(settle(0, 3, 0.5), 1);
  EXPECT_NEAR(settle(5, 3, 0.5), 0, 1e-9);
  EXPECT_EQ(inOut(0.5), 0.5);
  // Input past 1 is held at the end value, so a late sample cannot overshoot.
  EXPECT_EQ(easeOut(2), 1);
}

TEST(MotionEffect, PosesMerge) {
  pose a, b;
  a.values[vX] = 1;
  a.values[vS] = 2;
  a.draw = {0.5, true};
  b.values[vX] = 2;
  b.values[vS] = 0.25;
  b.values[vA] = 0.5;
  b.hasAlpha = true;
  b.draw = {0.3, true};
  b.clipX = {4, true};
  b.origin = point{3, 4};
  // Offsets add (1 + 2) and scales multiply (2 · 0.25). draw ends as the 0.3 from b, not the
  // product 0.15, and a clip set only in b carries over.
  a.merge(b);
  EXPECT_EQ(a[vX], 3);
  EXPECT_EQ(a[vS], 0.5);
  EXPECT_EQ(a[vA], 0.5);
  EXPECT_TRUE(a.hasAlpha);
  EXPECT_EQ(a.draw.value, 0.3);
  EXPECT_EQ(a.clipX.value, 4);
  EXPECT_FALSE(a.clipY.set);
  EXPECT_EQ(a.origin, (point{3, 4}));
}

TEST(MotionEffect, CompilingRejectsWhatTheFormulasCannotTake) {
  const char* bad[] = {
      R"([1,2])",
      R"({"t":3})",
      R"({"t":"keys","by":"yes"})",
      R"({"t":"keys","x":"far"})",
      R"({"t":"keys","x":[1,"2"]})",
      R"({"t":"keys","on":[3]})",
      R"({"t":"keys","on":[["a",3]]})",
      R"({"t":"rotate","o":[12]})",
      R"({"t":"rotate","o":[12,12,3]})",
      R"({"t":"rotate","o":12})",
      R"({"t":"rotate","fill":3})",
      R"({"t":"turn","on":["a","b"],"at":[30]})",
      R"({"t":"turn","on":["a"]})",
      R"({"t":"turn","on":["a"],"at":[180]})",
      R"({"t":"turn","on":["a"],"at":[0]})",
      R"({"t":"turn","on":["a"],"at":[30],"edge":[90,70]})",
      R"({"t":"turn","on":["a"],"at":[30],"ms":0})",
      R"({"t":"keys","x":[1],"ms":-5})",
      R"({"t":"scan","ms":0})",
      R"({"t":"leaf","ms":-1})",
      R"({"t":"flip","turns":0})",
      R"({"t":"orbit","turns":-1})",
      R"({"t":"shake","ms":0})",
      R"({"t":"variable","step":0})",
      R"({"t":"from","z":1})",
      R"({"t":"from","z":-0.1})",
      R"({"t":"from","hz":0})",
      R"({"t":"keys","x":[1e999]})",
  };
  for (const char* json : bad) {
    // Without exceptions a failed parse yields a discarded value, so 1e999, too large for a
    // double, still reaches compileEffect and must be refused there.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    // Compiled as solid, because the row with a numeric fill is refused only then.
    EXPECT_FALSE(compileEffect(j, true).ok()) << json;
  }
  Result<effect> wrong = compileEffect(nlohmann::json::parse(R"({"t":"keys","by":"yes"})"), false);
  ASSERT_FALSE(wrong.ok());
  // rfind from position 0 matches only at the start, so the message has to open with the field's
  // name.
  EXPECT_EQ(wrong.error().Message().rfind("effect field by: ", 0), 0u) << wrong.error().Message();
  // A null parameter stays unset; a fill member only matters for solid icons.
  EXPECT_EQ(compiled(R"({"t":"beat","amp":null})").number("amp", 0.12), 0.12);
  EXPECT_TRUE(compileEffect(nlohmann::json::parse(R"({"t":"rotate","fill":3})"), false).ok());
}

}  // namespace
}  // namespace vozo::app::icon
