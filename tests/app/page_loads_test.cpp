/*
 * Drives the page loader against fake sources whose answers are queued in advance and, when a test
 * calls hold, kept back until it releases them. Each test starts a load, waits with until for a
 * field of the library to change, then checks what was stored and which calls the source took.
 * Time comes from a clock the fixture owns, so ages such as 30 seconds or an hour pass by adding
 * to now. A held call is released by its zero-based place in the source's call list, so tests wait
 * for a call to be taken before they start the next.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "app/core/page_loads.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// Source stays unset, so the id that the play test later finds on a queued song was put there
// after this helper ran.
music::Track track(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Unavailable = unavailable;
  return t;
}

// Callers that care only about the name get one playable song, "t1"; tests about order or
// refreshing pass their own songs.
music::Playlist list(const std::string& id, const std::string& name, std::vector<music::Track> tracks = {track("t1")}) {
  music::Playlist p;
  p.ID = id;
  p.Name = name;
  p.Tracks = std::move(tracks);
  return p;
}

// The sections are blank, as only their number matters: zero makes a feed that counts as having
// nothing to show.
music::Browse feed(const std::string& title, int sections) {
  music::Browse b;
  b.Title = title;
  b.Sections.resize(sections);
  return b;
}

// Shared by the home, playlist and liked tests. It owns the clock and keeps a handle on each fake
// source it adds.
class PageLoadsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    // The app has to be started before it can take a clock. The lambda reads now on each call, so
    // a later "now += 20s" in a test is seen at once without setting the clock again.
    now = std::chrono::steady_clock::now();
    app->setClock([this] { return now; });
  }
  void TearDown() override {
    // Answers still held are let go before the app is taken down, so that no request is left
    // waiting on its source.
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  Library* add(std::set<std::string> caps) {
    // Names count up from "fake0", which keeps sources apart when one test adds several.
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  // Waits until the source has taken n calls in all.
  bool calls(size_t n, size_t i = 0) { return until([&] { return fake(i).calls().size() >= n; }); }

  // In the order of add, so fake(i) is the source named "fake" followed by i.
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

// Recent tracks are asked for when Home fails or has no sections. An error from Home stays visible
// even if Recent then answers, as the third row shows.
TEST_F(PageLoadsTest, HomeFeedFallsBackToRecentTracks) {
  struct row {
    const char* name;
    // Each row must set this, because the loop dereferences it without a check.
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
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    // A new library per row keeps one row's feed, recents and error out of the next. Its source is
    // the last in fakes, hence size() - 1 below.
    Library* lib = add({"home", "recent"});
    fake(fakes.size() - 1).home(*r.home);
    fake(fakes.size() - 1).recent(r.recent);
    // A leftover error is planted so the check after loadHome proves that a new load clears it.
    lib->homeErr = "old";
    app->pageLoads()->loadHome(lib);
    // Read before any event is processed: the busy mark and the cleared error are set inside the
    // call itself, not when the answer lands.
    EXPECT_TRUE(lib->homeLoading);
    EXPECT_EQ(lib->homeErr, "");
    ASSERT_TRUE(until([&] { return !lib->homeLoading; }));
    EXPECT_EQ(lib->home.has_value(), r.hasHome);
    EXPECT_EQ(!lib->recent.empty(), r.hasRecents);
    EXPECT_EQ(!lib->homeErr.empty(), r.hasErr) << lib->homeErr;
    // The load is stamped in all rows, failures included.
    EXPECT_EQ(lib->homeAt, now);
  }
}

// The first call comes 59 minutes after the load and does nothing; the second comes at 61 minutes
// and asks once more.
TEST_F(PageLoadsTest, HomeIsFreshenedOnlyAfterAnHour) {
  Library* lib = add({"home"});
  fake().home(feed("F", 1));
  // freshenHome takes no library, so this one is put on screen first. Opening the route also
  // performs the first load.
  app->router().open([&] { route r; r.src = lib->id; return r; }());
  ASSERT_TRUE(until([&] { return lib->home.has_value() && !lib->homeLoading; }));
  // Counted after opening, so the last check measures only what freshenHome adds.
  const int asked = fake().count("Home");
  now += 59min;
  app->pageLoads()->freshenHome();
  EXPECT_FALSE(lib->homeLoading);
  now += 2min;
  app->pageLoads()->freshenHome();
  EXPECT_TRUE(lib->homeLoading);
  ASSERT_TRUE(until([&] { return !lib->homeLoading; }));
  EXPECT_EQ(fake().count("Home"), asked + 1);
}

// Two home loads and two playlist loads overlap, and the newer of each pair is answered first. The
// older answers that follow must change nothing.
TEST_F(PageLoadsTest, OnlyTheNewestOverlappingLoadIsStored) {
  Library* lib = add({"home", "playlists"});
  fake().hold();
  // Calls already taken shift the release indexes, so all of them are counted from here.
  const size_t base = fake().calls().size();
  fake().home(feed("first", 1));
  fake().home(feed("second", 1));
  fake().playlists(std::vector<music::Playlist>{list("old", "Old")});
  fake().playlists(std::vector<music::Playlist>{list("new", "New")});
  app->pageLoads()->loadHome(lib);
  // Waiting for each call before starting the next fixes their places: the home loads are base and
  // base + 1, the playlist loads base + 2 and base + 3.
  ASSERT_TRUE(calls(base + 1));
  app->pageLoads()->loadHome(lib);
  ASSERT_TRUE(calls(base + 2));
  app->pageLoads()->loadMine(lib);
  ASSERT_TRUE(calls(base + 3));
  app->pageLoads()->loadMine(lib);
  ASSERT_TRUE(calls(base + 4));

  // These are the second home load and the second playlist load, the ones whose answers must be
  // kept.
  fake().release(static_cast<int>(base + 1));
  fake().release(static_cast<int>(base + 3));
  ASSERT_TRUE(until([&] { return !lib->homeLoading && !lib->saved.empty(); }));
  fake().releaseAll();
  // A dropped answer changes no field that could be waited for, so the test gives the old ones a
  // fixed time in which they could do harm.
  QTest::qWait(200);
  ASSERT_TRUE(lib->home);
  EXPECT_EQ(lib->home->Title, "second");
  EXPECT_FALSE(lib->homeLoading);
  ASSERT_EQ(lib->saved.size(), 1u);
  EXPECT_EQ(lib->saved[0].ID, "new");
}

// Follows one cached playlist through its ages: at 20 s it is served as it is, at 40 s it is
// fetched again, and later refreshes give way to edits made while they run.
TEST_F(PageLoadsTest, CachedPlaylistIsRefetchedAfterThirtySecondsAndLocalEditsWin) {
  Library* lib = add({"playlist"});
  fake().playlist("p", list("p", "Fresh"));
  app->pageLoads()->loadPlaylist(lib, "p", false);
  // loadingPl marks a first fetch, with nothing to show yet; a refresh behind a cached list is
  // marked in freshPl instead.
  EXPECT_TRUE(lib->loadingPl["p"]);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") > 0; }));
  EXPECT_EQ(lib->plAt["p"], now);

  now += 20s;
  app->pageLoads()->loadPlaylist(lib, "p", false);
  EXPECT_EQ(fake().count("Playlist:p"), 1);

  // Older than 30 s: shown at once, refreshed behind it.
  fake().playlist("p", list("p", "Refreshed", {track("t1"), track("t2")}));
  // 20 s + 20 s = 40 s since the fetch, as the load in between did not renew the stamp.
  now += 20s;
  app->pageLoads()->loadPlaylist(lib, "p", false);
  ASSERT_TRUE(until([&] { return lib->playlists["p"].Name == "Refreshed"; }));
  EXPECT_EQ(fake().count("Playlist:p"), 2);
  EXPECT_EQ(lib->plAt["p"], now);

  // A rename while the refresh runs survives it.
  fake().hold();
  now += 31s;
  app->pageLoads()->loadPlaylist(lib, "p", false);
  EXPECT_TRUE(lib->freshPl["p"]);
  // Made after the refresh has started and before its answer is released, so the answer was asked
  // for against the old name.
  lib->playlists["p"].Name = "Mine now";
  fake().releaseAll();
  // The mark goes when the refresh ends, whether or not its answer was kept. count is used because
  // operator[] would insert the missing key.
  ASSERT_TRUE(until([&] { return !lib->freshPl.count("p"); }));
  EXPECT_EQ(lib->playlists["p"].Name, "Mine now");

  // So does a reorder, which stores a new list of the same length.
  fake().hold();
  now += 31s;
  app->pageLoads()->loadPlaylist(lib, "p", false);
  auto& tracks = lib->playlists["p"].Tracks;
  // The source would still answer t1, t2. With the length unchanged, comparing sizes would miss
  // this edit, and the refresh would put the old order back.
  tracks = std::vector<music::Track>{tracks[1], tracks[0]};
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !lib->freshPl.count("p"); }));
  EXPECT_EQ(lib->playlists["p"].Tracks[0].ID, "t2");
}

// A failed first fetch leaves its text under the playlist's id and clears the loading mark. An
// answer to a request made before forget is thrown away.
TEST_F(PageLoadsTest, FailedFirstFetchKeepsItsErrorAndForgetDropsOldAnswers) {
  Library* lib = add({"playlist"});
  fake().playlist("bad", Result<music::Playlist>(Error::New("boom")));
  app->pageLoads()->loadPlaylist(lib, "bad", false);
  ASSERT_TRUE(until([&] { return !lib->plErr["bad"].empty(); }));
  EXPECT_NE(lib->plErr["bad"].find("boom"), std::string::npos);
  EXPECT_FALSE(lib->loadingPl.count("bad"));

  // An answer started before the account changed never shows.
  fake().playlist("p", list("p", "Former account"));
  fake().hold();
  app->pageLoads()->loadPlaylist(lib, "p", false);
  // The failed fetch of "bad" was the first call, so this is the second. It must have been taken
  // before forget, or the test would not cover an answer already under way.
  ASSERT_TRUE(calls(2));
  lib->forget();
  fake().releaseAll();
  QTest::qWait(200);
  EXPECT_FALSE(lib->playlists.count("p"));
  EXPECT_FALSE(lib->loadingPl.count("p"));
}

// A 25th playlist brings the cache back to 24. All carry the same time, so age cannot choose:
// "0new" is spared as the new one and "a00" as the one on screen, which leaves "a01" to go.
TEST_F(PageLoadsTest, CacheTrimKeepsTheNewAndTheShownPlaylist) {
  Library* lib = add({"playlist"});
  for (int i = 0; i < 24; ++i) {
    char id[8];
    // Two digits make the ids sort in number order, so "a01" comes straight after "a00".
    std::snprintf(id, sizeof id, "a%02d", i);
    lib->cachePlaylist(id, list(id, id), now);
  }
  route shown;
  shown.page = Page::Playlist;
  shown.src = lib->id;
  shown.id = "a00";
  app->router().open(shown);  // cached and young: nothing is fetched
  EXPECT_EQ(app->pageLoads()->playlistOnScreen(lib), "a00");
  fake().playlist("0new", list("0new", "New"));
  app->pageLoads()->loadPlaylist(lib, "0new", false);
  ASSERT_TRUE(until([&] { return lib->playlists.count("0new") > 0; }));
  EXPECT_EQ(lib->playlists.size(), 24u);
  // The stamps are trimmed together with the lists, or plAt would keep growing.
  EXPECT_EQ(lib->plAt.size(), 24u);
  EXPECT_TRUE(lib->playlists.count("a00"));
  EXPECT_FALSE(lib->playlists.count("a01"));
  EXPECT_EQ(fake().count("Playlist:a00"), 0);
}

// The second call asks to play while the first is still fetching. It joins that fetch, so the
// source is asked once and the songs are queued when the answer lands.
TEST_F(PageLoadsTest, PlayAskedDuringTheFirstFetchPlaysWhenItLands) {
  Library* lib = add({"playlist"});
  fake().playlist("p", list("p", "P", {track("x", true), track("y"), track("z")}));
  fake().hold();
  app->pageLoads()->loadPlaylist(lib, "p", false);
  app->pageLoads()->loadPlaylist(lib, "p", true);
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !app->pl()->Queue().empty(); }));
  // The unavailable "x" is queued too: the queue mirrors the playlist.
  EXPECT_EQ(app->pl()->Queue().size(), 3u);
  EXPECT_EQ(app->pl()->Queue()[0].Source, lib->id);
  EXPECT_EQ(fake().count("Playlist:p"), 1);
}

// At 10 s both the shown playlist and the own lists are young and nothing is asked. At 35 s both
// are past 30 s and each is asked exactly once more.
TEST_F(PageLoadsTest, FreshenBringsTheShownPlaylistAndOwnListsUpToDate) {
  Library* lib = add({"playlist", "playlists"});
  fake().playlists(std::vector<music::Playlist>{list("m", "M")});
  fake().playlist("p", list("p", "P"));
  route shown;
  shown.page = Page::Playlist;
  shown.src = lib->id;
  shown.id = "p";
  app->router().open(shown);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") && !lib->saved.empty(); }));
  // A baseline, since opening the route has already fetched the own lists.
  const int mine = fake().count("Playlists");

  now += 10s;
  app->pageLoads()->freshen();
  EXPECT_EQ(fake().count("Playlists"), mine);
  EXPECT_EQ(fake().count("Playlist:p"), 1);
  now += 25s;
  app->pageLoads()->freshen();
  ASSERT_TRUE(until([&] { return fake().count("Playlist:p") == 2 && fake().count("Playlists") == mine + 1; }));
}

// The flag is independent of the songs, so a test can build an empty page that still claims more.
music::Page likedPage(std::vector<std::string> ids, bool more) {
  music::Page p;
  for (const auto& id : ids) p.Tracks.push_back(track(id));
  p.More = more;
  return p;
}

std::vector<std::string> idsOf(const std::vector<music::Track>& tracks) {
  std::vector<std::string> ids;
  for (const auto& t : tracks) ids.push_back(t.ID);
  return ids;
}

// Adds one library that can list liked songs and a route to its page. The route is not opened
// here; tests hand it to the router when they want the page's own loading.
class LikedTest : public PageLoadsTest {
 protected:
  void SetUp() override {
    PageLoadsTest::SetUp();
    lib = add({"liked"});
    shown.page = Page::Liked;
    shown.src = lib->id;
  }
  // count comes first so that asking about an unknown song does not insert it; a mark stored as
  // false also reads as not marked.
  bool marked(const std::string& id) { return lib->liked.count(id) && lib->liked[id]; }
  Library* lib = nullptr;
  route shown;
};

// Each request starts at the number of songs held: 0, then 2 after "a" and "b", then 3 after "c".
TEST_F(LikedTest, PagesAskAtTheOffsetHeldAndAnEmptyPageEndsThePaging) {
  fake().liked(likedPage({"a", "b"}, true));
  fake().liked(likedPage({"c"}, true));
  fake().liked(likedPage({}, true));
  const auto first = now;
  app->router().load(shown);
  EXPECT_TRUE(lib->likedPaged.loading);
  EXPECT_EQ(lib->likedAt, first);
  // A second ask while one runs is a no-op.
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(until([&] { return lib->likedPaged.loaded; }));
  EXPECT_FALSE(lib->likedPaged.loading);
  EXPECT_TRUE(lib->likedPaged.more);
  EXPECT_TRUE(marked("a") && marked("b"));

  // Time moves so that a stamp wrongly renewed by a further page would differ from first.
  now += 5s;
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 3; }));
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(until([&] { return !lib->likedPaged.loading; }));
  // The exact list also proves that the second ask, made while the first ran, never reached the
  // source.
  EXPECT_EQ(fake().calls(), (std::vector<std::string>{"Liked:0", "Liked:2", "Liked:3"}));
  EXPECT_EQ(lib->likedAt, first) << "only a request from the start is stamped";
  EXPECT_FALSE(lib->likedPaged.more) << "an empty page ends the paging whatever the source says";
  EXPECT_EQ(idsOf(lib->likedList), (std::vector<std::string>{"a", "b", "c"}));
}

// A failed first page leaves loaded false and the busy mark off, so the same call serves as Retry.
TEST_F(LikedTest, AFailedFirstPageShowsItsTextAndRetryClearsIt) {
  fake().liked(Result<music::Page>(Error::New("down")));
  fake().liked(likedPage({"a"}, false));
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(until([&] { return !lib->likedPaged.loading; }));
  EXPECT_FALSE(lib->likedPaged.loaded);
  EXPECT_NE(lib->likedPaged.err.find("Couldn't load your liked songs"), std::string::npos) << lib->likedPaged.err;
  app->pageLoads()->loadLikedPage(lib);
  // Checked before the answer comes: the old text goes as soon as the retry starts.
  EXPECT_TRUE(lib->likedPaged.err.empty());
  ASSERT_TRUE(until([&] { return lib->likedPaged.loaded; }));
}

// Two pages are held, a, b and c, when a return to the page 40 s after the first request reads it
// again from offset 0 and gets a, d.
TEST_F(LikedTest, ReturningAfterThirtySecondsRereadsTheFirstPage) {
  fake().liked(likedPage({"a", "b"}, true));
  fake().liked(likedPage({"c"}, false));
  fake().liked(likedPage({"a", "d"}, true));
  app->router().load(shown);
  ASSERT_TRUE(until([&] { return lib->likedPaged.loaded; }));
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 3; }));
  EXPECT_FALSE(lib->likedPaged.more);

  now += 20s;
  app->router().load(shown);
  // Only 20 s old, so the visit starts no refresh and leaves the stamp alone.
  EXPECT_FALSE(lib->likedFresh);
  now += 20s;
  app->router().load(shown);
  EXPECT_TRUE(lib->likedFresh);
  EXPECT_EQ(lib->likedAt, now);
  ASSERT_TRUE(until([&] { return !lib->likedFresh; }));
  EXPECT_EQ(fake().count("Liked:0"), 2);
  // Trimmed to the first page; "b", unliked elsewhere, and "c", held only
  // on a later page, lose their marks and become unknown.
  EXPECT_EQ(idsOf(lib->likedList), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(lib->likedPaged.more);
  EXPECT_TRUE(marked("a") && marked("d"));
  // The keys must be gone, not stored as false: a song missing from the first page may still be
  // liked further down.
  EXPECT_EQ(lib->liked.count("b") + lib->liked.count("c"), 0u);
}

// Each row changes something while a refresh is away. The refresh must then end without touching
// the list, and its song "x" must not be marked.
TEST_F(LikedTest, ARefreshIsDroppedWhenThePageOrTheAccountChangedMeanwhile) {
  struct row {
    const char* name;
    // Run after the source has taken the refresh and before its answer is released.
    std::function<void(Library*, FakeSource&)> meanwhile;
    std::vector<std::string> after;
  };
  const std::vector<row> table = {
      {"a further page arrived",
       [this](Library* l, FakeSource& f) {
         app->pageLoads()->loadLikedPage(l);
         ASSERT_TRUE(until([&] { return f.calls().size() == 3; }));
         // Call 0 was the first page, 1 is the held refresh and 2 this further page, so the page
         // lands ahead of the older refresh.
         f.release(2);
         ASSERT_TRUE(until([&] { return l->likedList.size() == 3; }));
       },
       {"a", "b", "c"}},
      {"the account changed",
       [](Library* l, FakeSource&) {
         music::Account other;
         other.ID = "someone else";
         // Only the account is replaced; nothing is forgotten, so the two songs stay in the list.
         l->account = other;
       },
       {"a", "b"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    Library* l = add({"liked"});
    FakeSource& f = fake(fakes.size() - 1);
    // Answers are used in call order: the first page, the refresh with "x", then the further page
    // with "c".
    f.liked(likedPage({"a", "b"}, true));
    f.liked(likedPage({"x"}, false));
    f.liked(likedPage({"c"}, false));
    app->pageLoads()->loadLikedPage(l);
    ASSERT_TRUE(until([&] { return l->likedPaged.loaded; }));
    now += 31s;
    f.hold();
    app->pageLoads()->freshenLiked(l);
    ASSERT_TRUE(l->likedFresh);
    // The refresh must be call 1 before meanwhile may add a call of its own, or release(1) would
    // free the wrong one.
    ASSERT_TRUE(until([&] { return f.calls().size() == 2; }));
    r.meanwhile(l, f);
    f.release(1);
    ASSERT_TRUE(until([&] { return !l->likedFresh; }));
    EXPECT_EQ(idsOf(l->likedList), r.after);
    EXPECT_FALSE(l->liked.count("x"));
  }
}

// An answer counts only if it belongs to the current request and the current account.
TEST_F(LikedTest, AnswersFromBeforeAForgetOrForAnotherAccountAreDropped) {
  fake().liked(likedPage({"old"}, true));
  fake().liked(likedPage({"new"}, false));
  fake().hold();
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(calls(1));
  // Signed out and in again: the library forgets and asks afresh.
  lib->forget();
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(calls(2));
  // The older request is answered first while the newer is held; it must neither fill the list nor
  // clear the newer one's busy mark.
  fake().release(0);
  QTest::qWait(50);
  EXPECT_TRUE(lib->likedList.empty());
  EXPECT_TRUE(lib->likedPaged.loading) << "the newer request is still under way";
  fake().release(1);
  ASSERT_TRUE(until([&] { return lib->likedPaged.loaded; }));
  EXPECT_EQ(idsOf(lib->likedList), (std::vector<std::string>{"new"}));
  EXPECT_FALSE(marked("old"));

  // The account changed while a page was away, with nothing forgotten: the
  // page is dropped and the busy mark cleared, so the page can ask again.
  fake().liked(likedPage({"theirs"}, false));
  // The last page said there is no more, yet a direct ask still goes to the source, as the wait
  // for a third call shows.
  app->pageLoads()->loadLikedPage(lib);
  ASSERT_TRUE(calls(3));
  music::Account other;
  other.ID = "u2";
  lib->account = other;
  fake().release(2);
  ASSERT_TRUE(until([&] { return !lib->likedPaged.loading; }));
  EXPECT_EQ(idsOf(lib->likedList), (std::vector<std::string>{"new"}));
  EXPECT_FALSE(marked("theirs"));
}

}  // namespace
}  // namespace vozo::app::testing
