/*
 * Checks the playlist caption, the cover cards with their menus, and shuffling a playlist from a
 * page. The card tests drive a real window with touch and mouse events, and read the outcome from
 * counters on the QML root and from the properties of the menus. The shuffle tests run the app
 * against a fake source that counts its calls and can hold back its answers. That lets them tell a
 * cached playlist from a fetched one and change what is playing while a fetch is pending.
 */
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app_fixture.h"
#include "app/core/page_loads.h"
#include "app/kit/kit.h"
#include "app/kit/small_pieces.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

TEST(PlaylistLine, CountAndOwnerJoinedByADot) {
  struct lineCase {
    int64_t count;
    const char* owner;
    const char* line;
  };
  // A count of 0 drops the song part and an empty owner drops the other, and the dot appears only
  // when both remain. One song takes the singular.
  const lineCase cases[] = {
      {0, "Ada", "Ada"},
      {1, "", "1 song"},
      {12, "Ada", "12 songs · Ada"},
      {0, "", ""},
  };
  for (const lineCase& c : cases) {
    music::Playlist p;
    p.TrackCount = c.count;
    p.Owner = c.owner;
    EXPECT_EQ(kit::playlistLine(p), c.line) << c.count << " " << c.owner;
  }
}

// Cards in a real window, with the actions counting their calls.
const char* kCards = R"~(
Rectangle {
  id: root
  width: 640; height: 360
  color: Kit.pal.bg
  property int plays: 0
  property int opens: 0
  property int extras: 0
  function extra(menu) { menu.addEntry("Rename…", () => root.extras++); menu.addEntry("Delete Playlist…", () => {}) }
  Row {
    x: 20; y: 20; spacing: 24
    CoverCardFull {
      objectName: "full"; width: 160
      title: "Night Drive"; subtitle: "12 songs · Ada"
      actions: ({ play: () => root.plays++, shuffle: () => {}, open: () => root.opens++, extraMenu: root.extra })
    }
    CoverCardFull {
      objectName: "openOnly"; width: 160
      title: "Morning"; subtitle: "Ada"
      actions: ({ open: () => root.opens++ })
    }
    CoverCardFull {
      objectName: "extraOnly"; width: 160
      title: "Fixed"; subtitle: ""
      actions: ({ extraMenu: root.extra })
    }
  }
})~";

QPoint centreOf(QQuickItem* item, QPointF offset = {}) {
  // The offset is added in the item's own coordinates before mapping, so any scale on the item or
  // its parents applies to it as well.
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset).toPoint();
}

// The labels of an open menu's items, separators as "-".
std::vector<std::string> labels(QObject* menu) {
  std::vector<std::string> out;
  const int n = menu->property("count").toInt();
  for (int i = 0; i < n; ++i) {
    QQuickItem* it = nullptr;
    // The menu is reached only as a QObject, so itemAt is called by name and hands its result back
    // through the pointer, which stays null if the call fails.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, it), Q_ARG(int, i));
    if (it == nullptr) continue;
    out.push_back(it->objectName() == "separator" ? "-" : it->property("text").toString().toStdString());
  }
  return out;
}

TEST(CoverCards, PlayButtonKeepsTheCardLiftedAndHidesWithoutCatchingClicks) {
  kit::Kit::instance()->setDark(false);
  auto view = showQml(kCards, {640, 360});
  QQuickItem* root = view->rootObject();
  auto* full = child(*view, "full");
  ASSERT_NE(full, nullptr);
  auto* cover = item(full, "cover");
  auto* play = item(full, "play");
  ASSERT_TRUE(cover && play);
  EXPECT_FALSE(full->property("shown").toBool());
  EXPECT_EQ(play->opacity(), 0);

  // A tap (no hover first) where the hidden button sits reaches the cover.
  static QPointingDevice* touch = QTest::createTouchDevice();
  // Shifted up and left from the button's middle because the button hangs past the artwork's far
  // corner. The point has to lie over both the hidden button and the cover.
  const QPoint under = centreOf(play, {-8, -8});
  QTest::touchEvent(view.get(), touch).press(0, under);
  QTest::touchEvent(view.get(), touch).release(0, under);
  QTRY_COMPARE_WITH_TIMEOUT(root->property("opens").toInt(), 1, 2000);
  EXPECT_EQ(root->property("plays").toInt(), 0);
  // An empty corner of the window, away from the cards, so that the hover checks below start from
  // a card that is not shown.
  QTest::mouseMove(view.get(), {630, 350});
  QTRY_VERIFY_WITH_TIMEOUT(!full->property("shown").toBool(), 2000);

  QTest::mouseMove(view.get(), centreOf(cover));
  QTRY_VERIFY_WITH_TIMEOUT(full->property("shown").toBool(), 2000);
  QTRY_COMPARE_WITH_TIMEOUT(cover->scale(), 1.02, 2000);
  QTRY_COMPARE_WITH_TIMEOUT(play->opacity(), 1.0, 2000);
  // Over the part of the play button that hangs past the artwork.
  const QPoint overhang = play->mapToScene(QPointF(play->width() - 2, play->height() - 1)).toPoint();
  // Makes sure the point really is past the artwork. mapToScene includes the cover's 1.02 scale,
  // so this compares with the enlarged edge.
  ASSERT_GT(overhang.x(), cover->mapToScene(QPointF(cover->width(), 0)).x());
  QTest::mouseMove(view.get(), overhang);
  // Nothing should change here, so there is no event to wait for. The pause gives a wrong drop of
  // the hover state time to show.
  QTest::qWait(100);
  EXPECT_TRUE(full->property("shown").toBool());
  EXPECT_EQ(cover->scale(), 1.02);
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  view->grabWindow().save(VOZO_SHOTS_DIR "/kit/cover-cards.png");
  // The click lands outside the artwork but on the button, so it must play and not open.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, overhang);
  EXPECT_EQ(root->property("plays").toInt(), 1);

  QTest::mouseMove(view.get(), {630, 350});
  QTRY_VERIFY_WITH_TIMEOUT(!full->property("shown").toBool(), 2000);
  QTRY_COMPARE_WITH_TIMEOUT(play->opacity(), 0.0, 2000);
  QTRY_COMPARE_WITH_TIMEOUT(cover->scale(), 1.0, 2000);
}

