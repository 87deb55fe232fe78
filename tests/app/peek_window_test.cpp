// The peek drawer in the real main window over a fake source: its size,
// steps, ways out, loading states and content, and pictures of each.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/library_pages.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/peek.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app/kit/link_text.h"
#include "app/views/browse/peek_body.h"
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

// Drives the peek drawer in a real window and checks what a user would see, after first checking
// the plain text helpers without a window. The window tests script artist and album pages on a
// fake source, then change the drawer through Peek's calls or by clicking items found by name, and
// poll until the scene has caught up. Pages must be registered before the drawer asks for them,
// and holding the source keeps a load pending so that the loading state can be inspected. The
// fixture's source, library and Peek state are shared by the steps of a test, so later steps build
// on what earlier ones left cached or open. The last test replaces the fake source with a scanned
// folder of tagged files.
TEST(PeekTexts, YearsMetaLinesAndCardSubtitles) {
  using browse::peekAlbumMeta;
  using browse::peekCardSubtitle;
  using browse::peekYear;
  // One release date and the year expected from it: card is the result with true, header the
  // result with false. A two-byte "19" is kept on a card but dropped in a header. Longer dates are
  // cut to four bytes without splitting a character: in "201二" the fourth byte begins a three-byte
  // character, so just "201" remains, and the header accepts that although it is shorter than
  // four.
  struct year {
    std::string released, card, header;
  };
  // The literal "20\xC3\xA9" "1" is split because a hex escape takes in as many hex digits as
  // follow it; joined, the 1 would become part of \xA9.
  for (const year& y : {year{"2019-05-01", "2019", "2019"}, year{"19", "19", "", }, year{"", "", ""},
                        year{"2019", "2019", "2019"}, year{"20\xC3\xA9" "1", "20\xC3\xA9", "20\xC3\xA9"},
                        year{"201\xE4\xBA\x8C", "201", "201"}}) {
    SCOPED_TRACE(y.released);
    EXPECT_EQ(peekYear(y.released, true), y.card);
    EXPECT_EQ(peekYear(y.released, false), y.header);
  }

  music::Artist ann;
  ann.Name = "Ann";
  music::Artist bo;
  bo.Name = "Bo";
  music::AlbumPage p;
  p.Album.Released = "2019-05-01";
  // Empty parts vanish together with their separators: with neither artists nor tracks the line is
  // the bare year, with no stray dot or "0 songs".
  EXPECT_EQ(peekAlbumMeta(p), "2019");
  p.Album.Artists = {ann, bo};
  p.Tracks.resize(3);
  EXPECT_EQ(peekAlbumMeta(p), "Ann, Bo · 2019 · 3 songs");
  // The meta line uses the strict form of the year, so "19" disappears here, while the card
  // subtitle below still shows it.
  p.Album.Released = "19";
  p.Tracks.resize(1);
  EXPECT_EQ(peekAlbumMeta(p), "Ann, Bo · 1 song");
  p.Album.Artists.clear();
  p.Tracks.clear();
  EXPECT_EQ(peekAlbumMeta(p), "");

  music::Album a;
  a.Artists = {ann, bo};
  EXPECT_EQ(peekCardSubtitle(a), "Ann, Bo");
  a.Released = "19";
  // A card shows the year in place of the artists as soon as there is one; the artists stand in
  // when the release date is empty.
  EXPECT_EQ(peekCardSubtitle(a), "19");
  a.Released = "2019-05-01";
  EXPECT_EQ(peekCardSubtitle(a), "2019");
}

