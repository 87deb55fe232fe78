/*
 * Drives the real main window and checks what its QML items, the shell and the scripted source
 * show after each step. Changes go in through the app's objects, and the results are read back
 * from items found by name or from the source's call counts. The app's clock stands still unless a
 * test moves the fixture's now, while animations run in real time, so their ends are waited for
 * with until.
 */
#include <QSignalSpy>

#include "app/core/shell.h"
#include "root_view_fixture.h"
#include "app/core/page_loads.h"
#include "app/core/now_playing.h"
#include "app/core/peek.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RootViewTest, NewRouteScrollsToTopAndTheNowPlayingRoundTripKeepsTheScroll) {
  openArtist("a1");
  QQuickItem* first = page();
  ASSERT_NE(first, nullptr);
  QQuickItem* scroll = find("pageScroll");
  ASSERT_NE(scroll, nullptr);
  scroll->setProperty("contentY", 600);
  EXPECT_TRUE(app->shell()->underBottom());

  // Another page of the same kind still builds the page afresh.
  openArtist("a2");
  QQuickItem* second = page();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(find("pageScroll")->property("contentY").toDouble(), 0);

  // Looked up again because the new route may have replaced the item that the earlier pointer
  // named.
  scroll = find("pageScroll");
  scroll->setProperty("contentY", 400);
  ASSERT_TRUE(loadTrack());
  app->nowPlaying()->setOpen(true);
  app->nowPlaying()->setT(1.0);
  // Waiting until main can no longer be found means the close below has to bring it back, so the
  // 400 read afterwards is a restored scroll and not one that was never touched.
  ASSERT_TRUE(until([&] { return find("main") == nullptr; }));

  app->nowPlaying()->setOpen(false);
  ASSERT_TRUE(until([&] { return find("main") != nullptr; }));
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(find("pageScroll")->property("contentY").toDouble(), 400);
}

TEST_F(RootViewTest, ReactivationFreshensAndBuildingDoesNot) {
  music::Playlist p;
  p.ID = "p";
  p.Name = "P";
  src->playlist("p", p);
  route r;
  r.page = Page::Playlist;
  r.src = "fake";
  r.id = "p";
  app->router().open(r);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") > 0; }));
  // A baseline, since the library may have asked for its lists before this point; the playlist
  // itself is counted from zero, as opening its page is what asks for it.
  const int mine = src->count("Playlists");

  // The window was active when built, or never was: nothing runs yet.
  now += 31s;
  app->shell()->windowActive(win->isActive());
  EXPECT_EQ(src->count("Playlist:p"), 1);
  app->shell()->windowActive(false);
  EXPECT_EQ(src->count("Playlist:p"), 1);
  // Only the step from inactive to active refreshes. Repeating the present state and going
  // inactive both left the count at 1; now the shown playlist and the list of playlists are each
  // fetched once more.
  app->shell()->windowActive(true);
  ASSERT_TRUE(until([&] { return src->count("Playlist:p") == 2 && src->count("Playlists") == mine + 1; }));
}

TEST_F(RootViewTest, ToastShowsEveryTimeItIsGiven) {
  QQuickItem* host = find("toastHost");
  ASSERT_NE(host, nullptr);
  app->shell()->setToast("Added to Liked Songs");
  EXPECT_EQ(host->property("text").toString(), "Added to Liked Songs");
  QTest::qWait(300);
  shoot(win, "toast");

  // Once it is gone, the same text shows again; an empty text shows nothing.
  host->setProperty("lifetimeMs", 100);
  app->shell()->setToast("Saved");
  // Both sides must be empty, the host's text and the shell's toast, before the same text is given
  // again below.
  ASSERT_TRUE(until([&] { return host->property("text").toString().isEmpty() && app->shell()->toast().empty(); }));
  app->shell()->setToast("");
  EXPECT_TRUE(host->property("text").toString().isEmpty());
  app->shell()->setToast("Saved");
  EXPECT_EQ(host->property("text").toString(), "Saved");
}

TEST_F(RootViewTest, PeekLooksBehindTheDrawerAndComesBack) {
  QQuickItem* main = find("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->opacity(), 1);
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  ASSERT_TRUE(until([&] { return main->property("look").toDouble() == 1; }, 2000));
  EXPECT_NEAR(main->opacity(), 0.72, 1e-3);
  EXPECT_NEAR(main->scale(), 0.965, 1e-3);
  EXPECT_NEAR(main->property("radius").toDouble(), 16, 1e-3);
  EXPECT_TRUE(main->clip());
  shoot(win, "peek");
  app->peek()->closePeek();
  // Partway back the opacity must lie strictly between 0.72 and 1, which shows that closing is
  // animated and does not jump.
  QTest::qWait(100);
  EXPECT_GT(main->opacity(), 0.72);
  EXPECT_LT(main->opacity(), 1);
  ASSERT_TRUE(until([&] { return main->opacity() == 1; }, 2000));
  EXPECT_EQ(main->scale(), 1);
}

// The bar snaps in only when the setting is on and a track is loaded; with either missing it is
// still hidden right after the close.
TEST_F(RootViewTest, ClosingNowPlayingWithGrowFromCoverSnapsTheBarIn) {
  struct Case {
    bool grow;
    bool track;
    bool snapped;
  };
  // Without a track first: the track stays loaded once it is.
  for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "grow " << c.grow << " track " << c.track);
    app->editSettings().growFromCover = c.grow;
    if (c.track && !app->ps()->hasTrack()) {
      ASSERT_TRUE(loadTrack());
    }
    app->nowPlaying()->setOpen(true);
    app->shell()->setPlaybarVisible(false);
    // Both values are reset before the spy exists, so neither an earlier case's state nor the
    // reset's own signal can count as this case's snap.
    app->shell()->setPlaybarSnap(false);
    // The bar takes the snap as it shows, so the wish is seen going by.
    QSignalSpy snaps(app->shell(), &Shell::playbarSnapChanged);
    app->nowPlaying()->setOpen(false);
    EXPECT_EQ(app->shell()->playbarVisible(), c.snapped);
    EXPECT_EQ(!snaps.isEmpty(), c.snapped);
  }
}

TEST_F(RootViewTest, LikesAskedForWhileBuildingGoOutInOneBatch) {
  // The view asked once when it was built.
  EXPECT_FALSE(app->pageLoads()->likesQueued());
  auto other = std::make_shared<FakeSource>("other");
  Library* second = app->sources()->add(other);
  std::vector<std::pair<std::string, std::vector<std::string>>> asked;
  // Declared after asked, which the lambda writes to, so it is destroyed first when the test ends.
  const ScopedConnection asks(QObject::connect(app->pageLoads(), &PageLoads::likesAsked,
                                               [&](Library* l, std::vector<std::string> ids) { asked.emplace_back(l->id, std::move(ids)); }));
  lib->wantLikes = {"a", "b"};
  app->pageLoads()->queueLikes();
  // Asked by hand, so the batch goes out at once: one signal carries both ids, and the wish list
  // and the queued mark are cleared with it.
  app->pageLoads()->askLikes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "fake");
  EXPECT_EQ(asked[0].second, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(lib->wantLikes.empty());
  EXPECT_FALSE(app->pageLoads()->likesQueued());

  second->wantLikes = {"c"};
  // The first library has no wishes left, so it sends no empty batch and the only new signal is
  // the second library's.
  app->pageLoads()->askLikes();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].first, "other");
}

}  // namespace
}  // namespace vozo::app::testing
