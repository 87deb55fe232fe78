#include "app/kit/motion_value.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

#include "app/kit/kit.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

using namespace std::chrono_literals;

// An animator on a clock the test moves by hand.
struct handClock {
  std::chrono::nanoseconds now{1s};
  std::unique_ptr<MotionValue> make(const motionSpec& m, const QVariant& from) {
    auto a = std::make_unique<MotionValue>();
    a->setClock([this] { return now; });
    // As QML makes it: the target given while building is where it starts.
    auto* status = static_cast<QQmlParserStatus*>(a.get());
    status->classBegin();
    a->setCurve(m);
    a->setTarget(from);
    status->componentComplete();
    return a;
  }
  // Runs frames of 16 ms until the animator rests or 3 s pass; the values seen.
  std::vector<double> run(MotionValue& a) {
    std::vector<double> seen;
    for (int frame = 0; frame < 190 && !a.atRest(); ++frame) {
      now += 16ms;
      a.tick();
      seen.push_back(a.value().toDouble());
    }
    return seen;
  }
};

TEST(MotionValue, SpringOvershootsThenRestsAndBounceZeroNeverPasses) {
  handClock clock;
  auto bouncy = clock.make(motionSpec::springOf(500, 0.15), 0);
  bouncy->setTarget(1.0);
  EXPECT_FALSE(bouncy->atRest());
  std::vector<double> seen = clock.run(*bouncy);
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 1.005);
  EXPECT_TRUE(bouncy->atRest());
  EXPECT_EQ(bouncy->value().toDouble(), 1.0);
  EXPECT_LT(seen.size(), 100u);

  auto calm = clock.make(motionSpec::springOf(500, 0), 0);
  calm->setTarget(1.0);
  seen = clock.run(*calm);
  EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(calm->atRest());

  // A delay holds the spring still before it sets off.
  auto late = clock.make(motionSpec::springOf(300, 0, 100), 0);
  late->setTarget(1.0);
  clock.now += 90ms;
  late->tick();
  EXPECT_EQ(late->value().toDouble(), 0.0);
  clock.now += 50ms;
  late->tick();
  EXPECT_GT(late->value().toDouble(), 0.0);
}

TEST(MotionValue, TweenFollowsItsBezierCurve) {
  handClock clock;
  const cubicEase curve{0.42, 0, 0.58, 1};
  auto tween = clock.make(motionSpec::tween(1000, curve, 200), 10);
  tween->setTarget(20.0);
  std::chrono::nanoseconds start = clock.now;
  clock.now = start + 150ms;
  tween->tick();
  EXPECT_EQ(tween->value().toDouble(), 10.0);  // still in its delay
  // Points of the curve by its parameter: progress x(s) gives eased y(s).
  for (double s : {0.1, 0.3, 0.5, 0.8}) {
    double u = 1 - s;
    double x = 3 * u * u * s * curve.x1 + 3 * u * s * s * curve.x2 + s * s * s;
    double y = 3 * u * u * s * curve.y1 + 3 * u * s * s * curve.y2 + s * s * s;
    clock.now = start + 200ms + std::chrono::nanoseconds(static_cast<long long>(x * 1e9));
    tween->tick();
    EXPECT_NEAR(tween->value().toDouble(), 10 + 10 * y, 1e-6) << s;
  }
  clock.now = start + 1300ms;
  tween->tick();
  EXPECT_TRUE(tween->atRest());
  EXPECT_EQ(tween->value().toDouble(), 20.0);
}

TEST(MotionValue, ColoursMoveChannelByChannel) {
  handClock clock;
  auto fade = clock.make(motionSpec::tween(100, cubicEase{0, 0, 1, 1}), QColor(0, 0, 0));
  fade->setTarget(QColor(255, 255, 255));
  clock.now += 50ms;
  fade->tick();
  QColor mid = fade->value().value<QColor>();
  EXPECT_NEAR(mid.red(), 128, 1);
  EXPECT_EQ(mid.alpha(), 255);
}

