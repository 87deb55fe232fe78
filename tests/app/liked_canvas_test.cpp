// The liked songs as an endless canvas in a real window: clicks and drags,
// flings, the wheel, arrow steps and spins on a clock the test moves, the
// playing song's covers, unavailable songs, the keys under an overlay, the
// place kept across visits, the paging, and what the page shows meanwhile.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "app_fixture.h"
#include "app/core/library.h"
#include "app/core/now_playing.h"
#include "app/core/player_state.h"
#include "app/core/settings_window.h"
#include "app/kit/kit.h"
#include "app/views/browse/liked_canvas.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// The name and album are built from the id, so a test can tell from a caption which song is shown.
// The source and the artist are the same for all of them: "s1" becomes "Song s1" by Ann.
music::Track song(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Source = "fake";
  t.Name = "Song " + id;
  t.Artists.resize(1);
  t.Artists[0].ID = "a";
  t.Artists[0].Name = "Ann";
  t.Album.Name = "Album " + id;
  t.Duration = 600'000;
  t.Unavailable = unavailable;
  return t;
}

// Songs are numbered by their place in the whole list, not in the page: likedPage(30, true, 30)
// holds s30 to s59. The indexes in unavailable count the same way, so for a later page they start
// at from.
music::Page likedPage(int n, bool more = false, int from = 0, std::initializer_list<int> unavailable = {}) {
  music::Page p;
  for (int i = from; i < from + n; ++i) {
    bool off = false;
    for (int u : unavailable) off = off || u == i;
    p.Tracks.push_back(song("s" + std::to_string(i), off));
  }
  p.More = more;
  return p;
}

// The covers below root.
std::vector<QQuickItem*> tiles(QQuickItem* root) { return items(root, "canvas-tile"); }

class LikedCanvasTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startWindowed(600));
    // At this width canvasMetrics gives covers of 177 and a gap of 59, so a cell is 236 pixels
    // wide. The pixel distances in the tests below rest on that.
    win->resize(1180, 780);
    ASSERT_TRUE(activate(win));
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"liked"});
    lib = app->sources()->add(src);
    st = LikedCanvasState::init(*app);
    // Spins draw from the test's own numbers, so their targets can be foretold. An empty queue
    // yields 0, and the modulo keeps a draw within 0 to n - 1.
    st->random = [this](int n) {
      const int v = draws.empty() ? 0 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return v % n;
    };
  }
  void TearDown() override {
    // The kit is one instance for the whole process, so a mode left on here would carry over into
    // the next test.
    kit::Kit::instance()->setReduceMotion(false);
    kit::Kit::instance()->setDark(false);
    // Replies still held back are let go while the app exists, before the base fixture takes it
    // down.
    src->releaseAll();
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // Waits for the item to exist as well as to be visible, because pages create their items some
  // time after the route opens. False means the wait ran out.
  bool shows(const char* name) {
    return until([&] {
      QQuickItem* it = find(name);
      return it != nullptr && it->isVisible();
    });
  }
  void open(Page page) {
    route r;
    r.page = page;
    r.src = lib->id;
    app->router().open(r);
  }
  // Opens the liked page over that first page and waits for the canvas.
  LikedCanvas* canvasOf(music::Page first) {
    // The reply has to be queued before the page opens, since opening it is what asks the source.
    src->liked(std::move(first));
    open(Page::Liked);
    if (!until([&] { return qobject_cast<LikedCanvas*>(find("canvas")) != nullptr; })) return nullptr;
    auto* c = qobject_cast<LikedCanvas*>(find("canvas"));
    // A canvas without a size or covers would make cellPoint meaningless, so the layout and the
    // first pool are awaited too.
    until([&] { return c->width() > 0 && c->slotModel()->rowCount() > 0; });
    return c;
  }
  // The window point of a cell's centre.
  QPoint cellPoint(LikedCanvas* c, int col, int row) {
    // This comes to col × pitch plus half a cover, from the plane's origin. With covers of 177 and
    // a pitch of 236, column 1 gives 1.5 × 177 + 59 = 324.5, which is 236 + 88.5. Using the pitch
    // for the half as well would miss the cover's centre.
    const QPointF p = c->plane() + QPointF((col + 0.5) * c->slot(), (row + 0.5) * c->slot()) +
                      QPointF(col * (c->pitch() - c->slot()), row * (c->pitch() - c->slot()));
    return c->mapToScene(p).toPoint();
  }
  // Lets every glide end.
  bool settle(LikedCanvas* c) {
    // Glides run on the test's clock, which stands still unless moved. The jump puts it past their
    // end, and the wait lets the canvas notice.
    now += 5s;
    return until([&] { return c->atRest(); });
  }
  int playingIndex() {
    // The play order holds indexes into the queue, so order[at] is the song's place in the list
    // and can be compared with canvasTrackIndex. A position outside the order means nothing is
    // playing and gives -1.
    const auto [order, at] = app->pl()->PlayOrder();
    return at >= 0 && at < static_cast<int64_t>(order.size()) ? static_cast<int>(order[at]) : -1;
  }
  // Compares the whole queue, so a lone song put on by itself does not pass. An index from
  // playingIndex means a liked song only when this holds too.
  bool queueIsLiked() { return app->pl()->Queue() == lib->likedList; }
  void wheel(QPoint at, QPoint pixels) {
    // The distance goes in as a pixel delta with an empty angle delta, so the test sets the exact
    // number of pixels. sendEvent delivers it before returning, and callers may check the view at
    // once.
    QWheelEvent e(at, win->mapToGlobal(at), pixels, {}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win, &e);
  }
  // The canvas's keys are window shortcuts, live only while the window is
  // active; another test program's window on the shared display may have
  // taken that meanwhile.
  void key(Qt::Key k) {
    ASSERT_TRUE(activate(win));
    QTest::keyClick(win, k);
  }
  void shot(const std::string& name) {
    // This is real time, not the test's clock: it gives the window a chance to draw its latest
    // state before the picture.
    QTest::qWait(100);
    shoot(win, "liked_canvas", name);
  }

  std::shared_ptr<FakeSource> src;
  // Owned by the app's sources; the pointer is good only while the app lives.
  Library* lib = nullptr;
  LikedCanvasState* st = nullptr;
  // Taken from the front, four to a spin: direction across (1 is right, 0 left), direction down (1
  // is down, 0 up), columns beyond 5 and rows beyond 2. So {1, 1, 1, 0} goes 6 right and 2 down.
  std::deque<int> draws;
};

