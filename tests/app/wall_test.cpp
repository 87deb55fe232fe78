#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/core/frame_clock.h"
#include "app/kit/art_image.h"
#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "view_timers.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "app/views/nowplaying/wall.h"
#include "app/views/nowplaying/wall_plane.h"
#include "app/views/nowplaying/wall_state.h"
#include "app/views/nowplaying/wall_strip.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// The wall's own margins: under the frosted strip, over the bar.
constexpr double kTop = 72, kBottom = 112, kFrost = 72;

struct layCase {
  const char* name;
  int n;
  double w, h;
  int cols, rows;
  QRectF bounds;
};

TEST(WallLayout, ColumnsRowsAndTheRangeTheGridMayMove) {
  // 1180 wide leaves room for 8 columns, 1600 for 12 and 500 for 3.
  const std::vector<layCase> cases = {
      {"one track: centred, at the top margin", 1, 1180, 542, 1, 1, QRectF(534, 72, 0, 0)},
      {"10 with room for 12: one row", 10, 1600, 542, 10, 1, QRectF(177, 72, 0, 0)},
      {"10 with room for 3: 5 wide, movable sideways", 10, 500, 542, 5, 2, QRectF(-164, 72, 212, 0)},
      {"40 with room for 8: 10 by 4, movable both ways", 40, 1180, 542, 10, 4, QRectF(-114, -60, 162, 132)},
      {"100: 16 by 7", 100, 1180, 542, 16, 7, QRectF(-870, -438, 918, 510)},
      {"an empty queue", 0, 1180, 542, 1, 0, QRectF(534, 72, 0, 0)},
  };
  for (const layCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wallLayout l = layWall(c.n, c.w, c.h, kTop, kBottom);
    EXPECT_EQ(l.cols, c.cols);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.bounds, c.bounds);
  }
}

TEST(WallLayout, CentringIsClampedToTheRange) {
  const wallLayout l = layWall(40, 1180, 542, kTop, kBottom);
  struct centreCase {
    int index;
    QPointF at;
  };
  // The middle of the free band is y = (542 + 72 − 112) / 2 = 251.
  const std::vector<centreCase> cases = {
      {14, QPointF(590 - 4 * 126 - 56, 251 - 126 - 56)},  // inside the range
      {0, QPointF(48, 72)},                               // the top left corner
      {39, QPointF(-114, -60)},                           // the bottom right corner
  };
  for (const centreCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(l.centre(c.index, 1180, 542, kTop, kBottom), c.at);
  }
  EXPECT_TRUE(l.shows(14, l.centre(14, 1180, 542, kTop, kBottom), 1180, 542, kTop, kBottom));
  EXPECT_FALSE(l.shows(39, l.centre(14, 1180, 542, kTop, kBottom), 1180, 542, kTop, kBottom));
}

TEST(WallLayout, HitTestFindsTilesAndNothingElse) {
  const wallLayout l = layWall(37, 1180, 542, kTop, kBottom);  // 10 columns, 4 rows
  struct hitCase {
    const char* name;
    QPointF p;
    QPointF origin;
    double sway0;
    int index;
  };
  const std::vector<hitCase> cases = {
      {"a tile", {10, 10}, {0, 72}, 0, 0},
      {"row 1, column 3", {3 * 126 + 100, 126 + 5}, {0, 72}, 0, 13},
      {"the gap between rows", {10, 120}, {0, 72}, 0, -1},
      {"the gap between columns", {120, 10}, {0, 72}, 0, -1},
      {"the top half of the frost band", {10, 10}, {0, 20}, 0, -1},
      {"just below it", {10, 17}, {0, 20}, 0, 0},
      {"under the bar", {10, 3 * 126 + 10}, {0, 72}, 0, -1},
      {"past the last track", {7 * 126 + 10, 3 * 126 + 10}, {0, -300}, 0, -1},
      {"the last track", {6 * 126 + 10, 3 * 126 + 10}, {0, -300}, 0, 36},
      {"left of the plane", {-1, 10}, {0, 72}, 0, -1},
      {"a swayed row, left of its first tile", {10, 10}, {0, 72}, 30, -1},
      {"a swayed row, its first tile", {130, 10}, {0, 72}, 30, 0},
      {"a swayed row, its gap", {150, 10}, {0, 72}, 30, -1},
      {"an unswayed row under a swayed one", {150, 136}, {0, 72}, 30, 11},
  };
  for (const hitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sway = [&](int row) { return row == 0 ? c.sway0 : 0.0; };
    EXPECT_EQ(wallHit(l, 37, c.p, c.origin, 542, kBottom, kFrost, sway), c.index);
  }
}