TEST(CoverCards, MenusFollowTheActions) {
  auto view = showQml(kCards, {640, 360});
  QQuickItem* root = view->rootObject();
  struct menuCase {
    const char* card;
    std::vector<std::string> items;
  };
  // Entries appear only for actions the card was given. The separator stands between the standard
  // entries and the extra ones, so it is missing when either group is empty.
  const menuCase cases[] = {
      {"full", {"Play", "Shuffle", "Open", "-", "Rename…", "Delete Playlist…"}},
      {"openOnly", {"Open"}},
      {"extraOnly", {"Rename…", "Delete Playlist…"}},
  };
  for (const menuCase& c : cases) {
    SCOPED_TRACE(c.card);
    auto* card = child(*view, c.card);
    ASSERT_NE(card, nullptr);
    auto* more = item(card, "more");
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(more));
    QObject* menu = more->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 2000);
    EXPECT_EQ(labels(menu), c.items);
    QMetaObject::invokeMethod(menu, "close");
    // Waits until the menu is fully gone, since a popup still on screen could take the click meant
    // for the next card.
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), 2000);
  }
  // Only the cards with extra items have a context menu, holding those alone.
  auto* extraOnly = child(*view, "extraOnly");
  QTest::mouseClick(view.get(), Qt::RightButton, {}, centreOf(item(extraOnly, "cover")));
  auto* context = extraOnly->findChild<QObject*>("extraMenu");
  ASSERT_NE(context, nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(context->property("opened").toBool(), 2000);
  EXPECT_EQ(labels(context), (std::vector<std::string>{"Rename…", "Delete Playlist…"}));
  QMetaObject::invokeMethod(context, "close");
  QTRY_VERIFY_WITH_TIMEOUT(!context->property("visible").toBool(), 2000);
  auto* openOnly = child(*view, "openOnly");
  QTest::mouseClick(view.get(), Qt::RightButton, {}, centreOf(item(openOnly, "cover")));
  QTest::qWait(100);
  const QObject* none = openOnly->findChild<QObject*>("extraMenu");
  // Passes whether the card never made such a menu or made one that stays hidden.
  EXPECT_TRUE(none == nullptr || !none->property("visible").toBool());
  // Opening the menus and right-clicking the covers must not count as opening a card.
  EXPECT_EQ(root->property("opens").toInt(), 0);
}

// An entry may carry a plug-in's text: shown as typed, its markup neither
// drawn nor followed to the address of its picture.
TEST(CoverCards, MenuEntriesShowTheirTextAsTyped) {
  testkit::LoopbackServer server;
  server.Serve("/canary", "GIF89a", "image/gif");
  // The address is known only once the server runs, so the text is passed in as a property instead
  // of being written into the QML.
  const QString mark = QString::fromStdString("<b>x</b><img src=\"" + server.Url("/canary") + "\">");
  auto view = showQml(R"~(
Item {
  id: root
  width: 320; height: 200
  property string mark
  CoverMenu { objectName: "menu"; filler: menu => menu.addEntry(root.mark, () => {}) }
})~", {320, 200});
  QQuickItem* root = view->rootObject();
  ASSERT_NE(root, nullptr);
  // Set before the menu is opened, because the filler reads root.mark when it adds the entry.
  root->setProperty("mark", mark);
  QObject* menu = root->findChild<QObject*>("menu");
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "open");
  QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 2000);
  QQuickItem* entry = nullptr;
  QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
  ASSERT_NE(entry, nullptr);
  // Every text the entry draws.
  std::vector<QQuickItem*> texts;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
    // Text items are recognised by class name because QQuickText is not part of Qt's public C++
    // API.
    if (it->inherits("QQuickText")) texts.push_back(it);
    for (QQuickItem* c : it->childItems()) walk(c);
  };
  walk(entry);
  // Exactly one text item, so the checks below cover all the text that the entry draws.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->property("text").toString(), mark);
  EXPECT_EQ(texts[0]->property("textFormat").toInt(), Qt::PlainText);
  QTest::qWait(100);  // a drawn picture would be fetched by now
  // If the markup were interpreted, the img tag would make the window request this path, so no
  // hits means the text stayed plain.
  EXPECT_EQ(server.Hits("/canary"), 0);
}

