// The song menu over scripted sources: which items it holds for which song,
// source and page, in what order, and what its items do.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/playlist_edits.h"
#include "app/core/router.h"
#include "app/core/song_menu.h"
#include "app/kit/track_list_model.h"
#include "app_fixture.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// The id matters as much as the name: the menu offers "Go to Artist" just for artists that have
// one.
music::Artist artist(const std::string& name, const std::string& id) {
  music::Artist a;
  a.Name = name;
  a.ID = id;
  return a;
}

// A song of "fake" with a link, two artists and an album, all with ids.
music::Track song(const std::string& id = "s1") {
  music::Track t;
  t.ID = id;
  t.Source = "fake";
  t.Name = "Name";
  t.URL = "https://example.com/" + id;
  t.Artists = {artist("A", "a1"), artist("B", "b1")};
  t.Album.ID = "x1";
  t.Album.Name = "X";
  return t;
}

// An own playlist without tracks. A fixed one is left out of Add to Playlist and gets no remove or
// move items.
music::Playlist list(const std::string& id, bool fixed = false) {
  music::Playlist p;
  p.ID = id;
  p.Name = "List " + id;
  p.Mine = true;
  p.Fixed = fixed;
  return p;
}

// The menu as text: "-" for a separator, a submenu as its title and its
// entries in brackets.
std::vector<std::string> labels(const songMenuItems& items) {
  // The empty text decides first, then a missing run marks a submenu, whose entries go through the
  // same function. A submenu without entries becomes "Add to Playlist[]", so the tests can tell it
  // from one that is absent.
  std::vector<std::string> out;
  for (const songMenuItem& it : items) {
    if (it.text.empty()) {
      out.push_back("-");
    } else if (!it.run) {
      std::string sub = it.text + "[";
      for (const std::string& s : labels(it.items)) sub += (sub.back() == '[' ? "" : ", ") + s;
      out.push_back(sub + "]");
    } else {
      out.push_back(it.text);
    }
  }
  return out;
}

// Searches depth first, so an entry of a submenu such as "List m2" is found by its text alone. The
// result points into items, which must outlive it; nullptr means no such entry.
const songMenuItem* find(const songMenuItems& items, const std::string& text) {
  for (const songMenuItem& it : items) {
    if (it.text == text) return &it;
    if (const songMenuItem* in = find(it.items, text)) return in;
  }
  return nullptr;
}

// Sets up one source for each reason an item can be missing. "fake" can do everything tested and
// is the current source; "bare" just streams, "remote" plays remotely, "other" is capable but not
// current, and "gated" is capable but signed out.
class SongMenuTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    fake = add("fake", {"stream", "artist", "album", "show", "addToPlaylist", "createPlaylist", "removeFromPlaylist",
                        "movePlaylistTrack"});
    add("bare", {"stream"});
    add("remote", {"stream"})->playback("remote");
    other = add("other", {"stream", "addToPlaylist", "createPlaylist"});
    add("gated", {"stream", "signIn", "addToPlaylist", "createPlaylist", "removeFromPlaylist"});
    // New Playlist is offered just for songs of the current source, so the expected menus depend
    // on this choice.
    app->sources()->activate(app->sources()->libOf("fake"));
    resetLists();
    lib("other").mine = {list("o1")};
    lib("gated").mine = {list("g1")};
    lib("gated").needsSignIn = true;
    music::Playlist g1 = list("g1");
    // With s1 on the cached page of g1 and the capabilities above, the missing sign-in is what
    // keeps the playlist items out of the menu.
    g1.Tracks = {song("s1")};
    lib("gated").playlists["g1"] = g1;
  }
  void TearDown() override {
    // The clipboard function is a global that tests replace with lambdas over their own locals, so
    // it must be put back before later tests can call it.
    copyToClipboard = was;
    AppFixture::TearDown();
  }
  // The app and the caller share the source, so a test can count the calls that reach it through
  // the menu.
  std::shared_ptr<FakeSource> add(const std::string& id, std::set<std::string> caps) {
    auto src = std::make_shared<FakeSource>(id, std::move(caps));
    app->sources()->add(src);
    return src;
  }
  // Dereferences without a check, so the source must have been added first.
  Library& lib(const std::string& id) { return *app->sources()->libOf(id); }
  // The own playlists of "fake", and the page of m1 as its cache holds it:
  // s0, s1, s2.
  void resetLists() {
    lib("fake").mine = {list("m1"), list("m2"), list("liked", true)};
    music::Playlist m1 = list("m1");
    m1.Tracks = {song("s0"), song("s1"), song("s2")};
    lib("fake").playlists["m1"] = m1;
  }

  std::shared_ptr<FakeSource> fake, other;
  // Initialised when the fixture is built, before a test body can replace the function, so it
  // holds the real one.
  std::function<Error(const std::string&)> was = copyToClipboard;
};

