// The carousels' motion in a real window, driven by synthetic mouse and
// wheel events on a clock and a wheel timer the test moves by hand; and the
// pure poses of the playlist carousel, the radio deck and the link deck.
#include "app/kit/carousel_motion.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

#include "app/kit/kit.h"
#include "app/kit/motion_value.h"
#include "app/views/home/link_deck_layout.h"
#include "app/views/home/swipe_card_pose.h"
#include "app/views/playlists/coverflow_pose.h"
#include "quick_view.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using kit::CarouselMotion;
using kit::wrapDelta;

TEST(CarouselPoses, WrapDeltaTakesTheShortWayAndHalfTheRingKeepsItsSign) {
  struct row {
    double i;
    int n;
    double p, want;
  };
  const row rows[] = {
      {9, 10, 0, -1}, {5, 10, 0, 5},  {0, 10, 5, -5},   {1, 10, 9, 2},    {3, 4, 0.5, -1.5},
      {0, 4, -1, 1},  {2, 4, 0, 2},   {0, 4, 2, -2},    {1, 2, 0, 1},     {0, 2, 1, -1},
      {0, 1, 7.3, -0.3}, {2, 5, 12, 0}, {4, 5, -1, 0},  {0, 0, 3, 0},     {0, -2, 3, 0},
  };
  for (const row& r : rows) EXPECT_NEAR(wrapDelta(r.i, r.n, r.p), r.want, 1e-9) << r.i << " of " << r.n << " at " << r.p;
}

TEST(CarouselPoses, CoverflowByDistanceAndRange) {
  struct row {
    double d, range;
    int z;
    double x, y, scale, opacity;
  };
  const double size = 300;
  const row rows[] = {
      {0, 2.5, 100, 0, 0, 1, 1},
      {1, 2.5, 75, 228, 5, 760.0 / 1010, 1},
      {-1, 2.5, 75, -228, 5, 760.0 / 1010, 1},
      {2, 2.5, 50, 396, 10, 760.0 / 1260, 1},
      {2.15, 2.5, 46, 421.2, 10.75, 760.0 / 1297.5, 1},
      {2.5, 2.5, 38, 480, 12.5, 760.0 / 1385, 0},
      {2.3, 2.5, 43, 446.4, 11.5, 760.0 / 1335, 1 - 0.15 / 0.35},
      {1, 1.55, 75, 228, 5, 760.0 / 1010, 1},
      {1.2, 1.55, 70, 261.6, 6, 760.0 / 1060, 1},
      {1.55, 1.55, 61, 320.4, 7.75, 760.0 / 1147.5, 0},
      {2, 1.55, 50, 396, 10, 760.0 / 1260, 0},
      {-2.15, 1.55, 46, -421.2, 10.75, 760.0 / 1297.5, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.d << " in " << r.range);
    const coverflowPlace p = coverflowPose(r.d, size, r.range);
    EXPECT_EQ(p.z, r.z);
    EXPECT_NEAR(p.x, r.x, 1e-9);
    EXPECT_NEAR(p.y, r.y, 1e-9);
    EXPECT_NEAR(p.scale, r.scale, 1e-9);
    EXPECT_NEAR(p.opacity, r.opacity, 1e-9);
  }
  // Sizes from the window: none yet, small and large.
  EXPECT_EQ(carouselCoverSize(0, 800), 340);
  EXPECT_EQ(carouselCoverSize(1180, -1), 340);
  EXPECT_EQ(carouselCoverSize(400, 300), 200);
  EXPECT_EQ(carouselCoverSize(4000, 3000), 368);
  EXPECT_NEAR(carouselCoverSize(1000, 780), 340, 1e-9);
  EXPECT_EQ(carouselRange(4), 1.55);
  EXPECT_EQ(carouselRange(5), 2.5);
  EXPECT_EQ(compactCardWidth(0, 0, 1), 260);
  EXPECT_EQ(compactCardWidth(4000, 3000, 1), 300);
  EXPECT_EQ(compactCardWidth(4000, 3000, 2), 260);
  EXPECT_EQ(compactCardWidth(300, 200, 2), 180);
}