class PeekWindowTest : public WindowFixture {
 protected:
  PeekWindowTest() : WindowFixture("peek") {}
  void SetUp() override {
    WindowFixture::SetUp();
    // The set lists what the fake source can do. Follow and save have to be in it, since the
    // drawer leaves out those capsules for a source without them.
    startOver({"album", "artist", "saveAlbum", "followArtist", "signIn"});
    // A fatal assertion inside a helper returns from that helper alone, so this check stops SetUp
    // before it uses an app that may not have started.
    ASSERT_FALSE(HasFatalFailure());
    route home;
    home.src = "fake";
    app->router().open(home);
    peek = app->peek();
  }
  // A snapshot, without waiting. A name that is not in the scene counts as not showing, and so
  // does an item under a hidden parent. Opacity plays no part, so a drawer that is fading out
  // still counts as showing.
  bool showing(const char* name) {
    QQuickItem* it = find(name);
    if (it == nullptr || !it->isVisible()) return false;
    for (QQuickItem* p = it; p != nullptr; p = p->parentItem()) {
      if (!p->isVisible()) return false;
    }
    return true;
  }
  // The waiting form of showing(). Checks that something is absent use showing() directly, so they
  // need an earlier wait proving that the new content has arrived; otherwise they could pass on a
  // scene that has not been updated yet.
  bool shows(const std::string& name) { return until([&] { return showing(name.c_str()); }); }
  // Waits for the item first, so find() has something to click. If the wait fails, the assertion
  // leaves this helper but the calling test runs on, which is why callers go on to wait for the
  // effect of the click.
  void clickName(const std::string& name) {
    ASSERT_TRUE(shows(name)) << name;
    click(find(name));
  }
  // The drawer's slide and fades take longer than a page's.
  void shoot(const std::string& name) { WindowFixture::shoot(name, 350); }
  // The drawer has slid in and rests.
  bool settled() {
    // At rest the drawer is fully opaque and its right edge lies 14 short of the window's. The
    // tolerance is needed because the width can be fractional, such as 457.6.
    return until([&] {
      QQuickItem* d = find("peek-drawer");
      return d != nullptr && d->opacity() == 1 && std::abs(d->x() + d->width() + 14 - win->width()) < 0.01;
    });
  }
  // Returns at once with the load possibly still pending, so callers wait for the item they need.
  // Like any openPeek, it drops the drill history.
  void openArtist(const std::string& id) { peek->openPeek("fake", "artist", QString::fromStdString(id), "", ""); }
  void openAlbum(const std::string& id) { peek->openPeek("fake", "album", QString::fromStdString(id), "", ""); }
  // Does not check for a missing item: wait for the name with shows() before reading its text.
  QString text(const char* name) { return find(name)->property("text").toString(); }
  // The drawer's list: the one of the body on screen.
  QQuickItem* list(const char* name) {
    QQuickItem* body = find("peekBody");
    return body ? item(body, name) : nullptr;
  }

  Peek* peek = nullptr;
};

