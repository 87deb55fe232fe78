// The show and podcasts pages in a real window over a fake source: loading,
// failures with Retry, paging to the last episode, subscribing, the
// subscribed shows, and pictures of each.
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/podcasts.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app/kit/link_text.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "window_fixture.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// The description has spaces at both ends and a line break, which the page is expected to tidy.
// The count of 120 matches the pages of 50, 50 and 20 in the first test.
music::Show showOf(const std::string& id, const std::string& name = {}) {
  music::Show s;
  s.ID = id;
  s.Name = name.empty() ? "Show " + id : name;
  s.Publisher = "Night Desk";
  s.PublisherPage = "pub";
  s.EpisodeCount = 120;
  s.Description = "  Stories told late.\nEvery week.  ";
  return s;
}

// IDs count from 0 and names from 1, so sh-e2 is "Episode 3". The day wraps after 28: i = 27 gives
// "Mar 28" and i = 28 gives "Mar 1" again.
music::ShowPage pageOf(const music::Show& s, int from, int n, bool more) {
  music::ShowPage p;
  p.Show = s;
  for (int i = from; i < from + n; ++i) {
    music::Track t;
    t.ID = s.ID + "-e" + std::to_string(i);
    t.Name = "Episode " + std::to_string(i + 1);
    t.ShowID = s.ID;
    t.Published = "Mar " + std::to_string(1 + i % 28);
    t.Duration = 1'800'000 + i * 1000;
    t.Artists = {{"", s.Name, ""}};
    p.Episodes.push_back(t);
  }
  p.More = more;
  return p;
}

