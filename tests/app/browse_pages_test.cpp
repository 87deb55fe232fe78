// The album, artist and saved-albums pages in a real window over a fake
// source: their states, the artist's two views, the album grid, the links
// that lead between them, and pictures of each.
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/library_pages.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app/kit/link_text.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "player/player.h"
#include "page_builders.h"
#include "support/fake_source.h"
#include "tagged_wav.h"
#include "window_fixture.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

class BrowsePagesTest : public WindowFixture {
 protected:
  BrowsePagesTest() : WindowFixture("browse") {}
  void SetUp() override {
    WindowFixture::SetUp();
    startOver({"album", "artist", "saveAlbum", "followArtist", "savedAlbums", "signIn"});
  }
  // Clicks the first link of a link line.
  void clickLink(kit::LinkText* line) {
    // Probes the middle of the line every 2 pixels and stops at the first spot that lies on a
    // link. A line not laid out yet has no width, so the loop never runs and the failure below is
    // reported; callers wait for a width first.
    for (double x = 1; x < line->width(); x += 2) {
      const int at = line->spanAt(x, line->height() / 2);
      if (line->isLink(at)) {
        // Clicks 2 pixels past the first hit, so the press lands inside the link and not on its
        // edge.
        click(line, QPointF(x + 2, line->height() / 2));
        return;
      }
    }
    // Not fatal: the calling test goes on, and its next wait for the page the link opens has to
    // catch the missing click.
    ADD_FAILURE() << "no link in " << line->text().toStdString();
  }
};

TEST_F(BrowsePagesTest, AlbumPageStatesInBothThemes) {
  music::AlbumPage a = albumPage("a", 3);
  a.Album.Artists.push_back(person("", "<b>x</b>"));
  // The line below expects 65:03, which is 3903 seconds or 3,903,000 ms. The 400,000 taken off is
  // what the other two tracks add up to.
  a.Tracks[0].Duration = 3903000 - 400'000;
  src->album("a", a);
  src->album("bad", Result<music::AlbumPage>(Error::New("the server is down")));
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    const std::string theme = dark ? "_dark" : "_light";
    // Without this the dark pass would find the album already loaded in the light one, and no
    // skeleton would appear.
    lib->forget();
    // Has to come before the page opens: the held answer keeps the page loading while the skeleton
    // is checked and pictured, and releaseAll then lets it arrive.
    src->hold();
    open(Page::Album, "a");
    ASSERT_TRUE(shows("albumSkeleton"));
    shoot("album_skeleton" + theme);
    src->releaseAll();
    ASSERT_TRUE(shows("meta"));
    // The name that looks like markup is shown as typed.
    EXPECT_EQ(find("meta")->property("text").toString(), "Ann Lee, <b>x</b> · 2019-05-01 · 3 songs · 65:03");
    EXPECT_EQ(find("save-album")->property("label").toString(), "Save");
    // Rows count from 0, so this is the last of the three songs; the picture waits for the whole
    // list.
    ASSERT_TRUE(shows("row2"));
    shoot("album" + theme);

    open(Page::Album, "bad");
    ASSERT_TRUE(shows("retry"));
    EXPECT_NE(find("message")->property("text").toString().indexOf("the server is down"), -1);
    shoot("album_failed" + theme);
    // Read just before the click, since the page's own load, and in the dark pass the light pass
    // as well, have already added to the count.
    const int before = src->count("Album:bad");
    click(find("retry"));
    ASSERT_TRUE(until([&] { return src->count("Album:bad") == before + 1; }));
  }
}