TEST_F(PeekWindowTest, DrawerSizeDrillBackAndTheWaysOut) {
  src->artist("r", artistPage("r", "Ann Lee", 4, 3));
  src->album("al1", albumPage("al1", 2));
  // The drawer takes 52% of the window up to 560: 880 gives 457.6 and 1076 gives 559.52, the last
  // whole width under the cap, while 1180 would give 613.6 and is held at 560.
  for (const auto& [width, want] : {std::pair{880, 457.6}, std::pair{1076, 559.52}, std::pair{1180, 560.0}}) {
    SCOPED_TRACE(width);
    win->resize(width, 780);
    ASSERT_TRUE(until([&] { return win->width() == width; }));
    openArtist("r");
    ASSERT_TRUE(settled());
    EXPECT_NEAR(find("peek-drawer")->width(), want, 0.01);
    EXPECT_EQ(find("peek-drawer")->y(), 14);
    EXPECT_EQ(find("peek-drawer")->height(), win->height() - 28);
    peek->closePeek();
    // The old drawer must be gone before the window is resized again, so that the next width is
    // measured on a fresh opening.
    ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
  }

  // Depth 0: no back button. "Albums", a card drills in: back and "ALBUM".
  openArtist("r");
  ASSERT_TRUE(shows("peekName"));
  EXPECT_FALSE(showing("peek-back"));
  EXPECT_EQ(text("peekEyebrow"), "ARTIST");
  EXPECT_EQ(text("peekMeta"), "4 songs · 3 albums");
  clickName("peek-tab-albums");
  ASSERT_TRUE(shows("peek-album-al1"));
  EXPECT_EQ(text("peekTabTitle"), "Albums");
  EXPECT_EQ(item(find("peek-album-al1"), "subtitle")->property("text").toString(), "2019");
  clickName("peek-album-al1");
  ASSERT_TRUE(until([&] { return peek->depth() == 1; }));
  ASSERT_TRUE(shows("peek-back"));
  EXPECT_EQ(text("peekEyebrow"), "ALBUM");
  ASSERT_TRUE(shows("peekAlbum"));
  EXPECT_EQ(text("peekName"), "Album al1");
  EXPECT_EQ(text("peekMeta"), "Ann Lee · 2019 · 2 songs");
  // Back: the artist again, on "Songs".
  clickName("peek-back");
  // The depth changes as soon as the state does, but the artist's body follows later, so both are
  // awaited before the snapshots below.
  ASSERT_TRUE(until([&] { return peek->depth() == 0 && showing("peekArtist"); }));
  EXPECT_EQ(text("peekTabTitle"), "Songs");
  EXPECT_FALSE(showing("peek-back"));

  // The veil and the close button close with the slide out.
  QQuickItem* main = find("main");
  ASSERT_TRUE(until([&] { return main->property("look").toDouble() == 1; }));
  // The window is still 1180 wide from the loop, which puts the drawer's left edge at 1180 - 14 -
  // 560 = 606; a click at 100 is well clear of it and lands on the veil.
  click(find("peek-veil"), QPointF(100, 300));
  EXPECT_FALSE(peek->isOpen());
  // The state closes at once while the overlay stays until its animation ends. This has to be
  // checked straight after the click, with no wait between.
  ASSERT_TRUE(showing("peek-overlay"));
  ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
  EXPECT_EQ(main->property("look").toDouble(), 0);
  EXPECT_EQ(peek->state().current.id, "r");
  openArtist("r");
  ASSERT_TRUE(settled());
  clickName("peek-close");
  EXPECT_FALSE(peek->isOpen());
  // Long enough for the fade to have begun and short enough for the drawer still to be there, so
  // the opacity is caught on its way down.
  QTest::qWait(60);
  ASSERT_NE(find("peek-drawer"), nullptr);
  EXPECT_LT(find("peek-drawer")->opacity(), 1);
  ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));

  // "Open" shows the page of the same source and id.
  openArtist("r");
  ASSERT_TRUE(settled());
  clickName("peek-expand");
  EXPECT_FALSE(peek->isOpen());
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Artist; }));
  EXPECT_EQ(app->router().shown().id, "r");
  EXPECT_EQ(app->router().shown().src, "fake");
  ASSERT_TRUE(shows("artistName"));
  ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
  // Drilling from a closed drawer opens it as well, here on the album.
  peek->drillPeek("fake", "album", "al1", "", "");
  ASSERT_TRUE(shows("peekAlbum"));
  clickName("peek-expand");
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
  EXPECT_EQ(app->router().shown().id, "al1");
}

TEST_F(PeekWindowTest, EscapeAndBackStepTheDrawerBeforeTheHistory) {
  src->artist("r", artistPage("r", "Ann Lee", 2, 2));
  src->album("al0", albumPage("al0", 2));
  route page;
  page.page = Page::Album;
  page.src = "fake";
  page.id = "al0";
  app->router().open(page);
  ASSERT_TRUE(shows("meta"));
  // The baseline is taken once the album page is open. Steps back that are used up by the drawer
  // must leave both this count and the shown route alone.
  const size_t history = app->router().history().size();

  openArtist("r");
  peek->drillPeek("fake", "album", "al0", "", "");
  ASSERT_TRUE(shows("peekAlbum"));
  app->router().back();
  EXPECT_EQ(peek->depth(), 0);
  EXPECT_TRUE(peek->isOpen());
  ASSERT_TRUE(shows("peekArtist"));
  app->router().back();
  EXPECT_FALSE(peek->isOpen());
  EXPECT_EQ(app->router().shown(), page);
  EXPECT_EQ(app->router().history().size(), history);

  // Escape closes the drawer at any depth.
  openArtist("r");
  peek->drillPeek("fake", "album", "al0", "", "");
  // Unlike back, which pops one level at a time, escape leaves from depth 1 in a single step.
  app->shell()->escape();
  EXPECT_FALSE(peek->isOpen());
  EXPECT_EQ(app->router().shown(), page);
  // Now playing over the drawer closes first.
  openArtist("r");
  app->nowPlaying()->setOpen(true);
  app->router().back();
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_TRUE(peek->isOpen());
  app->router().back();
  EXPECT_FALSE(peek->isOpen());
  // With nothing left open above the page, this third step back is the first to reach the history
  // and shortens it by one.
  app->router().back();
  EXPECT_EQ(app->router().history().size(), history - 1);
}

