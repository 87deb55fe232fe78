// Hearts in the real window over a scripted source: a page of rows asks
// once, a row's heart pops and bursts, the player bar's heart unlikes, and a
// burst stops asking for frames once it is over.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/likes.h"
#include "app/kit/kit.h"
#include "app/kit/like_burst.h"
#include "root_view_fixture.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

class LikesWindowTest : public RootViewTest {
 protected:
  void SetUp() override { start({"playlist", "isLiked", "like"}); }
  void TearDown() override {
    kit::LikeBurst::setClock(nullptr);
    kit::Kit::instance()->setDark(false);
    RootViewTest::TearDown();
  }
  void shot(const std::string& name) {
    QTest::qWait(200);
    testing::shoot(win, "likes", name);
  }
  void click(QQuickItem* it) {
    QTest::mouseMove(win, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  double pop(QQuickItem* heart) { return item<QObject>(heart, "pop")->property("value").toDouble(); }
  bool bursting(QQuickItem* heart) { return item<QObject>(heart, "burst")->property("running").toBool(); }
};

TEST_F(LikesWindowTest, ARowsHeartLikesWithABurstAndTheBarsHeartUnlikes) {
  music::Playlist p;
  p.ID = "p";
  p.Name = "Same song";
  music::Track t;
  t.ID = "s1";
  t.Source = "fake";
  t.Name = "Song";
  p.Tracks.assign(20, t);
  src->playlist("p", p);
  src->isLiked(std::map<std::string, bool>{{"s1", false}});
  ASSERT_TRUE(activate(win));
  // The liked list has been loaded, empty.
  lib->likedPaged.loaded = true;
  route r;
  r.page = Page::Playlist;
  r.src = "fake";
  r.id = "p";
  app->router().open(r);
  QQuickItem* row = nullptr;
  ASSERT_TRUE(until([&] { return (row = find("row0")) != nullptr && find("row9") != nullptr; }));
  ASSERT_TRUE(until([&] { return src->count("IsLiked:s1") == 1; }));
  QTest::qWait(100);
  EXPECT_EQ(src->count("IsLiked:s1"), 1) << "every row's heart of one pass asks once";
  shot("rows_idle_light");

  // Hovered, the heart shows; a click fills it at once, pops it from 0.2
  // and plays the burst, held still half-way for the picture.
  QQuickItem* heart = item(row, "like");
  ASSERT_NE(heart, nullptr);
  QTest::mouseMove(win, heart->mapToScene(QPointF(16, 16)).toPoint());
  ASSERT_TRUE(until([&] { return heart->isVisible(); }));
  const auto t0 = std::chrono::steady_clock::now();
  kit::LikeBurst::setClock([t0] { return t0; });
  QTest::mouseClick(win, Qt::LeftButton, {}, heart->mapToScene(QPointF(16, 16)).toPoint());
  EXPECT_TRUE(lib->liked["s1"]);
  EXPECT_LT(pop(heart), 0.5);
  QTest::qWait(150);
  EXPECT_FALSE(app->ps()->hasTrack()) << "the heart's click must not play the row";
  EXPECT_TRUE(bursting(heart));
  kit::LikeBurst::setClock([t0] { return t0 + 260ms; });
  shot("row_burst_light");
  kit::LikeBurst::setClock(nullptr);
  ASSERT_TRUE(until([&] { return !bursting(heart); }));
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 1 && lib->likedList[0].ID == "s1"; }));
  EXPECT_EQ(src->count("Like:s1:1"), 1);
  EXPECT_TRUE(until([&] { return std::abs(pop(heart) - 1) < 1e-3; }));

  // The bar's heart of the same song: liked; unliking pops from 0.8
  // without a burst.
  ASSERT_TRUE(loadTrack());
  QQuickItem* bar = nullptr;
  ASSERT_TRUE(until([&] { return (bar = find("bar-like")) != nullptr && bar->isVisible(); }));
  ASSERT_TRUE(until([&] { return find("playbar-controls") && find("playbar-controls")->isVisible(); }));
  QTest::mouseMove(win, QPoint(5, 5));
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shot(std::string("liked_") + (dark ? "dark" : "light"));
  }
  QQuickItem* barHeart = item(bar, "heart");
  ASSERT_NE(barHeart, nullptr);
  EXPECT_EQ(barHeart->property("glyph").toString(), "heart");
  click(barHeart);
  EXPECT_FALSE(lib->liked["s1"]);
  EXPECT_LT(pop(bar), 0.95);
  EXPECT_GT(pop(bar), 0.7);
  EXPECT_FALSE(bursting(bar));
  ASSERT_TRUE(until([&] { return lib->likedList.empty(); }));
  EXPECT_EQ(barHeart->property("glyph").toString(), "outline/heart");
  QTest::mouseMove(win, QPoint(5, 5));
  shot("unliked_dark");
}

}  // namespace
}  // namespace vozo::app::testing