TEST(WallLayout, OnlyRowsAndColumnsInViewAreBuilt) {
  const wallLayout l = layWall(100, 1180, 542, kTop, kBottom);  // 16 by 7
  // At the origin: rows 0 to 4 (542 / 126), columns 0 to 9 with the sway's slack.
  EXPECT_EQ(wallRowsShown(l, {0, 0}, 542, kFrost), (wallSpan{0, 4}));
  EXPECT_EQ(wallColsShown(l, {0, 0}, 1180), (wallSpan{0, 9}));
  // Row 1's bottom edge at 126 − 200 + 112 = 38 stays; row 0's at −88 goes.
  EXPECT_EQ(wallRowsShown(l, {0, -200}, 542, kFrost), (wallSpan{1, 5}));
  // A bottom edge less than 7.2 below the top leaves the row out.
  EXPECT_EQ(wallRowsShown(l, {0, -231}, 542, kFrost), (wallSpan{2, 6}));
  EXPECT_EQ(wallColsShown(l, {-800, 0}, 1180), (wallSpan{6, 15}));
}

TEST(WallLayout, NeighbouringRowsSwayOppositeAndFlipEverySevenSeconds) {
  struct swayCase {
    const char* name;
    int row;
    nanoseconds unix;
    double target;
    nanoseconds wait;
  };
  const std::vector<swayCase> cases = {
      {"row 0 in an even period", 0, 70s + 2s, 36, 5s},
      {"row 1 beside it", 1, 70s + 2s, -36, 5s},
      {"row 2", 2, 70s + 2s, 36, 5s},
      {"row 0 just before the boundary", 0, 70s - 1ns, -36, 1ns},
      {"row 0 at the boundary", 0, 70s, 36, 7s},
      {"row 1 at the boundary", 1, 70s, -36, 7s},
  };
  for (const swayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const swayStep s = rowSwayTarget(c.row, c.unix);
    EXPECT_EQ(s.target, c.target);
    EXPECT_EQ(s.wait, c.wait);
  }
}

TEST(WallLayout, PaneMeasuresFollowTheWindowHeight) {
  struct paneCase {
    double h, card, top, cover;
  };
  for (const paneCase& c : std::vector<paneCase>{{500, 200, 238, 152}, {780, 280.8, 318.8, 232.8},
                                                 {1000, 320, 358, 272}}) {
    SCOPED_TRACE(c.h);
    const wallPaneSizes s = wallPaneFor(c.h);
    EXPECT_DOUBLE_EQ(s.card, c.card);
    EXPECT_DOUBLE_EQ(s.wallTop, c.top);
    EXPECT_DOUBLE_EQ(s.cover, c.cover);
  }
  // The strips' profiles: the frost full over its top tenth and gone by
  // 85 %; the foot clear at its top and 70 % from 90 % down.
  EXPECT_EQ(wallFrostAlpha(0.05), 1);
  EXPECT_EQ(wallFrostAlpha(0.85), 0);
  EXPECT_EQ(wallFootAlpha(0), 0);
  EXPECT_DOUBLE_EQ(wallFootAlpha(0.95), 0.7);
}