TEST_F(PeekWindowTest, SkeletonThenTheErrorThenRetry) {
  src->artist("bad", Result<music::ArtistPage>(Error::New("the server is down")));
  src->album("gone", Result<music::AlbumPage>(Error::New("no such album")));
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    const std::string theme = dark ? "_dark" : "_light";
    // The light round ends with a good page cached for "bad". Without forgetting it, the dark
    // round would show that page at once, with neither skeleton nor error.
    lib->forget();
    // Held before opening, so the answer cannot arrive before the skeleton has been seen and
    // photographed.
    src->hold();
    openArtist("bad");
    ASSERT_TRUE(shows("peek-skeleton"));
    EXPECT_TRUE(item(find("peek-skeleton"), "peekFollow")->isVisible());
    ASSERT_TRUE(settled());
    shoot("skeleton_artist" + theme);
    src->releaseAll();
    ASSERT_TRUE(shows("peek-retry"));
    EXPECT_NE(text("peekErrorText").indexOf("the server is down"), -1);
    EXPECT_FALSE(showing("peek-skeleton"));
    shoot("error" + theme);

    // Retry: the skeleton until the answer, this time a page.
    src->artist("bad", artistPage("bad", "Ann Lee", 3, 0));
    src->hold();
    clickName("peek-retry");
    ASSERT_TRUE(shows("peek-skeleton"));
    EXPECT_FALSE(showing("peek-retry"));
    src->releaseAll();
    ASSERT_TRUE(shows("peekArtist"));
    EXPECT_EQ(text("peekMeta"), "3 songs");
    // Puts the failure back for the dark round. The page already loaded stays in the library, so
    // the drawer on screen is not affected.
    src->artist("bad", Result<music::ArtistPage>(Error::New("the server is down")));

    // An album's skeleton is square.
    src->hold();
    peek->drillPeek("fake", "album", "gone", "", "");
    ASSERT_TRUE(shows("peek-skeleton"));
    EXPECT_FALSE(item(find("peek-skeleton"), "peekFollow")->isVisible());
    shoot("skeleton_album" + theme);
    src->releaseAll();
    ASSERT_TRUE(shows("peek-retry"));
    peek->closePeek();
    ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
  }
}

