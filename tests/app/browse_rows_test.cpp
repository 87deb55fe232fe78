// The home feed's rows and the browse and section pages in a real window:
// over a fake source's feed and pages, then over a local music folder tried
// the way a new user would.
#include <QQuickItem>
#include <algorithm>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/browses.h"
#include "app/core/page_loads.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "tagged_wav.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

music::Track song(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  music::Artist a;
  a.Name = "Ann Lee";
  t.Artists = {a};
  t.Duration = 200'000;
  t.Unavailable = unavailable;
  return t;
}

music::Section tracks(const std::string& title, const std::string& prefix, int n, const std::string& more = {}) {
  music::Section s;
  s.Title = title;
  s.MorePage = more;
  for (int i = 0; i < n; ++i) s.Tracks.push_back(song(prefix + std::to_string(i)));
  return s;
}

music::Section albums(const std::string& title, const std::string& prefix, int n, const std::string& more = {}) {
  music::Section s;
  s.Title = title;
  s.MorePage = more;
  for (int i = 0; i < n; ++i) {
    music::Album a;
    a.ID = prefix + std::to_string(i);
    a.Name = "Album " + a.ID;
    s.Albums.push_back(a);
  }
  return s;
}

// A feed with a feature section, two album cards, a pair (one song of the
// right-hand side unavailable), a grid of eight and a full row of albums.
music::Browse feed() {
  music::Browse b;
  b.Sections.push_back(tracks("Made for You", "m", 8));
  b.Sections.push_back(albums("New Albums", "a", 2, "all-albums"));
  b.Sections.push_back(tracks("Left", "l", 5, "left-more"));
  music::Section right = tracks("Right", "r", 2);
  right.Tracks[1].Unavailable = true;
  b.Sections.push_back(right);
  b.Sections.push_back(tracks("Grid", "g", 8));
  b.Sections.push_back(albums("Full Row", "f", 5));
  return b;
}

class BrowseRowsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    startWindowed();
    ASSERT_FALSE(HasFatalFailure());
    win->resize(1180, 780);
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"home", "browse", "album"});
    src->home(feed());
    lib = app->sources()->add(src);
    route home;
    home.src = lib->id;
    app->router().open(home);
    app->pageLoads()->loadHome(lib);
    ASSERT_TRUE(until([&] { return find("dailyCard") != nullptr; }));
    QTest::qWait(200);
  }
  void TearDown() override {
    src->releaseAll();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* rows() { return find("browseRows"); }
  void click(QQuickItem* it) {
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  // Scrolls the list until the item is in view.
  QQuickItem* reveal(const char* name) {
    QQuickItem* list = rows();
    for (int i = 0; i < 40 && list; ++i) {
      QQuickItem* it = find(name);
      if (it && it->isVisible()) {
        const QRectF box = it->mapRectToItem(list, QRectF(0, 0, it->width(), it->height()));
        if (box.top() >= 60 && box.bottom() <= list->height() - 100) return it;
        list->setProperty("contentY", list->property("contentY").toDouble() + box.top() - 200);
      } else {
        list->setProperty("contentY", list->property("contentY").toDouble() + 300);
      }
      QTest::qWait(50);
    }
    return find(name);
  }
  void shoot(const std::string& name) {
    QTest::qWait(250);
    testing::shoot(win, "browse", name);
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(BrowseRowsTest, RowsFollowTheWindowAndTheirSections) {
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shoot(dark ? "home_rows_dark" : "home_rows_light");
  }
  kit::Kit::instance()->setDark(false);
  // The side padding follows the window's width.
  EXPECT_NEAR(rows()->property("leftMargin").toDouble(), 117.8, 0.01);
  win->resize(880, 780);
  ASSERT_TRUE(until([&] { return std::abs(rows()->property("leftMargin").toDouble() - 84.8) < 0.01; }));
  win->resize(1180, 780);
  ASSERT_TRUE(until([&] { return std::abs(rows()->property("rightMargin").toDouble() - 117.8) < 0.01; }));

  // The first section is the daily card; the titles after it sit 8 px
  // lower than a first one would.
  std::vector<std::pair<double, double>> tops;  // the row's place, the title's top in it
  for (QQuickItem* c : rows()->property("contentItem").value<QQuickItem*>()->childItems()) {
    if (QQuickItem* t = item(c, "titleText"); t && t->isVisible()) tops.emplace_back(c->y(), t->y());
  }
  std::sort(tops.begin(), tops.end());
  ASSERT_GE(tops.size(), 1u);
  EXPECT_EQ(tops[0].second, 8);
  EXPECT_LT(find("dailyCard")->mapToScene({}).y(), item(rows(), "titleText")->mapToScene({}).y());

  // Two album cards keep the width of a full row's.
  QQuickItem* two = find("album-a0");
  QQuickItem* full = reveal("album-f0");
  ASSERT_TRUE(two && full);
  EXPECT_GT(two->width(), 100);
  EXPECT_DOUBLE_EQ(two->width(), full->width());
}

TEST_F(BrowseRowsTest, CardsPlayTheirSectionTheGridItsSixAndNothingWhenUnavailable) {
  // A paired card plays its whole section from it.
  click(reveal("card-l1"));
  ASSERT_TRUE(until([&] { return app->pl()->Current() && app->pl()->Current()->ID == "l1"; }));
  EXPECT_EQ(app->pl()->Queue().size(), 5u);
  // An unavailable song leaves the queue alone.
  click(reveal("card-r1"));
  QTest::qWait(300);
  EXPECT_EQ(app->pl()->Current()->ID, "l1");
  EXPECT_EQ(app->pl()->Queue().size(), 5u);
  // A grid card plays only the grid's songs.
  click(reveal("card-g2"));
  ASSERT_TRUE(until([&] { return app->pl()->Current() && app->pl()->Current()->ID == "g2"; }));
  EXPECT_EQ(app->pl()->Queue().size(), 6u);
}

TEST_F(BrowseRowsTest, TheBarsMistFollowsTheListsEnd) {
  QQuickItem* list = rows();
  ASSERT_TRUE(until([&] { return app->shell()->underBottom(); }));
  ASSERT_TRUE(testing::scrollToEnd(list, [&] { return !app->shell()->underBottom(); }));
  list->setProperty("contentY", testing::listEnd(list) - 200);
  ASSERT_TRUE(until([&] { return app->shell()->underBottom(); }));
}

TEST_F(BrowseRowsTest, SeeAllOpensTheWholeSectionUnderItsPictureHeader) {
  music::Browse all;
  all.Title = "Every Album";
  all.Subtitle = "Collection";
  all.ImageURL = "";
  all.Description = "\n  All the albums of the year.  \n\n  Newest first.\n";
  all.Sections.push_back(albums("", "x", 12));
  music::Browse pictured = all;
  pictured.ImageURL = "file:///nonexistent/cover.png";
  src->browse("all-albums", pictured);
  QQuickItem* title = nullptr;
  for (QQuickItem* c : rows()->property("contentItem").value<QQuickItem*>()->childItems()) {
    if (QQuickItem* t = item(c, "sectionTitle"); t && t->isVisible() && t->property("more").toString() == "all-albums") title = t;
  }
  ASSERT_NE(title, nullptr);
  click(item(title, "more"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse && app->router().shown().id == "all-albums"; }));
  ASSERT_TRUE(until([&] { return find("headerPicture") && find("headerPicture")->isVisible(); }));
  EXPECT_EQ(find("browseTitle")->property("text").toString(), "Every Album");
  ASSERT_NE(find("line1"), nullptr);
  EXPECT_EQ(find("line1")->property("text").toString(), "Newest first.");
  ASSERT_TRUE(until([&] { return find("album-x11") != nullptr || find("album-x0") != nullptr; }));
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shoot(dark ? "browse_header_dark" : "browse_header_light");
  }
}

TEST_F(BrowseRowsTest, SectionPageAndItsSkeleton) {
  app->browses()->openSection("", 0);
  ASSERT_TRUE(until([&] { return find("sectionTitle") && find("sectionTitle")->isVisible(); }));
  EXPECT_EQ(find("sectionTitle")->property("text").toString(), "Made for You");
  EXPECT_EQ(find("sectionMeta")->property("text").toString(), "8 songs");
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shoot(dark ? "section_dark" : "section_light");
  }
  kit::Kit::instance()->setDark(false);
  click(find("shuffle"));
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  EXPECT_EQ(app->pl()->Queue().size(), 8u);

  // A section of a page still on its way waits under the skeleton, then shows.
  music::Browse slow;
  slow.Sections.push_back(tracks("Slow One", "s", 3));
  src->browse("slow", slow);
  src->hold();
  app->browses()->openSection("slow", 0);
  ASSERT_TRUE(until([&] { return find("sectionSkeleton") && find("sectionSkeleton")->isVisible(); }));
  EXPECT_FALSE(find("centered") && find("centered")->isVisible());
  shoot("section_skeleton");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return find("sectionTitle") && find("sectionTitle")->property("text").toString() == "Slow One"; }));
  // A section the page does not have is gone.
  app->browses()->openSection("slow", 3);
  ASSERT_TRUE(until([&] { return find("centered") && find("centered")->isVisible(); }));
  EXPECT_EQ(item(find("centered"), "message")->property("text").toString(), "This page is gone");
}

