/*
 * Runs the podcast store of a live app against a fake source. A test queues the answers the source
 * will give for a show, calls the store, waits in until() for a busy flag to fall, then looks at
 * the cached entry, the player or the toast. Calls run on workers, so hold() keeps their answers
 * back until release() or releaseAll(), which lets a test act while a request is in flight or
 * choose which answer lands first. The source's list of calls shows which requests were really
 * made, and with what offset or flag.
 */
#include <gtest/gtest.h>

#include "app/core/podcasts.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

music::Show showOf(const std::string& id, bool subscribed = false) {
  music::Show s;
  s.ID = id;
  s.Name = "Show " + id;
  s.Subscribed = subscribed;
  return s;
}

// A page of n episodes numbered from `from`.
music::ShowPage pageOf(const std::string& id, int from, int n, bool more, bool subscribed = false) {
  music::ShowPage p;
  p.Show = showOf(id, subscribed);
  for (int i = from; i < from + n; ++i) {
    music::Track t;
    t.ID = id + "-e" + std::to_string(i);
    t.Name = "Episode " + std::to_string(i);
    t.ShowID = id;
    p.Episodes.push_back(t);
  }
  p.More = more;
  return p;
}

class PodcastsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    pods = Podcasts::of(*app);
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"show", "shows", "subscribeShow"});
    lib = app->sources()->add(src);
  }
  void TearDown() override {
    // An ASSERT that fails between hold() and its release leaves calls waiting, so they are let go
    // before the app is torn down.
    src->releaseAll();
    AppFixture::TearDown();
  }
  // Loads the first page and waits for it to land or fail. The shared pointer keeps the entry
  // usable after the cache has dropped it.
  std::shared_ptr<showData> loaded(const std::string& id) {
    pods->loadShow(lib, id);
    std::shared_ptr<showData> e = pods->entry(lib, id);
    EXPECT_TRUE(until([&] { return !e->page.loading; }));
    return e;
  }
  // The place of a call among all the calls made.
  int index(const std::string& call) {
    // A call not made yet gives the count of calls, which is no valid place. Wait until the call
    // is listed before passing the result to release().
    const auto calls = src->calls();
    return static_cast<int>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
  std::vector<std::string> subscribedIds() {
    std::vector<std::string> out;
    for (const auto& s : lib->subscribed) out.push_back(s.ID);
    return out;
  }

  Podcasts* pods = nullptr;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(PodcastsTest, TheCacheKeepsTwentyFourSparingTheOpenedAndTheShownShow) {
  route shown;
  shown.page = Page::Show;
  shown.src = "fake";
  shown.id = "s0";
  src->show("s24", pageOf("s24", 0, 1, false));
  app->router().open(shown);
  ASSERT_NE(pods->entry(lib, "s0"), nullptr);
  // s0 and these 23 fill the cache to exactly 24, so s24 below forces one out. s0 is the oldest
  // entry, and dropping by age alone would lose the show on screen.
  for (int i = 1; i <= 23; ++i) pods->loadShow(lib, "s" + std::to_string(i));
  EXPECT_EQ(pods->shows(lib).size(), 24u);
  pods->loadShow(lib, "s24");
  EXPECT_EQ(pods->shows(lib).size(), 24u);
  EXPECT_NE(pods->entry(lib, "s0"), nullptr);
  EXPECT_NE(pods->entry(lib, "s24"), nullptr);

  // A cached, loaded show is neither evicted for nor fetched again.
  ASSERT_TRUE(until([&] { return pods->entry(lib, "s24")->page.loaded; }));
  const size_t asked = src->calls().size();
  pods->loadShow(lib, "s24");
  EXPECT_EQ(pods->shows(lib).size(), 24u);
  EXPECT_EQ(src->calls().size(), asked);
}

TEST_F(PodcastsTest, PagesAskAtTheCountHeldAndAnEmptyPageEndsPaging) {
  src->show("p", pageOf("p", 0, 50, true));
  src->show("p", pageOf("p", 50, 50, true));
  // An empty page that still claims more. Asking at the count held would ask for offset 100 for
  // ever if that claim were believed.
  src->show("p", pageOf("p", 100, 0, true));
  src->show("p", Error::New("offline"));
  src->hold();
  pods->loadShow(lib, "p");
  // The first page is still held, so this must add no request. A second one would appear in the
  // calls below.
  pods->loadEpisodes(lib, "p");
  src->releaseAll();
  std::shared_ptr<showData> e = pods->entry(lib, "p");
  ASSERT_TRUE(until([&] { return e->page.loaded && !e->page.loading; }));
  EXPECT_TRUE(e->page.more);
  for (int i = 0; i < 2; ++i) {
    pods->loadEpisodes(lib, "p");
    ASSERT_TRUE(until([&] { return !e->page.loading; }));
  }
  EXPECT_EQ(src->calls(), (std::vector<std::string>{"Show:p:0", "Show:p:50", "Show:p:100"}));
  EXPECT_EQ(e->episodes.size(), 100u);
  EXPECT_EQ(e->episodes.back().ID, "p-e99");
  EXPECT_FALSE(e->page.more);
  // A later page's failure keeps the episodes and shows its error.
  pods->loadEpisodes(lib, "p");
  // The error proves that a call went out although more was already false: loadEpisodes itself
  // does not stop on that flag.
  ASSERT_TRUE(until([&] { return !e->page.loading; }));
  EXPECT_EQ(e->episodes.size(), 100u);
  EXPECT_NE(e->page.err.find("Couldn't load this podcast"), std::string::npos);
  EXPECT_TRUE(e->page.loaded);
}

TEST_F(PodcastsTest, PlayBeforeTheFirstPagePlaysWhenItLandsAndNothingAfterItsFailure) {
  src->show("ok", pageOf("ok", 0, 3, false));
  src->show("bad", Error::New("offline"));
  // The second answer is for the plain load at the end of the test, after the first has failed.
  src->show("bad", pageOf("bad", 0, 2, false));
  src->show("none", pageOf("none", 0, 0, false));
  src->hold();
  pods->playShow(lib, "bad");
  pods->playShow(lib, "none");
  pods->playShow(lib, "ok");
  EXPECT_TRUE(app->pl()->Queue().empty());
  // The three calls run on workers, in no fixed order: let each go by name.
  ASSERT_TRUE(until([&] { return src->calls().size() == 3; }));
  src->release(index("Show:bad:0"));
  src->release(index("Show:none:0"));
  ASSERT_TRUE(until([&] { return !pods->entry(lib, "bad")->page.loading && !pods->entry(lib, "none")->page.loading; }));
  // A failure and an empty page both spend the wish to play. Left set, it would start playback on
  // some later load.
  EXPECT_FALSE(pods->entry(lib, "bad")->thenPlay);
  EXPECT_FALSE(pods->entry(lib, "none")->thenPlay);
  EXPECT_TRUE(app->pl()->Queue().empty());
  src->release(index("Show:ok:0"));
  ASSERT_TRUE(until([&] { return app->pl()->Queue().size() == 3; }));
  EXPECT_EQ(app->pl()->Current()->ID, "ok-e0");

  // The failed show loaded later does not play: its request was spent.
  src->releaseAll();
  pods->loadShow(lib, "bad");
  ASSERT_TRUE(until([&] { return pods->entry(lib, "bad")->page.loaded; }));
  // The second answer for "bad" holds two episodes, so a wish left over would have put bad-e0
  // here.
  EXPECT_EQ(app->pl()->Current()->ID, "ok-e0");
}

TEST_F(PodcastsTest, SubscribingIsOneRequestRolledBackOnRefusalAndMovesTheShowToTheFront) {
  // The show sits in the middle, so a rollback that appended it or put it first would show up in
  // the order.
  lib->subscribed = {showOf("x", true), showOf("s", true), showOf("y", true)};
  src->show("s", pageOf("s", 0, 1, false, true));
  std::shared_ptr<showData> e = loaded("s");
  // Refused: the flag goes back and the list is untouched.
  src->subscribeShow(Error::New("no"));
  // An empty Error is the source agreeing. It answers the second request, the one made after the
  // refusal.
  src->subscribeShow(Error());
  src->hold();
  pods->toggleSubscribe(lib, e);
  // Ignored while the first request is in flight. Otherwise the flag would flip back to true and a
  // second request would go out.
  pods->toggleSubscribe(lib, e);
  // The flag changes at the click, before the source has answered.
  EXPECT_FALSE(e->show->Subscribed);
  src->releaseAll();
  ASSERT_TRUE(until([&] { return !e->subscribing; }));
  EXPECT_TRUE(e->show->Subscribed);
  // The call ends in the flag asked for: 0 to unsubscribe, 1 to subscribe.
  EXPECT_EQ(src->count("SubscribeShow:s:0"), 1);
  EXPECT_EQ(app->shell()->toast(), "That didn't work. Try again later.");
  EXPECT_EQ(subscribedIds(), (std::vector<std::string>{"x", "s", "y"}));

  pods->toggleSubscribe(lib, e);
  ASSERT_TRUE(until([&] { return !e->subscribing; }));
  EXPECT_EQ(subscribedIds(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(app->shell()->toast(), "Unsubscribed");
  pods->toggleSubscribe(lib, e);
  ASSERT_TRUE(until([&] { return !e->subscribing; }));
  // Subscribing again puts the show first, not back in its old place between x and y.
  EXPECT_EQ(subscribedIds(), (std::vector<std::string>{"s", "x", "y"}));
  EXPECT_EQ(app->shell()->toast(), "Subscribed");
}

TEST_F(PodcastsTest, APageArrivingDuringASubscribeKeepsTheUsersFlag) {
  src->show("s", pageOf("s", 0, 1, true));
  // Both pages carry Subscribed as false, the state before the click, so the second one is out of
  // date when it lands.
  src->show("s", pageOf("s", 1, 1, false));
  std::shared_ptr<showData> e = loaded("s");
  src->hold();
  pods->toggleSubscribe(lib, e);
  pods->loadEpisodes(lib, "s");
  // Both calls must be listed before index() can find them, and the workers may make them in
  // either order.
  ASSERT_TRUE(until([&] { return src->count("Show:s:1") == 1 && src->count("SubscribeShow:s:1") == 1; }));
  src->release(index("Show:s:1"));  // the page first
  ASSERT_TRUE(until([&] { return !e->page.loading; }));
  EXPECT_TRUE(e->show->Subscribed);
  src->release(index("SubscribeShow:s:1"));
  ASSERT_TRUE(until([&] { return !e->subscribing; }));
  EXPECT_TRUE(e->show->Subscribed);
}

TEST_F(PodcastsTest, TheSubscribedListIsFetchedAgainOnlyAfterAFailure) {
  src->shows(Error::New("offline"));
  src->shows(std::vector<music::Show>{showOf("a")});
  pods->loadSubscribed(lib);
  ASSERT_TRUE(until([&] { return !lib->subscribedBusy; }));
  EXPECT_NE(lib->subscribedErr.find("Couldn't load your podcasts"), std::string::npos);
  pods->loadSubscribed(lib);
  // Only a load that succeeded sets subscribedOnce. With it set, the third call below asks for
  // nothing, and the count stays at two.
  ASSERT_TRUE(until([&] { return lib->subscribedOnce; }));
  pods->loadSubscribed(lib);
  EXPECT_EQ(src->count("Shows"), 2);
  EXPECT_EQ(subscribedIds(), std::vector<std::string>{"a"});
}

TEST_F(PodcastsTest, AnswersAskedBeforeForgetChangeNothingButTheirBusyFlags) {
  src->show("s", pageOf("s", 0, 2, false, true));
  // Held here because forget() empties the cache, and entry() could no longer find the show to
  // check its flag.
  std::shared_ptr<showData> old = loaded("s");
  src->shows(std::vector<music::Show>{showOf("former")});
  src->show("q", pageOf("q", 0, 2, false));
  src->hold();
  pods->loadSubscribed(lib);
  pods->playShow(lib, "q");
  pods->toggleSubscribe(lib, old);
  // Four calls: the page that loaded() fetched, then the list, the page of q and the subscribe
  // request. Each must be under way before forget(), or it would not be an old answer.
  ASSERT_TRUE(until([&] { return src->calls().size() == 4; }));
  std::shared_ptr<showData> q = pods->entry(lib, "q");
  lib->forget();
  src->releaseAll();
  // The answers are dropped, but their busy flags must still fall. A flag left set would block the
  // next request of its kind.
  ASSERT_TRUE(until([&] { return !lib->subscribedBusy && !old->subscribing && !q->page.loading; }));
  EXPECT_FALSE(q->thenPlay);
  // Gives anything still queued for this thread a chance to run, so that the checks below would
  // see a late change.
  QCoreApplication::processEvents();
  EXPECT_TRUE(lib->subscribed.empty());
  EXPECT_FALSE(lib->subscribedOnce);
  EXPECT_TRUE(lib->subscribedErr.empty());
  EXPECT_TRUE(pods->shows(lib).empty());
  EXPECT_TRUE(app->pl()->Queue().empty());
  EXPECT_EQ(app->shell()->toast(), "");
  // The next visit fetches again.
  pods->loadSubscribed(lib);
  EXPECT_TRUE(lib->subscribedBusy);
}

TEST(EpisodeCount, OneAndMany) {
  EXPECT_EQ(episodeCount(1), "1 episode");
  EXPECT_EQ(episodeCount(2), "2 episodes");
  music::Show s = showOf("a");
  // A missing publisher and a count of zero are left out, and the separator appears only between
  // two parts that are both there.
  EXPECT_EQ(showMeta(s), "");
  s.Publisher = "Pub";
  EXPECT_EQ(showMeta(s), "Pub");
  s.EpisodeCount = 3;
  EXPECT_EQ(showMeta(s), "Pub · 3 episodes");
  s.Publisher.clear();
  EXPECT_EQ(showMeta(s), "3 episodes");
}

}  // namespace
}  // namespace vozo::app::testing