TEST_F(PeekWindowTest, ArtistMetaCapsulesAndEmptyTabs) {
  // An empty string means the line or hint must be absent. An empty tab hint also means that the
  // tab has a list, and play covers both Play and Shuffle, which come and go together with the
  // songs.
  struct row {
    const char* name;
    int songs, albums;
    const char* meta;  // empty: no meta line
    bool play;
    const char* songsTab;  // the hint on "Songs", empty for a list
    const char* albumsTab;
  };
  const std::vector<row> table = {
      {"songs only", 3, 0, "3 songs", true, "", "No albums"},
      {"one album", 0, 1, "1 album", false, "Nothing here yet", ""},
      {"neither", 0, 0, "", false, "Nothing here yet", "No albums"},
  };
  int n = 0;
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    const std::string id = "r" + std::to_string(n++);
    src->artist(id, artistPage(id, "Artist " + id, r.songs, r.albums));
    // Another artist gets a new body that starts on "Songs", so a row is not affected by the
    // previous one having ended on "Albums". The last row leaves r2 open for the follow check
    // below.
    openArtist(id);
    ASSERT_TRUE(shows("peekArtist"));
    EXPECT_EQ(showing("peekMeta"), *r.meta != '\0');
    if (*r.meta) EXPECT_EQ(text("peekMeta"), r.meta);
    EXPECT_EQ(showing("peek-play-all"), r.play);
    EXPECT_EQ(showing("peek-shuffle-all"), r.play);
    EXPECT_TRUE(showing("peek-follow-artist"));
    EXPECT_EQ(showing("peekSongsEmpty"), *r.songsTab != '\0');
    if (*r.songsTab) EXPECT_EQ(text("peekSongsEmpty"), r.songsTab);
    clickName("peek-tab-albums");
    ASSERT_TRUE(until([&] { return text("peekTabTitle") == "Albums"; }));
    EXPECT_EQ(showing("peek-albums"), *r.albumsTab == '\0');
    EXPECT_EQ(showing("peekAlbumsEmpty"), *r.albumsTab != '\0');
    if (*r.albumsTab) EXPECT_EQ(text("peekAlbumsEmpty"), r.albumsTab);
  }

  // Follow follows the answer.
  clickName("peek-follow-artist");
  ASSERT_TRUE(until([&] { return item(find("peek-follow-artist"), "label")->property("text").toString() == "Following"; }));
  ASSERT_TRUE(until([&] { return src->count("FollowArtist:r2:1") == 1; }));

  // A source without follow and save: no such capsules.
  auto bare = std::make_shared<FakeSource>("bare", std::set<std::string>{"album", "artist"});
  bare->artist("b", artistPage("b", "Bo", 0, 0));
  bare->album("c", albumPage("c", 0));
  // The source must be known before the drawer opens on it: an unknown id falls back to the
  // current library, whose source does offer follow and save.
  app->sources()->add(bare);
  peek->openPeek("bare", "artist", "b", "", "");
  ASSERT_TRUE(shows("peekArtist"));
  EXPECT_FALSE(showing("peek-follow-artist"));
  EXPECT_FALSE(showing("peek-play-all"));
  peek->openPeek("bare", "album", "c", "", "");
  ASSERT_TRUE(shows("peekAlbum"));
  EXPECT_FALSE(showing("peek-save-album"));
  EXPECT_EQ(text("peekMeta"), "Ann Lee · 2019");
  bare->releaseAll();
}

TEST_F(PeekWindowTest, AlbumYearSaveAndTheRowsPlay) {
  music::AlbumPage shortYear = albumPage("y", 2, "19");
  src->album("y", shortYear);
  music::AlbumPage off = albumPage("off", 3);
  for (auto& t : off.Tracks) t.Unavailable = true;
  src->album("off", off);
  src->album("a", albumPage("a", 5));

  openAlbum("y");
  ASSERT_TRUE(shows("peekAlbum"));
  EXPECT_EQ(text("peekMeta"), "Ann Lee · 2 songs");
  EXPECT_EQ(item(find("peek-save-album"), "label")->property("text").toString(), "Save");
  // Save turns to Saved at once; a click another window took on the shared
  // display changes nothing, and only then is it clicked again.
  auto saveLabel = [&] { return item(find("peek-save-album"), "label")->property("text").toString(); };
  // Clicks again only while the label still reads "Save", so a slow change to "Saved" is not
  // answered with a second click. A try gets three seconds before the next.
  ASSERT_TRUE(until([&] {
    if (saveLabel() == "Save") clickName("peek-save-album");
    return QTest::qWaitFor([&] { return saveLabel() == "Saved"; }, 3000);
  }));

  // All unavailable: dimmed rows that ignore clicks; Play starts at the first.
  openAlbum("off");
  ASSERT_TRUE(shows("peek-track-off1"));
  QQuickItem* row = find("peek-track-off1");
  EXPECT_NEAR(row->opacity(), 0.42, 1e-6);
  click(row);
  // That nothing happens cannot be polled for, so this gives a song started by mistake time to
  // show up.
  QTest::qWait(100);
  EXPECT_FALSE(app->pl()->Current().has_value());
  clickName("peek-play-all");
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  EXPECT_EQ(app->pl()->Current()->ID, "off0");

  // The second row with shuffle on: the album with that song first.
  openAlbum("a");
  ASSERT_TRUE(shows("peek-track-a1"));
  // The player is switched with a toggle, so the state is checked first; toggling blindly could
  // turn shuffle off.
  if (!app->pl()->Shuffle()) app->pl()->ToggleShuffle();
  click(find("peek-track-a1"));
  ASSERT_TRUE(until([&] { return app->pl()->Current() && app->pl()->Current()->ID == "a1"; }));
  ASSERT_EQ(app->pl()->Queue().size(), 5u);

  // The playing row: bars, a heavier name and the press fill, given up when
  // another song plays.
  QQuickItem* first = find("peek-track-a1");
  // Moves the pointer off the row, so that the fill checked below comes from playing and not from
  // hovering.
  QTest::mouseMove(win, QPoint(5, 5));
  ASSERT_TRUE(until([&] { return item(first, "bars")->isVisible(); }));
  EXPECT_EQ(item(first, "title")->property("font").value<QFont>().weight(), 600);
  EXPECT_FALSE(item(first, "position")->isVisible());
  ASSERT_TRUE(until([&] { return first->property("color").value<QColor>() == kit::Kit::instance()->pal()->property("press").value<QColor>(); }));
  click(find("peek-track-a3"));
  ASSERT_TRUE(until([&] { return !item(first, "bars")->isVisible(); }));
  EXPECT_EQ(item(first, "title")->property("font").value<QFont>().weight(), 500);
  EXPECT_TRUE(item(find("peek-track-a3"), "bars")->isVisible());
  // Play turns shuffle off and starts at the top.
  clickName("peek-play-all");
  ASSERT_TRUE(until([&] { return app->pl()->Current() && app->pl()->Current()->ID == "a0"; }));
  EXPECT_FALSE(app->pl()->Shuffle());
}

