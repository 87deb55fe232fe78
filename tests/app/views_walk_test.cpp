// A walk through the main views over one source whose songs are named by
// the test: home, the search dialog and page, a playlist, the liked songs,
// the player bar and now playing in its panes. At each stop the test reads
// every text the window shows.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "i18n/i18n.h"
#include "i18n/zh_cn.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "support/loopback_server.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

struct shownText {
  QQuickItem* item;
  std::string text;
  int format;  // Qt::TextFormat
};

bool seen(const QQuickItem* it) {
  for (; it != nullptr; it = it->parentItem()) {
    if (!it->isVisible() || it->opacity() <= 0) return false;
  }
  return true;
}

// Every text item under root that shows, with its text and format.
void collect(QQuickItem* root, std::vector<shownText>& out) {
  if (root == nullptr || !root->isVisible()) return;
  if ((root->inherits("QQuickText") || root->inherits("QQuickTextEdit")) && seen(root)) {
    const std::string text = root->property("text").toString().toStdString();
    if (!text.empty()) out.push_back({root, text, root->property("textFormat").toInt()});
  }
  for (QQuickItem* c : root->childItems()) collect(c, out);
}

class ViewsWalk : public AppFixture {
 protected:
  void TearDown() override {
    if (src) src->releaseAll();
    AppFixture::TearDown();
    i18n::SetLanguage(i18n::kEnglish);
  }

  // Starts the program over the source "fake", whose songs (search results,
  // a playlist "p", the liked songs and the recent list) all are `songs`.
  // `nav`, when given, is the source's own navigation.
  void start(const std::vector<music::Track>& songs, const std::vector<music::NavItem>& nav = {}) {
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->resize(1280, 800);
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"search", "playlist", "liked"});
    music::SearchResult found;
    found.Tracks = songs;
    src->search("tracks", found);
    music::Playlist p;
    p.ID = "p";
    p.Name = "List";
    p.Tracks = songs;
    src->playlist("p", p);
    music::Page liked;
    liked.Tracks = songs;
    src->liked(liked);
    src->recent(songs);
    if (!nav.empty()) src->navigation(nav);
    lib = app->sources()->add(src);
    this->songs = songs;
  }

  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // Rests the mouse on `over` until a text reading `text` shows (a tip),
  // and gives that text's format; -1 when none shows.
  int tipFormat(QQuickItem* over, const std::string& text) {
    QTest::mouseMove(win, over->mapToScene(QPointF(over->width() / 2, over->height() / 2)).toPoint());
    int format = -1;
    until([&] {
      std::vector<shownText> texts;
      collect(win->contentItem(), texts);
      for (const shownText& t : texts) {
        if (t.text == text) format = t.format;
      }
      return format != -1;
    });
    return format;
  }
  bool shows(const char* name) {
    return until([&] {
      QQuickItem* it = find(name);
      return it != nullptr && seen(it);
    });
  }
  void open(Page page, const std::string& id = {}, const std::string& query = {}) {
    route r;
    r.page = page;
    r.src = "fake";
    r.id = id;
    r.query = query;
    if (page == Page::Search) r.kind = "tracks";
    app->router().open(r);
  }

  // Goes to each stop in turn and lets `look` read the window there.
  void walk(const std::function<void(const std::string& stop, const std::vector<shownText>&)>& look) {
    const auto at = [&](const std::string& stop) {
      QTest::qWait(100);  // lets late bindings and fades settle for the picture
      std::vector<shownText> texts;
      collect(win->contentItem(), texts);
      look(stop, texts);
      shoot(win, shotsArea, stop);
    };
    open(Page::Home);
    lib->recent = songs;
    lib->bumpHome();
    ASSERT_TRUE(shows("row0"));
    at("home");

    app->search()->openSpotlight();
    QQuickItem* input = find("search-input");
    ASSERT_TRUE(until([&] { return (input = find("search-input")) != nullptr && input->hasActiveFocus(); }));
    QTest::keyClick(win, 'x');
    ASSERT_TRUE(shows(("qtr-" + songs[0].ID).c_str()));
    at("search-dialog");
    app->shell()->setSearchOpen(false);
    ASSERT_TRUE(until([&] { return find("search-input") == nullptr || !seen(find("search-input")); }));

    open(Page::Search, {}, "x");
    ASSERT_TRUE(until([&] { return find("searchSongs") != nullptr && item(find("searchSongs"), "row0") != nullptr; }));
    at("search-page");

    open(Page::Playlist, "p");
    ASSERT_TRUE(shows("row0"));
    at("playlist");

    open(Page::Liked);
    ASSERT_TRUE(shows("canvas-tile"));
    app->pl()->PlayQueue(songs, 0);
    ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
    at("liked-and-player-bar");

    NpViews* np = NpViews::of(*app);
    np->choosePane(0);
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && shows("standardLayout"); }));
    at("now-playing");
    np->choosePane(1);
    ASSERT_TRUE(until([&] { return shows("queue") && item(find("queue"), "queueRow0") != nullptr; }));
    at("up-next");
    np->choosePane(6);
    ASSERT_TRUE(shows("wall-song"));
    at("wall");
    np->choosePane(2);
    ASSERT_TRUE(shows("stageBar"));
    at("stage");
  }

  QQuickWindow* win = nullptr;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
  std::vector<music::Track> songs;
  std::string shotsArea = "walk";
};

