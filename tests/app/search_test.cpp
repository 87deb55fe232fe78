/*
 * Runs the app's search against scripted fake sources: first the quick search and suggestions of
 * the dialog, then the search page with its cache and history. Each fake takes its answers per
 * kind in the order they were queued and records calls as text, such as "Search:tracks:abc:0" for
 * kind, query and offset, so the tests see what was asked as well as what is shown. Holding a
 * fake's answers back and releasing them later stages the races. A fixed wait stands before checks
 * that something did not happen; everything else is polled.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/search_state.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "support/fake_source.h"
#include "app/views/search/search_results.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// An empty source is the usual case: the search then fills in the library it asked.
music::Track song(const std::string& id, const std::string& source = {}) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Source = source;
  t.Duration = 61000;
  return t;
}

music::SearchResult songs(std::vector<std::string> ids, bool more = false) {
  music::SearchResult r;
  for (const auto& id : ids) r.Tracks.push_back(song(id));
  r.More = more;
  return r;
}

// Artists and release date may be left out, which lets the album line be tested with parts
// missing.
music::Album album(const std::string& id, std::vector<std::string> artists = {}, const std::string& released = {}) {
  music::Album a;
  a.ID = id;
  a.Name = "Album " + id;
  for (const auto& n : artists) {
    music::Artist who;
    who.Name = n;
    a.Artists.push_back(who);
  }
  a.Released = released;
  return a;
}

class SearchTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
  }
  void TearDown() override {
    // Answers still held are let go before the app is torn down, so that no search is left waiting
    // for one.
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  // A source made current, whose searches answer at once.
  Library* add(std::set<std::string> caps) {
    // The number in the id is also the index in fakes, so fake(1) is the source "fake1"; the
    // expected source names below rely on it.
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    Library* lib = app->sources()->add(s);
    // Opening a route of the new library is what makes it the current one, so searches after add()
    // go to the source added last.
    route home;
    home.src = lib->id;
    app->router().open(home);
    return lib;
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  // Counts calls of every sort the fake recorded, while searchCalls() keeps just searches and
  // suggestions. It waits for at least n, so it cannot show that there were no more.
  bool calls(size_t n, size_t i = 0) { return until([&] { return fake(i).calls().size() >= n; }); }
  std::vector<std::string> searchCalls(size_t i = 0) {
    std::vector<std::string> out;
    for (const auto& c : fake(i).calls()) {
      if (c.rfind("Search:", 0) == 0 || c.rfind("Suggest:", 0) == 0) out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> shownIds() {
    std::vector<std::string> out;
    for (const auto& t : app->search()->quick().tracks) out.push_back(t.ID);
    return out;
  }
  // Waits until the quick search has answered.
  bool answered() { return until([&] { return !app->search()->quick().loading; }); }

  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST_F(SearchTest, QuickSearchAsksOnceForTheLatestTextAndDropsOvertakenAnswers) {
  add({"search"});
  // One answer for each of the three searches that get through: abc takes a1, abcd takes b1 and
  // abcde takes c1.
  fake().search("tracks", songs({"a1"}));
  fake().search("tracks", songs({"b1"}));
  fake().search("tracks", songs({"c1"}));

  // Typed within the debounce: only the last text is asked for.
  app->search()->runQuickSearch("ab");
  app->search()->runQuickSearch(" abc ");
  ASSERT_TRUE(answered());
  // Long enough for a second request from the overtaken "ab" to turn up, if one had been left
  // waiting.
  QTest::qWait(250);
  EXPECT_EQ(searchCalls(), std::vector<std::string>{"Search:tracks:abc:0"});
  EXPECT_EQ(shownIds(), std::vector<std::string>{"a1"});
  EXPECT_EQ(app->search()->quick().tracks[0].Source, "fake0") << "a song without a source belongs to the library searched";

  // A search already running when a newer one starts is dropped on arrival;
  // the shown results stay until the newer answer lands.
  fake().hold();
  app->search()->runQuickSearch("abcd");
  // The request for abcd must really be out before the next text comes, or the debounce would
  // swallow it and nothing would be overtaken.
  ASSERT_TRUE(calls(2));
  app->search()->runQuickSearch("abcde");
  EXPECT_EQ(shownIds(), std::vector<std::string>{"a1"});
  EXPECT_TRUE(app->search()->quickMessage().isEmpty()) << "Loading… only when nothing is on screen";
  // Lets the answer to abcd through. Its b1 must not appear, and loading stays true because abcde
  // is still awaited.
  fake().release(1);
  QTest::qWait(100);
  EXPECT_EQ(shownIds(), std::vector<std::string>{"a1"});
  EXPECT_TRUE(app->search()->quick().loading);
  fake().releaseAll();
  ASSERT_TRUE(answered());
  EXPECT_EQ(shownIds(), std::vector<std::string>{"c1"});

  // A cancelled search changes nothing when its answer comes.
  fake().hold();
  app->search()->runQuickSearch("x");
  // abc, abcd, abcde and x make four calls. Cancelling earlier would only stop the debounce and
  // would not test a late answer.
  ASSERT_TRUE(calls(4));
  app->search()->cancelQuickSearch();
  fake().releaseAll();
  QTest::qWait(100);
  EXPECT_TRUE(app->search()->quick().tracks.empty());
  EXPECT_FALSE(app->search()->quick().loading);
  EXPECT_EQ(app->search()->quick().query, "");

  // Spaces only count as no text.
  app->search()->runQuickSearch("   ");
  EXPECT_EQ(app->search()->quick().query, "");
  EXPECT_FALSE(app->search()->quick().loading);
}

// Six songs are cut to four, and three albums or playlists to two. Every fake has answers for all
// three kinds, so a kind missing from the calls was left out because of the source's capabilities.
TEST_F(SearchTest, QuickResultsAreCutAndAskOnlyWhatTheSourceCanOpen) {
  struct row {
    const char* name;
    std::set<std::string> caps;
    std::vector<std::string> calls;
    size_t albums, playlists;
  };
  const std::vector<row> table = {
      {"songs only", {"search"}, {"Search:tracks:q:0"}, 0, 0},
      {"albums too", {"search", "album"}, {"Search:tracks:q:0", "Search:albums:q:0"}, 2, 0},
      {"all three",
       {"search", "album", "playlist"},
       {"Search:tracks:q:0", "Search:albums:q:0", "Search:playlists:q:0"},
       2,
       2},
  };
  // Each row adds one more source, so the row's index is also the index of its fake.
  for (size_t i = 0; i < table.size(); ++i) {
    const row& r = table[i];
    SCOPED_TRACE(r.name);
    add(r.caps);
    music::SearchResult many = songs({"1", "2", "3", "4", "5", "6"});
    // A song that names its own source keeps it; only an empty one is filled in.
    many.Tracks[1].Source = "elsewhere";
    music::SearchResult albums;
    albums.Albums = {album("x"), album("y"), album("z")};
    music::SearchResult lists;
    lists.Playlists.resize(3);
    fake(i).search("tracks", many);
    fake(i).search("albums", albums);
    fake(i).search("playlists", lists);
    app->search()->runQuickSearch("q");
    ASSERT_TRUE(answered());
    EXPECT_EQ(searchCalls(i), r.calls);
    EXPECT_EQ(app->search()->quick().tracks.size(), 4u);
    EXPECT_EQ(app->search()->quick().tracks[1].Source, "elsewhere");
    EXPECT_EQ(app->search()->quick().albums.size(), r.albums);
    EXPECT_EQ(app->search()->quick().playlists.size(), r.playlists);
  }

  struct line {
    music::Album a;
    std::string want;
  };
  // The line is the artists joined by commas, then the year, with the dot only when both are
  // there. The year is the first four characters of the date, so "2019-05-01" gives 2019, while
  // "19" is too short and is dropped.
  for (const line& l : std::vector<line>{{album("1", {"A", "B"}, "2019-05-01"), "A, B · 2019"},
                                         {album("2", {"A", "B"}), "A, B"},
                                         {album("3", {}, "1999"), "1999"},
                                         {album("4", {"A"}, "19"), "A"}}) {
    EXPECT_EQ(albumLine(l.a), l.want);
  }
}

TEST_F(SearchTest, AFailedSongSearchSaysWhatTheSearchPageWouldWithoutPromptingOrLogging) {
  struct row {
    const char* name;
    Error err;
    std::string want;
  };
  const std::vector<row> table = {
      {"a plain failure", Error::New("down"), "The search failed: down"},
      {"sign-in needed", music::ErrSignIn, "Sign in to Fake fake0 to see this"},
      {"nothing found", Error{}, "Nothing found"},
  };
  Library* lib = add({"search", "signIn"});
  captureLog();
  QSignalSpy prompts(app->sources(), &Sources::signInRequested);
  // The answers are queued in table order and used up in that order by the loop below. An empty
  // error stands for a search that worked and found no songs.
  for (const row& r : table) {
    fake().search("tracks", r.err ? Result<music::SearchResult>(r.err) : Result<music::SearchResult>(songs({})));
  }
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    // The row's name makes each text a new one, so each row is a search of its own.
    app->search()->runQuickSearch(QString::fromStdString(std::string("q") + r.name));
    ASSERT_TRUE(answered());
    EXPECT_EQ(app->search()->quickMessage().toStdString(), r.want);
  }
  // The failure is told in the dialog's message alone: no sign-in request goes out, the library is
  // not marked as having asked, and the log stays quiet, even for ErrSignIn.
  EXPECT_EQ(prompts.count(), 0);
  EXPECT_FALSE(lib->askedSignIn);
  EXPECT_EQ(log().find("search failed"), std::string::npos) << log();
}

TEST_F(SearchTest, SpotlightOpensOnlyForASourceThatSearchesAndASwitchClearsAndClosesIt) {
  // Without the search capability the call to open the dialog does nothing.
  Library* mute = add({});
  app->search()->openSpotlight();
  EXPECT_FALSE(app->shell()->searchOpen());

  Library* first = add({"search", "suggest"});
  fake(1).search("tracks", songs({"s1"}));
  fake(1).suggest(std::vector<std::string>{"blue moon"});
  // Opened beforehand to show that the dialog closes the now playing view as it opens.
  app->nowPlaying()->setOpen(true);
  app->search()->openSpotlight();
  EXPECT_TRUE(app->shell()->searchOpen());
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  app->search()->runQuickSearch("blue");
  app->search()->suggest(std::string("blue"));
  ASSERT_TRUE(answered());
  // Both results and suggestions must be there before the switch, or the checks for empty lists
  // would pass without anything having been cleared.
  ASSERT_TRUE(until([&] { return !app->search()->suggestions().items.empty(); }));

  app->sources()->switchTo(mute->id);
  EXPECT_FALSE(app->shell()->searchOpen());
  EXPECT_TRUE(app->search()->quick().tracks.empty());
  EXPECT_TRUE(app->search()->suggestions().items.empty());
  EXPECT_EQ(app->search()->suggestions().query, "");
  (void)first;
}

TEST_F(SearchTest, SuggestionsKeepTenShowFiveAndOnlyTheLatestRequestLands) {
  add({"search", "suggest"});
  std::vector<std::string> twelve;
  // Twelve is more than either limit: ten are kept, and five of those are offered as chips.
  for (int i = 0; i < 12; ++i) twelve.push_back("s" + std::to_string(i));
  fake().suggest(twelve);

  app->search()->suggest(std::string("ab"));
  app->search()->suggest(std::string("abc"));
  ASSERT_TRUE(until([&] { return !app->search()->suggestions().loading; }));
  EXPECT_EQ(searchCalls(), std::vector<std::string>{"Suggest:abc"});
  EXPECT_EQ(app->search()->suggestions().items.size(), 10u);
  // The text is trimmed before it is compared with the one the suggestions belong to. " abc "
  // therefore matches, while "ab" gets no chips although ten suggestions are held.
  EXPECT_EQ(app->search()->chipsFor(" abc ").size(), 5);
  EXPECT_TRUE(app->search()->chipsFor("ab").isEmpty());
  // The same text again neither asks nor clears.
  app->search()->suggest(std::string("abc"));
  EXPECT_EQ(app->search()->suggestions().items.size(), 10u);
  QTest::qWait(300);
  EXPECT_EQ(searchCalls().size(), 1u);

  // A source without suggestions is never asked.
  add({"search"});
  // The query is still taken over and the old items go, so chips of the source before do not
  // linger.
  app->search()->suggest(std::string("xyz"));
  QTest::qWait(300);
  EXPECT_TRUE(searchCalls(1).empty());
  EXPECT_EQ(app->search()->suggestions().query, "xyz");
  EXPECT_TRUE(app->search()->suggestions().items.empty());
}

// Both sources are asked for the same text, so comparing the text of an answer with the current
// query would not be enough to tell the two apart.
TEST_F(SearchTest, AFormerSourcesLateSuggestionsForTheSameTextAreDropped) {
  Library* a = add({"search", "suggest"});
  Library* b = add({"search", "suggest"});
  fake(0).suggest(std::vector<std::string>{"from a"});
  fake(1).suggest(std::vector<std::string>{"from b"});
  app->sources()->switchTo(a->id);
  fake(0).hold();
  app->search()->suggest(std::string("ab"));
  // The last call is compared, not the number of calls, as the fake may have recorded others
  // first. The switch must wait until this request is out.
  ASSERT_TRUE(until([&] { return !fake(0).calls().empty() && fake(0).calls().back() == "Suggest:ab"; }));
  app->sources()->switchTo(b->id);
  // With b held as well, the list can only fill from a, so finding it empty after a's release
  // shows that the late answer was dropped.
  fake(1).hold();
  app->search()->suggest(std::string("ab"));
  ASSERT_TRUE(until([&] { return !fake(1).calls().empty() && fake(1).calls().back() == "Suggest:ab"; }));
  fake(0).releaseAll();
  QTest::qWait(100);
  EXPECT_TRUE(app->search()->suggestions().items.empty()) << "the answer of the source left behind";
  fake(1).releaseAll();
  ASSERT_TRUE(until([&] { return !app->search()->suggestions().items.empty(); }));
  EXPECT_EQ(app->search()->suggestions().items, std::vector<std::string>{"from b"});
}

// Adds what the page tests need: the route a search should lead to, and a look into the current
// library's cache of searches. Both use the current source, so build and look up a route while its
// source is still current.
class SearchPageTest : public SearchTest {
 protected:
  route searchRoute(const std::string& q, const std::string& kind = "tracks") {
    route r;
    r.page = Page::Search;
    r.src = app->sources()->current()->id;
    r.query = q;
    r.kind = kind;
    return r;
  }
  // Null when the library holds no search under that key; different kinds of one query have
  // entries of their own.
  std::shared_ptr<searchData> entry(const route& r) {
    auto it = app->sources()->current()->searches.find(searchKey(r));
    return it == app->sources()->current()->searches.end() ? nullptr : it->second;
  }
  bool loaded(const route& r) {
    // Both flags are needed: an entry being fetched again must not pass as ready because of its
    // earlier page.
    return until([&] { auto e = entry(r); return e && e->page.loaded && !e->page.loading; });
  }
};

TEST_F(SearchPageTest, ATrimmedQueryIsSearchedRememberedAndRefetchedOnlyWhenSearchedAgainOnItsPage) {
  add({"search"});
  fake().search("tracks", songs({"b1", "b2"}));
  app->search()->search("  blue  ");
  EXPECT_EQ(app->router().shown(), searchRoute("blue"));
  EXPECT_EQ(app->settings().searchHistory, std::vector<std::string>{"blue"});
  EXPECT_EQ(app->search()->query(), "blue");
  ASSERT_TRUE(loaded(searchRoute("blue")));
  EXPECT_EQ(searchCalls(), std::vector<std::string>{"Search:tracks:blue:0"});

  // Again on its own page: from the first page again.
  app->search()->search("blue");
  ASSERT_TRUE(loaded(searchRoute("blue")));
  EXPECT_EQ(searchCalls().size(), 2u);
  EXPECT_EQ(searchCalls().back(), "Search:tracks:blue:0");
  // Two and not four: the new first page replaces the old songs instead of being added to them.
  EXPECT_EQ(entry(searchRoute("blue"))->res.Tracks.size(), 2u);

  // From another page a cached search shows without a call.
  route home;
  // The search has to start from another page, since repeating it on its own page fetches again.
  app->router().open(home);
  app->search()->search("blue");
  EXPECT_EQ(app->router().shown(), searchRoute("blue"));
  QTest::qWait(50);
  EXPECT_EQ(searchCalls().size(), 2u);
  app->search()->search("   ");
  // Still one entry: the repeated "blue" was not added twice, and a text of spaces is not
  // remembered at all.
  EXPECT_EQ(app->settings().searchHistory.size(), 1u);
}

TEST_F(SearchPageTest, KindTabsReuseTheirCacheAddNoHistoryAndAskTheirOwnOffset) {
  add({"search", "album", "artist"});
  fake().search("tracks", songs({"t1", "t2", "t3"}));
  music::SearchResult mixed;
  mixed.Albums = {album("a1"), album("a2")};
  // The artist makes the entry hold three items but only two albums, so a wrongly counted offset
  // would be 3 where 2 is expected below.
  mixed.Artists.resize(1);
  fake().search("albums", mixed);
  app->search()->search("q");
  ASSERT_TRUE(loaded(searchRoute("q")));
  // Choosing a kind must replace the route rather than push one. The depth therefore stays the
  // same, and a single back() leaves the search page whatever tabs were visited.
  const size_t depth = app->router().history().size();

  SearchResults page;
  // The tabs follow the source's capabilities, with no playlists here, so index 2 is Albums.
  EXPECT_EQ(page.kinds(), (QStringList{"Songs", "Artists", "Albums"}));
  EXPECT_EQ(page.overline(), "Search · 3 songs");
  EXPECT_EQ(page.title(), QString::fromUtf8("\u201Cq\u201D"));
  page.chooseKind(2);
  EXPECT_EQ(app->router().shown(), searchRoute("q", "albums"));
  ASSERT_TRUE(loaded(searchRoute("q", "albums")));
  EXPECT_EQ(page.cards().size(), 2);
  EXPECT_EQ(app->router().history().size(), depth);

  // The next page of albums starts after the albums held, not after every
  // item of the entry.
  page.loadMore();
  // The third call: one for songs, one for the first albums and this one for more of them.
  ASSERT_TRUE(calls(3));
  EXPECT_EQ(searchCalls().back(), "Search:albums:q:2");
  ASSERT_TRUE(loaded(searchRoute("q", "albums")));

  page.chooseKind(0);
  QTest::qWait(50);
  EXPECT_EQ(searchCalls().size(), 3u) << "songs come from the cache";
  EXPECT_EQ(page.tracks()->count(), 3);
  app->router().back();
  EXPECT_NE(app->router().shown().page, Page::Search) << "back leaves the search page";
  // A new search opens in the kind last shown for the source.
  app->search()->search("r");
  EXPECT_EQ(app->router().shown().kind, "tracks");
}

TEST_F(SearchPageTest, AFailureShowsInTheListFootAndNothingFoundOnlyForAnEmptyAnswer) {
  add({"search"});
  // The first call fails and the next one answers with no songs, so the page goes through both
  // states.
  fake().search("tracks", Error::New("offline"));
  fake().search("tracks", songs({}));
  app->search()->search("x");
  ASSERT_TRUE(until([&] { auto e = entry(searchRoute("x")); return e && !e->page.err.empty(); }));
  SearchResults page;
  EXPECT_EQ(page.err().toStdString(), "The search failed: offline");
  // Empty means an answer without songs. A failed search has no answer yet, so the page shows the
  // error instead.
  EXPECT_FALSE(page.empty());
  // After a failure loading more serves as the retry: it takes the second answer and clears the
  // error.
  page.loadMore();
  ASSERT_TRUE(loaded(searchRoute("x")));
  EXPECT_TRUE(page.err().isEmpty());
  EXPECT_TRUE(page.empty());
}

TEST_F(SearchPageTest, HistoryAndCacheStayBounded) {
  add({"search"});
  fake().search("tracks", songs({"t"}));
  // Of q0 to q24 the newest twenty stay, q24 down to q5. Searching q10 again moves it to the
  // front, leaving q24 second and the size at twenty.
  for (int i = 0; i < 25; ++i) app->search()->rememberSearch("q" + std::to_string(i));
  app->search()->rememberSearch("q10");
  const auto& h = app->settings().searchHistory;
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h[0], "q10");
  EXPECT_EQ(h[1], "q24");
  EXPECT_EQ(std::count(h.begin(), h.end(), "q10"), 1);
  // The dialog is offered only the first six of the twenty.
  EXPECT_EQ(app->search()->recent().size(), 6);
  EXPECT_NE(read(data / "settings.json").find("\"q10\""), std::string::npos);
  app->search()->clearSearchHistory();
  EXPECT_TRUE(app->settings().searchHistory.empty());
  // An empty history is left out of the saved file altogether, key included.
  EXPECT_EQ(read(data / "settings.json").find("searchHistory"), std::string::npos);

  // One search more than the cache holds. The entries exist as soon as loading starts, so no wait
  // is needed, and the one asked for last must be among the twelve.
  for (int i = 0; i < 13; ++i) app->search()->loadSearch(false, searchRoute("s" + std::to_string(i)));
  EXPECT_EQ(app->sources()->current()->searches.size(), 12u);
  EXPECT_NE(entry(searchRoute("s12")), nullptr);
}

}  // namespace
}  // namespace vozo::app::testing
