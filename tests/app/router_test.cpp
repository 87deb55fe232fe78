#include <gtest/gtest.h>

#include "app_fixture.h"
#include "core/shell.h"
#include "core/search.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

route at(int page, const std::string& id = {}, const std::string& src = {}) {
  route r;
  r.page = page;
  r.id = id;
  r.src = src;
  return r;
}

class RouterTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"playlists", "liked", "browse"});
    music::NavItem liked;
    liked.Builtin = "liked";
    music::NavItem chart;
    chart.Page = "chart";
    src->navigation({liked, chart});
    lib = app->addSource(src);
    app->open(at(0, {}, "fake"));
    home = app->shownRoute();
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  // The routes' ids of a list, oldest first, from where the test began.
  std::vector<std::string> ids(const std::vector<route>& list, size_t from = 0) {
    std::vector<std::string> out;
    for (size_t i = from; i < list.size(); ++i) out.push_back(std::to_string(list[i].page) + ":" + list[i].id);
    return out;
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
  route home;
};

TEST_F(RouterTest, OpenRecordsHistoryAndOpeningTheShownRouteOnlyClosesOverlays) {
  EXPECT_EQ(app->library(), lib);
  EXPECT_EQ(home.src, "fake");
  const size_t base = app->history().size();

  app->open(at(5, "a1"));  // the source is the shown route's
  EXPECT_EQ(app->shownRoute(), at(5, "a1", "fake"));
  app->setNowPlaying(true);
  app->shell()->setPeekOpen(true);
  app->open(at(5, "a1"));
  EXPECT_FALSE(app->nowPlaying());
  EXPECT_FALSE(app->shell()->peekOpen());
  EXPECT_EQ(ids(app->history(), base), (std::vector<std::string>{"0:"}));
  EXPECT_TRUE(app->forwardList().empty());

  app->back();
  EXPECT_EQ(app->shownRoute(), home);
  EXPECT_EQ(ids(app->forwardList()), (std::vector<std::string>{"5:a1"}));
  app->goForward();
  EXPECT_EQ(app->shownRoute(), at(5, "a1", "fake"));
  app->back();
  app->open(at(6, "b1"));
  EXPECT_TRUE(app->forwardList().empty());
  EXPECT_EQ(ids(app->history(), base), (std::vector<std::string>{"0:"}));
}

TEST_F(RouterTest, BackClosesNowPlayingThenPeekThenWalksHistory) {
  app->open(at(5, "a1"));
  app->setNowPlaying(true);
  app->shell()->setPeekOpen(true);
  const route shown = app->shownRoute();

  app->back();
  EXPECT_FALSE(app->nowPlaying());
  EXPECT_TRUE(app->shell()->peekOpen());
  EXPECT_EQ(app->shownRoute(), shown);
  app->back();
  EXPECT_FALSE(app->shell()->peekOpen());
  EXPECT_EQ(app->shownRoute(), shown);
  app->back();
  EXPECT_EQ(app->shownRoute(), home);

  // Forward leaves an open peek drawer open over the new page.
  app->shell()->setPeekOpen(true);
  app->goForward();
  EXPECT_EQ(app->shownRoute(), shown);
  EXPECT_TRUE(app->shell()->peekOpen());
}

TEST_F(RouterTest, DetailCloseJumpsToTheNearestCategoryPage) {
  struct step {
    const char* name;
    std::vector<route> opened;  // after home
    route lands;
    std::vector<std::string> forward;
    size_t kept;  // history entries left past those before the case
  };
  const std::vector<step> table = {
      {"album, artist, album from home", {at(6, "al1"), at(5, "ar1"), at(6, "al2")}, at(0, {}, "fake"), {"6:al2"}, 0},
      {"from a navigation page", {at(9), at(6, "al1"), at(5, "ar1")}, at(9, {}, "fake"), {"5:ar1"}, 1},
      {"a browse page counts only with its id", {at(11, "chart"), at(11, "other"), at(6, "al1")}, at(11, "chart", "fake"), {"6:al1"}, 1},
      {"the nearest is the newest: like back", {at(6, "al1")}, at(0, {}, "fake"), {"6:al1"}, 0},
  };
  for (const step& s : table) {
    SCOPED_TRACE(s.name);
    app->open(home);
    const size_t base = app->history().size();
    for (const route& r : s.opened) app->open(r);
    app->detailClose();
    EXPECT_EQ(app->shownRoute(), s.lands);
    EXPECT_EQ(ids(app->forwardList()), s.forward);
    EXPECT_EQ(app->history().size(), base + s.kept);
  }

  // Like back, it closes the now-playing view first.
  app->open(at(6, "al9"));
  app->setNowPlaying(true);
  app->detailClose();
  EXPECT_FALSE(app->nowPlaying());
  EXPECT_EQ(app->shownRoute(), at(6, "al9", "fake"));
}

TEST_F(RouterTest, ShowFallsBackAndStartsThePagesLoads) {
  app->show(at(5, "x", "gone"));
  EXPECT_EQ(app->shownRoute(), home);

  // A section without an id starts nothing; with one it loads its page.
  app->open(at(12, {}, "fake"));
  EXPECT_TRUE(lib->browses.empty());
  app->open(at(12, "s1", "fake"));
  EXPECT_EQ(lib->browses.count("s1"), 1u);

  // The playlists page on Mine with only saved playlists turns to Saved.
  music::Playlist p;
  p.ID = "sv";
  lib->saved = {p};
  app->setPlaylistsTab(0);
  app->open(at(1));
  EXPECT_EQ(app->playlistsTab(), 1);

  // A search route keeps its text and is remembered per library.
  route s = at(3);
  s.query = "blue";
  s.kind = "tracks";
  app->open(s);
  EXPECT_EQ(app->search()->query(), "blue");
  ASSERT_TRUE(lib->searched);
  app->search()->clear();
  EXPECT_FALSE(lib->searched);
  EXPECT_EQ(app->search()->query(), "");
  EXPECT_EQ(app->shownRoute(), home);
}

TEST_F(RouterTest, OverlaysAndRoutesAsValues) {
  EXPECT_FALSE(app->shell()->hasOverlayOpen());
  bool dialog = false;
  app->shell()->addDialog([&] { return dialog; });
  dialog = true;
  EXPECT_TRUE(app->shell()->hasOverlayOpen());
  dialog = false;
  app->shell()->setSearchOpen(true);
  EXPECT_TRUE(app->shell()->hasOverlayOpen());
  app->shell()->setSearchOpen(false);

  route a = at(2, "p", "fake"), b = a;
  EXPECT_EQ(qHash(a), qHash(b));
  b.kind = "tracks";
  EXPECT_FALSE(a == b);
  EXPECT_NE(qHash(a), qHash(b));
}

}  // namespace
}  // namespace vozo::app::testing