TEST_F(BrowsePagesTest, SaveOnTheAlbumPageFollowsTheAnswer) {
  src->album("a", albumPage("a", 2));
  src->saveAlbum(Error::New("refused"));
  open(Page::Album, "a");
  ASSERT_TRUE(shows("save-album"));
  QQuickItem* save = find("save-album");
  // The refusal waits until the optimistic label has been seen.
  src->hold();
  // The album has already loaded by now, so the save is what the hold keeps waiting, and the label
  // can only have changed ahead of the answer.
  click(save);
  EXPECT_EQ(save->property("label").toString(), "Saved");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return save->property("label").toString() == "Save"; }));
  // Read without a wait, so the toast has to be set by the time the label is seen to have turned
  // back.
  EXPECT_EQ(app->shell()->toastText().toStdString(), "That didn't work. Try again later.");
}

TEST_F(BrowsePagesTest, ArtistViewChoice) {
  struct row {
    const char* name;
    int songs, albums;
    const char* title;
    bool tabs, play, empty;
  };
  const std::vector<row> table = {
      {"songs only", 3, 0, "Songs", false, true, false},
      {"albums only", 0, 2, "Albums", false, false, false},
      {"neither", 0, 0, "Albums", false, false, true},
      {"both", 2, 7, "Songs", true, true, false},
  };
  int n = 0;
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    // A new id for each case, r0 to r3, makes each page load its own answer instead of one the
    // library holds from an earlier case.
    const std::string id = "r" + std::to_string(n++);
    src->artist(id, artistPage(id, "Artist " + id, r.songs, r.albums));
    open(Page::Artist, id);
    ASSERT_TRUE(shows("viewTitle"));
    EXPECT_EQ(find("viewTitle")->property("text").toString(), r.title);
    // The tabs are looked up in every case, also where they are not shown, so the page has to keep
    // the item and hide it rather than leave it out.
    EXPECT_EQ(find("artistTabs")->isVisible(), r.tabs);
    // The search starts at the hero, so an item named "play" elsewhere in the window cannot answer
    // for it.
    EXPECT_EQ(item(find("artistHero"), "play")->isVisible(), r.play);
    if (r.empty) {
      ASSERT_TRUE(shows("empty"));
      EXPECT_EQ(find("empty")->property("text").toString(), "No albums");
    }
  }
}

TEST_F(BrowsePagesTest, ArtistPageBothViewsAndTheChoiceSurvivesLeaving) {
  src->artist("r", artistPage("r", "Ann Lee", 4, 7));
  src->artist("bad", Result<music::ArtistPage>(Error::New("no such artist")));
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    const std::string theme = dark ? "_dark" : "_light";
    lib->forget();
    src->hold();
    open(Page::Artist, "r");
    ASSERT_TRUE(shows("artistSkeleton"));
    shoot("artist_skeleton" + theme);
    src->releaseAll();
    ASSERT_TRUE(shows("artistTabs"));
    EXPECT_EQ(find("counts")->property("text").toString(), "4 songs · 7 albums");
    // The light pass leaves this artist on the albums. Seeing a song row here in the dark pass
    // shows that forget also dropped the remembered choice.
    ASSERT_TRUE(shows("row3"));
    shoot("artist_songs" + theme);

    // "Albums", then away and back: still the albums.
    QQuickItem* tabs = find("artistTabs");
    // Three quarters of the width is the middle of the second of two equal tabs.
    click(tabs, QPointF(tabs->width() * 0.75, tabs->height() / 2));
    ASSERT_TRUE(shows("album-al6"));
    EXPECT_EQ(find("viewTitle")->property("text").toString(), "Albums");
    // On the artist's own page a card names only the year; the saved albums add the artist in
    // front of it.
    EXPECT_EQ(find("album-al0")->property("subtitle").toString(), "2019");
    shoot("artist_albums" + theme);
    // A second artist page, and one that fails, goes on top of the first, so going back has to
    // restore the first one's choice and not the state of the page just left.
    open(Page::Artist, "bad");
    ASSERT_TRUE(shows("retry"));
    shoot("artist_failed" + theme);
    app->router().back();
    ASSERT_TRUE(shows("album-al0"));
    EXPECT_EQ(lib->artists["r"].tab, 1);
    // One load for each pass, as forget runs once in each: 1 after the light pass, 2 after the
    // dark. A higher count would mean that going back loaded the artist again.
    EXPECT_EQ(src->count("Artist:r"), dark ? 2 : 1);
  }
}