// A song's secondary click in the drawer opens the song menu at the pointer,
// as on every song row; Escape closes the menu alone, and going to the
// album leaves the drawer for the page.
TEST_F(PeekWindowTest, ASongsSecondaryClickOpensItsMenu) {
  src->artist("r", artistPage("r", "Ann Lee", 4, 0));
  src->album("x", albumPage("x", 2));
  ASSERT_TRUE(activate(win));
  openArtist("r");
  ASSERT_TRUE(shows("peek-track-s2"));
  // The row's place in the scene is used for the pointer, so the slide must be over; otherwise the
  // click could miss a row that has moved on.
  ASSERT_TRUE(settled());
  QQuickItem* row = find("peek-track-s2");
  auto opened = [](QObject* m) { return m != nullptr && m->property("opened").toBool(); };
  auto openMenu = [&] {
    const QPointF at(120, 20);
    QTest::mouseMove(win, row->mapToScene(at).toPoint());
    click(row, at, Qt::RightButton);
    QObject* m = nullptr;
    // The result of the wait is dropped, so the menu returned may be null or not open; callers
    // check it with opened().
    until([&] { return opened(m = item(row, "songMenuArea")->property("menu").value<QObject*>()); });
    return m;
  };
  QObject* menu = openMenu();
  ASSERT_TRUE(opened(menu));
  // The menu's position is relative to the row, so it should match the clicked point (120, 20) to
  // within a pixel.
  EXPECT_NEAR(menu->property("x").toDouble(), 120, 1);
  EXPECT_NEAR(menu->property("y").toDouble(), 20, 1);
  ASSERT_TRUE(shows("Copy Title and Artists"));
  EXPECT_FALSE(app->pl()->Current().has_value()) << "a secondary click plays nothing";
  shoot("song_menu_light");
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !menu->property("visible").toBool(); }));
  EXPECT_TRUE(peek->isOpen()) << "Escape closed the menu alone";

  menu = openMenu();
  ASSERT_TRUE(opened(menu));
  ASSERT_TRUE(shows("Go to Album: Album x"));
  ASSERT_TRUE(until([&] {
    click(find("Go to Album: Album x"));
    return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000);
  }));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Album; }));
  EXPECT_EQ(app->router().shown().id, "x");
  EXPECT_FALSE(peek->isOpen());
  ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
}