TEST(WallLayout, NumbersLeavingTheRunHandTheirSlotsToThoseEntering) {
  WallRange range;
  QAbstractItemModelTester tester(&range, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<std::string> log;
  QObject::connect(&range, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
    log.push_back("+" + std::to_string(a) + ".." + std::to_string(b));
  });
  QObject::connect(&range, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
    log.push_back("-" + std::to_string(a) + ".." + std::to_string(b));
  });
  QObject::connect(&range, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex&) {
    log.push_back("~" + std::to_string(a.row()));
  });
  // Each slot's number, negative while hidden.
  const auto slots = [&] {
    std::vector<int> v;
    for (int i = 0; i < range.rowCount(); ++i) {
      const int n = range.data(range.index(i), WallRange::Number).toInt();
      v.push_back(range.data(range.index(i), WallRange::Shown).toBool() ? n : -n);
    }
    return v;
  };
  struct step {
    wallSpan span;
    std::vector<int> slots;
    std::vector<std::string> log;
  };
  const step steps[] = {
      {{2, 5}, {2, 3, 4, 5}, {"+0..3"}},
      // 2 leaves and 6 takes its slot; 7 needs a new one.
      {{3, 7}, {6, 3, 4, 5, 7}, {"~0", "+4..4"}},
      // 1 and 2 take the slots of 6 and 5; 7 stays as the one hidden spare.
      {{1, 4}, {1, 3, 4, 2, -7}, {"~0", "~3", "~4"}},
      // 7 comes back to its own slot, unchanged but shown.
      {{1, 5}, {1, 3, 4, 2, 5}, {"~4"}},
      // No overlap: renumbered, and hidden slots beyond one spare go.
      {{20, 21}, {20, 21, -4}, {"~0", "~1", "~2", "~3", "~4", "-4..4", "-3..3"}},
      {{0, -1}, {-20}, {"~0", "~1", "-2..2", "-1..1"}},
  };
  for (const step& s : steps) {
    log.clear();
    range.set(s.span);
    EXPECT_EQ(slots(), s.slots) << s.span.first << ".." << s.span.last;
    EXPECT_EQ(log, s.log) << s.span.first << ".." << s.span.last;
  }
}