TEST(CarouselPoses, SwipeCardRowsAndSymmetry) {
  struct row {
    float d, x, y, scale, rotate, dim, opacity;
    int z;
  };
  const row rows[] = {
      {0, 0, 0, 1, 0, 0, 1, 60},
      {0.25f, 56.91f, -3.24f, 0.98f, 7.49f, 0.06f, 1, 55},
      {0.5f, 84, -4, 0.96f, 11.25f, 0.12f, 1, 50},
      {1, 24, 4, 0.92f, 4.5f, 0.24f, 1, 40},
      {1.5f, 33, 6, 0.88f, 6.5f, 0.32f, 1, 30},
      {1.85f, 39.3f, 7.4f, 0.852f, 7.9f, 0.376f, 1, 23},
      {2, 42, 8, 0.84f, 8.5f, 0.4f, 0.571f, 20},
      {2.2f, 42, 8, 0.84f, 8.5f, 0.4f, 0, 16},
      {2.25f, 42, 8, 0.84f, 8.5f, 0.4f, 0, 15},
  };
  for (const row& r : rows) {
    for (float sign : {1.0f, -1.0f}) {
      SCOPED_TRACE(::testing::Message() << r.d * sign);
      const swipeCardPlace p = radioSwipeCardPose(r.d * sign);
      EXPECT_NEAR(p.x, r.x * sign, 0.01);
      EXPECT_NEAR(p.y, r.y, 0.01);
      EXPECT_NEAR(p.scale, r.scale, 0.001);
      EXPECT_NEAR(p.rotate, r.rotate * sign, 0.01);
      EXPECT_NEAR(p.dim, r.dim, 0.001);
      EXPECT_NEAR(p.opacity, r.opacity, 0.001);
      EXPECT_EQ(p.z, r.z);
    }
  }
  // The bands meet without a jump.
  const swipeCardPlace below = radioSwipeCardPose(std::nextafter(1.0f, 0.0f));
  const swipeCardPlace above = radioSwipeCardPose(std::nextafter(1.0f, 2.0f));
  EXPECT_NEAR(below.x, above.x, 0.01);
  EXPECT_NEAR(below.rotate, above.rotate, 0.01);
}