TEST(MotionValue, ReducedMotionJumpsExceptFades) {
  handClock clock;
  Kit::instance()->setReduceMotion(true);
  auto spring = clock.make(motionSpec::springOf(500, 0.15), 0);
  spring->setTarget(1.0);
  EXPECT_TRUE(spring->atRest());
  EXPECT_EQ(spring->value().toDouble(), 1.0);
  auto tween = clock.make(motionSpec::tween(200), 0);
  tween->setTarget(1.0);
  EXPECT_TRUE(tween->atRest());
  motionSpec fadeSpec = motionSpec::tween(200);
  fadeSpec.nonMotion = true;
  auto fade = clock.make(fadeSpec, 0);
  fade->setTarget(1.0);
  EXPECT_FALSE(fade->atRest());
  clock.now += 100ms;
  fade->tick();
  EXPECT_GT(fade->value().toDouble(), 0.0);
  EXPECT_LT(fade->value().toDouble(), 1.0);
  Kit::instance()->setReduceMotion(false);

  // Turning reduced motion on stops a moving spring on its target.
  auto moving = clock.make(motionSpec::springOf(500, 0.15), 0);
  moving->setTarget(1.0);
  clock.now += 32ms;
  moving->tick();
  Kit::instance()->setReduceMotion(true);
  EXPECT_TRUE(moving->atRest());
  EXPECT_EQ(moving->value().toDouble(), 1.0);
  Kit::instance()->setReduceMotion(false);
}

TEST(MotionValue, SpringInAWindowComesToRest) {
  auto view = testing::showQml(R"~(
Rectangle {
  property real goal: 0
  color: "white"
  MotionValue { objectName: "v"; spring: 240; bounce: 0.18; target: parent.goal }
})~");
  auto* v = testing::child<MotionValue>(*view, "v");
  ASSERT_NE(v, nullptr);
  QSignalSpy frames(v, &MotionValue::valueChanged);
  view->rootObject()->setProperty("goal", 1.0);
  EXPECT_FALSE(v->atRest());
  QTRY_VERIFY_WITH_TIMEOUT(v->atRest(), 5000);
  EXPECT_EQ(v->value().toDouble(), 1.0);
  EXPECT_GT(frames.count(), 3);
}

// A paced value moves only when its pacer advances it, never at the window's
// other frames, and tells the pacer how fast it went: not known at the start,
// then units a second.
TEST(MotionValue, APacedValueMovesOnlyWhenAdvanced) {
  auto view = testing::showQml(R"~(
Rectangle {
  property real goal: 0
  color: "white"
  MotionValue { objectName: "v"; duration: 1000; target: parent.goal }
})~");
  auto* v = testing::child<MotionValue>(*view, "v");
  ASSERT_NE(v, nullptr);
  std::chrono::nanoseconds now = 1s;
  v->setClock([&] { return now; });
  std::vector<double> speeds;
  v->setPace([&](double speed) { speeds.push_back(speed); });
  view->rootObject()->setProperty("goal", 100.0);
  ASSERT_EQ(speeds.size(), 1u);
  EXPECT_TRUE(std::isinf(speeds[0]));
  // The window's frames come and go; the value stands.
  now += 500ms;
  for (int i = 0; i < 3; ++i) {
    view->update();
    QTest::qWait(30);
  }
  EXPECT_EQ(v->value().toDouble(), 0);
  v->advance();
  const double at = v->value().toDouble();
  EXPECT_GT(at, 0);
  now += 100ms;
  v->advance();
  ASSERT_EQ(speeds.size(), 3u);
  EXPECT_NEAR(speeds[2], (v->value().toDouble() - at) / 0.1, 1e-6);
  // Done, it asks for nothing more.
  now += 1s;
  v->advance();
  EXPECT_TRUE(v->atRest());
  EXPECT_EQ(v->value().toDouble(), 100);
  EXPECT_EQ(speeds.size(), 3u);
}

}  // namespace
}  // namespace vozo::app::kit