// The song list and the album grid keep their place while their library
// changes around them; a new body starts at the top.
TEST_F(PeekWindowTest, ScrollSurvivesRebuildsAndAForgottenTargetLoadsAgain) {
  src->artist("r", artistPage("r", "Ann Lee", 60, 40));
  src->album("other", albumPage("other", 2));
  src->album("al3", albumPage("al3", 2));
  openArtist("r");
  ASSERT_TRUE(shows("peek-tracks"));
  // A QPointer turns null if the list is destroyed, so the comparison below fails cleanly when a
  // rebuild has replaced the list, instead of comparing against a dangling pointer.
  QPointer<QQuickItem> songs = list("peek-tracks");
  ASSERT_TRUE(until([&] { return songs->property("contentHeight").toDouble() > 2000; }));
  songs->setProperty("contentY", 900);
  app->libraryPages()->loadAlbum(lib, "other");
  ASSERT_TRUE(until([&] { return lib->albums["other"].album.has_value(); }));
  clickName("peek-follow-artist");
  // The following flag is awaited as false both here, after following, and further down, after
  // unfollowing, so it is not the follow state itself. The call's last digit tells which way it
  // went: 1 follows, 0 unfollows.
  ASSERT_TRUE(until([&] { return src->count("FollowArtist:r:1") == 1 && !lib->artists["r"].following; }));
  EXPECT_EQ(list("peek-tracks"), songs.data());
  EXPECT_EQ(songs->property("contentY").toDouble(), 900);

  clickName("peek-tab-albums");
  ASSERT_TRUE(shows("peek-albums"));
  QQuickItem* grid = list("peek-albums");
  grid->setProperty("contentY", 600);
  lib->bumpPage();
  app->libraryPages()->toggleFollow(lib, "r");
  ASSERT_TRUE(until([&] { return src->count("FollowArtist:r:0") == 1 && !lib->artists["r"].following; }));
  EXPECT_EQ(grid->property("contentY").toDouble(), 600);

  // A drill and back make a new body: at the top, on "Songs".
  peek->drillPeek("fake", "album", "al3", "", "");
  ASSERT_TRUE(shows("peekAlbum"));
  peek->popPeek();
  ASSERT_TRUE(shows("peek-tracks"));
  // The top of a Qt list is its originY, which need not be 0, so the position is compared with
  // that.
  EXPECT_EQ(list("peek-tracks")->property("contentY").toDouble(), list("peek-tracks")->property("originY").toDouble());

  // The library forgets its pages (a sign-in): the drawer asks again.
  const int before = src->count("Artist:r");
  // Nothing calls openPeek again after this, so the new request must come from the open drawer
  // noticing that its page is gone.
  lib->forget();
  ASSERT_TRUE(until([&] { return src->count("Artist:r") == before + 1; }));
  ASSERT_TRUE(shows("peekArtist"));
}

TEST_F(PeekWindowTest, PicturesOverAPage) {
  src->album("a", albumPage("a", 12));
  src->artist("ann", artistPage("ann", "Ann Lee", 14, 5));
  src->album("al2", albumPage("al2", 6));
  route page;
  page.page = Page::Album;
  page.src = "fake";
  page.id = "a";
  app->router().open(page);
  ASSERT_TRUE(shows("row4"));
  // The row's artist opens the drawer on the artist.
  auto* line = qobject_cast<kit::LinkText*>(item(find("row1"), "artistLinks"));
  ASSERT_NE(line, nullptr);
  // Before it is laid out the line has no width and the click would hit nothing. A point 4 from
  // its left edge falls on the first artist's name.
  ASSERT_TRUE(until([&] { return line->isVisible() && line->width() > 0; }));
  click(line, QPointF(4, line->height() / 2));
  ASSERT_TRUE(until([&] { return peek->isOpen(); }));
  EXPECT_EQ(peek->state().current.id, "ann");
  EXPECT_EQ(peek->state().current.kind, "artist");
  EXPECT_EQ(app->router().shown(), page);
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    const std::string theme = dark ? "_dark" : "_light";
    ASSERT_TRUE(shows("peek-track-s3"));
    ASSERT_TRUE(settled());
    shoot("artist" + theme);
    peek->drillPeek("fake", "album", "al2", "Record 2", "");
    // Track names join the album id and an index from 0: "al2" and 5, the last of its six songs.
    ASSERT_TRUE(shows("peek-track-al25"));
    shoot("album" + theme);
    // Returns to the artist, so the dark round starts from the same view as the light one.
    peek->popPeek();
  }
  kit::Kit::instance()->setDark(false);
  app->settingsWindow()->setLanguage("zh-CN");
  peek->closePeek();
  ASSERT_TRUE(until([&] { return !showing("peek-overlay"); }));
  openArtist("ann");
  ASSERT_TRUE(shows("peek-track-s3"));
  clickName("peek-tab-albums");
  ASSERT_TRUE(shows("peek-album-al4"));
  // The title is the translated "Albums", so the language change reached the drawer without a
  // restart.
  EXPECT_EQ(text("peekTabTitle"), "专辑");
  shoot("artist_albums_zh");
}