// The main window at 1180 × 780 over a queue of 40 songs of tone, each with
// a cover of its own in the artwork cache, the views' timers and the sway's
// Unix time on the test's clock.
struct WallWindow : AppFixture, viewTimers {
  nanoseconds unixBase = 1'699'999'996s;  // 2 s into an even 7-second period
  QQuickWindow* win = nullptr;
  std::vector<std::string> covers;

  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(600));
    hook(*app);
    app->ready();
    app->sources()->add(std::make_shared<vozo::testing::FakeSource>("fake", std::set<std::string>{}));
    WallState::init(*app)->unixNow = [this] { return unixBase + viewNow; };
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->contentItem()->width() == 1180 && win->contentItem()->height() == 780; }));
    for (int i = 0; i < 40; ++i) {
      const std::string path = (root / ("cover" + std::to_string(i) + ".png")).string();
      QImage img(240, 240, QImage::Format_RGB32);
      QPainter p(&img);
      QLinearGradient g(0, 0, 240, 240);
      g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 150, 230));
      g.setColorAt(1, QColor::fromHsv((i * 37 + 70) % 360, 200, 120));
      p.fillRect(img.rect(), g);
      p.end();
      img.save(QString::fromStdString(path));
      covers.push_back(path);
    }
  }
  void TearDown() override {
    kit::Kit::instance()->setReduceMotion(false);
    AppFixture::TearDown();
  }

  std::vector<music::Track> queue(int n = 40) const {
    std::vector<music::Track> out;
    for (int i = 0; i < n; ++i) {
      music::Track t;
      t.ID = "t" + std::to_string(i);
      t.Source = "fake";
      t.Name = "Song " + std::to_string(i);
      music::Artist a;
      a.Name = "Artist " + std::to_string(i % 7);
      t.Artists = {a};
      t.Album.Name = "Album " + std::to_string(i / 4);
      t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(covers[i % covers.size()])).toString().toStdString();
      t.Duration = 600'000;
      out.push_back(t);
    }
    return out;
  }
  // Plays the queue from `at` and opens the Wall pane.
  void openAt(int at, std::vector<music::Track> q = {}) {
    if (q.empty()) q = queue();
    app->pl()->PlayQueue(q, at);
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == q[at].ID; }));
    app->nowPlaying()->setPane(6);
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && plane() != nullptr && plane()->current() == at; }));
  }
  void jump(int index) {
    app->pl()->Jump(index);
    ASSERT_TRUE(until([&] { return plane()->current() == index; }));
  }
  void pause() {
    if (app->pl()->Playing()) app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  }

  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // Every item under the window's content, through the item tree.
  std::vector<QQuickItem*> items(const QString& prefix) {
    std::vector<QQuickItem*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
      if (i->objectName().startsWith(prefix)) out.push_back(i);
      for (QQuickItem* c : i->childItems()) walk(c);
    };
    walk(win->contentItem());
    return out;
  }
  WallPlane* plane() { return item<WallPlane>(win->contentItem(), "wall-plane"); }
  WallState* st() { return WallState::init(*app); }
  QPointF centre(int i) {
    const wallLayout& l = plane()->layout();
    return l.centre(i, plane()->areaWidth(), plane()->areaHeight(), kTop, kBottom);
  }
  // The middle of a tile in the window, as it shows now.
  QPoint tileAt(int i) {
    QQuickItem* tile = find(("wall-tile-" + std::to_string(i)).c_str());
    EXPECT_NE(tile, nullptr) << i;
    return tile ? tile->mapToScene({56, 56}).toPoint() : QPoint();
  }
  QQuickItem* tile(int i) { return find(("wall-tile-" + std::to_string(i)).c_str()); }
  void wheel(QPoint at, QPoint angle, QPoint pixels = {}) {
    QWheelEvent e(at, win->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win, &e);
  }
  std::vector<kit::MotionValue*> sways() {
    std::vector<kit::MotionValue*> out;
    for (QQuickItem* a : items("sway"))
      if (auto* s = qobject_cast<kit::MotionValue*>(a)) out.push_back(s);
    return out;
  }
  // Waits for the row sways to rest at 0 (paused); they move at the ticks of
  // the frame clock, which runs on the test's clock.
  bool still() {
    return until([&] {
      advance(FrameClock::kFrame);
      for (kit::MotionValue* a : sways())
        if (!a->atRest() || a->value().toDouble() != 0) return false;
      return true;
    });
  }
  void shot(const char* name) {
    QTest::qWait(80);
    testing::shoot(win, "wall", name);
  }
};

TEST_F(WallWindow, EnteringCentresAtOnceAndOnlyAHiddenSongGlides) {
  st()->setPan({5, 5});  // left from an earlier visit
  ASSERT_NO_FATAL_FAILURE(openAt(14));
  WallPlane* p = plane();
  EXPECT_EQ(st()->pan(), QPointF());
  EXPECT_EQ(st()->shown(), centre(14));
  EXPECT_EQ(st()->off(), centre(14));
  EXPECT_EQ(st()->track(), QString::fromStdString(std::string("fake") + '\0' + "t14"));
  EXPECT_EQ(p->origin(), centre(14));

  // A neighbour is in view: nothing moves.
  ASSERT_NO_FATAL_FAILURE(jump(15));
  EXPECT_EQ(st()->off(), centre(14));
  EXPECT_EQ(st()->shown(), centre(14));

  // The last tile is out of view: the grid glides to it, not at once,
  // passing through offsets between the two.
  int between = 0;
  QMetaObject::Connection watch = QObject::connect(st(), &WallState::shownChanged, [&] {
    if (st()->shown() != centre(14) && st()->shown() != centre(39)) ++between;
  });
  ASSERT_NO_FATAL_FAILURE(jump(39));
  EXPECT_EQ(st()->off(), centre(39));
  EXPECT_TRUE(until([&] { return st()->shown() == centre(39); }));
  QObject::disconnect(watch);
  EXPECT_GT(between, 0);

  // Leaving the pane forgets the song, so coming back centres afresh.
  app->nowPlaying()->setPane(1);
  ASSERT_TRUE(until([&] { return plane() == nullptr; }));
  EXPECT_TRUE(st()->track().isEmpty());
}