music::Track song(const std::string& id, const std::string& name) {
  music::Track t;
  t.ID = id;
  t.Source = "fake";
  t.Name = name;
  music::Artist a;
  a.ID = "a" + id;
  a.Name = name;
  t.Artists = {a};
  t.Album.ID = "al" + id;
  t.Album.Name = name;
  t.Duration = 200'000;
  return t;
}

// A name from a tag or a plug-in is shown as typed: its markup is neither
// drawn nor followed to the address of its picture.
TEST_F(ViewsWalk, MarkupInSongNamesShowsAsTypedAndFetchesNothing) {
  testkit::LoopbackServer server;
  server.Serve("/canary", "GIF89a", "image/gif");
  const std::string mark = "<b>x</b><img src=\"" + server.Url("/canary") + "\">";
  // The source also titles its liked songs' button.
  music::NavItem home;
  home.Builtin = "home";
  music::NavItem liked;
  liked.Builtin = "liked";
  liked.Title = mark;
  start({song("t1", mark), song("t2", mark)}, {home, liked});
  shotsArea = "walk-markup";
  walk([&](const std::string& stop, const std::vector<shownText>& texts) {
    SCOPED_TRACE(stop);
    int asTyped = 0;
    for (const shownText& t : texts) {
      if (t.text.find("<img") == std::string::npos) continue;
      EXPECT_EQ(t.format, Qt::PlainText) << t.item->objectName().toStdString() << ": " << t.text;
      if (t.text == mark && t.format == Qt::PlainText) ++asTyped;
    }
    // The wall draws its names itself; every other stop shows them in text.
    if (stop != "wall") {
      EXPECT_GT(asTyped, 0);
    }
  });

  // The tips: the station chip's, while a station of that name plays, and
  // the navigation button's.
  using namespace std::string_literals;
  NpViews::of(*app)->choosePane(0);
  app->pl()->PlayRadio("fake\0st1\0"s + mark, {song("t3", "Episode")}, [](player::Deliver d) { d({}); });
  ASSERT_TRUE(shows("radio-chip"));
  EXPECT_EQ(tipFormat(find("radio-chip"), "Leave " + mark), Qt::PlainText);
  shoot(win, shotsArea, "radio-tip");
  app->nowPlaying()->setOpen(false);
  open(Page::Home);
  ASSERT_TRUE(shows(mark.c_str()));
  EXPECT_EQ(tipFormat(find(mark.c_str()), mark), Qt::PlainText);
  shoot(win, shotsArea, "nav-tip");
  EXPECT_EQ(server.Hits("/canary"), 0);
}

// Every English text of our tables that has a Chinese text shows in Chinese.
TEST_F(ViewsWalk, TheChineseWindowShowsNoEnglishTextOfOurTables) {
  std::set<std::string> english;
  for (const i18n::Pair& p : i18n::ChineseTable()) {
    const std::string_view key = p.key;
    if (key == p.text || key.find('|') != std::string_view::npos) continue;
    english.insert(std::string(key));
  }
  write(data / "settings.json", R"({"language":"zh-CN"})");
  start({song("t1", "Tune Alpha"), song("t2", "Tune Beta")});
  ASSERT_EQ(i18n::Language(), i18n::kChinese);
  shotsArea = "walk-zh";
  walk([&](const std::string& stop, const std::vector<shownText>& texts) {
    SCOPED_TRACE(stop);
    for (const shownText& t : texts) {
      EXPECT_FALSE(english.contains(t.text)) << t.item->objectName().toStdString() << ": " << t.text;
    }
  });
}

}  // namespace
}  // namespace vozo::app::testing