// The whole program over a music folder, tried the way a new user would.
class PeekEndToEnd : public WindowFixture {
 protected:
  PeekEndToEnd() : WindowFixture("peek") {}
};

TEST_F(PeekEndToEnd, AnArtistInASongRowOpensTheDrawerAndItsAlbum) {
  const fs::path music = root / "Music";
  write(music / "Ann" / "Blue" / "01.wav", taggedWav("Morning", "Ann Lee", "Blue Hours", "1"));
  write(music / "Ann" / "Blue" / "02.wav", taggedWav("Evening", "Ann Lee", "Blue Hours", "2"));
  write(music / "Ann" / "Red" / "01.wav", taggedWav("Fire", "Ann Lee", "Red Roads", "1"));
  startWindowed();
  ASSERT_FALSE(HasFatalFailure());
  win->resize(1180, 780);
  // The number matches the three files written above: two songs on one album and one on another,
  // all by the same artist.
  ASSERT_TRUE(scanLocal(music, 3));
  // The album's id comes from the library itself, so it is looked up through one of its songs
  // instead of being written out here.
  auto found = app->sources()->local()->Search("Morning", "tracks", 0);
  ASSERT_TRUE(found && !found->Tracks.empty());
  route album;
  album.page = Page::Album;
  album.src = "local";
  album.id = found->Tracks.front().Album.ID;
  app->router().open(album);
  ASSERT_TRUE(shows("row1"));

  auto* line = qobject_cast<kit::LinkText*>(item(find("row1"), "artistLinks"));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(until([&] { return line->isVisible() && line->width() > 0; }));
  click(line, QPointF(4, line->height() / 2));
  ASSERT_TRUE(shows("peekArtist"));
  EXPECT_EQ(find("peekName")->property("text").toString(), "Ann Lee");
  click(find("peek-tab-albums"));
  QQuickItem* card = nullptr;
  ASSERT_TRUE(until([&] {
    QQuickItem* grid = find("peek-albums");
    if (!grid || !grid->isVisible()) return false;
    // A view's content item can hold children other than cards, hence the check on the name. With
    // two albums, skipping the one whose page is open leaves "Red Roads".
    for (QQuickItem* c : grid->property("contentItem").value<QQuickItem*>()->childItems()) {
      if (c->property("albumId").toString().toStdString() != album.id && c->objectName().startsWith("peek-album-")) card = c;
    }
    return card != nullptr && card->width() > 0;
  }));
  // Lets the grid come to rest, so that the click lands on the card where it finally lies.
  QTest::qWait(300);
  click(card);
  ASSERT_TRUE(until([&] { return app->peek()->depth() == 1; }));
  ASSERT_TRUE(shows("peekAlbum"));
  EXPECT_EQ(find("peekName")->property("text").toString(), "Red Roads");
  QTest::qWait(400);
  testing::shoot(win, "peek", "local_album_drilled");
  click(find("peek-back"));
  ASSERT_TRUE(until([&] { return app->peek()->depth() == 0; }));
  ASSERT_TRUE(shows("peekArtist"));
  click(find("peek-expand"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Artist; }));
  ASSERT_TRUE(shows("artistName"));
  EXPECT_EQ(find("artistName")->property("text").toString(), "Ann Lee");
  EXPECT_FALSE(app->peek()->isOpen());
}

}  // namespace
}  // namespace vozo::app::testing
