/*
 * Uses the search dialog and the search page through real key presses and clicks in the app's
 * window, over one fake source with fixed answers for each kind. Items are looked up by name and
 * clicked at their centre, so a test first waits until they are visible and the layout has come to
 * rest. What follows a click is then read from the app: the dialog closed, the route shown, the
 * track playing. Pictures are taken along the way.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

void shoot(QQuickWindow* win, const std::string& name) { testing::shoot(win, "search", name); }

music::Track song(const std::string& id, const std::string& name, const std::string& artist) {
  music::Track t;
  t.ID = id;
  t.Name = name;
  music::Artist a;
  a.Name = artist;
  t.Artists = {a};
  t.Duration = 203000;
  return t;
}

class SearchViewTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions());
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    // All the capabilities the dialog and the page look at, so every kind of row, chip and tab can
    // appear.
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"search", "suggest", "album", "playlist", "artist"});
    music::SearchResult found;
    found.Tracks = {song("t1", "Blue Moon", "Ella"), song("t2", "Blue Train", "John"), song("t3", "Blues", "Nina")};
    src->search("tracks", found);
    music::SearchResult albums;
    music::Album a;
    a.ID = "al1";
    a.Name = "Blue Album";
    music::Artist who;
    who.Name = "A";
    a.Artists = {who, who};
    a.Released = "2019-05-01";
    albums.Albums = {a};
    src->search("albums", albums);
    music::SearchResult lists;
    music::Playlist p;
    p.ID = "pl1";
    p.Name = "Blue Mix";
    p.Owner = "Me";
    lists.Playlists = {p};
    src->search("playlists", lists);
    std::vector<std::string> sugs;
    // More than the dialog shows: with five chips "blue 4" is the last one, and "blue 5" must not
    // exist.
    for (int i = 0; i < 12; ++i) sugs.push_back("blue " + std::to_string(i));
    src->suggest(sugs);
    lib = app->sources()->add(src);
    // Makes the fake the current source; without it the dialog would search another library or
    // none.
    route home;
    home.src = "fake";
    app->router().open(home);
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  // Looks once and gives null when the item is not there, which suits checks that something is
  // absent. wait() polls until it is visible.
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* wait(const char* name) {
    QQuickItem* found = nullptr;
    until([&] { return (found = find(name)) != nullptr && found->isVisible(); });
    return found;
  }
  void click(QQuickItem* it) {
    // A failed assertion leaves only this helper; the test is marked as failed but goes on after
    // the call.
    ASSERT_NE(it, nullptr);
    const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, c.toPoint());
  }
  void type(const QString& text) {
    // A character outside Latin-1 would become 0, so only plain text can be typed this way.
    for (QChar ch : text) QTest::keyClick(win, ch.toLatin1());
  }

  QQuickWindow* win = nullptr;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(SearchViewTest, TypingShowsQuickResultsChipsAndAClickPlaysTheSong) {
  app->editSettings().searchHistory = {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9"};
  // The settings were edited in place, so the signal is sent by hand to let the views take up the
  // new history.
  Q_EMIT app->settingsChanged();
  app->search()->openSpotlight();
  QQuickItem* input = wait("search-input");
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(until([&] { return input->hasActiveFocus(); }));
  EXPECT_EQ(find("source-badge") != nullptr, true);
  // Waiting for the sixth entry first means the list is built by the time the seventh is found
  // missing.
  ASSERT_NE(wait("hist-h5"), nullptr);
  EXPECT_EQ(find("hist-h6"), nullptr) << "six recent searches at most";
  shoot(win, "1-recent");

  type("blue");
  QQuickItem* first = wait("qtr-t1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(wait("qal-al1"), nullptr);
  ASSERT_NE(wait("qpl-pl1"), nullptr);
  ASSERT_TRUE(until([&] { return app->search()->chipsFor("blue").size() == 5; }));
  ASSERT_NE(wait("sug-blue 4"), nullptr);
  EXPECT_EQ(find("sug-blue 5"), nullptr) << "five chips at most";
  EXPECT_EQ(app->search()->query(), "blue");
  // Four key presses make one search for the full text, as the debounce joins them.
  EXPECT_EQ(src->count("Search:tracks:blue:0"), 1);
  shoot(win, "2-quick-results");

  // The clear button empties the text and keeps the focus in the field.
  click(find("clear-search"));
  EXPECT_EQ(app->search()->query(), "");
  EXPECT_TRUE(input->hasActiveFocus());
  ASSERT_NE(wait("hist-h0"), nullptr);

  type("blue");
  first = wait("qtr-t2");
  ASSERT_NE(first, nullptr);
  // The chips land later than the songs and push the rows down.
  ASSERT_NE(wait("sug-blue 0"), nullptr);
  QTest::qWait(100);
  // Looked up again rather than taken from first, and clicked only after the chips have come: a
  // position measured before they pushed the rows down could hit the wrong row.
  click(find("qtr-t2"));
  EXPECT_FALSE(app->shell()->searchOpen());
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == "t2"; }));
  // The click queues all three songs found and starts at the chosen one, not just that song.
  EXPECT_EQ(app->pl()->Queue().size(), 3u);
}

TEST_F(SearchViewTest, EnterOpensTheSearchPageWithItsKindsAndAnAlbumRowOpensTheAlbum) {
  app->search()->openSpotlight();
  ASSERT_NE(wait("search-input"), nullptr);
  type("blue");
  ASSERT_NE(wait("qal-al1"), nullptr);
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_FALSE(app->shell()->searchOpen());
  EXPECT_EQ(app->router().shown().page, Page::Search);
  EXPECT_EQ(app->settings().searchHistory.front(), "blue");
  QQuickItem* list = wait("searchSongs");
  ASSERT_NE(list, nullptr);
  // The third row, so all three songs have reached the page.
  ASSERT_TRUE(until([&] { return find("row2") != nullptr; }));
  QQuickItem* kinds = wait("searchKinds");
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(kinds->property("labels").toStringList(), (QStringList{"Songs", "Artists", "Albums", "Playlists"}));
  QTest::qWait(300);
  shoot(win, "3-search-page");

  // Segments count from 0 in the order of the labels above, so this is Albums.
  click(find("segment2"));
  ASSERT_TRUE(until([&] { return app->router().shown().kind == "albums"; }));
  ASSERT_NE(wait("searchCards"), nullptr);
  QTest::qWait(300);
  shoot(win, "4-search-albums");

  app->search()->openSpotlight();
  // Nothing is typed this time: the dialog still has "blue" and brings its results back on
  // opening.
  ASSERT_NE(wait("qal-al1"), nullptr);
  ASSERT_NE(wait("sug-blue 0"), nullptr);
  QTest::qWait(100);
  click(find("qal-al1"));
  EXPECT_FALSE(app->shell()->searchOpen());
  EXPECT_EQ(app->router().shown().page, Page::Album);
  EXPECT_EQ(app->router().shown().id, "al1");
  // The album's route carries the source it was found in, since an id means something only within
  // its source.
  EXPECT_EQ(app->router().shown().src, "fake");

  // Escape closes the dialog.
  app->search()->openSpotlight();
  ASSERT_NE(wait("search-input"), nullptr);
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return !app->shell()->searchOpen(); }));
}

}  // namespace
}  // namespace vozo::app::testing