TEST_F(LikedCanvasTest, AShortMoveIsAClickALongerOneADrag) {
  LikedCanvas* c = canvasOf(likedPage(12));
  ASSERT_NE(c, nullptr);
  const QPoint at = cellPoint(c, 0, 0);
  const int first = c->hit(c->mapFromScene(at));
  ASSERT_EQ(first, 0);
  // Another test program's window on the shared display may take the press
  // or cut the grab, as it would a user's: only a gesture this window saw
  // whole is this test's case, so a lost one is made again.
  bool played = false;
  for (int attempt = 0; attempt < 3 && !played; ++attempt) {
    ASSERT_TRUE(activate(win));
    QTest::mousePress(win, Qt::LeftButton, {}, at);
    // Four pixels stay within the five that canvasDragStarts allows, so the release still counts
    // as a click.
    QTest::mouseMove(win, at + QPoint(4, 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, at + QPoint(4, 0));
    // The loop must stop once the song plays, because another click on the playing song would
    // pause it.
    played = until([&] { return queueIsLiked() && playingIndex() == 0; }, 5000);
  }
  ASSERT_TRUE(played);

  const QPoint other = cellPoint(c, 1, 0);
  double before = 0;
  bool held = false;
  for (int attempt = 0; attempt < 3 && !held; ++attempt) {
    ASSERT_TRUE(activate(win));
    // An earlier attempt may have left the view moving; before has to be read at rest or the
    // distance below is wrong.
    ASSERT_TRUE(settle(c));
    before = c->shown().x();
    QTest::mousePress(win, Qt::LeftButton, {}, other);
    // The first move is still within the five pixels and the second goes past them, so the drag
    // begins on the way.
    QTest::mouseMove(win, other + QPoint(3, 0));
    QTest::mouseMove(win, other + QPoint(6, 0));
    held = c->dragging();
    QTest::mouseRelease(win, Qt::LeftButton, {}, other + QPoint(6, 0));
  }
  ASSERT_TRUE(held);
  // The whole 6 pixels count, including those before the drag began: -6 / 236 is about -0.025
  // cells. The pointer goes right, so the view goes left.
  EXPECT_NEAR(c->shown().x() - before, -6 / c->pitch(), 1e-9) << "the view followed the pointer";
  EXPECT_EQ(playingIndex(), 0) << "a drag plays nothing";
  // The clock did not move during the drag, so no speed was measured and the release adds no glide
  // to the stored place.
  EXPECT_DOUBLE_EQ(st->pos().x(), c->shown().x());
}

TEST_F(LikedCanvasTest, AFastFlingGlidesAtMostThreeColumnsAndTwoPointFourRows) {
  LikedCanvas* c = canvasOf(likedPage(12));
  ASSERT_NE(c, nullptr);
  // Other test programs share the display: a window of theirs that takes
  // the focus mid-drag cancels the grab, as it would a user's. Only a drag
  // still held at the release is this test's case.
  QPoint p;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(activate(win));
    ASSERT_TRUE(settle(c));
    p = cellPoint(c, 0, 0);
    QTest::mousePress(win, Qt::LeftButton, {}, p);
    // Each move is 60 pixels in 10 ms, about 25 cells a second. Even one sample at a weight of
    // 0.65, scaled by 0.32, gives about 5.3 cells, so both axes reach their limits.
    for (int i = 0; i < 4; ++i) {
      now += 10ms;
      p += QPoint(-60, -60);
      QTest::mouseMove(win, p);
    }
    if (c->dragging()) break;
    // A lost drag still needs its release, or the next press would come with the button already
    // down.
    QTest::mouseRelease(win, Qt::LeftButton, {}, p);
  }
  ASSERT_TRUE(c->dragging());
  const QPointF released = c->shown();
  QTest::mouseRelease(win, Qt::LeftButton, {}, p);
  EXPECT_NEAR(c->target().x() - released.x(), 3, 1e-9);
  EXPECT_NEAR(c->target().y() - released.y(), 2.4, 1e-9);
  EXPECT_EQ(st->pos(), c->target()) << "the glide's end is stored";
  // The clock has not moved since the release, so the glide cannot have ended yet.
  EXPECT_FALSE(c->atRest());
  ASSERT_TRUE(settle(c));
  EXPECT_NEAR(c->shown().x(), c->target().x(), 1e-6);
  EXPECT_EQ(playingIndex(), -1);
}