TEST_F(BrowsePagesTest, SavedAlbumsGridPagesAndOpensAnAlbum) {
  music::AlbumList first;
  for (int i = 0; i < 12; ++i) first.Albums.push_back(record("s" + std::to_string(i), "Saved " + std::to_string(i)));
  // Tells the page that another list follows; without it the second answer would not be asked for.
  first.More = true;
  music::AlbumList second;
  // The date "19" is too short to hold a year, so the subtitle checked below is the artist alone,
  // with no separator left hanging.
  second.Albums.push_back(record("z", "Last one", "19"));
  // The two answers are given in the order they are queued: the twelve albums first, then the one
  // that ends the list.
  src->savedAlbums(first);
  src->savedAlbums(second);
  src->album("s0", albumPage("s0", 2));
  open(Page::SavedAlbums);
  ASSERT_TRUE(shows("album-s11"));
  // The foot is in reach: the next page comes without scrolling.
  ASSERT_TRUE(shows("album-z"));
  EXPECT_EQ(find("album-z")->property("subtitle").toString(), "Ann Lee");
  EXPECT_EQ(find("album-s1")->property("subtitle").toString(), "Ann Lee · 2019");
  // The number after the colon is where the next list starts, which is the twelve albums already
  // held. Exactly one such request may be made.
  EXPECT_EQ(src->count("SavedAlbums:12"), 1);
  EXPECT_FALSE(lib->savedAlbumsPaged.more);
  shoot("saved_albums_light");
  kit::Kit::instance()->setDark(true);
  shoot("saved_albums_dark");
  kit::Kit::instance()->setDark(false);

  // A click on a card's artwork opens its album.
  QQuickItem* card = find("album-s0");
  // The artwork is at the top of the card and as wide as the card, so a third of the width down
  // lies well within it and clear of the text below.
  click(card, QPointF(card->width() / 2, card->width() / 3));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
  EXPECT_EQ(app->router().shown().id, "s0");
  ASSERT_TRUE(shows("meta"));
}

// The counts a built page shows are words of the language: a language
// chosen while it stands reaches them.
TEST_F(BrowsePagesTest, ALanguageChosenLaterReachesTheCountsShown) {
  src->album("a", albumPage("a", 2));
  src->artist("r", artistPage("r", "Ann Lee", 3, 2));
  const std::tuple<Page, const char*, const char*> pages[] = {{Page::Album, "a", "meta"}, {Page::Artist, "r", "counts"}};
  for (const auto& [page, id, line] : pages) {
    SCOPED_TRACE(line);
    // Set inside the loop because the pass before it ends in Chinese.
    app->settingsWindow()->setLanguage("en");
    open(page, id);
    ASSERT_TRUE(shows(line));
    const QString english = find(line)->property("text").toString();
    EXPECT_NE(english.indexOf("songs"), -1) << english.toStdString();
    app->settingsWindow()->setLanguage("zh-CN");
    // There is no wait between the choice and this reading: the standing page has to have its new
    // text by the time setLanguage returns.
    const QString chinese = find(line)->property("text").toString();
    EXPECT_EQ(chinese.indexOf("songs"), -1) << chinese.toStdString();
    EXPECT_NE(chinese.indexOf("首"), -1) << chinese.toStdString();
  }
  app->settingsWindow()->setLanguage("en");
}

