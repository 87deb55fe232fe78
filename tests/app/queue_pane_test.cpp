#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "root_view_fixture.h"
#include "app/core/now_playing.h"
#include "app/views/nowplaying/np_queue.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app::testing {
namespace {

// The main window with now playing open on the up-next pane over a queue of
// tone songs.
struct QueuePaneTest : RootViewTest {
  void SetUp() override {
    RootViewTest::SetUp();
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->contentItem()->width() == 1180 && win->contentItem()->height() == 780; }));
  }
  static std::vector<music::Track> tracks(int n) {
    std::vector<music::Track> list;
    for (int i = 0; i < n; i++) {
      music::Track t;
      t.ID = "t" + std::to_string(i);
      t.Source = "fake";
      t.Name = "Song " + std::to_string(i + 1);
      music::Artist a;
      a.Name = "Ada Lane";
      t.Artists = {a};
      t.Duration = 185000 + i * 1000;
      list.push_back(t);
    }
    return list;
  }
  void openOn(const std::vector<music::Track>& list, int at) {
    app->pl()->PlayQueue(list, at);
    const std::string id = list[at].ID;
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
    NpViews::of(*app)->choosePane(1);
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && list_() != nullptr && list_()->height() > 0; }));
    QTest::qWait(50);
  }
  QQuickItem* list_() { return find("queue"); }
  QQuickItem* row(int q) { return item(list_(), ("queueRow" + std::to_string(q)).c_str()); }
  // The row's top in the list's visible area; NaN when it is not built.
  double top(int q) {
    QQuickItem* r = row(q);
    return r ? r->mapToItem(list_(), QPointF(0, 0)).y() : NAN;
  }
  double contentY() { return list_()->property("contentY").toDouble(); }
  std::string playing() { return app->ps()->track() ? app->ps()->track()->ID : ""; }
  void clickRow(int q, Qt::MouseButton b = Qt::LeftButton) {
    QQuickItem* r = row(q);
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(win, b, {}, r->mapToScene(QPointF(200, 29)).toPoint());
  }
};

TEST_F(QueuePaneTest, OpensWithThePlayingRowOnTopAndFollowsItMinimally) {
  openOn(tracks(100), 39);
  ASSERT_TRUE(until([&] { return std::fabs(top(39)) < 0.5; })) << top(39) << " " << contentY() << " " << list_()->height();
  // With the 39 earlier rows above it.
  EXPECT_EQ(contentY(), 39 * 60);
  testing::shoot(win, "upnext", "up-next");

  // The next row is in view: no scroll.
  const double y = contentY();
  app->pl()->Next();
  ASSERT_TRUE(until([&] { return playing() == "t40"; }));
  QTest::qWait(50);
  EXPECT_EQ(contentY(), y);

  // The playing row sits at the very bottom; the next one is below: just
  // enough scroll to show it.
  const double h = list_()->height();
  list_()->setProperty("contentY", y + 60 + 58 - h);
  ASSERT_NEAR(top(40) + 58, h, 0.5);
  app->pl()->Next();
  ASSERT_TRUE(until([&] { return playing() == "t41"; }));
  EXPECT_TRUE(until([&] { return std::fabs(top(41) + 58 - h) < 0.5; }));

  // Lyrics and back: a new list that jumps to the playing row again.
  NpViews::of(*app)->choosePane(0);
  ASSERT_TRUE(until([&] { return list_() == nullptr; }));
  EXPECT_EQ(app->nowPlaying()->queueAt(), -1);
  NpViews::of(*app)->choosePane(1);
  ASSERT_TRUE(until([&] { return list_() != nullptr && std::fabs(top(41)) < 0.5; }));
}

TEST_F(QueuePaneTest, ClicksPlayOtherRowsButNotThePlayingOrAnUnavailableOne) {
  auto list = tracks(6);
  list[3].Unavailable = true;
  openOn(list, 1);
  ASSERT_TRUE(until([&] { return row(3) != nullptr && row(1) != nullptr; }));
  QSignalSpy loads(app->ps(), &PlayerState::loadingChanged);
  clickRow(1);
  clickRow(3);
  QTest::qWait(100);
  EXPECT_EQ(loads.count(), 0);
  EXPECT_EQ(playing(), "t1");
  // A secondary click opens the song menu, not the track.
  clickRow(4, Qt::RightButton);
  QObject* menu = nullptr;
  ASSERT_TRUE(until([&] {
    menu = item(row(4), "songMenuArea")->property("menu").value<QObject*>();
    return menu != nullptr && menu->property("opened").toBool();
  }));
  EXPECT_EQ(playing(), "t1");
  QTest::keyClick(win, Qt::Key_Escape);
  // The window need not hold the keyboard here: close the menu for sure.
  QMetaObject::invokeMethod(menu, "close");
  ASSERT_TRUE(until([&] { return !menu->property("visible").toBool(); }));
  clickRow(4);
  EXPECT_TRUE(until([&] { return playing() == "t4"; }));
}

TEST_F(QueuePaneTest, TheOrderMemoKeepsRowsWhileTheOrderIsTheSame) {
  openOn(tracks(5), 0);
  ASSERT_TRUE(until([&] { return row(2) != nullptr; }));
  QQuickItem* kept = row(2);
  auto* model = list_()->property("model").value<NpQueueModel*>();
  ASSERT_NE(model, nullptr);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  // A new queue in the same order: the rows stay and show the new tracks.
  auto again = tracks(5);
  again[2].Name = "Renamed";
  app->pl()->PlayQueue(again, 0);
  ASSERT_TRUE(until([&] { return model->data(model->index(2), NpQueueModel::NameRole).toString() == "Renamed"; }));
  QTest::qWait(50);
  EXPECT_EQ(row(2), kept);
  EXPECT_EQ(resets.count(), 0);
  // Shuffled: a new order, rows keyed by queue index in play order.
  app->pl()->ToggleShuffle();
  QTest::qWait(100);
  EXPECT_EQ(model->order(), app->pl()->PlayOrder().first);
  EXPECT_EQ(model->currentQ(), 0);
  // Grown at its end and cut back, as a station's feed does.
  app->pl()->ToggleShuffle();
  app->pl()->PlayQueue(tracks(8), 0);
  ASSERT_TRUE(until([&] { return model->rowCount() == 8; }));
  app->pl()->PlayQueue(tracks(3), 0);
  ASSERT_TRUE(until([&] { return model->rowCount() == 3; }));
}

TEST_F(QueuePaneTest, AnotherQueueOfTheSameLengthFromTheSameSongShowsItsOwnRows) {
  openOn(tracks(5), 0);
  ASSERT_TRUE(until([&] { return row(4) != nullptr; }));
  auto b = tracks(5);
  for (size_t i = 0; i < b.size(); i++) {
    b[i].ID = "b" + std::to_string(i);
    b[i].Name = "B " + std::to_string(i + 1);
  }
  app->pl()->PlayQueue(b, 0);
  ASSERT_TRUE(until([&] { return playing() == "b0"; }));
  for (int q = 0; q < 5; q++) {
    EXPECT_TRUE(until([&] { return row(q) && row(q)->property("name").toString() == QString::fromStdString(b[q].Name); }))
        << q << " " << (row(q) ? row(q)->property("name").toString().toStdString() : "no row");
  }
}

}  // namespace
}  // namespace vozo::app::testing