TEST_F(LikedCanvasTest, ReducedMotionJumpsForTheWheelKeysAndSpins) {
  kit::Kit::instance()->setReduceMotion(true);
  LikedCanvas* c = canvasOf(likedPage(12));
  ASSERT_NE(c, nullptr);
  const QPoint mid = c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint();
  // One pitch of negative pixels moves the view down by exactly one row.
  wheel(mid, QPoint(0, -static_cast<int>(c->pitch())));
  EXPECT_NEAR(c->shown().y(), 1, 1e-9) << "a wheel step jumps";
  EXPECT_TRUE(c->atRest());
  key(Qt::Key_Right);
  EXPECT_EQ(c->shown(), QPointF(1, 1));
  // Drags follow the pointer without a glide afterwards.
  QTest::mousePress(win, Qt::LeftButton, {}, mid);
  now += 10ms;
  // 80 pixels in 10 ms would be a strong fling with motion on, so rest right after the release
  // shows that the reduced mode stops it.
  QTest::mouseMove(win, mid + QPoint(-80, 0));
  QTest::mouseRelease(win, Qt::LeftButton, {}, mid + QPoint(-80, 0));
  EXPECT_TRUE(c->atRest());
  EXPECT_EQ(c->target(), c->shown());
  // A spin jumps and plays at once: right, down, 5 + 1 columns, 2 + 0 rows.
  draws = {1, 1, 1, 0};
  // The drag left the view between cells, at about 1.34 columns, and a spin counts from the
  // nearest whole cell. From (1, 1) the draws above lead to (7, 3).
  const QPointF from(std::round(c->shown().x()), std::round(c->shown().y()));
  key(Qt::Key_R);
  EXPECT_EQ(c->shown(), from + QPointF(6, 2));
  EXPECT_FALSE(st->spin());
  const int want = canvasTrackIndex(static_cast<int>(from.x()) + 6, static_cast<int>(from.y()) + 2, 12);
  ASSERT_TRUE(until([&] { return queueIsLiked() && playingIndex() == want; }));
}