TEST_F(SongMenuTest, HoldsTheItemsTheSongAndItsSourceAllow) {
  // "liked" is missing because it is fixed. The separator comes with the playlists: a song of
  // "other" shows "[-, List o1]" without New Playlist, and "[]" when no playlist is left to list.
  const std::string add = "Add to Playlist[New Playlist…, -, List m1, List m2]";
  const std::string addOnPage = "Add to Playlist[New Playlist…, -, List m2]";
  struct row {
    const char* name;
    std::function<void(music::Track&)> edit;
    std::string playlist;
    std::vector<std::string> want;
  };
  const std::vector<row> rows = {
      {"a streamed song of the current source", [](music::Track&) {}, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Go to Artist: A",
        "Go to Artist: B", "Go to Album: X", "-", add}},
      {"an unavailable song has no Download", [](music::Track& t) { t.Unavailable = true; }, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Go to Artist: A", "Go to Artist: B",
        "Go to Album: X", "-", add}},
      {"a local song has no Download", [](music::Track& t) { t.Source = "local"; }, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Go to Artist: A", "Go to Artist: B",
        "Go to Album: X", "-", "Add to Playlist[]"}},
      {"a song of a source that plays remotely has no Download", [](music::Track& t) { t.Source = "remote"; }, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link"}},
      {"no link: neither Copy Link nor its separator", [](music::Track& t) {
         // "bare" offers neither pages to go to nor playlists, so the row shows just the copy and
         // download groups.
         t.Source = "bare";
         t.URL.clear();
       }, "", {"Copy Title", "Copy Title and Artists", "-", "Download…"}},
      {"no artists: Copy Title alone", [](music::Track& t) {
         t.Source = "bare";
         t.URL.clear();
         t.Artists.clear();
       }, "", {"Copy Title", "-", "Download…"}},
      {"no ids: nothing to go to and no separator for it", [](music::Track& t) {
         // The names stay while the ids go, which shows that the ids decide.
         for (auto& a : t.Artists) a.ID.clear();
         t.Album.ID.clear();
         // Without Download too, two groups in a row are empty, and still a single separator
         // stands between Copy Link and the submenu.
         t.Unavailable = true;
       }, "", {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", add}},
      {"an episode goes to its podcast first", [](music::Track& t) { t.ShowID = "sh1"; }, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Go to Podcast",
        "Go to Artist: A", "Go to Artist: B", "Go to Album: X", "-", add}},
      {"a podcast of a source without shows is not offered", [](music::Track& t) {
         t.Source = "bare";
         t.ShowID = "sh1";
       }, "", {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…"}},
      {"three artists, three items in their order", [](music::Track& t) {
         // The order C, A, B is not alphabetical, so sorting the artists would fail here.
         t.Artists = {artist("C", "c1"), artist("A", "a1"), artist("B", "b1")};
         t.Album.ID.clear();
       }, "", {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Go to Artist: C",
               "Go to Artist: A", "Go to Artist: B", "-", add}},
      {"on its playlist's page: not that playlist, and remove and move", [](music::Track&) {}, "m1",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Go to Artist: A",
        "Go to Artist: B", "Go to Album: X", "-", addOnPage, "Remove from Playlist", "Move Up", "Move Down"}},
      {"another source's song: no New Playlist", [](music::Track& t) { t.Source = "other"; }, "",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Add to Playlist[-, List o1]"}},
      {"another source's song on a page of that id: no remove or move", [](music::Track& t) { t.Source = "other"; },
       "o1", {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…", "-", "Add to Playlist[]"}},
      {"a signed-out source: no playlist items", [](music::Track& t) { t.Source = "gated"; }, "g1",
       {"Copy Title", "Copy Title and Artists", "-", "Copy Link", "-", "Download…"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh song for each row keeps one row's edit out of the next.
    music::Track t = song();
    r.edit(t);
    EXPECT_EQ(labels(songItems(*app, t, r.playlist)), r.want);
  }
}

TEST_F(SongMenuTest, MovesFollowThePlaceOfTheSongsFirstEntryInTheCachedPage) {
  struct row {
    const char* name;
    std::string song;
    std::function<void()> setUp;
    std::vector<std::string> want;
  };
  // Replaces the tracks in the cached page of m1, the list the menu reads to find the song's
  // place.
  auto tracks = [this](std::vector<std::string> ids) {
    std::vector<music::Track> out;
    for (const auto& id : ids) out.push_back(song(id));
    lib("fake").playlists["m1"].Tracks = out;
  };
  const std::vector<row> rows = {
      {"the first song cannot go up", "s0", [] {}, {"Remove from Playlist", "Move Down"}},
      {"the last song cannot go down", "s2", [] {}, {"Remove from Playlist", "Move Up"}},
      {"a song between goes both ways", "s1", [] {}, {"Remove from Playlist", "Move Up", "Move Down"}},
      {"the only song moves nowhere", "s1", [&] { tracks({"s1"}); }, {"Remove from Playlist"}},
      {"a song listed twice moves from its first place", "s0", [&] { tracks({"s0", "s1", "s0"}); },
       {"Remove from Playlist", "Move Down"}},
      {"without the cached page: no moves", "s1", [this] { lib("fake").playlists.clear(); }, {"Remove from Playlist"}},
      {"a fixed playlist is not editable", "s1", [this] { lib("fake").mine = {list("m1", true)}; }, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Must come before setUp: some rows shorten or clear the cached page or make m1 fixed, and the
    // next row would inherit that.
    resetLists();
    r.setUp();
    std::vector<std::string> got = labels(songItems(*app, song(r.song), "m1"));
    // What follows the Add to Playlist submenu.
    auto sub = std::find_if(got.begin(), got.end(), [](const std::string& s) { return s.rfind("Add to Playlist", 0) == 0; });
    // Stops the test before sub + 1 could step past the end.
    ASSERT_NE(sub, got.end());
    EXPECT_EQ(std::vector<std::string>(sub + 1, got.end()), r.want);
  }
  // The More button's menu has no page: never remove nor move.
  resetLists();
  // Remove and move items would follow the submenu, so the submenu being last shows there are
  // none.
  const std::vector<std::string> more = labels(songItems(*app, song("s1"), ""));
  EXPECT_EQ(more.back(), "Add to Playlist[New Playlist…, -, List m1, List m2]");
}

TEST_F(SongMenuTest, ItsItemsCopyGoToAddAndMove) {
  std::vector<std::string> copied;
  copyToClipboard = [&](const std::string& text) {
    copied.push_back(text);
    // A refusing clipboard changes nothing for the menu.
    return Error::New("no clipboard");
  };
  music::Track t = song("s1");
  t.ShowID = "sh1";
  // Built once for s1 on the page of m1, where it stands second of three and can move both ways.
  // The same items are run through the whole test, even after the router has left for other pages.
  const songMenuItems items = songItems(*app, t, "m1");
  for (const char* text : {"Copy Title", "Copy Title and Artists", "Copy Link"}) find(items, text)->run();
  // All three texts arrive although each call returned an error, so one refusal does not stop the
  // later copies.
  EXPECT_EQ(copied, (std::vector<std::string>{"Name", "Name - A, B", "https://example.com/s1"}));

  struct go {
    const char* item;
    Page page;
    const char* id;
  };
  for (const go& g : {go{"Go to Podcast", Page::Show, "sh1"}, go{"Go to Artist: B", Page::Artist, "b1"},
                      go{"Go to Album: X", Page::Album, "x1"}}) {
    SCOPED_TRACE(g.item);
    find(items, g.item)->run();
    // Checked without waiting: the router must show the new page as soon as run returns.
    EXPECT_EQ(app->router().shown().page, g.page);
    EXPECT_EQ(app->router().shown().src, "fake");
    EXPECT_EQ(app->router().shown().id, g.id);
  }

  find(items, "List m2")->run();
  // The request reaches the source later, so the test waits for it. The count of one also rules
  // out a repeated call.
  EXPECT_TRUE(until([&] { return fake->count("AddToPlaylist:m2:s1") == 1; }));
  find(items, "Move Up")->run();
  // Read before waiting for the source: the cached page changes first and the request follows,
  // from index 1 to index 0.
  EXPECT_EQ(lib("fake").playlists["m1"].Tracks[0].ID, "s1") << "the page shows the move at once";
  EXPECT_TRUE(until([&] { return fake->count("MovePlaylistTrack:m1:1:0") == 1; }));
  find(items, "New Playlist…")->run();
  EXPECT_TRUE(app->playlistEdits()->namingOpen());
  // The song is kept while the new playlist is being named; ASSERT guards the dereference in the
  // next line.
  ASSERT_TRUE(app->playlistEdits()->adding());
  EXPECT_EQ(app->playlistEdits()->adding()->ID, "s1");
}

TEST_F(SongMenuTest, ARowOnAPlaylistPageOffersItsEditsAndAStalePickDoesNothing) {
  std::vector<std::string> copied;
  copyToClipboard = [&](const std::string& text) {
    copied.push_back(text);
    return Error();
  };
  // The kit's rows reach the menu through the list's host, with the list's
  // playlist as the page.
  kit::TrackListModel rows;
  // The model gets its own copy of the three tracks, so row 1 is s1, in the middle, and both moves
  // are possible.
  rows.setTracks(std::make_shared<const std::vector<music::Track>>(lib("fake").playlists["m1"].Tracks));
  // Separators come out as empty strings here, not as the "-" that labels writes.
  auto texts = [](const QVariantList& menu) {
    std::vector<std::string> out;
    for (const QVariant& v : menu) out.push_back(v.toMap().value("text").toString().toStdString());
    return out;
  };
  auto has = [&](const QVariantList& menu, const char* text) {
    const auto all = texts(menu);
    return std::find(all.begin(), all.end(), text) != all.end();
  };
  // Until setPlaylist names a page, the same row has no edit items, as with the More button.
  EXPECT_FALSE(has(rows.menu(1), "Remove from Playlist"));
  rows.setPlaylist("m1");
  const QVariantList first = rows.menu(1);
  EXPECT_TRUE(has(first, "Remove from Playlist"));
  EXPECT_TRUE(has(first, "Move Up"));
  // Row 7 lies beyond the three tracks and yields an empty menu.
  EXPECT_TRUE(rows.menu(7).isEmpty());
  // The last four entries are the submenu, Remove from Playlist, Move Up and Move Down, so the
  // submenu is at size − 4.
  const QVariantMap sub = first.value(static_cast<int>(first.size()) - 4).toMap();
  EXPECT_EQ(sub.value("text").toString().toStdString(), "Add to Playlist");
  EXPECT_EQ(texts(sub.value("items").toList()), (std::vector<std::string>{"New Playlist…", "", "List m2"}));

  const int copyTitle = first.value(0).toMap().value("act").toInt();
  // Building this menu makes the act numbers of the first one stale, so copyTitle must be read
  // before and picked after.
  const QVariantList second = rows.menu(0);
  rows.pickMenu(copyTitle);
  EXPECT_TRUE(copied.empty()) << "an act of a menu built before runs nothing";
  rows.pickMenu(second.value(1).toMap().value("act").toInt());
  // Exactly one text: the current menu's second entry ran, and the stale pick left nothing behind.
  EXPECT_EQ(copied, (std::vector<std::string>{"Name - A, B"}));
}

}  // namespace
}  // namespace vozo::app::testing