// Runs the app with one fake source that offers playlists. Tests set up its answers by playlist
// ID, call shufflePlaylist, and then look at the player's queue, the library's cache and the
// number of fetches.
class ShuffleTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions());
    app->ready();
    fake = std::make_shared<FakeSource>("fake", std::set<std::string>{"playlists"});
    lib = app->sources()->add(fake);
  }
  void TearDown() override {
    // Lets go of any held answers before the base fixture tears down, so that no call is still
    // waiting on the fake.
    fake->releaseAll();
    AppFixture::TearDown();
  }
  // Builds n tracks with IDs such as "held-0" and "held-1", so a test can tell from a queued track
  // which playlist it came from.
  static music::Playlist list(const std::string& id, int n) {
    music::Playlist p;
    p.ID = id;
    p.Name = "List " + id;
    for (int i = 0; i < n; ++i) {
      music::Track t;
      t.ID = id + "-" + std::to_string(i);
      t.Source = "fake";
      p.Tracks.push_back(t);
    }
    return p;
  }
  std::shared_ptr<FakeSource> fake;
  Library* lib = nullptr;
};

TEST_F(ShuffleTest, CachedPlaysAtOnceOtherwiseOneFetchCachesAndPlays) {
  // With the playlist already cached, the queue is checked right after the call with no waiting,
  // and the source must not be asked.
  lib->cachePlaylist("held", list("held", 4), app->clock());
  app->pageLoads()->shufflePlaylist(lib, "held");
  EXPECT_TRUE(app->pl()->Shuffle());
  EXPECT_EQ(app->pl()->Queue().size(), 4u);
  EXPECT_EQ(fake->count("Playlist:held"), 0);

  fake->playlist("far", list("far", 3));
  app->pageLoads()->shufflePlaylist(lib, "far");
  // The queue still holds the 4 tracks of the first playlist, so a size of 3 can only mean that
  // the fetched one has replaced it.
  ASSERT_TRUE(until([&] { return app->pl()->Queue().size() == 3; }));
  EXPECT_EQ(fake->count("Playlist:far"), 1);
  EXPECT_EQ(lib->playlists.count("far"), 1u);
  // Shuffling may put any track first, so only the ID's prefix is compared. rfind from position 0
  // matches nowhere but at the start.
  EXPECT_EQ(app->pl()->Queue()[0].ID.rfind("far-", 0), 0u);
}

TEST_F(ShuffleTest, AFailureReportsAndPlaysNothing) {
  // Capturing starts before the shuffle so that the message can't be missed.
  captureLog();
  fake->playlist("bad", Result<music::Playlist>(Error::New("boom")));
  app->pageLoads()->shufflePlaylist(lib, "bad");
  ASSERT_TRUE(until([&] { return log().find("Couldn't load this playlist") != std::string::npos; }));
  // The report has arrived; the pause leaves time for a wrong late play to reach the queue.
  QTest::qWait(50);
  EXPECT_TRUE(app->pl()->Queue().empty());
  EXPECT_EQ(lib->playlists.count("bad"), 0u);
  // A failed shuffle must also clear its in-progress mark, and the failed playlist must not be
  // cached.
  EXPECT_TRUE(lib->shuffling.empty());
}

TEST_F(ShuffleTest, ASecondShuffleWaitsAndALaterPlayWins) {
  fake->playlist("slow", list("slow", 3));
  // The fake now holds its answers until releaseAll(), which keeps the first shuffle pending while
  // the second one is requested.
  fake->hold();
  app->pageLoads()->shufflePlaylist(lib, "slow");
  app->pageLoads()->shufflePlaylist(lib, "slow");
  ASSERT_TRUE(until([&] { return fake->count("Playlist:slow") >= 1; }));
  // The count has reached 1, and the pause gives a second fetch the chance to appear before it is
  // checked again.
  QTest::qWait(50);
  EXPECT_EQ(fake->count("Playlist:slow"), 1);

  // Meanwhile another playlist is played: the late answer is only cached.
  lib->cachePlaylist("now", list("now", 2), app->clock());
  app->pageLoads()->loadPlaylist(lib, "now", true);
  fake->releaseAll();
  // The arrival of "slow" in the cache marks the point where its answer has been handled. Only
  // after that does an unchanged queue prove anything.
  ASSERT_TRUE(until([&] { return lib->playlists.count("slow") == 1; }));
  QTest::qWait(50);
  // Two tracks are from "now"; the late playlist has three, so it would show here if it had taken
  // over.
  EXPECT_EQ(app->pl()->Queue().size(), 2u);
  EXPECT_EQ(app->pl()->Queue()[0].ID, "now-0");
  EXPECT_TRUE(lib->shuffling.empty());
}

}  // namespace
}  // namespace vozo::app::testing