TEST_F(LikedCanvasTest, ThePlayingSongsCoversAreRingedAndAClickPausesAndResumes) {
  LikedCanvas* c = canvasOf(likedPage(3));
  ASSERT_NE(c, nullptr);
  const QPoint at = cellPoint(c, 0, 0);
  QTest::mouseClick(win, Qt::LeftButton, {}, at);
  ASSERT_TRUE(until([&] { return c->playing() == 0 && app->ps()->playing(); }));
  // Every copy of the song on the plane is ringed and grows.
  int ringed = 0, copies = 0;
  for (QQuickItem* tile : tiles(win->contentItem())) {
    // Three songs fill a much larger pool, so song 0 has many covers; those of the other songs are
    // passed over.
    if (tile->property("song").toInt() != 0) continue;
    ++copies;
    QQuickItem* ring = item(tile, "ring");
    if (ring && ring->isVisible()) ++ringed;
    // Every failed look moves the clock on by a second before trying again, so the growth can
    // finish. The comma makes that branch return false.
    EXPECT_TRUE(until([&] { return std::abs(tile->scale() - 1.04) < 1e-6 || (now += 1s, false); }));
  }
  EXPECT_GT(copies, 3);
  EXPECT_EQ(ringed, copies);
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shot(std::string("playing_") + (dark ? "dark" : "light"));
  }
  QTest::mouseClick(win, Qt::LeftButton, {}, at);
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  QTest::mouseClick(win, Qt::LeftButton, {}, at);
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  EXPECT_EQ(playingIndex(), 0);
}

TEST_F(LikedCanvasTest, UnavailableCoversAreFadedIgnoreClicksAndSpinsPassThem) {
  // Songs 1 to 6 cannot be played.
  LikedCanvas* c = canvasOf(likedPage(8, false, 0, {1, 2, 3, 4, 5, 6}));
  ASSERT_NE(c, nullptr);
  const QPoint at = cellPoint(c, 1, 0);
  ASSERT_EQ(c->hit(c->mapFromScene(at)), 1);
  for (QQuickItem* tile : tiles(win->contentItem()))
    EXPECT_DOUBLE_EQ(tile->opacity(), tile->property("unavailable").toBool() ? 0.4 : 1);
  QTest::mouseClick(win, Qt::LeftButton, {}, at);
  // A click that wrongly played the song would do so through the event loop, so it gets a turn
  // before the check.
  QCoreApplication::processEvents();
  EXPECT_EQ(playingIndex(), -1);

  // Right, down, 5 columns, 2 rows: cell (5, 2) shows 5 + 2 × 5 = 15 → 7 mod 8.
  // Start from (−6, 0) so the first target (−1, 2) shows song 1 and the spin
  // walks right past 2..6 to song 7.
  c->step(-6, 0);
  ASSERT_TRUE(settle(c));
  draws = {1, 1, 0, 0};
  c->spin();
  EXPECT_TRUE(st->spin());
  EXPECT_EQ(c->pendingSpin(), 7);
  // The spin skips by moving the target itself, six columns on from (-1, 2), so the view comes to
  // rest on the song that will play.
  EXPECT_EQ(c->target(), QPointF(5, 2));
  ASSERT_TRUE(settle(c));
  EXPECT_FALSE(st->spin());
  ASSERT_TRUE(until([&] { return queueIsLiked() && playingIndex() == 7; }));
}

TEST_F(LikedCanvasTest, KeysDuringASpinAndUnderAnOverlay) {
  LikedCanvas* c = canvasOf(likedPage(12));
  ASSERT_NE(c, nullptr);
  draws = {1, 1, 0, 0};
  key(Qt::Key_R);
  ASSERT_TRUE(st->spin());
  EXPECT_EQ(c->target(), QPointF(5, 2));
  // Part way there, R spins again from where the view is.
  now += 300ms;
  // The check needs a view that has clearly left the start but not reached (5, 2), so that the
  // next spin can be told from one counted from the old target.
  ASSERT_TRUE(until([&] { return c->shown().x() > 1; }));
  const QPointF mid = c->shown();
  draws = {0, 0, 0, 0};
  key(Qt::Key_R);
  // All draws are 0, which means left and up by the least distance. It is counted from the view's
  // rounded place, not from the first spin's target.
  EXPECT_EQ(c->target(), QPointF(std::round(mid.x()) - 5, std::round(mid.y()) - 2));
  EXPECT_TRUE(st->spin());
  // An arrow cancels it and steps from its target.
  const QPointF spun = c->target();
  key(Qt::Key_Down);
  EXPECT_FALSE(st->spin());
  EXPECT_EQ(c->pendingSpin(), -1);
  // Unlike a second spin, an arrow counts from where the glide was heading, so quick presses add
  // up to whole cells.
  EXPECT_EQ(c->target(), spun + QPointF(0, 1));
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(playingIndex(), -1) << "a cancelled spin plays nothing";

  // With now playing open, the keys leave the canvas alone.
  app->pl()->PlayTrack({song("x")}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->property("hasTrack").toBool(); }));
  app->nowPlaying()->setOpen(true);
  const QPointF before = c->target();
  key(Qt::Key_Left);
  key(Qt::Key_R);
  EXPECT_EQ(c->target(), before);
  EXPECT_FALSE(st->spin());
  app->nowPlaying()->setOpen(false);
}

