// The song list: its model against the player and the mirror, the padding
// and album-column rules, and a long list in a real window.
#include <QAbstractItemModelTester>
#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "app/kit/kit.h"
#include "app/kit/track_list_model.h"
#include "app/core/library.h"
#include "quick_view.h"

namespace vozo::app {
namespace {

using kit::TrackListModel;

// Two songs made with the same id are equal in all fields, which the duplicate-row and
// extended-list tests rely on. The duration is in milliseconds: 183,000 is 183 s, so the list
// shows "3:03", and the two artists are shown as "Ann, Bo".
music::Track song(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Artists = {{"a1", "Ann", ""}, {"a2", "Bo", ""}};
  t.Album.Name = "Album " + id;
  t.Duration = 183'000;
  t.Unavailable = unavailable;
  return t;
}

// Moves the vector into a shared, read-only list. A test can keep the pointer and compare the
// player's queue with it later, or give the same rows to several models without building them
// again.
kit::trackList list(std::vector<music::Track> tracks) {
  return std::make_shared<const std::vector<music::Track>>(std::move(tracks));
}

// A list that grows at its end adds rows; anything else starts over.
TEST(TrackListRules, AListThatExtendsTheOldOneInsertsRows) {
  TrackListModel m;
  // Declared after the model so that it is destroyed first. In Fatal mode a row signal that does
  // not match the model's contents ends the program at once rather than failing one expectation.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
  m.setTracks(list({song("a"), song("b")}));
  // The first rows of an empty model count as a reset, although an empty list is a prefix of every
  // list.
  EXPECT_EQ(resets.count(), 1);
  m.setTracks(list({song("a"), song("b"), song("c"), song("d")}));
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(inserts.count(), 1);
  // The arguments of rowsInserted are parent, first and last, with last included: going from two
  // rows to four reports 2 and 3.
  EXPECT_EQ(inserts[0][1].toInt(), 2);
  EXPECT_EQ(inserts[0][2].toInt(), 3);
  EXPECT_EQ(m.rowCount(), 4);
  // Another start, a shorter list or the same length: a reset.
  for (const auto& next : {list({song("x"), song("b"), song("c"), song("d"), song("e")}), list({song("x")}),
                           list({song("y")})}) {
    // Counted afresh for each step because every list is compared with the one set just before it.
    // The first is longer than a, b, c, d but starts with x, the second is a prefix of it, and the
    // third has one row like the second but another song.
    const int before = static_cast<int>(resets.count());
    m.setTracks(next);
    EXPECT_EQ(resets.count(), before + 1);
  }
  // The insert from the start of the test is still the only one, so a reset does not report its
  // rows as inserted too.
  EXPECT_EQ(inserts.count(), 1);
}

// The side padding depends on the width but does not fall under 12, even for a width of 0 or -5.
// The top depends on glass alone here, 64 without and 32 with, and the bottom is 116 in each case.
// The album column is left out on an album page even at 3000; elsewhere it needs room, and without
// glass it appears somewhere above 897 and by 900.
TEST(TrackListRules, PaddingAndAlbumColumn) {
  struct {
    bool glass;
    double w, left, top;
  } pads[] = {{false, 1000, 98, 64}, {false, 150, 12, 64}, {false, 0, 12, 64}, {true, 1000, 68, 32},
              {true, 2000, 528, 32}, {true, -5, 12, 32}};
  for (auto c : pads) {
    kit::listPadding p = kit::trackListPadding(c.glass, c.w, 52, 84);
    EXPECT_DOUBLE_EQ(p.left, c.left) << c.glass << " " << c.w;
    EXPECT_DOUBLE_EQ(p.right, c.left);
    EXPECT_DOUBLE_EQ(p.top, c.top);
    EXPECT_DOUBLE_EQ(p.bottom, 116);
  }
  struct {
    double w;
    bool glass, albumPage, wide;
  } cols[] = {{1000, true, false, true}, {820, true, false, false}, {3000, true, true, false},
              {3000, false, true, false}, {897, false, false, false}, {900, false, false, true},
              {0, true, false, false}};
  for (auto c : cols) EXPECT_EQ(kit::albumColumn(c.w, c.glass, c.albumPage), c.wide) << c.w;
}

class TrackList : public testing::AppFixture {};

TEST_F(TrackList, ClickPlaysTheListFromTheRowAndCurrentRowsFollow) {
  // The model below is handed no app, yet its play call reaches this one's queue, so the app is
  // built and made ready before it.
  app = std::make_unique<App>(toneOptions());
  app->ready();
  TrackListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The same song twice: two rows.
  auto tracks = list({song("a"), song("b"), song("x", true), song("a")});
  model.setTracks(tracks);
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.data(model.index(0), TrackListModel::ArtistsRole).toString(), "Ann, Bo");
  EXPECT_EQ(model.data(model.index(0), TrackListModel::DurationRole).toString(), "3:03");