TEST_F(BrowsePagesTest, EmptySavedAlbumsInChinese) {
  app->settingsWindow()->setLanguage("zh-CN");
  src->savedAlbums(music::AlbumList{});
  open(Page::SavedAlbums);
  ASSERT_TRUE(shows("empty"));
  EXPECT_EQ(find("empty")->property("text").toString(), "你收藏的专辑会显示在这里");
  EXPECT_EQ(find("headingTitle")->property("text").toString(), "收藏的专辑");
  shoot("saved_albums_empty_zh");

  src->artist("r", artistPage("r", "歌手甲", 3, 2));
  open(Page::Artist, "r");
  ASSERT_TRUE(shows("artistTabs"));
  shoot("artist_songs_zh");
}

// Pages whose song list scrolls itself tell the bar's mist when rows lie
// below the window's end.
TEST_F(BrowsePagesTest, TheBarsMistFollowsAPagesOwnList) {
  // Forty songs are more than the window can show, so the list starts with rows below its end. The
  // artist has no albums and therefore opens on the songs.
  src->album("a", albumPage("a", 40));
  src->artist("r", artistPage("r", "Ann Lee", 40, 0));
  const std::pair<Page, const char*> pages[] = {{Page::Album, "albumPage"}, {Page::Artist, "artistPage"}};
  for (const auto& [page, name] : pages) {
    SCOPED_TRACE(name);
    open(page, page == Page::Album ? "a" : "r");
    QQuickItem* list = nullptr;
    // The page and its scroller may not exist right after open, so both are looked up again on
    // each try until the list is there.
    ASSERT_TRUE(until([&] {
      QQuickItem* p = find(name);
      list = p ? p->property("scroller").value<QQuickItem*>() : nullptr;
      return list != nullptr;
    }));
    ASSERT_TRUE(until([&] { return app->shell()->underBottom(); }));
    ASSERT_TRUE(testing::scrollToEnd(list, [&] { return !app->shell()->underBottom(); }));
    // Moves 200 pixels up from the end, which puts rows below the window again and checks that the
    // signal comes back as well as goes away.
    list->setProperty("contentY", testing::listEnd(list) - 200);
    ASSERT_TRUE(until([&] { return app->shell()->underBottom(); }));
  }
}

TEST_F(BrowsePagesTest, PlayThenTheArtistLinkInNowPlayingOpensTheArtist) {
  src->album("a", albumPage("a", 2));
  src->artist("ann", artistPage("ann", "Ann Lee", 2, 1));
  open(Page::Album, "a");
  ASSERT_TRUE(shows("play"));
  click(find("play"));
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  EXPECT_EQ(app->pl()->Current()->ID, "a0");

  app->nowPlaying()->setOpen(true);
  ASSERT_TRUE(shows("artistLine"));
  auto* line = qobject_cast<kit::LinkText*>(find("artistLine"));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(until([&] { return line->text() == "Ann Lee — Album a"; }));
  // The width matters to clickLink, which finds nothing on a line that has not been laid out.
  ASSERT_TRUE(until([&] { return app->nowPlaying()->isOpen() && line->width() > 0; }));
  QTest::qWait(700);
  shoot("now_playing_links");
  // The line reads "Ann Lee — Album a", so its first link is the artist, whose id is checked
  // below.
  clickLink(line);
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Artist; }));
  EXPECT_EQ(app->router().shown().id, "ann");
  // The test never closes now playing itself; following the link has to do it, or the artist page
  // would open underneath.
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  ASSERT_TRUE(shows("artistName"));
  // One step back reaches the album, so opening now playing must not have added a step of its own.
  app->router().back();
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
}

// The first visible item whose `title` is the text (a card on the home page).
QQuickItem* titled(QQuickItem* root, const QString& title) {
  // Searches depth first, each item before its children. A null root gives null, so callers can
  // poll with it while the window is still being built.
  if (!root) return nullptr;
  // An item without a title property reads as an empty string and does not match. The item named
  // heroTitle is passed over even when its text is the same, though its children are still
  // searched.
  if (root->isVisible() && root->property("title").toString() == title && root->objectName() != "heroTitle") return root;
  for (QQuickItem* c : root->childItems()) {
    if (QQuickItem* found = titled(c, title)) return found;
  }
  return nullptr;
}