TEST_F(LikedCanvasTest, ThePlaceSurvivesLeavingAndAListChangeEndsASpinWithItsSong) {
  LikedCanvas* c = canvasOf(likedPage(12));
  ASSERT_NE(c, nullptr);
  c->step(2, -1);
  ASSERT_TRUE(settle(c));
  open(Page::Home);
  // The old canvas must be gone first, or the next wait could find it again. The pointer c is
  // stale from here until it is looked up anew.
  ASSERT_TRUE(until([&] { return find("canvas") == nullptr; }));
  open(Page::Liked);
  ASSERT_TRUE(until([&] { return qobject_cast<LikedCanvas*>(find("canvas")) != nullptr; }));
  c = qobject_cast<LikedCanvas*>(find("canvas"));
  EXPECT_EQ(c->shown(), QPointF(2, -1));

  // A new list while a spin glides: the canvas starts at the spin's target
  // and plays the song there.
  draws = {1, 1, 0, 0};
  c->spin();
  ASSERT_TRUE(st->spin());
  const QPointF to = c->target();
  // The list is changed directly, and bumpLiked then tells the canvas. The checks that follow do
  // not wait, so the spin has to end within that call.
  lib->likedList.push_back(song("s12"));
  lib->bumpLiked();
  EXPECT_FALSE(st->spin());
  EXPECT_EQ(c->shown(), to);
  // Counted with 13 songs, because the length decides which song a cell shows and the list has
  // just grown by one.
  const int want = canvasTrackIndex(static_cast<int>(to.x()), static_cast<int>(to.y()), 13);
  ASSERT_TRUE(until([&] { return queueIsLiked() && playingIndex() == want; }));
}

TEST_F(LikedCanvasTest, PagesAreAskedUntilSixtyAreHeldAndNotAgainAfterAFailure) {
  src->liked(likedPage(30, true));
  src->liked(likedPage(30, true, 30));
  src->liked(likedPage(30, true, 60));
  open(Page::Liked);
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 60 && !lib->likedPaged.loading; }));
  ASSERT_TRUE(shows("canvas"));
  // Turning the event loop gives an unwanted third request the chance to show up; without that, a
  // count of 0 would prove little.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(src->count("Liked:60"), 0) << "sixty are enough";

  // A source that fails the second page: asked once, not again and again.
  Library* other = app->sources()->add(std::make_shared<FakeSource>("flaky", std::set<std::string>{"liked"}));
  auto& flaky = static_cast<FakeSource&>(*other->src);
  flaky.liked(likedPage(30, true));
  // The replies are used in order, so the first page succeeds and the request from song 30 fails.
  flaky.liked(Result<music::Page>(Error::New("offline")));
  route r;
  r.page = Page::Liked;
  r.src = other->id;
  app->router().open(r);
  ASSERT_TRUE(until([&] { return !other->likedPaged.err.empty() && !other->likedPaged.loading; }));
  ASSERT_TRUE(shows("canvas"));
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(flaky.count("Liked:30"), 1);
  // The failure leaves the songs already held in place, and the canvas goes on showing them.
  EXPECT_EQ(other->likedList.size(), 30u);
}