TEST_F(WallWindow, TheWheelStopsAGlideAndStaysAtTheEdge) {
  ASSERT_NO_FATAL_FAILURE(openAt(0));
  pause();
  // Index 0 sits at the top left corner of the range: up and left go nowhere.
  const QPointF start = plane()->origin();
  ASSERT_EQ(start, QPointF(48, 72));
  const QPoint over(600, 500);
  wheel(over, {0, 120});
  wheel(over, {120, 0});
  EXPECT_EQ(plane()->origin(), start);
  EXPECT_EQ(st()->pan(), QPointF());
  // A notch down moves the grid up by 60.
  wheel(over, {0, -120});
  EXPECT_EQ(plane()->origin(), start - QPointF(0, 60));
  EXPECT_EQ(st()->pan(), QPointF(0, -60));
  // A touchpad's pixels move it by as much, clamped at the range's end.
  wheel(over, {0, -1000}, {0, -1000});
  EXPECT_EQ(plane()->origin().y(), plane()->layout().bounds.top());

  // A song far off starts a glide; a wheel step stops it where it is.
  ASSERT_NO_FATAL_FAILURE(jump(39));
  ASSERT_TRUE(until([&] { return st()->shown() != st()->off(); }));
  QTest::qWait(60);
  wheel(over, {0, -120});
  const QPointF stopped = st()->shown();
  EXPECT_EQ(st()->off(), stopped);
  QTest::qWait(200);
  EXPECT_EQ(st()->shown(), stopped);
}

TEST_F(WallWindow, ClicksPlayOtherTilesAndADragIsNoClick) {
  auto q = queue();
  q[16].Unavailable = true;
  ASSERT_NO_FATAL_FAILURE(openAt(14, q));
  pause();
  ASSERT_TRUE(still());
  WallPlane* p = plane();

  // Hover shows the caption and the pointing hand.
  QTest::mouseMove(win, tileAt(15));
  ASSERT_TRUE(until([&] { return p->hoverIndex() == 15; }));
  EXPECT_NE(find("caption"), nullptr);
  EXPECT_EQ(p->cursor().shape(), Qt::PointingHandCursor);

  // Pressing shrinks the hovered tile; releasing grows it back to 1.04.
  QTest::mousePress(win, Qt::LeftButton, {}, tileAt(15));
  EXPECT_TRUE(until([&] { return std::abs(tile(15)->scale() - 0.96) < 0.002; }));
  // A drag from there moves the wall, drops the hover and plays nothing.
  const QPoint from = tileAt(15);
  QTest::mouseMove(win, from + QPoint(-30, 0));
  QTest::mouseMove(win, from + QPoint(-60, -20));
  EXPECT_TRUE(p->dragging());
  EXPECT_EQ(p->hoverIndex(), -1);
  EXPECT_EQ(st()->off(), centre(14) + QPointF(-60, -20));
  QTest::mouseRelease(win, Qt::LeftButton, {}, from + QPoint(-60, -20));
  EXPECT_FALSE(p->dragging());
  EXPECT_EQ(p->current(), 14);

  struct clickCase {
    const char* name;
    std::function<QPoint()> at;
  };
  const std::vector<clickCase> nothing = {
      {"the current tile", [&] { return tileAt(14); }},
      {"an unavailable song", [&] { return tileAt(16); }},
      {"the gap between tiles", [&] { return tileAt(14) + QPoint(63, 0); }},
  };
  for (const clickCase& c : nothing) {
    SCOPED_TRACE(c.name);
    QTest::mouseClick(win, Qt::LeftButton, {}, c.at());
    QTest::qWait(100);
    EXPECT_EQ(app->ps()->track()->ID, "t14");
  }
  // The current tile stays large whatever the pointer does.
  QTest::mousePress(win, Qt::LeftButton, {}, tileAt(14));
  QTest::qWait(50);
  EXPECT_NEAR(tile(14)->scale(), 1.08, 0.002);
  QTest::mouseRelease(win, Qt::LeftButton, {}, tileAt(14));

  // Another tile plays.
  QTest::mouseClick(win, Qt::LeftButton, {}, tileAt(17));
  EXPECT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == "t17"; }));
  EXPECT_EQ(p->current(), 17);
}