TEST(CarouselPoses, LinkDeckTwoAndThreeWithTheFourthOpen) {
  const float W = 900;
  auto left = [&](const deckCardSlot& s) { return s.fx * W + s.gx; };
  auto width = [&](const deckCardSlot& s) { return s.fw * W + s.gw; };
  // Closed: two rows spanning W with 14 px gaps.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const deckCardSlot s = deckCardLayout(i, 2, 3, -1);
    const bool top = i < 2;
    EXPECT_EQ(s.y, top ? 0 : 173);
    EXPECT_EQ(s.h, 159);
    EXPECT_NEAR(width(s), top ? (W - 14) / 2 : (W - 28) / 3, 1e-3);
    const int k = top ? i : i - 2;
    EXPECT_NEAR(left(s), k * (width(s) + 14), 1e-3);
  }
  // Card 3 open: it takes the full width; the other four, in order, one row.
  EXPECT_EQ(deckCardLayout(3, 2, 3, 3), (deckCardSlot{0, 1, 0, 0, 0, 204}));
  const int others[] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(others[k]);
    const deckCardSlot s = deckCardLayout(others[k], 2, 3, 3);
    EXPECT_EQ(s.y, 218);
    EXPECT_EQ(s.h, 114);
    EXPECT_NEAR(width(s), (W - 42) / 4, 1e-3);
    EXPECT_NEAR(left(s), k * (width(s) + 14), 1e-3);
  }
  // An open index out of the list is none; one section alone.
  EXPECT_EQ(deckCardLayout(1, 2, 3, 5), deckCardLayout(1, 2, 3, -1));
  EXPECT_EQ(deckCardLayout(2, 0, 3, -1).y, 173);
  EXPECT_EQ(deckCardLayout(2, 3, 0, -1).y, 0);
  // The icons: clock, then bars; then the cycle of three.
  const char* const top[] = {"clock", "chart-bar", "chart-bar"};
  const char* const bottom[] = {"calendar", "compass", "playlist", "calendar"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(deckIconForLink(true, i), top[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(deckIconForLink(false, i), bottom[i]);
  EXPECT_EQ(LinkDeckLayout::contentWidth(0), 900);
  EXPECT_EQ(LinkDeckLayout::contentWidth(1000), 780);
}

// A wheel timer the test fires.
struct handTimer : CarouselMotion::OneShot {
  std::function<void()>* slot;
  bool* running;
  std::chrono::milliseconds* after;
  void start(std::chrono::milliseconds d, std::function<void()> fire) override {
    *slot = std::move(fire);
    *running = true;
    *after = d;
  }
  void stop() override { *running = false; }
};

class CarouselMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = showQml(R"(
Item {
    width: 800; height: 300
    QtObject { id: holder; objectName: "holder"; property int at: 0 }
    CarouselStage {
        objectName: "stage"
        anchors.fill: parent
        motion: CarouselMotion {
            objectName: "motion"
            target: holder; property: "at"
            count: 10; maxStep: 2; width: 190
        }
    }
})",
                   {800, 300});
    motion = view->rootObject()->findChild<CarouselMotion*>("motion");
    ASSERT_NE(motion, nullptr);
    holder = view->rootObject()->findChild<QObject*>("holder");
    motion->setClock([this] { return now; });
    auto t = std::make_unique<handTimer>();
    t->slot = &fire;
    t->running = &timerRunning;
    t->after = &timerAfter;
    motion->setTimer(std::move(t));
  }
  void TearDown() override { kit::Kit::instance()->setReduceMotion(false); }

  int at() const { return holder->property("at").toInt(); }
  // Runs the spring to rest on the hand clock.
  void settle() {
    for (int i = 0; i < 400 && !motion->spring()->atRest(); ++i) {
      now += 16ms;
      motion->spring()->tick();
    }
  }
  // A drag from x0 by dx across the middle of the stage, in steps 10 ms
  // apart on the hand clock, then held `hold` before the release. Redone
  // when another window cut the grab; true when the drag was whole.
  bool drag(int x0, int dx, int steps = 8, std::chrono::milliseconds hold = 0ms) {
    const int y = 150;
    for (int attempt = 0; attempt < 5; ++attempt) {
      QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, {x0, y});
      for (int s = 1; s <= steps; ++s) {
        now += 10ms;
        QTest::mouseMove(view.get(), {x0 + dx * s / steps, y});
      }
      now += hold;
      const bool whole = motion->dragging() || std::abs(dx) <= 6;
      QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, {x0 + dx, y});
      if (whole) return true;
    }
    return false;
  }
  bool wheel(QPoint delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    const QPointF at(400, 150);
    QWheelEvent e(at, view->mapToGlobal(at.toPoint()), QPoint(), delta, Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(view.get(), &e);
    return e.isAccepted();
  }

  std::unique_ptr<QQuickView> view;
  CarouselMotion* motion = nullptr;
  QObject* holder = nullptr;
  std::chrono::nanoseconds now{10s};
  std::function<void()> fire;
  bool timerRunning = false;
  std::chrono::milliseconds timerAfter{0};
};

TEST_F(CarouselMotionTest, SixPixelsClickSevenDragAndTheClickIsSwallowedOnce) {
  ASSERT_TRUE(drag(400, 6, 3));
  EXPECT_FALSE(motion->consumeDragClick());
  EXPECT_EQ(at(), 0);
  EXPECT_EQ(motion->position(), 0);

  ASSERT_TRUE(drag(400, -7, 7, 200ms));
  EXPECT_TRUE(motion->consumeDragClick());
  EXPECT_FALSE(motion->consumeDragClick());
  EXPECT_EQ(at(), 0);
  // The next press clears the mark.
  ASSERT_TRUE(drag(400, -20, 4, 200ms));
  ASSERT_TRUE(drag(400, 3, 1));
  EXPECT_FALSE(motion->consumeDragClick());
}