  // Created after the rows are set, so that it records just the changes that playing brings about.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.play(3);
  // Playing one row queues the whole list, the unavailable song included, so queue positions equal
  // row numbers.
  EXPECT_EQ(app->pl()->Queue(), *tracks);
  auto [order, at] = app->pl()->PlayOrder();
  // Checked before indexing: a negative place means nothing is playing, and order[at] would then
  // read outside the list. The order holds queue positions, so looking row 3 up through it does
  // not assume that the order is the plain one.
  ASSERT_GE(at, 0);
  EXPECT_EQ(order[at], 3);
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  // Both rows of the loaded song light up, and only they are told.
  EXPECT_TRUE(model.data(model.index(0), TrackListModel::CurrentRole).toBool());
  EXPECT_FALSE(model.data(model.index(1), TrackListModel::CurrentRole).toBool());
  EXPECT_TRUE(model.data(model.index(3), TrackListModel::CurrentRole).toBool());
  // One signal for each row that lights up. A single signal spanning rows 0 to 3 would also redraw
  // the two rows between, and would fail here.
  ASSERT_EQ(changed.count(), 2);
  for (auto& args : changed) {
    int row = args[0].value<QModelIndex>().row();
    EXPECT_TRUE(row == 0 || row == 3) << row;
  }

