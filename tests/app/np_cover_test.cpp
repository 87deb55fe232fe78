#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <map>

#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "root_view_fixture.h"
#include "app/core/now_playing.h"
#include "app/views/nowplaying/np_cover.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

TEST(CoverRules, DirectionsFollowThePlayOrderAndWrapPastTwoTracks) {
  struct row {
    int64_t n, at, p;
    int dir;
  };
  const std::vector<row> cases = {
      {5, 3, 2, 1},   {5, 1, 2, -1},
      // Past the ends of a longer queue: a wrap is one step on.
      {5, 0, 4, 1},   {5, 4, 0, -1},  {3, 0, 2, 1}, {3, 2, 0, -1},
      // Two tracks: the positions decide.
      {2, 0, 1, -1},  {2, 1, 0, 1},
      // The same position (a queue rebuilt around the track) counts forward.
      {1, 0, 0, 1},
  };
  for (const row& c : cases)
    EXPECT_EQ(coverDirection(c.n, c.at, c.p), c.dir) << "n " << c.n << " at " << c.at << " from " << c.p;
}

TEST(CoverRules, ThrowsPastTheirThresholdsOnly) {
  // A drag throws past 0.4 of the size, a swipe past 0.3; on it, it stays.
  EXPECT_EQ(dragThrow(-160, 400), 0);
  EXPECT_EQ(dragThrow(-160.5, 400), 1);
  EXPECT_EQ(dragThrow(160, 400), 0);
  EXPECT_EQ(dragThrow(161, 400), -1);
  EXPECT_EQ(letSwipeGo(-120, 400), 0);
  EXPECT_EQ(letSwipeGo(-121, 400), 1);
  EXPECT_EQ(letSwipeGo(121, 400), -1);
}

TEST(CoverRules, ThePoseTiltsInPerspectiveOnlyPastATwentiethOfADegree) {
  // Flat: a plain scale about the centre.
  const QMatrix4x4 flat = coverPose(400, 400, 0.5, 0.03, 0.01);
  EXPECT_EQ(flat.map(QPointF(0, 0)), QPointF(100, 100));
  // Tilted about the vertical axis toward the right: the right edge
  // recedes and shrinks, the left edge comes nearer and grows.
  const QMatrix4x4 tilted = coverPose(400, 400, 1, 10, 0);
  const QPointF right = tilted.map(QPointF(400, 0)), left = tilted.map(QPointF(0, 0));
  EXPECT_LT(right.x(), 400);
  EXPECT_GT(right.y(), 0);
  EXPECT_LT(left.y(), 0);
  // 900 px away: the right edge, 200 px out, moves 200·sin 10° back.
  const double z = 200 * std::sin(10 * M_PI / 180);
  EXPECT_NEAR(right.y(), 200 - 200 / (1 + z / 900), 0.01);
}

// The main window with now playing open over a queue of tone songs, its
// covers' timers on the test's clock.
struct CoverTest : RootViewTest {
  std::multimap<nanoseconds, std::function<void()>> timers;
  nanoseconds clockNow{0};
  std::string coverFile;

  void SetUp() override {
    RootViewTest::SetUp();
    app->setRunLater([this](nanoseconds d, std::function<void()> f) { timers.emplace(clockNow + d, std::move(f)); });
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->contentItem()->width() == 1180 && win->contentItem()->height() == 780; }));
    coverFile = (root / "cover.png").string();
    QImage img(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < 600; x++) img.setPixelColor(x, y, QColor(40 + x / 4, 60 + y / 5, 150));
    img.save(QString::fromStdString(coverFile));
  }
  void TearDown() override {
    kit::Kit::instance()->setReduceMotion(false);
    RootViewTest::TearDown();
  }
  void advance(nanoseconds d) {
    const nanoseconds end = clockNow + d;
    while (!timers.empty() && timers.begin()->first <= end) {
      auto f = std::move(timers.begin()->second);
      clockNow = timers.begin()->first;
      timers.erase(timers.begin());
      f();
    }
    clockNow = end;
  }

  music::Track track(const std::string& id, bool art = true) const {
    music::Track t;
    t.ID = id;
    t.Source = "fake";
    t.Name = "Song " + id;
    if (art) t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(coverFile)).toString().toStdString();
    return t;
  }
  // Plays the tracks from `at` and opens now playing on it.
  void openOn(std::vector<music::Track> list, int at = 0) {
    app->pl()->PlayQueue(list, at);
    const std::string id = list[at].ID;
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && card() != nullptr; }));
    QTest::qWait(50);
  }
  NpCoverState* state() { return NpCoverState::of(*app); }
  QQuickItem* cover() { return find("npCover"); }
  QQuickItem* card() {
    QQuickItem* c = cover();
    return c ? c->property("current").value<QQuickItem*>() : nullptr;
  }
  double shownX(QQuickItem* c) { return c->property("shownX").toDouble(); }
  double size() { return cover()->width(); }
  QPoint centre() { return cover()->mapToScene(QPointF(cover()->width() / 2, cover()->height() / 2)).toPoint(); }
  std::string playing() { return app->ps()->track() ? app->ps()->track()->ID : ""; }

  // Drags the cover from its centre by dx px and lets go, on a still clock.
  void drag(double dx) {
    const QPoint c = centre();
    QTest::mousePress(win, Qt::LeftButton, {}, c);
    for (int i = 1; i <= 4; i++) QTest::mouseMove(win, c + QPoint(static_cast<int>(std::lround(dx * i / 4)), 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, c + QPoint(static_cast<int>(std::lround(dx)), 0));
  }
  // A touchpad scroll over the cover; whether something took it.
  bool scroll(double dx, double dy) {
    const QPointF at = centre();
    QWheelEvent ev(at, win->mapToGlobal(at), QPoint(static_cast<int>(dx), static_cast<int>(dy)),
                   QPoint(static_cast<int>(dx), static_cast<int>(dy)), Qt::NoButton, Qt::NoModifier,
                   Qt::ScrollUpdate, false);
    QGuiApplication::sendEvent(win, &ev);
    return ev.isAccepted();
  }
};