// The whole program over a local folder of two albums by two artists.
class BrowseLocalEndToEnd : public AppFixture {
 protected:
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  void click(QQuickItem* it) {
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  // The header's navigation button of that label.
  QQuickItem* nav(const char* label) { return item(find("navButtons"), label); }
};

TEST_F(BrowseLocalEndToEnd, HomeRowsAndTheHeadersPagesAsANewUserFindsThem) {
  const fs::path music = root / "Music";
  write(music / "Ann" / "Blue" / "01.wav", taggedWav("Morning", "Ann Lee", "Blue Hours", "1"));
  write(music / "Ann" / "Blue" / "02.wav", taggedWav("Evening", "Ann Lee", "Blue Hours", "2"));
  write(music / "Bo" / "Red" / "01.wav", taggedWav("Fire", "Bo Chen", "Red Roads", "1"));
  startWindowed();
  ASSERT_FALSE(HasFatalFailure());
  win->resize(1180, 780);
  ASSERT_TRUE(scanLocal(music, 3));
  Library* local = app->sources()->libOf("local");
  ASSERT_NE(local, nullptr);
  app->pageLoads()->loadHome(local);
  // The home feed: its albums and its newest songs, in rows.
  ASSERT_TRUE(until([&] { return find("browseRows") != nullptr; }, 15000));
  QTest::qWait(300);
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    QTest::qWait(200);
    testing::shoot(win, "browse", dark ? "local_home_dark" : "local_home_light");
  }
  kit::Kit::instance()->setDark(false);

  // Songs, Albums and Artists from the header.
  struct want {
    const char* label;
    const char* id;
    const char* shot;
  };
  for (const want& w : {want{"Songs", "songs", "local_songs"}, want{"Artists", "artists", "local_artists"},
                        want{"Albums", "albums", "local_albums"}}) {
    SCOPED_TRACE(w.label);
    // The header's navigation shows on the home page.
    route home;
    home.src = "local";
    app->router().open(home);
    ASSERT_TRUE(until([&] { return nav(w.label) != nullptr && nav(w.label)->isVisible(); }));
    click(nav(w.label));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse && app->router().shown().id == w.id; }));
    ASSERT_TRUE(until([&] { return find("browsePage") && find("browseRow1") != nullptr; }));
    QTest::qWait(300);
    testing::shoot(win, "browse", w.shot);
  }
  kit::Kit::instance()->setDark(true);
  QTest::qWait(200);
  testing::shoot(win, "browse", "local_albums_dark");
  kit::Kit::instance()->setDark(false);

  // An album card opens its page.
  QQuickItem* card = nullptr;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
    if (!card && it->objectName().startsWith("album-") && it->isVisible() && it->property("title").toString() == "Blue Hours") card = it;
    for (QQuickItem* c : it->childItems()) walk(c);
  };
  ASSERT_TRUE(until([&] {
    walk(find("browseRows"));
    return card != nullptr;
  }));
  QTest::mouseClick(win, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->width() / 3)).toPoint());
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));

  // Back home, See All on the albums opens the albums page.
  route home;
  home.src = "local";
  app->router().open(home);
  QQuickItem* seeAll = nullptr;
  std::function<void(QQuickItem*)> findMore = [&](QQuickItem* it) {
    if (!seeAll && it->objectName() == "sectionTitle" && it->isVisible() && it->property("more").toString() == "albums") {
      seeAll = item(it, "more");
    }
    for (QQuickItem* c : it->childItems()) findMore(c);
  };
  ASSERT_TRUE(until([&] {
    if (QQuickItem* rows = find("browseRows")) findMore(rows);
    return seeAll != nullptr;
  }));
  // The list takes up its kept offset once its rows are in.
  QTest::qWait(300);
  click(seeAll);
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse && app->router().shown().id == "albums"; }));

  // A song on the Songs page plays when clicked, in Chinese.
  app->settingsWindow()->setLanguage("zh-CN");
  route songs;
  songs.page = Page::Browse;
  songs.src = "local";
  songs.id = "songs";
  app->router().open(songs);
  // Asked again, so the source words its page in the new language.
  app->sources()->reload(songs);
  ASSERT_TRUE(until([&] { return find("browsePage") && find("row1") != nullptr && !local->browses.at("songs").loading; }));
  QTest::qWait(300);
  testing::shoot(win, "browse", "local_songs_zh");
  const QString name = item(find("row1"), "title")->property("text").toString();
  click(find("row1"));
  ASSERT_TRUE(until([&] { return app->ps()->track() && QString::fromStdString(app->ps()->track()->Name) == name; }, 10000));
  i18n::SetLanguage("en");
}

}  // namespace
}  // namespace vozo::app::testing