  // An unavailable row and a row outside the list leave the queue alone.
  model.setTracks(list({song("c"), song("y", true)}));
  model.play(1);
  // The capture starts after the refused unavailable row, so the text searched below comes from
  // the two rows outside the list.
  captureLog();
  model.play(7);
  model.play(-1);
  // The model now holds c and y, but the queue still equals the list played earlier: replacing a
  // model's rows does not touch what is playing.
  EXPECT_EQ(app->pl()->Queue(), *tracks);
  EXPECT_NE(log().find("no row 7"), std::string::npos);
  EXPECT_FALSE(model.data(model.index(0), TrackListModel::CurrentRole).toBool());
}

// Saves a picture for a person to look at; nothing compares it. The ASSERT returns from this
// helper alone, so a failed save marks the test as failed while the caller carries on.
void shoot(QQuickView& view, const QString& name) {
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  ASSERT_TRUE(view.grabWindow().save(VOZO_SHOTS_DIR "/kit/" + name));
}

TEST_F(TrackList, HundredThousandRowsKeepFewDelegates) {
  start();
  std::vector<music::Track> many;
  many.reserve(100'000);
  // Rows 3, 10, 17 and so on are unavailable, so both kinds of row appear in the pictures.
  for (int i = 0; i < 100'000; ++i) many.push_back(song(std::to_string(i), i % 7 == 3));
  auto shared = list(std::move(many));
  for (bool glass : {false, true}) {
    // Each list stands for a new route, which starts at the top.
    app->router().setPageScroll(0);
    auto view = testing::showQml(
        "Rectangle { width: 1000; height: 640; color: Kit.pal.bg; TrackListModel { id: m; objectName: 'model' }\n"
        "  TrackList { objectName: 'list'; anchors.fill: parent; tracks: m; topOffset: 88; glass: " +
            QByteArray(glass ? "true" : "false") + " } }",
        {1000, 640});
    auto* model = testing::child<TrackListModel>(*view, "model");
    ASSERT_NE(model, nullptr);
    model->setTracks(shared);
    auto* lv = testing::child(*view, "list");
    ASSERT_NE(lv, nullptr);
    // Delegates are made while the event loop runs, so row0 may not exist until it has had some
    // time.
    QTest::qWait(50);
    EXPECT_EQ(lv->property("count").toInt(), 100'000);
    auto* first = testing::child(*view, "row0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->height(), 54);
    EXPECT_GT(first->width(), 700) << first->x() << "," << first->y() << " " << first->isVisible();
    QTest::qWait(100);
    EXPECT_EQ(testing::item(first, "album")->isVisible(), true);
    shoot(*view, glass ? "track_list_glass.png" : "track_list_plain.png");

    // A ListView parents its delegates to its contentItem, so the visible children there are close
    // to the number of live rows.
    auto* content = lv->property("contentItem").value<QQuickItem*>();
    int most = 0;
    double end = lv->property("contentHeight").toDouble();
    // At 54 pixels a row the content is about 5.4 million pixels high, so each of the 40 steps
    // jumps some 135,000 pixels and lands on rows not yet shown. About 12 rows fill the 640-pixel
    // window; the limit of 30 leaves room for a few kept beyond its edges.
    for (double y = 0; y < end; y += end / 40) {
      lv->setProperty("contentY", y);
      QTest::qWait(1);
      int live = 0;
      for (QQuickItem* c : content->childItems()) live += c->isVisible() ? 1 : 0;
      most = std::max(most, live);
    }
    EXPECT_LT(most, 30);
    // Without a lower bound, a list that built no rows at all would pass.
    EXPECT_GT(most, 5);
  }
}

TEST_F(TrackList, WithoutLibrariesTheLikeCellIsLeftOut) {
  // Before the ready step no library exists yet.
  app = std::make_unique<App>(options());
  auto view = testing::showQml(
      "Rectangle { width: 1000; height: 300; TrackListModel { id: m; objectName: 'model' }\n"
      "  TrackList { objectName: 'list'; anchors.fill: parent; tracks: m; topOffset: 88 } }",
      {1000, 300});
  auto* model = testing::child<TrackListModel>(*view, "model");
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(app->sources()->libs().empty());
  model->setTracks(list({song("a")}));
  QTest::qWait(30);
  auto* row = testing::child(*view, "row0");
  ASSERT_NE(row, nullptr);
  // The album cell is checked as well because isVisible is false for any item inside a hidden row;
  // the like cell must be missing from a row that is itself on show.
  EXPECT_FALSE(model->libraries());
  EXPECT_FALSE(testing::item(row, "likeCell")->isVisible());
  EXPECT_TRUE(testing::item(row, "album")->isVisible());
}

TEST_F(TrackList, ListTakesUpThePageScrollOfItsRoute) {
  start();
  std::vector<music::Track> many;
  for (int i = 0; i < 500; ++i) many.push_back(song(std::to_string(i)));
  auto shared = list(std::move(many));
  // The scroll offset travels both ways: the list reads it from the router and writes each move
  // back. The router outlives the view, which is what lets a rebuilt list find its place.
  const QByteArray scene =
      "Rectangle { width: 900; height: 600; TrackListModel { id: m; objectName: 'model' }\n"
      "  TrackList { objectName: 'list'; anchors.fill: parent; tracks: m; topOffset: 88\n"
      "    scroll: App.router.pageScroll; onScrolled: offset => App.router.pageScroll = offset } }";
  auto first = testing::showQml(scene, {900, 600});
  testing::child<TrackListModel>(*first, "model")->setTracks(shared);
  auto* lv = testing::child(*first, "list");
  // Captures lv by reference, so after lv is pointed at another view's list the same lambda waits
  // for that one.
  auto placed = [&] { return until([&] { return lv->property("placed").toBool(); }); };
  ASSERT_TRUE(placed());
  const double top = lv->property("topMargin").toDouble();
  // At rest the list sits at minus its top margin, so the page scroll is contentY plus that
  // margin: 2000 - top is stored as 2000.
  EXPECT_EQ(lv->property("contentY").toDouble(), -top);
  lv->setProperty("contentY", 2000 - top);
  EXPECT_DOUBLE_EQ(app->router().pageScroll(), 2000);
  first.reset();

  // Built again for the same route, before and after its rows arrive.
  auto again = testing::showQml(scene, {900, 600});
  lv = testing::child(*again, "list");
  // The rows come after the view is built, so the list has to hold on to the offset until there is
  // something to scroll.
  testing::child<TrackListModel>(*again, "model")->setTracks(shared);
  ASSERT_TRUE(placed());
  EXPECT_DOUBLE_EQ(lv->property("contentY").toDouble(), 2000 - top);
  QTest::qWait(30);
  // Row 40 starts at 40 × 54 = 2160 pixels, shortly below the restored offset of 2000, so it must
  // have been built.
  EXPECT_NE(testing::child(*again, "row40"), nullptr);

  // An offset past the end of a shorter list stops at its end.
  app->router().setPageScroll(1e6);
  auto shorter = testing::showQml(scene, {900, 600});
  testing::child<TrackListModel>(*shorter, "model")->setTracks(list({song("a"), song("b")}));
  lv = testing::child(*shorter, "list");
  ASSERT_TRUE(placed());
  // Two rows take 108 pixels in a 600-pixel view, so there is nothing to scroll and contentY
  // cannot be above zero.
  EXPECT_LE(lv->property("contentY").toDouble(), 0);
}

TEST_F(TrackList, NumberCellAndLikePlaceFollowHoverTheMirrorAndLikes) {
  app = std::make_unique<App>(toneOptions());
  app->ready();
  auto view = testing::showQml(
      "Rectangle { width: 1000; height: 400; TrackListModel { id: m; objectName: 'model' }\n"
      "  TrackList { objectName: 'list'; anchors.fill: parent; tracks: m; topOffset: 88 } }",
      {1000, 400});
  auto* model = testing::child<TrackListModel>(*view, "model");
  auto tracks = list({song("a"), song("b"), song("x", true)});
  model->setTracks(tracks);
  model->play(0);
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  QTest::qWait(30);
  // Borrowed from the view, which owns the delegates. They stay usable because the test neither
  // sets the tracks again nor scrolls.
  QQuickItem* rows[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = testing::child(*view, ("row" + std::to_string(i)).c_str());
    ASSERT_NE(rows[i], nullptr);
  }
  auto shown = [&](int row, const char* part) { return testing::item(rows[row], part)->isVisible(); };
  // Moves until the row feels the pointer: on a busy display the first move
  // may land before the window takes it.
  auto hover = [&](int row) {
    // Half of the 54-pixel row height, so the pointer lands in the middle of the row. The ASSERT
    // inside leaves just this lambda, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    QPointF at = rows[row]->mapToScene(QPointF(rows[row]->width() / 2, 27));
    ASSERT_TRUE(until([&] {
      QTest::mouseMove(view.get(), at.toPoint());
      QTest::qWait(30);
      return rows[row]->property("hovered").toBool();
    }));
  };
  // Row 0 plays: bars, even while hovered, and the heavier title.
  ASSERT_NO_FATAL_FAILURE(hover(0));
  EXPECT_TRUE(shown(0, "bars"));
  EXPECT_FALSE(shown(0, "playIcon"));
  EXPECT_EQ(testing::item(rows[0], "title")->property("font").value<QFont>().weight(), 600);
  EXPECT_EQ(testing::item(rows[1], "title")->property("font").value<QFont>().weight(), 500);
  ASSERT_NO_FATAL_FAILURE(hover(1));
  EXPECT_TRUE(shown(1, "playIcon"));
  EXPECT_TRUE(shown(1, "like"));
  EXPECT_FALSE(shown(0, "like"));
  // An unavailable row keeps its number under the pointer.
  ASSERT_NO_FATAL_FAILURE(hover(2));
  EXPECT_TRUE(shown(2, "position"));
  EXPECT_FALSE(shown(2, "playIcon"));
  EXPECT_FALSE(shown(1, "like"));
  // A liked song shows its like place without hover.
  Library* lib = app->sources()->current();
  ASSERT_NE(lib, nullptr);
  // The pointer still rests on row 2, so neither row checked below is hovered: row 0 can show its
  // like place just because of the like, and row 1 shows that an unliked song does not.
  lib->liked["a"] = true;
  lib->bumpLiked();
  QTest::qWait(30);
  EXPECT_TRUE(shown(0, "like"));
  EXPECT_FALSE(shown(1, "like"));
}

}  // namespace
}  // namespace vozo::app