TEST_F(CoverTest, ADragPastFourTenthsThrowsAndTheNextCoverComesFromTheOtherSide) {
  openOn({track("a"), track("b"), track("c")});
  QQuickItem* first = card();
  // On the threshold: it springs back and the track stays.
  const double edge = std::floor(0.4 * size());
  drag(-edge);
  EXPECT_TRUE(until([&] { return std::fabs(shownX(first)) < 0.5 && first->property("posX").toDouble() == 0; }));
  EXPECT_EQ(playing(), "a");
  EXPECT_EQ(card(), first);

  // Past it: thrown to the left, and the player moves on.
  drag(-edge - 4);
  ASSERT_TRUE(until([&] { return playing() == "b"; }));
  ASSERT_TRUE(until([&] { return card() != first && card() != nullptr; }));
  QQuickItem* second = card();
  EXPECT_EQ(second->property("coverKey").toString(), state()->key());
  EXPECT_TRUE(state()->key().startsWith("b"));
  // It enters from the right, a full flight away, and settles.
  EXPECT_DOUBLE_EQ(second->property("styleX").toDouble(), 1.5 * size());
  EXPECT_TRUE(state()->wasFlung());
  EXPECT_EQ(state()->enter(), 0);
  QPointer<QQuickItem> gone = first;
  EXPECT_TRUE(until([&] { return gone.isNull(); }));
  EXPECT_TRUE(until([&] { return second->property("p").toDouble() == 1 && second->opacity() == 1; }));
}

TEST_F(CoverTest, ATrackChangeSlidesTheCoversTheWayTheOrderWent) {
  openOn({track("a"), track("b"), track("c")}, 2);
  QQuickItem* last = card();
  // From the last to the first of three: forward, entering from the right.
  app->pl()->Jump(0);
  ASSERT_TRUE(until([&] { return card() != last; }));
  EXPECT_EQ(state()->dir(), 1);
  EXPECT_FALSE(state()->wasFlung());
  EXPECT_DOUBLE_EQ(card()->property("styleX").toDouble(), size() / 2);
  EXPECT_DOUBLE_EQ(card()->property("styleScale").toDouble(), 0.92);
  // The leaving cover heads left.
  EXPECT_DOUBLE_EQ(last->property("styleX").toDouble(), -size() / 2);
  QQuickItem* first = card();
  // And back again: backward, from the left.
  app->pl()->Jump(2);
  ASSERT_TRUE(until([&] { return card() != first; }));
  EXPECT_EQ(state()->dir(), -1);
  EXPECT_DOUBLE_EQ(card()->property("styleX").toDouble(), -size() / 2);
}

TEST_F(CoverTest, AThrowInAOneTrackQueueBringsTheCoverBack) {
  openOn({track("solo")});
  QQuickItem* first = card();
  const int gen = state()->gen();
  drag(0.5 * size());  // toward the previous track
  ASSERT_TRUE(until([&] { return card() != first; }));
  EXPECT_EQ(playing(), "solo");
  EXPECT_EQ(state()->gen(), gen + 1);
  QQuickItem* again = card();
  EXPECT_DOUBLE_EQ(again->property("styleX").toDouble(), -1.5 * size());
  EXPECT_TRUE(until([&] { return again->property("p").toDouble() == 1 && again->opacity() == 1; }));
  EXPECT_NEAR(shownX(again), 0, 0.5);
}