// The whole program over a local folder of two tagged albums by two artists,
// one of them with a cover, tried the way a new user would.
class BrowseEndToEnd : public WindowFixture {
 protected:
  BrowseEndToEnd() : WindowFixture("browse") {}
};

TEST_F(BrowseEndToEnd, AnAlbumCardLeadsToTheAlbumItsArtistAndBack) {
  // The files are in place before the program starts, and the scan below has to find all three.
  // The cover lies beside the songs of the first album only.
  const fs::path music = root / "Music";
  write(music / "Ann" / "Blue" / "01.wav", taggedWav("Morning", "Ann Lee", "Blue Hours", "1"));
  write(music / "Ann" / "Blue" / "02.wav", taggedWav("Evening", "Ann Lee", "Blue Hours", "2"));
  write(music / "Bo" / "Red" / "01.wav", taggedWav("Fire", "Bo Chen", "Red Roads", "1"));
  QImage cover(200, 200, QImage::Format_RGB32);
  cover.fill(QColor(40, 90, 200));
  ASSERT_TRUE(cover.save(QString::fromStdString((music / "Ann" / "Blue" / "cover.png").string())));
  startWindowed();
  // A fatal check that fails inside a helper only leaves that helper, so without this line the
  // test would go on with a window that may not be there.
  ASSERT_FALSE(HasFatalFailure());
  win->resize(1180, 780);
  ASSERT_TRUE(scanLocal(music, 3));
  Library* local = app->sources()->libOf("local");
  ASSERT_NE(local, nullptr);
  app->pageLoads()->loadHome(local);
  route home;
  home.src = "local";
  app->router().open(home);

  QQuickItem* card = nullptr;
  // The assignment inside the condition keeps the card that ended the wait, for the click after
  // it.
  ASSERT_TRUE(until([&] { return (card = titled(win->contentItem(), "Blue Hours")) != nullptr; }, 10000));
  click(card, QPointF(card->width() / 2, card->width() / 3));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
  ASSERT_TRUE(shows("meta"));
  EXPECT_NE(find("meta")->property("text").toString().indexOf("Ann Lee"), -1);
  EXPECT_NE(find("meta")->property("text").toString().indexOf("2 songs"), -1);
  QTest::qWait(300);
  testing::shoot(win, "browse", "local_album");

  click(find("play"));
  // The track is tested before its name is read, as there is none until playback begins. "Morning"
  // carries track number 1, so playing the album has to start there.
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->Name == "Morning"; }, 10000));

  app->nowPlaying()->setOpen(true);
  ASSERT_TRUE(shows("artistLine"));
  auto* line = qobject_cast<kit::LinkText*>(find("artistLine"));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(until([&] { return line->text().startsWith("Ann Lee") && line->isVisible() && line->width() > 0; }));
  QTest::qWait(700);
  // The artist's name begins the line, so 4 pixels in lies on its link.
  click(line, QPointF(4, line->height() / 2));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Artist; }));
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  ASSERT_TRUE(shows("artistName"));
  EXPECT_EQ(find("artistName")->property("text").toString(), "Ann Lee");

  // Its albums view, then back to the album.
  if (find("artistTabs")->isVisible()) {
    // The tabs are clicked only when shown; a page with a single view has nothing to switch, and
    // the album has to be found there either way.
    QQuickItem* tabs = find("artistTabs");
    click(tabs, QPointF(tabs->width() * 0.75, tabs->height() / 2));
  }
  ASSERT_TRUE(until([&] { return titled(win->contentItem(), "Blue Hours") != nullptr; }));
  QTest::qWait(300);
  testing::shoot(win, "browse", "local_artist_albums");
  // The choice of tab is no step in the history, so a single step back leads from the artist to
  // the album.
  app->router().back();
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
}

}  // namespace
}  // namespace vozo::app::testing