TEST_F(WallWindow, AnotherQueueOfTheSameLengthFromTheSameSongShowsItsOwnTiles) {
  ASSERT_NO_FATAL_FAILURE(openAt(0));
  auto b = queue();
  for (size_t i = 0; i < b.size(); i++) {
    b[i].ID = "b" + std::to_string(i);
    b[i].Name = "B " + std::to_string(i);
  }
  app->pl()->PlayQueue(b, 0);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == "b0"; }));
  for (int i : {0, 1, 5}) {
    EXPECT_TRUE(until([&] {
      return tile(i) && tile(i)->property("track").toMap().value("name").toString() == QString::fromStdString(b[i].Name);
    })) << i;
  }
}

TEST_F(WallWindow, RowsSwayWhilePlayingAndComeBackOnPause) {
  ASSERT_NO_FATAL_FAILURE(openAt(14));
  ASSERT_TRUE(plane()->swaying());
  std::vector<kit::MotionValue*> rows = sways();
  ASSERT_GE(rows.size(), 3u);
  // 2 s into an even period: even rows lean right, odd rows left.
  std::map<int, double> targets;
  for (QQuickItem* row : items("wallRow")) {
    auto* a = item<kit::MotionValue>(row, "sway");
    targets[row->property("n").toInt()] = a->target().toDouble();
  }
  for (const auto& [row, target] : targets) EXPECT_EQ(target, row % 2 == 0 ? 36 : -36) << row;
  // At the boundary, 5 s on, every row turns.
  advance(5s);
  for (QQuickItem* row : items("wallRow")) {
    const int n = row->property("n").toInt();
    EXPECT_EQ(item<kit::MotionValue>(row, "sway")->target().toDouble(), n % 2 == 0 ? -36 : 36) << n;
  }
  // Pausing springs every row back to 0 and arms no further turn.
  pause();
  EXPECT_FALSE(plane()->swaying());
  EXPECT_TRUE(still());
  advance(7s);
  for (kit::MotionValue* a : sways()) EXPECT_EQ(a->target().toDouble(), 0);

  // Under reduced motion playing sways nothing.
  kit::Kit::instance()->setReduceMotion(true);
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  EXPECT_FALSE(plane()->swaying());
  for (kit::MotionValue* a : sways()) EXPECT_EQ(a->value().toDouble(), 0);
}