class PodcastsWindowTest : public WindowFixture {
 protected:
  PodcastsWindowTest() : WindowFixture("podcasts") {}
  void SetUp() override {
    WindowFixture::SetUp();
    startOver({"show", "shows", "subscribeShow", "signIn"});
    // A fatal failure inside startOver() returns only from that function. Without this check the
    // set-up would go on with a half-made app.
    ASSERT_FALSE(HasFatalFailure());
    app->sources()->switchTo("fake");
    pods = Podcasts::of(*app);
  }
  // Ends in the light theme, so a plain shoot() that follows is a light picture.
  void bothThemes(const std::string& name) {
    for (bool dark : {false, true}) {
      kit::Kit::instance()->setDark(dark);
      shoot(name + (dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  Podcasts* pods = nullptr;
};

TEST_F(PodcastsWindowTest, AShowLoadsPagesToItsLastEpisodeAndSubscribes) {
  const music::Show s = showOf("sh", "<b>x</b>");
  src->show("sh", pageOf(s, 0, 50, true));
  src->show("sh", pageOf(s, 50, 50, true));
  src->show("sh", pageOf(s, 100, 20, false));
  // With the first page held, the skeleton stays up long enough to be checked and pictured.
  src->hold();
  open(Page::Show, "sh");
  ASSERT_TRUE(shows("showSkeleton"));
  bothThemes("show_loading");
  // Lets only the first call go. A later page that the view asks for stays held until
  // releaseAll(), so the pictures show the first page alone.
  src->release(0);
  ASSERT_TRUE(shows("showHero"));
  ASSERT_TRUE(shows("episode0"));
  // Names from the source show as typed.
  EXPECT_EQ(find("heroTitle")->property("text").toString(), "<b>x</b>");
  EXPECT_EQ(find("description")->property("text").toString(), "Stories told late. Every week.");
  EXPECT_EQ(item<kit::LinkText>(win->contentItem(), "meta")->text(), "Night Desk · 120 episodes");
  bothThemes("show");

  // Scrolled to the foot, the next pages come one by one, in place.
  QQuickItem* list = find("episodes");
  ASSERT_NE(list, nullptr);
  // The list's foot, in view.
  const auto toFoot = [&] {
    // The contentY that puts the content's end at the view's lower edge. With a content height of
    // 6000, an origin of 0, a margin of 20 and a view 500 high it is 5520. The origin counts
    // because a list may shift it while it revises its estimated length.
    const double end = list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
                       list->property("bottomMargin").toDouble() - list->height();
    list->setProperty("contentY", end);
  };
  src->releaseAll();
  // Scrolls again on every poll, since each page that lands moves the foot further down and the
  // next is asked for only near it.
  ASSERT_TRUE(until([&] {
    toFoot();
    return pods->entry(lib, "sh")->episodes.size() == 120 && !pods->entry(lib, "sh")->page.loading;
  }));
  // Each offset is asked for once, however often the list was scrolled to its foot meanwhile.
  EXPECT_EQ(src->calls(), (std::vector<std::string>{"Show:sh:0", "Show:sh:50", "Show:sh:100"}));
  // Rows are built only near the visible part, so the last one is looked up anew after each scroll
  // and may be missing at first.
  ASSERT_TRUE(until([&] {
    toFoot();
    QQuickItem* last = find("episode119");
    return last != nullptr && last->isVisible();
  }));
  bothThemes("show_last_episode");

  // Subscribing shows at once, and the toast when the source agrees.
  ASSERT_TRUE(shows("subscribe"));
  // The top is the origin less the top margin, not 0. The button scrolls with the list and must be
  // back in the window before a click can reach it.
  list->setProperty("contentY", list->property("originY").toDouble() - list->property("topMargin").toDouble());
  ASSERT_TRUE(until([&] { return find("subscribe")->mapToScene({0, 0}).y() > 0; }));
  click(find("subscribe"));
  ASSERT_TRUE(until([&] { return app->shell()->toast() == "Subscribed"; }));
  EXPECT_EQ(find("subscribe")->property("label").toString(), "Subscribed");
  EXPECT_EQ(lib->subscribed.size(), 1u);

  // An episode's click plays the show's episodes from it.
  click(find("episode2"));
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack() && app->pl()->Current()->ID == "sh-e2"; }));
  // The whole show is queued, with the two episodes before the clicked one, and playback starts at
  // the third.
  EXPECT_EQ(app->pl()->Queue().size(), 120u);
  ASSERT_TRUE(until([&] { return find("episode2")->property("current").toBool(); }));
  shoot("show_playing_light");

  // The subscribed shows, with this one first.
  src->shows(std::vector<music::Show>{showOf("other")});
  open(Page::Shows);
  ASSERT_TRUE(shows("showsGrid"));
  EXPECT_NE(find("show-other"), nullptr);
  bothThemes("shows");
  // The texts above are compared in English, so the language changes only after them.
  app->settingsWindow()->setLanguage("zh-CN");
  shoot("shows_zh");
  open(Page::Show, "sh");
  ASSERT_TRUE(shows("showHero"));
  shoot("show_zh");
}

TEST_F(PodcastsWindowTest, FailuresShowTheirTextWithRetry) {
  const music::Show s = showOf("sh");
  src->show("sh", Error::New("the server is down"));
  // Three rows do not fill the window, so the foot is in view at once and the next page is asked
  // for without a scroll. That request takes the third answer, the failure.
  src->show("sh", pageOf(s, 0, 3, true));
  src->show("sh", Error::New("the connection dropped"));
  open(Page::Show, "sh");
  ASSERT_TRUE(shows("centered"));
  bothThemes("show_failed");
  // Takes the second answer, and episode2 is the last row of that page.
  click(find("retry"));
  ASSERT_TRUE(shows("episode2"));
  // The later page fails: the episodes stay, the foot offers Retry.
  ASSERT_TRUE(until([&] { return !pods->entry(lib, "sh")->page.err.empty(); }));
  // The same name now finds the button at the list's foot, not the one of the failed page, as the
  // episodes are still shown.
  ASSERT_TRUE(shows("retry"));
  EXPECT_TRUE(find("episode0")->isVisible());
  bothThemes("show_later_page_failed");

  // The podcasts page fails the same way, and Retry fetches once more.
  src->shows(Error::New("offline"));
  // A successful answer with no shows, which must lead to the empty state and not to the error
  // again.
  src->shows(std::vector<music::Show>{});
  open(Page::Shows);
  ASSERT_TRUE(until([&] { return lib->subscribedErr != ""; }));
  ASSERT_TRUE(shows("centered"));
  shoot("shows_failed_light");
  click(find("retry"));
  ASSERT_TRUE(shows("empty"));
  EXPECT_EQ(src->count("Shows"), 2);
  shoot("shows_empty_light");
}

TEST_F(PodcastsWindowTest, ASearchedShowIsARowThatOpensItsPage) {
  music::SearchResult r;
  r.Shows = {showOf("found", "<b>x</b>")};
  src->search("shows", r);
  route s;
  s.page = Page::Search;
  s.src = lib->id;
  s.query = "late";
  s.kind = "shows";
  // Queued before the search opens, so that the page has its answer when the row is clicked.
  src->show("found", pageOf(showOf("found"), 0, 2, false));
  app->router().open(s);
  ASSERT_TRUE(shows("show-found"));
  // Looked up inside the row. The markup in the name must show as typed here too, not as bold
  // text.
  EXPECT_EQ(item(find("show-found"), "showName")->property("text").toString(), "<b>x</b>");
  EXPECT_EQ(item(find("show-found"), "showMeta")->property("text").toString(), "Night Desk · 120 episodes");
  shoot("search_light");
  click(find("show-found"));
  ASSERT_TRUE(shows("showHero"));
  EXPECT_EQ(app->router().shown().page, Page::Show);
}

}  // namespace
}  // namespace vozo::app::testing
