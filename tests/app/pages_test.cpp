// The playlist and liked-songs pages: the hero's texts and actions, Play
// and Shuffle against the player, the pages' states in a real window.
#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/now_playing.h"
#include "app/kit/kit.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "app/views/pages/collection.h"
#include "window_fixture.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// The cover address ends in the song's id, which lets a test tell whose cover was chosen. The
// default length, 180'000 ms, is 3:00.
music::Track song(const std::string& id, int64_t ms = 180'000, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Artists.resize(1);
  t.Artists[0].ID = "a";
  t.Artists[0].Name = "Ann";
  t.Album.Name = "Album " + id;
  t.Album.ImageURL = "http://127.0.0.1:1/" + id + ".jpg";
  t.Duration = ms;
  t.Unavailable = unavailable;
  return t;
}

// No owner, image or flags are set, so each test adds just the parts it is about.
music::Playlist playlist(const std::string& id, std::vector<music::Track> tracks = {}) {
  music::Playlist p;
  p.ID = id;
  p.Name = "List " + id;
  p.Tracks = std::move(tracks);
  return p;
}

// The meta line joins owner, number of songs and total length, and leaves out the parts that are
// missing.
TEST(PlaylistHero, MetaLineCoverAndDescription) {
  music::Playlist p = playlist("p", {song("a", 200'000), song("b", 180'000), song("c", 165'000)});
  p.Owner = "X";
  // 200 + 180 + 165 = 545 seconds, which is 9 minutes and 5 seconds.
  EXPECT_EQ(pages::playlistMeta(p), "X · 3 songs · 9:05");
  // With no image of its own, the playlist borrows the first song's; once ImageURL is set, that
  // one wins.
  EXPECT_EQ(pages::collectionCoverURL(p), "http://127.0.0.1:1/a.jpg");
  p.ImageURL = "http://127.0.0.1:1/own.jpg";
  EXPECT_EQ(pages::collectionCoverURL(p), "http://127.0.0.1:1/own.jpg");
  music::Playlist empty = playlist("e");
  EXPECT_EQ(pages::playlistMeta(empty), "0 songs");
  EXPECT_EQ(pages::collectionCoverURL(empty), "");
  empty.Owner = "Y";
  EXPECT_EQ(pages::playlistMeta(empty), "Y · 0 songs");
  // A total length of zero is left out instead of shown as 0:00, and one song takes the singular.
  EXPECT_EQ(pages::playlistMeta(playlist("one", {song("a", 0)})), "1 song");
}

// Which of Save and the More menu the hero offers, given what the source can do and where the
// playlist is listed.
TEST(PlaylistHero, ActionsTable) {
  struct row {
    const char* name;
    std::set<std::string> caps;
    // What the row sets up: three flags on the playlist itself, and whether the library lists it
    // among its own or its saved ones.
    bool mineFlag, fixed, listedMine, listedSaved, savedFlag;
    // What is expected: Save offered, Save shown as already done, and the More menu offered.
    bool save, saved, more;
  };
  const std::vector<row> table = {
      {"own", {"renamePlaylist"}, true, false, true, false, false, false, false, true},
      {"own, source cannot edit", {"savePlaylist"}, true, false, true, false, false, false, false, false},
      {"own and fixed", {"renamePlaylist", "deletePlaylist"}, true, true, true, false, false, false, false, false},
      {"marked mine, not listed", {"savePlaylist", "deletePlaylist"}, true, false, false, false, false, false, false,
       false},
      {"another's, can save", {"savePlaylist"}, false, false, false, false, false, true, false, false},
      {"another's, saved flag", {"savePlaylist"}, false, false, false, false, true, true, true, false},
      {"another's, listed among saved", {"savePlaylist"}, false, false, false, true, false, true, true, false},
      {"another's, cannot save", {}, false, false, false, false, false, false, false, false},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    Library lib(std::make_shared<FakeSource>("f", r.caps));
    music::Playlist p = playlist("p");
    p.Mine = r.mineFlag;
    p.Fixed = r.fixed;
    p.Saved = r.savedFlag;
    if (r.listedMine) lib.mine.push_back(p);
    if (r.listedSaved) {
      music::Playlist listed = p;
      // The listed copy never carries the flag, so that row can count as saved only by being found
      // in the list.
      listed.Saved = false;
      lib.saved.push_back(listed);
    }
    EXPECT_EQ(pages::savable(lib, p), r.save);
    // The saved state matters only where Save is offered, so a row that cannot save expects false
    // whatever isSaved answers.
    EXPECT_EQ(pages::savable(lib, p) && pages::isSaved(lib, p), r.saved);
    // editable looks the playlist up by id and gives null when there is nothing the user may
    // change. A playlist marked mine but absent from the own list is therefore not editable.
    EXPECT_EQ(pages::editable(lib, "p") != nullptr, r.more);
  }
}

// Runs in a real window with a source that can save playlists but not rename or delete them, which
// is why the pages show Save and no More menu.
class PagesTest : public WindowFixture {
 protected:
  PagesTest() : WindowFixture("pages") {}
  void SetUp() override {
    WindowFixture::SetUp();
    startOver({"playlist", "liked", "savePlaylist"}, {1000, 760});
  }
};

// The first two songs are unavailable, so Play must begin at index 2 while the queue still holds
// all four.
TEST_F(PagesTest, PlayStartsAtTheFirstPlayableSongWithShuffleOff) {
  player::Player& pl = *app->pl();
  std::vector<music::Track> tracks = {song("x", 1000, true), song("y", 1000, true), song("z"), song("w")};
  PlayPair pair;
  pair.setTracks(std::make_shared<const std::vector<music::Track>>(tracks));
  // Shuffle is turned on first; otherwise finding it off after Play would prove nothing.
  pl.ToggleShuffle();
  ASSERT_TRUE(pl.Shuffle());
  pair.play();
  EXPECT_FALSE(pl.Shuffle());
  EXPECT_EQ(pl.Queue(), tracks);
  auto [order, at] = pl.PlayOrder();
  // The order holds indexes into the queue, and at is a place in that order. It must not be
  // negative before it is used as an index below.
  ASSERT_GE(at, 0);
  EXPECT_EQ(order[at], 2);

  // An empty list: Play only turns shuffle off, Shuffle only turns it on.
  PlayPair none;
  none.setTracks(std::make_shared<const std::vector<music::Track>>());
  // The first Play left shuffle off, so this turns it on again for the empty pair to turn off.
  pl.ToggleShuffle();
  none.play();
  EXPECT_FALSE(pl.Shuffle());
  none.shuffle();
  EXPECT_TRUE(pl.Shuffle());
  // The queue from the first Play is still there: an empty list does not replace what is queued.
  EXPECT_EQ(pl.Queue(), tracks);
}

// Takes one playlist through skeleton, loaded and failed in each theme, with a picture of each
// state.
TEST_F(PagesTest, PlaylistPageStatesInBothThemes) {
  music::Playlist p = playlist("p", {song("a", 200'000), song("b", 180'000, true), song("c", 165'000)});
  p.Owner = "X";
  p.Description = "First paragraph of a long description.\nSecond paragraph.";
  src->playlist("p", p);
  src->playlist("bad", Result<music::Playlist>(Error::New("the server is down")));
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    const std::string theme = dark ? "_dark" : "_light";
    // Empties the cache left by the light round; without it the dark round would show the songs at
    // once and never the skeleton.
    lib->forget();
    // Held before the page opens, so the skeleton stays up long enough to be found and pictured.
    src->hold();
    open(Page::Playlist, "p");
    ASSERT_TRUE(shows("skeleton"));
    shoot("playlist_skeleton" + theme);
    src->releaseAll();
    ASSERT_TRUE(shows("meta"));
    // The unavailable song "b" counts in both the number and the length.
    EXPECT_EQ(find("meta")->property("text").toString(), "X · 3 songs · 9:05");
    // The line break between the paragraphs is shown as a space.
    EXPECT_EQ(find("description")->property("text").toString(),
              "First paragraph of a long description. Second paragraph.");
    EXPECT_TRUE(find("save-playlist")->isVisible());
    EXPECT_FALSE(find("playlist-more")->isVisible());
    ASSERT_TRUE(shows("row2"));
    shoot("playlist" + theme);

    open(Page::Playlist, "bad");
    ASSERT_TRUE(shows("retry"));
    // The source's own words must be part of the text, whatever stands around them.
    EXPECT_NE(find("failText")->property("text").toString().indexOf("the server is down"), -1);
    shoot("playlist_failed" + theme);
  }
  // The kit is one shared instance, so light is restored for the tests that follow.
  kit::Kit::instance()->setDark(false);
}

// When the cache is emptied under a page that is already open, the page must go back to its
// skeleton and fetch again by itself.
TEST_F(PagesTest, APlaylistMissingFromTheCacheLoadsInsteadOfFailing) {
  src->playlist("p", playlist("p", {song("a")}));
  src->hold();
  open(Page::Playlist, "p");
  ASSERT_TRUE(until([&] { return src->count("Playlist:p") == 1; }));
  // The cache forgets while the page is shown: no error text, no load.
  src->releaseAll();
  ASSERT_TRUE(shows("meta"));
  // Holding again before forget keeps the second fetch waiting, so the skeleton can be seen and
  // the absence of Retry checked.
  src->hold();
  lib->forget();
  ASSERT_TRUE(shows("skeleton"));
  EXPECT_FALSE(find("retry") != nullptr && find("retry")->isVisible());
  // No route was opened in between, so this second call came from the page noticing that its
  // playlist was gone.
  ASSERT_TRUE(until([&] { return src->count("Playlist:p") == 2; }));
  src->releaseAll();
  ASSERT_TRUE(shows("meta"));
}

// The first page holds 30 songs and says there is more; the second adds one and ends the list at
// 31.
TEST_F(PagesTest, LikedPageShowsItsSongsAndPagesIn) {
  music::Page first;
  for (int i = 0; i < 30; ++i) first.Tracks.push_back(song("l" + std::to_string(i)));
  first.More = true;
  music::Page second;
  second.Tracks.push_back(song("last"));
  // The answers are queued twice because each theme forgets the library and reads both pages from
  // the start.
  for (int round = 0; round < 2; ++round) {
    src->liked(first);
    src->liked(second);
  }
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    lib->forget();
    src->hold();
    open(Page::Liked);
    ASSERT_TRUE(shows("liked-canvas-skeleton"));
    src->releaseAll();
    ASSERT_TRUE(shows("canvas"));
    // Fewer than a canvas wants: it asks for the next page.
    ASSERT_TRUE(until([&] { return lib->likedList.size() == 31; }));
    shoot(std::string("liked") + (dark ? "_dark" : "_light"));
    // Ends the round with no request under way, so the next forget starts from a quiet library.
    ASSERT_TRUE(until([&] { return !lib->likedPaged.loading; }));
    // Leaves the page, so that the next round opens it anew.
    open(Page::Home);
  }
  kit::Kit::instance()->setDark(false);
  // The second request starts at the 30 songs held. One at 31 would mean that paging went on after
  // a page without more.
  EXPECT_GE(src->count("Liked:30"), 1);
  EXPECT_EQ(src->count("Liked:31"), 0) << "a page without more ends the paging";

  // None liked: the hint.
  Library* other = app->sources()->add(std::make_shared<FakeSource>("none", std::set<std::string>{"liked"}));
  // The cast holds because the source was made as a FakeSource just above. Its empty answer is
  // queued before the page opens and asks for it.
  static_cast<FakeSource&>(*other->src).liked(music::Page{});
  route r;
  r.page = Page::Liked;
  r.src = other->id;
  app->router().open(r);
  ASSERT_TRUE(shows("emptyHint"));
}

// Covering the list takes it out of the window, so its offset has to be remembered and put back.
// Opening another playlist and coming back starts at the top instead.
TEST_F(PagesTest, TheSongListKeepsItsOffsetWhileTheNowPlayingViewCoversIt) {
  std::vector<music::Track> many;
  for (int i = 0; i < 80; ++i) many.push_back(song("s" + std::to_string(i)));
  src->playlist("p", playlist("p", many));
  open(Page::Playlist, "p");
  ASSERT_TRUE(shows("row0"));
  QQuickItem* list = find("list");
  // Looks the list up on every try, since the item found earlier may have been destroyed and
  // replaced.
  auto placed = [&] { return until([&] { return find("list") && find("list")->property("placed").toBool(); }); };
  ASSERT_TRUE(placed());
  // Offsets count from the list's top: its margin and the hero above the rows.
  const double top = list->property("contentY").toDouble();
  // The top need not be at contentY 0, so 1500 is added to it; the router is told the distance
  // from the top, 1500, and not the raw value.
  list->setProperty("contentY", 1500 + top);
  EXPECT_DOUBLE_EQ(app->router().pageScroll(), 1500);
  // The page scroll itself stays at the top under a list page.
  EXPECT_EQ(find("pageScroll")->property("contentY").toDouble(), 0);

  app->pl()->PlayTrack({many[0]}, 0);
  // The player's state has to show a track before the view that covers the list is opened.
  ASSERT_TRUE(until([&] { return app->ps()->property("hasTrack").toBool(); }));
  app->nowPlaying()->setOpen(true);
  // Puts the view straight at its fully open value, after which the main part is removed.
  find("rootView")->setProperty("npT", 1.0);
  ASSERT_TRUE(until([&] { return find("main") == nullptr; }));
  app->nowPlaying()->setOpen(false);
  ASSERT_TRUE(placed());
  // Measured on a freshly looked-up list, after placed says its position has been set.
  EXPECT_DOUBLE_EQ(find("list")->property("contentY").toDouble(), 1500 + top);

  // Another route starts at the top.
  QPointer<QQuickItem> before = find("list");
  open(Page::Playlist, "q");
  open(Page::Playlist, "p");
  ASSERT_TRUE(until([&] { return before.isNull(); }));
  ASSERT_TRUE(placed());
  EXPECT_DOUBLE_EQ(find("list")->property("contentY").toDouble(), top);
}

}  // namespace
}  // namespace vozo::app::testing