// The rows sway at the ticks of the views' one frame clock and only then:
// while it stands the playing wall comes to rest and stays so, the window
// drawing no frame but for the time played turning over.
TEST_F(WallWindow, RowsSwayOnlyAtTheFrameClocksTicks) {
  ASSERT_NO_FATAL_FAILURE(openAt(14));
  ASSERT_TRUE(plane()->swaying());
  // The pointer rests off the wall, so no tile grows under it as rows pass.
  QTest::mouseMove(win, QPoint(5, 5));
  // At the turn of the period every row sets off the other way.
  advance(5s);
  std::vector<kit::MotionValue*> rows;
  for (QQuickItem* row : items("wallRow"))
    if (row->isVisible()) rows.push_back(item<kit::MotionValue>(row, "sway"));
  ASSERT_GE(rows.size(), 3u);
  for (kit::MotionValue* a : rows) ASSERT_TRUE(a->paced() && !a->atRest());
  const auto values = [&] {
    std::vector<double> v;
    for (kit::MotionValue* a : rows) v.push_back(a->value().toDouble());
    return v;
  };
  int frames = 0;
  QElapsedTimer sinceFrame;
  sinceFrame.start();
  const ScopedConnection swaps(QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
    frames++;
    sinceFrame.restart();
  }));
  // The entrance and the covers settle; then nothing moves. A loaded
  // machine can leave a gap between two covers' arrivals, so the covers
  // are waited for before the quiet.
  ASSERT_TRUE(until([&] {
    for (QQuickItem* t : items("wall-tile-")) {
      auto* cover = t->isVisible() ? item<kit::ArtImage>(t, "cover") : nullptr;
      if (cover && (!cover->loaded() || cover->fading())) return false;
    }
    return app->nowPlaying()->t() >= 1;
  }));
  ASSERT_TRUE(until([&] { return sinceFrame.elapsed() > 300; }, 10000)) << frames << " frames and no rest";
  frames = 0;
  const std::vector<double> before = values();
  const auto from = app->pl()->Position();
  QTest::qWait(1000);
  const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(app->pl()->Position() - from).count()) + 1;
  EXPECT_EQ(values(), before);
  EXPECT_LE(frames, seconds + 1);

  // Its ticks move them on.
  FrameClock& clock = FrameClock::of(*app);
  const int ticks = clock.ticks;
  advance(250ms);
  EXPECT_GT(clock.ticks, ticks);
  EXPECT_TRUE(until([&] { return values() != before; }));

  // Each step of the clock draws one frame. The frost over the rows retakes
  // its blurred picture of them only every few steps, since each picture
  // costs a second frame; a frost that followed every move drew two a step.
  ASSERT_TRUE(until([&] { return sinceFrame.elapsed() > 300; }, 10000));
  frames = 0;
  const auto playedFrom = app->pl()->Position();
  const int steps = 16;
  const nanoseconds step = 125ms;
  for (int i = 0; i < steps; ++i) {
    const int drawn = frames;
    advance(step);
    ASSERT_TRUE(until([&] { return frames > drawn; }));
    QTest::qWait(120);
    EXPECT_EQ(plane()->hoverIndex(), -1);
  }
  const int turns =
      int(std::chrono::duration_cast<std::chrono::seconds>(app->pl()->Position() - playedFrom).count()) + 1;
  const int retakes = int((steps * step) / WallPlane::kRetake) + 1;
  EXPECT_LE(frames, steps + retakes + turns);
}

TEST_F(WallWindow, OnlyTilesInViewShowAndOneThatLeavesIsKeptHidden) {
  ASSERT_NO_FATAL_FAILURE(openAt(0));
  WallPlane* p = plane();
  const auto shown = [&] {
    size_t n = 0;
    for (QQuickItem* t : items("wall-tile-")) n += t->isVisible();
    return n;
  };
  // 461.2 px of area: all 4 rows; 1180 px: all 10 columns.
  EXPECT_EQ(shown(), 40u);
  EXPECT_EQ(items("wall-tile-").size(), 40u);
  wheel({600, 500}, {0, -120});
  wheel({600, 500}, {0, -120});
  // Row 0's bottom edge is at 72 − 120 + 112 = 64: it stays.
  EXPECT_EQ(p->origin().y(), -48);
  EXPECT_EQ(shown(), 40u);
  // At 4 px it is under the frost band's top tenth: its ten tiles hide,
  // and are neither destroyed nor joined by others.
  QQuickItem* first = tile(0);
  wheel({600, 500}, {0, -120});
  EXPECT_EQ(p->origin().y(), -108);
  ASSERT_TRUE(until([&] { return shown() == 30u; }));
  EXPECT_EQ(items("wall-tile-").size(), 40u);
  EXPECT_FALSE(tile(0)->isVisible());
  EXPECT_TRUE(tile(10)->isVisible());
  // Back in view, row 0 shows the very same tiles again.
  wheel({600, 500}, {0, 120});
  ASSERT_TRUE(until([&] { return shown() == 40u; }));
  EXPECT_EQ(tile(0), first);
}