TEST_F(CarouselMotionTest, HeldStillTheDistanceDecidesAndAFlickMovesAtMostMaxStep) {
  // The pointer held still after its last move keeps the velocity it had:
  // a slow drag (1 px per 10 ms step) measures almost nothing.
  struct row {
    double widths;
    int want;
  };
  const row rows[] = {{1.4, 1}, {1.6, 2}, {-1.4, -1}, {-1.6, -2}, {0.4, 0}};
  int base = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.widths);
    const int dx = static_cast<int>(std::lround(-r.widths * 190));
    // Moves of one pixel spaced a second apart: a velocity of about 1 px/s.
    const int y = 150;
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, {400, y});
    const int step = dx > 0 ? 1 : -1;
    for (int x = 0; x != dx; x += step) {
      now += 1s;
      QTest::mouseMove(view.get(), {400 + x + step, y});
    }
    ASSERT_TRUE(motion->dragging());
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, {400 + dx, y});
    base += r.want;
    EXPECT_EQ(at(), base);
    settle();
    EXPECT_NEAR(motion->position(), base, 1e-9);
  }
  // A fast flick leftwards projects far but moves two at most.
  ASSERT_TRUE(drag(600, -200, 4));
  EXPECT_EQ(at(), base + 2);
  settle();
  ASSERT_TRUE(drag(200, 300, 3));
  EXPECT_EQ(at(), base);
  // The front is the non-negative remainder whatever the index.
  holder->setProperty("at", -13);
  EXPECT_EQ(motion->front(), 7);
}

TEST_F(CarouselMotionTest, WheelBurstsSettleOnTheirTimerMomentumEndsThemAndAPressToo) {
  // Vertical, or equal parts: the page's.
  EXPECT_FALSE(wheel({0, -120}));
  EXPECT_FALSE(wheel({-30, -30}));
  EXPECT_FALSE(timerRunning);
  // Mostly horizontal: consumed, the position follows at once.
  EXPECT_TRUE(wheel({-100, 20}));
  EXPECT_TRUE(wheel({-100, 0}));
  EXPECT_NEAR(motion->position(), 200.0 / 190, 1e-9);
  EXPECT_TRUE(timerRunning);
  EXPECT_EQ(timerAfter, 120ms);
  EXPECT_EQ(at(), 0);
  fire();
  EXPECT_EQ(at(), 1);
  settle();
  EXPECT_NEAR(motion->position(), 1, 1e-9);

  // Momentum during a burst ends it at once and is consumed; with no burst
  // it is not.
  EXPECT_TRUE(wheel({-200, 0}));
  EXPECT_TRUE(wheel({-150, 0}, Qt::ScrollMomentum));
  EXPECT_FALSE(timerRunning);
  EXPECT_EQ(at(), 2);
  EXPECT_FALSE(wheel({-150, 0}, Qt::ScrollMomentum));
  EXPECT_EQ(at(), 2);

  // A press ends a running burst.
  settle();
  EXPECT_TRUE(wheel({190 + 100, 0}));
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, {400, 150});
  EXPECT_FALSE(timerRunning);
  EXPECT_EQ(at(), 0);
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, {400, 150});
}

TEST_F(CarouselMotionTest, FocusTakesTheShortWayAndReducedMotionJumps) {
  struct row {
    int from, item, to;
  };
  const row rows[] = {{0, 9, -1}, {0, 5, 5}, {5, 0, 0}, {-1, 9, -1}, {12, 1, 11}, {3, 3, 3}};
  for (const row& r : rows) {
    holder->setProperty("at", r.from);
    settle();
    motion->focus(r.item);
    EXPECT_EQ(at(), r.to) << r.from << " → " << r.item;
  }
  motion->setCount(0);
  motion->focus(4);
  EXPECT_EQ(at(), 3);
  motion->setCount(10);

  // Under reduced motion every settle is a jump.
  kit::Kit::instance()->setReduceMotion(true);
  motion->focus(5);
  EXPECT_EQ(at(), 5);
  EXPECT_EQ(motion->position(), 5);
  EXPECT_TRUE(wheel({-100, 0}));
  fire();
  EXPECT_EQ(motion->position(), 6);
  // Another writer's step turns the ring too.
  holder->setProperty("at", 8);
  EXPECT_EQ(motion->position(), 8);
}

}  // namespace
}  // namespace vozo::app::testing
