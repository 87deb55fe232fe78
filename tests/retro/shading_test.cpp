#include "app/retro/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vozo::app::retro {
namespace {

constexpr double px = 1.0 / 1024;

TEST(Coverage, IsHalfOnTheOutlineAndFullHalfAPixelAway) {
  struct Case {
    double d;
    double want;
  } cases[] = {
      {0, 0.5}, {-0.5 * px, 1}, {-3 * px, 1}, {0.5 * px, 0}, {2 * px, 0}, {-0.25 * px, 0.75}, {0.25 * px, 0.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(coverage(c.d, px), c.want) << "d=" << c.d / px << "px";
}

TEST(Texel, OverCompositesPremultipliedAndIgnoresEmptyAlpha) {
  texel t;
  t.over({1, 0, 0}, 0);
  t.over({1, 0, 0}, -2);
  EXPECT_EQ(t.a, 0);
  t.over({1, 0.5, 0}, 0.5);
  EXPECT_DOUBLE_EQ(t.r, 0.5);
  EXPECT_DOUBLE_EQ(t.g, 0.25);
  EXPECT_DOUBLE_EQ(t.a, 0.5);
  t.over({0, 0, 1}, 0.5);
  EXPECT_DOUBLE_EQ(t.r, 0.25);
  EXPECT_DOUBLE_EQ(t.b, 0.5);
  EXPECT_DOUBLE_EQ(t.a, 0.75);
  t.over({0.2, 0.2, 0.2}, 7);  // capped at 1: replaces everything
  EXPECT_DOUBLE_EQ(t.r, 0.2);
  EXPECT_DOUBLE_EQ(t.a, 1);
  t.shade(0.5);
  EXPECT_DOUBLE_EQ(t.r, 0.1);
  EXPECT_DOUBLE_EQ(t.a, 1);
  t.shade(3, 0.5);  // lerp(1, 3, 0.5) = 2
  EXPECT_DOUBLE_EQ(t.g, 0.2);
  t.clear();
  EXPECT_EQ(t.r + t.g + t.b + t.a, 0);
}

TEST(Distances, CirclesBoxesAndCapsules) {
  EXPECT_DOUBLE_EQ(sdCircle(3, 4, 0, 0, 2), 3);
  EXPECT_DOUBLE_EQ(sdCircle(0, 0, 0, 0, 2), -2);
  // A box 0..4 × 0..2 with corners rounded by 0.5.
  EXPECT_DOUBLE_EQ(sdBox(2, 1, 0, 0, 4, 2, 0.5), -1);       // centre: nearest edge is 1 away
  EXPECT_DOUBLE_EQ(sdBox(2, 3, 0, 0, 4, 2, 0.5), 1);        // above a straight edge
  EXPECT_DOUBLE_EQ(sdBox(0, 1, 0, 0, 4, 2, 0.5), 0);        // on the left edge
  EXPECT_NEAR(sdBox(0, 0, 0, 0, 4, 2, 0.5), 0.5 * std::sqrt(2.0) - 0.5, 1e-12);  // corner lies outside the rounding
  EXPECT_NEAR(sdBox(5, 3, 0, 0, 4, 2, 0), std::sqrt(2.0), 1e-12);
  // A capsule of radius 1 along (0, 0)–(4, 0).
  EXPECT_DOUBLE_EQ(sdSegment(2, 3, 0, 0, 4, 0, 1), 2);
  EXPECT_DOUBLE_EQ(sdSegment(-3, 0, 0, 0, 4, 0, 1), 2);     // beyond an end: distance to the end point
  EXPECT_DOUBLE_EQ(sdSegment(7, 4, 0, 0, 4, 0, 1), 4);
  EXPECT_DOUBLE_EQ(sdSegment(1, 1, 1, 1, 1, 1, 0.5), -0.5); // a segment of no length is a circle
}

TEST(Hash, MatchesTheWrappingFormulaForAnyIntegers) {
  struct Case {
    std::int32_t x, y;
    double want;
  } cases[] = {
      {0, 0, 0.0},
      {1, 0, 0.5081244609318674},
      {0, 1, 0.7682745542842895},
      {-1, -1, 0.17023825296200812},
      {123, -456, 0.06995381321758032},
      {INT32_MIN, INT32_MAX, 0.5389169526752084},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(hash(c.x, c.y), c.want) << c.x << "," << c.y;
  for (int i = -50; i < 50; ++i) {
    double v = hash(i * 7919, -i * 104729);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
  }
}

TEST(Noise, IsTheHashAtIntegersAndSmoothBetween) {
  EXPECT_DOUBLE_EQ(noise(3, 4), hash(3, 4));
  EXPECT_DOUBLE_EQ(noise(-2, -7), hash(-2, -7));
  EXPECT_DOUBLE_EQ(noise(3.5, 4), (hash(3, 4) + hash(4, 4)) / 2);
  for (double x = -3; x < 3; x += 0.013) {
    double v = noise(x, 1.7 * x);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
    EXPECT_NEAR(noise(x + 1e-6, 1.7 * x), v, 1e-4);  // no jumps across cell edges
  }
}

TEST(Grad, PointsOutwardsAndIsZeroAtACircleCentre) {
  auto circle = [](double x, double y) { return sdCircle(x, y, 0.5, 0.5, 0.2); };
  point g = grad(circle, 0.5, 0.5, px);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  vec n = bevel(circle(0.5, 0.5) + 0.19, g.x, g.y, 0.5);  // a point on the slope, no direction
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.z, 1);

  g = grad(circle, 0.8, 0.9, px);
  EXPECT_NEAR(g.x, 0.6, 1e-6);
  EXPECT_NEAR(g.y, 0.8, 1e-6);
}

TEST(Bevel, IsFlatInsideAndSteepestAllowedOnTheOutline) {
  vec flat = bevel(-0.02, 1, 0, 0.01);
  EXPECT_EQ(flat.z, 1);
  EXPECT_EQ(flat.x, 0);

  for (point g : {point{1, 0}, point{0.6, -0.8}}) {
    vec n = bevel(0, g.x, g.y, 0.01);
    vec want = normalize(6 * g.x, 6 * g.y, 1);
    EXPECT_NEAR(n.x, want.x, 1e-12);
    EXPECT_NEAR(n.y, want.y, 1e-12);
    EXPECT_NEAR(n.z, want.z, 1e-12);
    EXPECT_GT(n.z, 0.1);  // never horizontal
  }
  // Halfway down the edge the slope is sqrt(3) / 3 for s = 0.5.
  vec mid = bevel(-0.005, 1, 0, 0.01);
  EXPECT_NEAR(mid.x / mid.z, 0.5 / std::sqrt(0.75), 1e-12);
  // A negated gradient tilts the normal inwards: a recessed edge.
  EXPECT_LT(bevel(0, -1, 0, 0.01).x, 0);
}

TEST(Lights, HoldTheUnitVectorsAndTheKeyAzimuth) {
  vec key = normalize(-0.45, -0.65, 1), fill = normalize(0.7, 0.2, 1);
  EXPECT_NEAR(retroLights.key.x, key.x, 1e-15);
  EXPECT_NEAR(retroLights.key.y, key.y, 1e-15);
  EXPECT_NEAR(retroLights.key.z, key.z, 1e-15);
  EXPECT_NEAR(retroLights.fill.x, fill.x, 1e-15);
  EXPECT_NEAR(retroLights.fill.y, fill.y, 1e-15);
  EXPECT_NEAR(retroLights.fill.z, fill.z, 1e-15);
  EXPECT_NEAR(sheenAngle, std::atan2(key.y, key.x), 1e-15);

  EXPECT_NEAR(retroLights.diffuse({0, 0, 1}), 1, 1e-12);
  EXPECT_EQ(retroLights.diffuse({0, 0, -1}), 0);
  EXPECT_NEAR(sheen(sheenAngle, 0.01), 1, 1e-12);
  EXPECT_NEAR(sheen(sheenAngle + std::numbers::pi, 0.01), 1, 1e-12);  // both sides of the centre
  EXPECT_LT(sheen(sheenAngle + std::numbers::pi / 2, 0.01), 1e-6);
}

TEST(Lights, TurnedLightsLightAPartAsItLooksWhenShownTurned) {
  // A part drawn flat and shown turned by angle has every normal turned by
  // angle; lighting it with turned(angle) must match the lights on screen.
  for (double angle : {0.0, 1.8325957145940461, -0.7, 3.0}) {
    lights turned = retroLights.turned(angle);
    for (vec n : {normalize(0.3, -0.2, 1), normalize(-0.8, 0.1, 0.4), normalize(0.1, 0.9, 0.3)}) {
      vec shown{n.x * std::cos(angle) - n.y * std::sin(angle), n.x * std::sin(angle) + n.y * std::cos(angle), n.z};
      EXPECT_NEAR(turned.diffuse(n), retroLights.diffuse(shown), 1e-12);
      EXPECT_NEAR(turned.gloss(n, 40), retroLights.gloss(shown, 40), 1e-12);
      EXPECT_NEAR(turned.chrome(n), retroLights.chrome(shown), 1e-12);
    }
  }
}

TEST(Lights, HighlightsPeakWhereTheNormalHalvesLightAndView) {
  vec half = normalize(retroLights.key.x, retroLights.key.y, retroLights.key.z + 1);
  EXPECT_GT(retroLights.gloss(half, 50), 1);
  EXPECT_LT(retroLights.gloss({0, 0, 1}, 50), 0.1);
  // A mirror tilted to reflect the view into the key light blazes.
  EXPECT_GT(retroLights.chrome(half), 1.5);
  EXPECT_LT(retroLights.chrome({0, 0, 1}), 0.7);
}

TEST(Helpers, SmoothAndClamp) {
  EXPECT_EQ(smooth(0, 1, -1), 0);
  EXPECT_EQ(smooth(0, 1, 2), 1);
  EXPECT_DOUBLE_EQ(smooth(0, 2, 1), 0.5);
  EXPECT_DOUBLE_EQ(smooth(1, 0, 0.25), 0.84375);  // reversed edges fall instead
  EXPECT_EQ(clamp01(-3), 0);
  EXPECT_EQ(clampF(5, -1, 1), 1);
  EXPECT_DOUBLE_EQ(lerp(2, 4, 0.25), 2.5);
}

}  // namespace
}  // namespace vozo::app::retro
