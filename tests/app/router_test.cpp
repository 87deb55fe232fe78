/*
 * Walks the router through opening, back, forward and closing a detail page, and checks the shown
 * route, the history and the forward list after each step. The now-playing view and the peek
 * drawer share these controls: back closes them one at a time before it touches the history. Other
 * tests cover the loads that showing a route starts, and routes compared as values. Results are
 * read straight after each call, with no waiting, so the router has to act at once.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>

#include "app_fixture.h"
#include "app/core/playlists.h"
#include "app/core/now_playing.h"
#include "app/core/peek.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// An empty source is left for the router to fill in from the shown route, so an expected route has
// to name it: opening Artist a1 from home shows Artist a1 with source fake.
route at(Page page, const std::string& id = {}, const std::string& src = {}) {
  route r;
  r.page = page;
  r.id = id;
  r.src = src;
  return r;
}

// Starts each test on the home page of a scripted source whose navigation holds the liked page and
// one browse page, chart. Those entries matter to closing a detail page, which stops only at home
// or at a page the navigation lists.
class RouterTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"playlists", "liked", "browse", "artist"});
    music::NavItem liked;
    liked.Builtin = "liked";
    music::NavItem chart;
    chart.Page = "chart";
    src->navigation({liked, chart});
    lib = app->sources()->add(src);
    app->router().open(at(Page::Home, {}, "fake"));
    // Taken from the router and not built by hand, so later comparisons use the route exactly as
    // the router holds it.
    home = app->router().shown();
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  // The routes' ids of a list, oldest first, from where the test began.
  std::vector<std::string> ids(const std::vector<route>& list, size_t from = 0) {
    // Gives entries such as Artist:a1, or Home: when there is no id. The source is left out, so
    // tests that care about it compare whole routes. A start at or past the end gives an empty
    // list.
    std::vector<std::string> out;
    for (size_t i = from; i < list.size(); ++i) out.push_back(std::string(QMetaEnum::fromType<Page>().valueToKey(static_cast<int>(list[i].page))) + ":" + list[i].id);
    return out;
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
  route home;
};

// Each view brings its own pages and layers; a kind no view brings builds
// nothing.
TEST_F(RouterTest, TheViewsRegisterTheirPagesAndLayers) {
  const Router& router = app->router();
  const std::vector<std::pair<Page, const char*>> pages = {
      {Page::Home, "HomePage.qml"},     {Page::Playlists, "PlaylistsPage.qml"}, {Page::Playlist, "PlaylistPage.qml"},
      {Page::Search, "SearchPage.qml"}, {Page::Liked, "LikedPage.qml"},     {Page::Artist, "ArtistPage.qml"},
      {Page::Album, "AlbumPage.qml"},   {Page::SavedAlbums, "SavedAlbumsPage.qml"}, {Page::Plugins, "PluginsPage.qml"},
      {Page::Stations, "StationsPage.qml"}, {Page::Show, "ShowPage.qml"}, {Page::Shows, "ShowsPage.qml"},
  };
  // Only the last part of the address is compared, so a view may keep its page in any folder.
  for (const auto& [kind, file] : pages) EXPECT_EQ(router.pageOf(kind).fileName(), file);
  EXPECT_EQ(router.layerOf("search").fileName(), "SearchDialog.qml");
  EXPECT_EQ(router.layerOf("nowPlaying").fileName(), "NowPlayingLayer.qml");
  EXPECT_EQ(router.layerOf("peek").fileName(), "PeekOverlay.qml");
}

TEST_F(RouterTest, OpenRecordsHistoryAndOpeningTheShownRouteOnlyClosesOverlays) {
  EXPECT_EQ(app->sources()->current(), lib);
  EXPECT_EQ(home.src, "fake");
  // Start-up may already have left entries in the history, so the checks below look only at those
  // added from here on.
  const size_t base = app->router().history().size();

  app->router().open(at(Page::Artist, "a1"));  // the source is the shown route's
  EXPECT_EQ(app->router().shown(), at(Page::Artist, "a1", "fake"));
  app->nowPlaying()->setOpen(true);
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  // This route is already shown, so opening it closes both overlays but adds nothing: the history
  // past the base still holds just the home entry.
  app->router().open(at(Page::Artist, "a1"));
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_FALSE(app->peek()->isOpen());
  EXPECT_EQ(ids(app->router().history(), base), (std::vector<std::string>{"Home:"}));
  EXPECT_TRUE(app->router().forwardList().empty());

  app->router().back();
  EXPECT_EQ(app->router().shown(), home);
  EXPECT_EQ(ids(app->router().forwardList()), (std::vector<std::string>{"Artist:a1"}));
  app->router().goForward();
  EXPECT_EQ(app->router().shown(), at(Page::Artist, "a1", "fake"));
  app->router().back();
  // Going back took home out of the history and put the artist on the forward list. Opening a
  // different page puts home back in the history and drops the forward list, so the artist can no
  // longer be reached by going forward.
  app->router().open(at(Page::Album, "b1"));
  EXPECT_TRUE(app->router().forwardList().empty());
  EXPECT_EQ(ids(app->router().history(), base), (std::vector<std::string>{"Home:"}));
}

TEST_F(RouterTest, BackClosesNowPlayingThenPeekThenWalksHistory) {
  app->router().open(at(Page::Artist, "a1"));
  app->nowPlaying()->setOpen(true);
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  const route shown = app->router().shown();

  // Three calls peel off one layer each: now playing, then peek, then the page. The shown route
  // must not change until both overlays are closed.
  app->router().back();
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_TRUE(app->peek()->isOpen());
  EXPECT_EQ(app->router().shown(), shown);
  app->router().back();
  EXPECT_FALSE(app->peek()->isOpen());
  EXPECT_EQ(app->router().shown(), shown);
  app->router().back();
  EXPECT_EQ(app->router().shown(), home);

  // Forward leaves an open peek drawer open over the new page.
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  app->router().goForward();
  EXPECT_EQ(app->router().shown(), shown);
  EXPECT_TRUE(app->peek()->isOpen());
}

TEST_F(RouterTest, DetailCloseJumpsToTheNearestCategoryPage) {
  struct step {
    const char* name;
    std::vector<route> opened;  // after home
    route lands;
    std::vector<std::string> forward;
    size_t kept;  // history entries left past those before the case
  };
  // In the first row home, al1 and ar1 are in the history when al2 is closed. The jump lands on
  // home and takes all three out, so 0 are kept, and only al2 goes forward; the skipped pages do
  // not. In the third row the browse page other is passed over because the navigation lists only
  // chart, and the home entry beneath chart is the 1 kept.
  const std::vector<step> table = {
      {"album, artist, album from home", {at(Page::Album, "al1"), at(Page::Artist, "ar1"), at(Page::Album, "al2")}, at(Page::Home, {}, "fake"), {"Album:al2"}, 0},
      {"from a navigation page", {at(Page::Liked), at(Page::Album, "al1"), at(Page::Artist, "ar1")}, at(Page::Liked, {}, "fake"), {"Artist:ar1"}, 1},
      {"a browse page counts only with its id", {at(Page::Browse, "chart"), at(Page::Browse, "other"), at(Page::Album, "al1")}, at(Page::Browse, "chart", "fake"), {"Album:al1"}, 1},
      {"the nearest is the newest: like back", {at(Page::Album, "al1")}, at(Page::Home, {}, "fake"), {"Album:al1"}, 0},
  };
  for (const step& s : table) {
    SCOPED_TRACE(s.name);
    // The history is not cleared between cases, so each starts from home and measures its own
    // base. The first page opened after that drops the forward entry left by the case before.
    app->router().open(home);
    const size_t base = app->router().history().size();
    for (const route& r : s.opened) app->router().open(r);
    app->router().detailClose();
    EXPECT_EQ(app->router().shown(), s.lands);
    EXPECT_EQ(ids(app->router().forwardList()), s.forward);
    EXPECT_EQ(app->router().history().size(), base + s.kept);
  }

  // Like back, it closes the now-playing view first.
  app->router().open(at(Page::Album, "al9"));
  app->nowPlaying()->setOpen(true);
  app->router().detailClose();
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_EQ(app->router().shown(), at(Page::Album, "al9", "fake"));
}

TEST_F(RouterTest, ShowFallsBackAndStartsThePagesLoads) {
  // No source has this name, so the router shows home in place of the artist page.
  app->router().show(at(Page::Artist, "x", "gone"));
  EXPECT_EQ(app->router().shown(), home);

  // A section without an id starts nothing; with one it loads its page.
  app->router().open(at(Page::Section, {}, "fake"));
  EXPECT_TRUE(lib->browses.empty());
  app->router().open(at(Page::Section, "s1", "fake"));
  EXPECT_EQ(lib->browses.count("s1"), 1u);

  // The playlists page on Mine with only saved playlists turns to Saved.
  music::Playlist p;
  p.ID = "sv";
  lib->saved = {p};
  // Tab 0 is Mine and tab 1 is Saved. The library has a saved playlist and none of its own, so
  // opening the page moves the tab.
  app->playlists()->setTab(0);
  app->router().open(at(Page::Playlists));
  EXPECT_EQ(app->playlists()->tab(), 1);

  // A search route keeps its text and is remembered per library.
  route s = at(Page::Search);
  s.query = "blue";
  s.kind = "tracks";
  app->router().open(s);
  EXPECT_EQ(app->search()->query(), "blue");
  ASSERT_TRUE(lib->searched);
  // Clearing forgets the remembered search and also leaves the search page. It lands on home,
  // although the playlists page was opened just before the search.
  app->search()->clear();
  EXPECT_FALSE(lib->searched);
  EXPECT_EQ(app->search()->query(), "");
  EXPECT_EQ(app->router().shown(), home);
}

TEST_F(RouterTest, OverlaysAndRoutesAsValues) {
  EXPECT_FALSE(app->shell()->hasOverlayOpen());
  bool dialog = false;
  // The shell keeps the callback and asks it on each check, so flipping the local flag is enough
  // and nothing has to be announced.
  app->shell()->addDialog([&] { return dialog; });
  dialog = true;
  EXPECT_TRUE(app->shell()->hasOverlayOpen());
  dialog = false;
  app->shell()->setSearchOpen(true);
  EXPECT_TRUE(app->shell()->hasOverlayOpen());
  app->shell()->setSearchOpen(false);

  route a = at(Page::Playlist, "p", "fake"), b = a;
  EXPECT_EQ(qHash(a), qHash(b));
  b.kind = "tracks";
  EXPECT_FALSE(a == b);
  // Equal routes must hash alike, while unequal ones need not differ in general; this checks that
  // the kind takes part in the hash.
  EXPECT_NE(qHash(a), qHash(b));
}

}  // namespace
}  // namespace vozo::app::testing
