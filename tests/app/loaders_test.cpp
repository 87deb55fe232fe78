/*
 * Checks how the app loads a source's home feed, own lists and playlists into its Library, and
 * when it asks again. A test scripts answers on a FakeSource, starts a load, then waits until the
 * library's flags and fields show that the answer has landed. Time is the fixture's own `now`, so
 * ageing is tested by adding to it rather than by waiting. Races are staged by holding the
 * answers, changing the library or starting another load, and releasing them afterwards.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

music::Track track(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Unavailable = unavailable;
  return t;
}

music::Playlist list(const std::string& id, const std::string& name, std::vector<music::Track> tracks = {track("t1")}) {
  music::Playlist p;
  p.ID = id;
  p.Name = name;
  p.Tracks = std::move(tracks);
  return p;
}

music::Browse feed(const std::string& title, int sections) {
  music::Browse b;
  b.Title = title;
  b.Sections.resize(sections);
  return b;
}

class LoadersTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    now = std::chrono::steady_clock::now();
    // The lambda reads the member at call time, so `now += 31s` ages the stored stamps at once,
    // and time stands still otherwise.
    app->clock = [this] { return now; };
  }
  void TearDown() override {
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  Library* add(std::set<std::string> caps) {
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->addSource(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  // Waits until the source has taken n calls in all.
  bool calls(size_t n, size_t i = 0) { return until([&] { return fake(i).calls().size() >= n; }); }

  std::chrono::steady_clock::time_point now;
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST_F(LoadersTest, HomeFeedFallsBackToRecentTracks) {
  struct row {
    const char* name;
    std::optional<Result<music::Browse>> home;
    Result<std::vector<music::Track>> recent;
    bool hasHome, hasRecents, hasErr;
  };
  const std::vector<row> table = {
      {"a feed with sections", feed("F", 2), std::vector<music::Track>{track("r")}, true, false, false},
      {"no sections asks Recent", feed("F", 0), std::vector<music::Track>{track("r")}, false, true, false},
      {"Home fails, Recent answers", Result<music::Browse>(Error::New("down")), std::vector<music::Track>{track("r")},
       false, true, true},
      {"Recent fails too", feed("F", 0), Result<std::vector<music::Track>>(Error::New("gone")), false, false, true},
      {"neither", feed("F", 0), std::vector<music::Track>{}, false, false, false},
  };
  // Rows share the app but add a source of their own, the one at fakes.size() - 1, so what one row
  // stored cannot satisfy the next.
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    Library* lib = add({"home", "recent"});
    fake(fakes.size() - 1).home(*r.home);
    fake(fakes.size() - 1).recent(r.recent);
    // A leftover error, to show that a new load clears it at once and not when the answer lands.
    lib->homeErr = "old";
    app->loadHome(lib);
    EXPECT_TRUE(lib->homeLoading);
    EXPECT_EQ(lib->homeErr, "");
    ASSERT_TRUE(until([&] { return !lib->homeLoading; }));
    EXPECT_EQ(lib->home.has_value(), r.hasHome);
    EXPECT_EQ(!lib->recent.empty(), r.hasRecents);
    EXPECT_EQ(!lib->homeErr.empty(), r.hasErr) << lib->homeErr;
    EXPECT_EQ(lib->homeAt, now);
  }
}

TEST_F(LoadersTest, HomeIsFreshenedOnlyAfterAnHour) {
  Library* lib = add({"home"});
  fake().home(feed("F", 1));
  app->open([&] { route r; r.src = lib->id; return r; }());
  ASSERT_TRUE(until([&] { return lib->home.has_value() && !lib->homeLoading; }));
  const int asked = fake().count("Home");
  now += 59min;
  app->freshenHome();
  EXPECT_FALSE(lib->homeLoading);
  now += 2min;
  app->freshenHome();
  EXPECT_TRUE(lib->homeLoading);
  ASSERT_TRUE(until([&] { return !lib->homeLoading; }));
  EXPECT_EQ(fake().count("Home"), asked + 1);
}

TEST_F(LoadersTest, OnlyTheNewestOverlappingLoadIsStored) {
  Library* lib = add({"home", "playlists"});
  fake().hold();
  // Calls made while the source was added would shift the numbers below, so they are counted from
  // here.
  const size_t base = fake().calls().size();
  fake().home(feed("first", 1));
  fake().home(feed("second", 1));
  fake().playlists(std::vector<music::Playlist>{list("old", "Old")});
  fake().playlists(std::vector<music::Playlist>{list("new", "New")});
  app->loadHome(lib);
  // Waiting for the call before starting the next load fixes which scripted answer goes to which:
  // "first" to the earlier, "second" to the later.
  ASSERT_TRUE(calls(base + 1));
  app->loadHome(lib);
  ASSERT_TRUE(calls(base + 2));
  app->loadMine(lib);
  ASSERT_TRUE(calls(base + 3));
  app->loadMine(lib);
  ASSERT_TRUE(calls(base + 4));

  // Call numbers start at 0, so base + 1 is the second Home and base + 3 the second Playlists. The
  // newest answers land first; the older ones follow with releaseAll and must not overwrite them.
  fake().release(static_cast<int>(base + 1));
  fake().release(static_cast<int>(base + 3));
  ASSERT_TRUE(until([&] { return !lib->homeLoading && !lib->saved.empty(); }));
  fake().releaseAll();
  // Dropped answers leave no sign to wait for, so a fixed pause gives them time to show up.
  QTest::qWait(200);
  ASSERT_TRUE(lib->home);
  EXPECT_EQ(lib->home->Title, "second");
  EXPECT_FALSE(lib->homeLoading);
  ASSERT_EQ(lib->saved.size(), 1u);
  EXPECT_EQ(lib->saved[0].ID, "new");
}

TEST_F(LoadersTest, CachedPlaylistIsRefetchedAfterThirtySecondsAndLocalEditsWin) {
  Library* lib = add({"playlist"});
  fake().playlist("p", list("p", "Fresh"));
  app->loadPlaylist(lib, "p", false);
  EXPECT_TRUE(lib->loadingPl["p"]);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") > 0; }));
  EXPECT_EQ(lib->plAt["p"], now);

  now += 20s;
  app->loadPlaylist(lib, "p", false);
  EXPECT_EQ(fake().count("Playlist:p"), 1);

  // Older than 30 s: shown at once, refreshed behind it.
  fake().playlist("p", list("p", "Refreshed", {track("t1"), track("t2")}));
  // 20 + 20 = 40 s since the stamp. The count of 2 below also shows that the call at 20 s asked
  // nothing.
  now += 20s;
  app->loadPlaylist(lib, "p", false);
  ASSERT_TRUE(until([&] { return lib->playlists["p"].Name == "Refreshed"; }));
  EXPECT_EQ(fake().count("Playlist:p"), 2);
  EXPECT_EQ(lib->plAt["p"], now);

  // A rename while the refresh runs survives it.
  fake().hold();
  now += 31s;
  app->loadPlaylist(lib, "p", false);
  // A refresh behind a cached list is marked in freshPl, while a first fetch is marked in
  // loadingPl.
  EXPECT_TRUE(lib->freshPl["p"]);
  lib->playlists["p"].Name = "Mine now";
  fake().releaseAll();
  // The name must not change, so the end of the refresh is read from the cleared mark.
  ASSERT_TRUE(until([&] { return !lib->freshPl.count("p"); }));
  EXPECT_EQ(lib->playlists["p"].Name, "Mine now");

  // So does a reorder, which stores a new list of the same length.
  fake().hold();
  now += 31s;
  app->loadPlaylist(lib, "p", false);
  auto& tracks = lib->playlists["p"].Tracks;
  tracks = std::vector<music::Track>{tracks[1], tracks[0]};
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !lib->freshPl.count("p"); }));
  EXPECT_EQ(lib->playlists["p"].Tracks[0].ID, "t2");
}

TEST_F(LoadersTest, FailedFirstFetchKeepsItsErrorAndForgetDropsOldAnswers) {
  Library* lib = add({"playlist"});
  fake().playlist("bad", Result<music::Playlist>(Error::New("boom")));
  app->loadPlaylist(lib, "bad", false);
  ASSERT_TRUE(until([&] { return !lib->plErr["bad"].empty(); }));
  EXPECT_NE(lib->plErr["bad"].find("boom"), std::string::npos);
  EXPECT_FALSE(lib->loadingPl.count("bad"));

  // An answer started before the account changed never shows.
  fake().playlist("p", list("p", "Former account"));
  fake().hold();
  app->loadPlaylist(lib, "p", false);
  // "bad" was the first call; the second must have reached the source before forget(), or its
  // answer would not be one from the former account.
  ASSERT_TRUE(calls(2));
  lib->forget();
  fake().releaseAll();
  QTest::qWait(200);
  EXPECT_FALSE(lib->playlists.count("p"));
  EXPECT_FALSE(lib->loadingPl.count("p"));
}

TEST_F(LoadersTest, CacheTrimKeepsTheNewAndTheShownPlaylist) {
  Library* lib = add({"playlist"});
  for (int i = 0; i < 24; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "a%02d", i);
    lib->cachePlaylist(id, list(id, id), now);
  }
  route shown;
  shown.page = 2;
  shown.src = lib->id;
  shown.id = "a00";
  app->open(shown);  // cached and young: nothing is fetched
  EXPECT_EQ(app->playlistOnScreen(lib), "a00");
  fake().playlist("0new", list("0new", "New"));
  app->loadPlaylist(lib, "0new", false);
  ASSERT_TRUE(until([&] { return lib->playlists.count("0new") > 0; }));
  // 24 cached plus the new one is 25, so one has to go. The stamps are equal and "0new" sorts
  // before a00 to a23: it is spared as the newcomer and a00 as the one on screen, which leaves a01
  // as the next in id order.
  EXPECT_EQ(lib->playlists.size(), 24u);
  EXPECT_EQ(lib->plAt.size(), 24u);
  EXPECT_TRUE(lib->playlists.count("a00"));
  EXPECT_FALSE(lib->playlists.count("a01"));
  EXPECT_EQ(fake().count("Playlist:a00"), 0);
}

TEST_F(LoadersTest, PlayAskedDuringTheFirstFetchPlaysWhenItLands) {
  Library* lib = add({"playlist"});
  fake().playlist("p", list("p", "P", {track("x", true), track("y"), track("z")}));
  fake().hold();
  app->loadPlaylist(lib, "p", false);
  // Asks for play while the first fetch is held; the count of 1 below shows that it joins that
  // fetch instead of starting another.
  app->loadPlaylist(lib, "p", true);
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !app->pl()->Queue().empty(); }));
  // The unavailable first track stays in the queue, and the tracks, scripted without a source, now
  // carry the library's id.
  EXPECT_EQ(app->pl()->Queue().size(), 3u);
  EXPECT_EQ(app->pl()->Queue()[0].Source, lib->id);
  EXPECT_EQ(fake().count("Playlist:p"), 1);
}

TEST_F(LoadersTest, FreshenBringsTheShownPlaylistAndOwnListsUpToDate) {
  Library* lib = add({"playlist", "playlists"});
  fake().playlists(std::vector<music::Playlist>{list("m", "M")});
  fake().playlist("p", list("p", "P"));
  route shown;
  shown.page = 2;
  shown.src = lib->id;
  shown.id = "p";
  app->open(shown);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") && !lib->saved.empty(); }));
  const int mine = fake().count("Playlists");

  now += 10s;
  app->freshen();
  EXPECT_EQ(fake().count("Playlists"), mine);
  EXPECT_EQ(fake().count("Playlist:p"), 1);
  // 10 + 25 = 35 s since the fetch, past the 30 s for which a cached playlist counts as young.
  now += 25s;
  app->freshen();
  ASSERT_TRUE(until([&] { return fake().count("Playlist:p") == 2 && fake().count("Playlists") == mine + 1; }));
}

}  // namespace
}  // namespace vozo::app::testing