TEST_F(CoverTest, ATouchpadSwipeEndsAfter140msAndThrowsOnlyPastThreeTenths) {
  openOn({track("a"), track("b")});
  QQuickItem* c = card();
  const double third = std::floor(0.3 * size());
  // Fingers to the left by three tenths, in two steps.
  EXPECT_TRUE(scroll(-(third - 10), 0));
  EXPECT_TRUE(scroll(-10, 0));
  EXPECT_DOUBLE_EQ(c->property("posX").toDouble(), -third);
  EXPECT_DOUBLE_EQ(state()->swipe(), -third);
  advance(139ms);
  EXPECT_DOUBLE_EQ(c->property("posX").toDouble(), -third);
  advance(1ms);
  EXPECT_EQ(c->property("posX").toDouble(), 0);
  EXPECT_TRUE(state()->decided());
  EXPECT_TRUE(until([&] { return std::fabs(shownX(c)) < 0.5; }));
  EXPECT_EQ(playing(), "a");

  // Past half the size the rubber band holds it back; let go, it flies.
  for (int i = 0; i < 4; i++) EXPECT_TRUE(scroll(-0.2 * size(), 0));
  EXPECT_GT(c->property("posX").toDouble(), -0.8 * size());
  EXPECT_LT(c->property("posX").toDouble(), -0.5 * size());
  advance(140ms);
  EXPECT_TRUE(until([&] { return playing() == "b"; }));
}

TEST_F(CoverTest, AVerticalScrollIsLeftToThePageAndAMouseWheelToo) {
  openOn({track("a"), track("b")});
  QQuickItem* c = card();
  EXPECT_FALSE(scroll(-10, -40));
  EXPECT_FALSE(scroll(-30, 30));  // as vertical as horizontal
  EXPECT_EQ(state()->swipe(), 0);
  // A wheel with notches only.
  const QPointF at = centre();
  QWheelEvent wheel(at, win->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(win, &wheel);
  EXPECT_FALSE(wheel.isAccepted());
  EXPECT_EQ(c->property("posX").toDouble(), 0);
  // Once a swipe has begun, a vertical step belongs to it.
  EXPECT_TRUE(scroll(-20, 0));
  EXPECT_TRUE(scroll(-5, -30));
}

TEST_F(CoverTest, UnderThePointerItLiftsAndTiltsButNotUnderReducedMotion) {
  openOn({track("a")});
  QQuickItem* c = card();
  auto* tiltX = item<kit::MotionValue>(c, "tiltX");
  auto* tiltY = item<kit::MotionValue>(c, "tiltY");
  auto* lift = item<kit::MotionValue>(c, "lift");
  ASSERT_TRUE(tiltX && tiltY && lift);
  const QPoint corner = cover()->mapToScene(QPointF(size() * 0.9, size() * 0.85)).toPoint();
  // A hover can be lost on a loaded machine: move again until it takes.
  int nudge = 0;
  const auto hoverCorner = [&] {
    QTest::mouseMove(win, corner + QPoint(nudge++ % 2, 0));
    return QTest::qWaitFor([&] { return lift->value().toDouble() == 1; }, 1000);
  };
  ASSERT_TRUE(until(hoverCorner));
  EXPECT_GT(tiltX->target().toDouble(), 5);
  EXPECT_LT(tiltY->target().toDouble(), -4);
  EXPECT_NE(find("glow"), nullptr);
  EXPECT_TRUE(item(c, "glow")->property("active").toBool());
  QTest::qWait(700);
  testing::shoot(win, "cover", "tilted");

  QTest::mouseMove(win, QPoint(5, 300));
  EXPECT_TRUE(until([&] { return lift->value().toDouble() == 0 && tiltX->atRest() && tiltY->atRest(); }));
  EXPECT_FALSE(item(c, "glow")->property("active").toBool());

  kit::Kit::instance()->setReduceMotion(true);
  ASSERT_TRUE(until(hoverCorner));
  EXPECT_EQ(tiltX->value().toDouble(), 0);
  EXPECT_EQ(tiltY->value().toDouble(), 0);
  EXPECT_TRUE(item(c, "glow")->property("active").toBool());
}

TEST_F(CoverTest, ATrackWithoutArtShowsTheGradientBoxAndAPausedCoverShrinks) {
  openOn({track("plain", false)});
  QQuickItem* c = card();
  EXPECT_TRUE(item(c, "noArt")->isVisible());
  EXPECT_FALSE(item(c, "picture")->isVisible());
  auto* scale = item<kit::MotionValue>(c, "scale");
  EXPECT_TRUE(until([&] { return scale->value().toDouble() == 1; }));
  app->pl()->TogglePlay();
  EXPECT_TRUE(until([&] { return scale->value().toDouble() == 0.88; }));
  testing::shoot(win, "cover", "no-art");
}

TEST_F(CoverTest, ScreenshotMidThrow) {
  openOn({track("a"), track("b")});
  const QPoint c = centre();
  QTest::mousePress(win, Qt::LeftButton, {}, c);
  for (int i = 1; i <= 6; i++) QTest::mouseMove(win, c - QPoint(static_cast<int>(0.06 * size() * i), 0));
  QTest::qWait(400);
  testing::shoot(win, "cover", "mid-throw");
  QTest::mouseRelease(win, Qt::LeftButton, {}, c - QPoint(static_cast<int>(0.36 * size()), 0));
}

}  // namespace
}  // namespace vozo::app::testing