TEST_F(LikedCanvasTest, SkeletonHintErrorAndRetry) {
  // With replies held back the page stays in its loading state, long enough to look at the
  // skeleton. The error is queued first and the songs second, for the retry.
  src->hold();
  src->liked(Result<music::Page>(Error::New("offline")));
  src->liked(likedPage(20));
  open(Page::Liked);
  ASSERT_TRUE(shows("liked-canvas-skeleton"));
  // The name ends in two numbers with a dash before each, so a double dash is a separator and a
  // minus sign: -2 and -1 here, 2 and 1 below.
  EXPECT_NE(find("canvas-skel--2--1"), nullptr);
  EXPECT_NE(find("canvas-skel-2-1"), nullptr);
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shot(std::string("skeleton_") + (dark ? "dark" : "light"));
  }
  kit::Kit::instance()->setDark(false);
  src->releaseAll();
  ASSERT_TRUE(shows("retry"));
  QQuickItem* retry = find("retry");
  QTest::mouseClick(win, Qt::LeftButton, {}, retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
  ASSERT_TRUE(shows("canvas"));
  EXPECT_EQ(qobject_cast<LikedCanvas*>(find("canvas"))->count(), 20);

  Library* none = app->sources()->add(std::make_shared<FakeSource>("none", std::set<std::string>{"liked"}));
  static_cast<FakeSource&>(*none->src).liked(music::Page{});
  route r;
  r.page = Page::Liked;
  r.src = none->id;
  app->router().open(r);
  ASSERT_TRUE(shows("emptyHint"));
  EXPECT_EQ(find("canvas"), nullptr);
  shot("hint_light");
}

TEST_F(LikedCanvasTest, TheDockTheHoverCaptionAndBigWindowsWithoutHoles) {
  LikedCanvas* c = canvasOf(likedPage(24));
  ASSERT_NE(c, nullptr);
  QQuickItem* title = find("dockTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), "Liked Songs");
  QTest::mouseClick(win, Qt::LeftButton, {}, cellPoint(c, 0, 0));
  ASSERT_TRUE(until([&] { return title->property("text").toString() == "Song s0"; }));
  QTest::mouseMove(win, cellPoint(c, 1, 0));
  // The second, small move stays on the same cover, so the hover is settled there and not only
  // entered.
  QTest::mouseMove(win, cellPoint(c, 1, 0) + QPoint(2, 2));
  ASSERT_TRUE(until([&] { return c->hovered() == 1; }));
  // The hovered song takes the dock's title over from the playing one, s0.
  EXPECT_EQ(title->property("text").toString(), "Song s1");
  EXPECT_EQ(find("dockSubtitle")->property("text").toString(), "Ann");
  ASSERT_TRUE(shows("canvas-caption"));
  now += 2s;
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shot(std::string("canvas_") + (dark ? "dark" : "light"));
  }
  kit::Kit::instance()->setDark(false);
  app->settingsWindow()->setLanguage("zh-CN");
  QTest::mouseMove(win, QPoint(5, 5));
  ASSERT_TRUE(until([&] { return c->hovered() == -1; }));
  shot("canvas_zh");
  app->settingsWindow()->setLanguage("en");
  i18n::SetLanguage("en");

  // Every cell the area shows has its cover.
  for (QSize size : {QSize(1280, 1400), QSize(2560, 1440)}) {
    win->resize(size);
    ASSERT_TRUE(until([&] { return win->width() == size.width() && win->height() == size.height(); }));
    // The pool is worked out from the canvas's own area, but the cover sizes come from the
    // window's width, so both have to be passed to get the same count.
    const canvasPool want = canvasPoolSize(c->width(), c->height(), canvasMetrics(c->windowWidth()));
    ASSERT_TRUE(until([&] { return c->poolCols() == want.cols && c->poolRows() == want.rows; }));
    EXPECT_EQ(c->slotModel()->rowCount(), want.cols * want.rows);
    c->step(0, 0);
    QCoreApplication::processEvents();
    shot("big_" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
  }
}

TEST_F(LikedCanvasTest, ASecondaryClickOnACoverOpensItsSongMenu) {
  LikedCanvas* c = canvasOf(likedPage(5));
  ASSERT_NE(c, nullptr);
  QTest::mouseClick(win, Qt::RightButton, {}, cellPoint(c, 2, 0));
  ASSERT_TRUE(until([&] {
    // The menu is looked up among the page's child objects and not with find, which returns visual
    // items; a Qt Quick popup is an object of its own.
    QQuickItem* view = find("liked-infinite-canvas");
    QObject* menu = view ? view->findChild<QObject*>("canvasTileMenu") : nullptr;
    return menu && menu->property("opened").toBool();
  }));
  // Opening the menu must not also count as a click that plays the song.
  EXPECT_EQ(playingIndex(), -1);
  shot("menu_light");
}

}  // namespace
}  // namespace vozo::app::testing