TEST_F(WallWindow, RenumberedTilesShowTheirSongInItsPlaceAndSwayWithTheirRow) {
  ASSERT_NO_FATAL_FAILURE(openAt(0, queue(600)));
  WallPlane* p = plane();
  const size_t built = items("wall-tile-").size();
  // Across and down, a row and a column at a time, and back up part way.
  for (int i = 0; i < 24; ++i) wheel({600, 500}, {-120, -120});
  for (int i = 0; i < 6; ++i) wheel({600, 500}, {0, 120});
  ASSERT_TRUE(until([&] { return p->origin().x() < -1000 && p->origin().y() < -700; }));
  QTest::qWait(50);
  const wallLayout& l = p->layout();
  int seen = 0;
  for (QQuickItem* t : items("wall-tile-")) {
    if (!t->isVisible()) continue;
    ++seen;
    const int i = t->property("queueIndex").toInt();
    EXPECT_EQ(t->objectName().toStdString(), "wall-tile-" + std::to_string(i));
    EXPECT_EQ(t->property("track").toMap()["name"].toString().toStdString(), "Song " + std::to_string(i));
    // Its middle where the layout puts it, give or take its row's sway.
    const QPointF at = t->mapToItem(p, QPointF(56, 56)) - QPointF(56, 56);
    EXPECT_NEAR(at.x(), l.cell(i).x(), 40) << i;
    EXPECT_NEAR(at.y(), l.cell(i).y(), 0.01) << i;
  }
  EXPECT_GT(seen, 20);
  // No more tiles than were first built with a spare row and column.
  EXPECT_LE(items("wall-tile-").size(), built + 10 + 5);
  // Every row is driven by its own number: even rows lean one way, odd the other.
  for (QQuickItem* row : items("wallRow")) {
    if (!row->isVisible()) continue;
    const int n = row->property("n").toInt();
    EXPECT_EQ(item<kit::MotionValue>(row, "sway")->target().toDouble(), n % 2 == 0 ? 36 : -36) << n;
  }
}

TEST_F(WallWindow, Screenshots) {
  ASSERT_NO_FATAL_FAILURE(openAt(14));
  pause();
  ASSERT_TRUE(still());
  // The covers in view have arrived.
  ASSERT_TRUE(until([&] {
    for (QQuickItem* i : items("cover"))
      if (i->objectName() == "cover" && !i->property("loaded").toBool()) return false;
    return true;
  }));
  QTest::mouseMove(win, tileAt(22));
  ASSERT_TRUE(until([&] { return plane()->hoverIndex() == 22 && find("caption") != nullptr; }));
  // The pointer over the wall still reveals the tabs.
  ASSERT_TRUE(until([&] { return find("tabs") && find("tabs")->opacity() > 0.99; }));
  shot("wall-ring-caption-strips");

  QQuickItem* song = find("wall-song");
  ASSERT_NE(song, nullptr);
  song->setProperty("lines", QStringList{"Morning comes in slow", "Over the harbour lights",
                                         "We were never meant to stay", "Still the tide keeps calling"});
  song->setProperty("lineIndex", 1);
  shot("wall-lyric-lines");
  song->setProperty("lineIndex", -1);
  auto* now = item(song, "wallLyricNow");
  auto* next = item(song, "wallLyricNext");
  ASSERT_TRUE(now && next);
  EXPECT_EQ(now->property("text").toString(), "");
  EXPECT_EQ(next->property("text").toString(), "Morning comes in slow");
  song->setProperty("lineIndex", 3);
  EXPECT_FALSE(next->isVisible());
}

}  // namespace
}  // namespace vozo::app::testing
