/*
 * Drives the album, artist and saved-album pages of a library against a fake source, then checks
 * the texts and links made for them. A test scripts the source's answers, often holds them back,
 * calls the pages and looks at the library's entries both before and after the answers are
 * released. Holding makes overlaps repeatable: a second press, a forget or a save can be placed
 * exactly while a request is on its way. The source's record of calls shows which requests went
 * out, and the last tests compare pure text and link results with tables.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/library_pages.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

music::Track song(const std::string& id, int64_t ms = 0) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Duration = ms;
  return t;
}

music::Artist artist(const std::string& id, const std::string& name) {
  music::Artist a;
  a.ID = id;
  a.Name = name;
  return a;
}

music::Album albumOf(const std::string& id, std::vector<music::Artist> artists = {}, const std::string& released = {}) {
  music::Album a;
  a.ID = id;
  a.Name = "Album " + id;
  a.Artists = std::move(artists);
  a.Released = released;
  return a;
}

music::AlbumPage albumPage(const std::string& id, std::vector<music::Track> tracks = {song("t1"), song("t2")}) {
  music::AlbumPage p;
  p.Album = albumOf(id);
  p.Tracks = std::move(tracks);
  return p;
}

music::ArtistPage artistPage(const std::string& id, bool following = false) {
  music::ArtistPage p;
  p.Artist = artist(id, "Artist " + id);
  p.Artist.Following = following;
  p.Tracks = {song("s1")};
  return p;
}

music::AlbumList albumList(std::vector<std::string> ids, bool more) {
  music::AlbumList l;
  for (const auto& id : ids) l.Albums.push_back(albumOf(id));
  l.More = more;
  return l;
}

route routeTo(Page kind, const Library* lib, const std::string& id = {}) {
  route r;
  r.page = kind;
  r.src = lib->id;
  r.id = id;
  return r;
}

class LibraryPagesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    pages = app->libraryPages();
  }
  void TearDown() override {
    // Answers a test still holds are let go before the base fixture takes the app down.
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  Library* add(std::set<std::string> caps) {
    // Ids follow the order of adding: fake0, fake1 and so on. The test keeps a share of the
    // source, so it can script answers and read calls after the app has it.
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  // Waits for at least n calls in all, of whatever kind, so a test that must rule out extra calls
  // compares the exact size afterwards.
  bool calls(size_t n, size_t i = 0) { return until([&] { return fake(i).calls().size() >= n; }); }
  std::string toast() { return app->shell()->toastText().toStdString(); }
  // Signed in, so that saves and follows go out.
  Library* signedIn(std::set<std::string> caps) {
    caps.insert("signIn");
    Library* lib = add(std::move(caps));
    // An account with no details is enough here: having one is what counts as signed in.
    lib->account = music::Account{};
    return lib;
  }
  Library* loadedAlbum(const std::string& id) {
    Library* lib = signedIn({"album", "saveAlbum"});
    fake().album(id, albumPage(id));
    pages->loadAlbum(lib, id);
    // EXPECT, not ASSERT, because ASSERT can only be used in a function that returns nothing.
    EXPECT_TRUE(until([&] { return lib->albums[id].album.has_value(); }));
    return lib;
  }

  LibraryPages* pages = nullptr;
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST_F(LibraryPagesTest, AnAlbumIsFetchedOnceAndAgainOnlyAfterAFailure) {
  Library* lib = add({"album"});
  fake().album("a", Error::New("offline"));
  fake().hold();
  pages->loadAlbum(lib, "a");
  // The first answer is held, so this call meets an entry that is still loading and must not send
  // a second request.
  pages->loadAlbum(lib, "a");
  EXPECT_TRUE(lib->albums["a"].loading);
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !lib->albums["a"].loading; }));
  EXPECT_EQ(fake().count("Album:a"), 1);
  EXPECT_NE(lib->albums["a"].err.find("offline"), std::string::npos);

  // Retry after the failure asks again and clears the old text at once.
  fake().album("a", albumPage("a"));
  pages->loadAlbum(lib, "a");
  EXPECT_EQ(lib->albums["a"].err, "");
  ASSERT_TRUE(until([&] { return lib->albums["a"].album.has_value(); }));
  // The scripted tracks carry no source, so the load itself has to stamp them with the library's
  // id.
  EXPECT_EQ(lib->albums["a"].album->Tracks[0].Source, lib->id);
  // The album is there now, so this sends nothing: the two requests counted are the failed one and
  // the retry.
  pages->loadAlbum(lib, "a");
  EXPECT_EQ(fake().count("Album:a"), 2);
}

TEST_F(LibraryPagesTest, AnswersFromBeforeForgetOrForATrimmedEntryAreDropped) {
  Library* lib = add({"album", "artist"});
  fake().album("a", albumPage("a"));
  fake().artist("r", artistPage("r"));
  fake().hold();
  pages->loadAlbum(lib, "a");
  pages->loadArtist(lib, "r");
  // Both requests must have reached the source before forget, or their answers would not be old
  // ones.
  ASSERT_TRUE(calls(2));
  lib->forget();
  fake().releaseAll();
  QTest::qWait(200);
  // Looked up with count, since indexing would itself create the missing entry.
  EXPECT_FALSE(lib->albums.count("a"));
  EXPECT_FALSE(lib->artists.count("r"));

  // Trimmed while its answer was on the way: the answer finds no entry.
  fake().hold();
  pages->loadAlbum(lib, "a");
  ASSERT_TRUE(calls(3));
  lib->albums.erase("a");
  fake().releaseAll();
  QTest::qWait(200);
  EXPECT_FALSE(lib->albums.count("a"));
}

TEST_F(LibraryPagesTest, TheTwentyFifthEntryEvictsAnotherNeverTheNewNorTheShown) {
  Library* lib = add({"album", "artist"});
  // "b" is on screen and sorts before the fill, "a" is the newcomer and
  // sorts first: a trim from the map's start would take either.
  app->router().open(routeTo(Page::Album, lib, "b"));
  app->router().open(routeTo(Page::Artist, lib, "b"));
  ASSERT_TRUE(lib->albums.count("b") && lib->artists.count("b"));
  // Going back to the album puts album b on screen again and leaves artist b merely stored, which
  // the two halves below rely on.
  app->router().open(routeTo(Page::Album, lib, "b"));
  for (int i = 0; i < 23; ++i) {
    char id[8];
    // Two digits keep the ids in number order when sorted, c00 to c22. With b they make the 24
    // entries that are kept.
    std::snprintf(id, sizeof id, "c%02d", i);
    pages->loadAlbum(lib, id);
    pages->loadArtist(lib, id);
  }
  ASSERT_EQ(lib->albums.size(), 24u);
  pages->loadAlbum(lib, "a");
  EXPECT_EQ(lib->albums.size(), 24u);
  EXPECT_TRUE(lib->albums.count("a"));
  EXPECT_TRUE(lib->albums.count("b"));
  // In key order a is the newcomer and b is on screen, so c00 is the first that may go, and the
  // size stays at 24.
  EXPECT_FALSE(lib->albums.count("c00"));
  // The artist page is not on screen now: only the newcomer is safe.
  pages->loadArtist(lib, "a");
  EXPECT_EQ(lib->artists.size(), 24u);
  EXPECT_TRUE(lib->artists.count("a"));
}

TEST_F(LibraryPagesTest, SavingAnAlbum) {
  Library* lib = loadedAlbum("a");
  // Answers are used in the order given: the first save is accepted, the second refused.
  fake().saveAlbum(Error());
  fake().saveAlbum(Error::New("no"));
  fake().hold();
  // Loading the album has already made calls, so later counts are relative to this one.
  const size_t base = fake().calls().size();
  pages->toggleAlbumSaved(lib, "a");
  pages->toggleAlbumSaved(lib, "a");
  // The new state shows before any answer has come, and the second press is ignored while the
  // first is being saved. Had it counted, the album would read as not saved again.
  EXPECT_TRUE(lib->albums["a"].album->Album.Saved);
  EXPECT_TRUE(lib->albums["a"].saving);
  ASSERT_TRUE(calls(base + 1));
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !lib->albums["a"].saving; }));
  EXPECT_EQ(fake().count("SaveAlbum:a:1"), 1);
  // The total rules out a request to unsave, which the count of SaveAlbum:a:1 alone would miss.
  EXPECT_EQ(fake().calls().size(), base + 1);
  EXPECT_TRUE(lib->albums["a"].album->Album.Saved);

  // A refusal shows the old state again and says so.
  pages->toggleAlbumSaved(lib, "a");
  // Read before the test waits, so it sees the state shown ahead of the refusal.
  EXPECT_FALSE(lib->albums["a"].album->Album.Saved);
  ASSERT_TRUE(until([&] { return !lib->albums["a"].saving; }));
  EXPECT_TRUE(lib->albums["a"].album->Album.Saved);
  EXPECT_EQ(toast(), i18n::T("That didn't work. Try again later."));
}

TEST_F(LibraryPagesTest, ASaveWhileTheSavedAlbumsShowRefetchesFromTheStart) {
  Library* lib = loadedAlbum("a");
  fake().savedAlbums(albumList({"x", "y"}, true));
  fake().savedAlbums(albumList({"late"}, false));
  fake().savedAlbums(albumList({"fresh"}, false));
  fake().hold();
  const size_t base = fake().calls().size();
  app->router().open(routeTo(Page::SavedAlbums, lib));
  ASSERT_TRUE(calls(base + 1));
  // Releases one held call by its index: with base calls made before, the page's first request has
  // index base.
  fake().release(static_cast<int>(base));
  ASSERT_TRUE(until([&] { return lib->savedAlbums.size() == 2; }));

  // The page's foot asks for the next page; the save lands while it is on
  // its way. Its answer belongs to the dropped list, and one reload from 0
  // goes out.
  ASSERT_TRUE(calls(base + 2));
  // The number is the offset, here 2 because x and y are already held.
  EXPECT_EQ(fake().calls()[base + 1], "SavedAlbums:2");
  pages->toggleAlbumSaved(lib, "a");
  ASSERT_TRUE(calls(base + 3));
  // Only the save is answered, so the request for offset 2 is still open when the reload goes out.
  // In order from base, the calls are SavedAlbums:0, SavedAlbums:2, SaveAlbum and SavedAlbums:0.
  fake().release(static_cast<int>(base + 2));
  ASSERT_TRUE(calls(base + 4));
  EXPECT_EQ(fake().calls()[base + 3], "SavedAlbums:0");
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return lib->savedAlbumsPaged.loaded && !lib->savedAlbumsPaged.loading; }));
  QTest::qWait(200);
  // The reload's answer says there is no more, so the page's foot asks for nothing further and the
  // total stays at four calls after base.
  EXPECT_EQ(fake().calls().size(), base + 4);
  ASSERT_EQ(lib->savedAlbums.size(), 1u);
  EXPECT_EQ(lib->savedAlbums[0].ID, "fresh");
}

TEST_F(LibraryPagesTest, SavedAlbumsPageWithMoreButNoAlbumsEndsThePaging) {
  Library* lib = add({"savedAlbums"});
  fake().savedAlbums(albumList({"x"}, true));
  // With one album held the next offset is 1, and an empty page leaves it at 1. If its claim of
  // more were believed, the same request would be repeated without end.
  fake().savedAlbums(albumList({}, true));
  pages->loadSavedAlbums(lib);
  ASSERT_TRUE(until([&] { return lib->savedAlbumsPaged.loaded && !lib->savedAlbumsPaged.loading; }));
  EXPECT_TRUE(lib->savedAlbumsPaged.more);
  pages->loadSavedAlbums(lib);
  ASSERT_TRUE(until([&] { return !lib->savedAlbumsPaged.loading; }));
  EXPECT_FALSE(lib->savedAlbumsPaged.more);
  EXPECT_EQ(fake().count("SavedAlbums:1"), 1);
  EXPECT_EQ(lib->savedAlbums.size(), 1u);
}

TEST_F(LibraryPagesTest, FollowingAnArtist) {
  Library* lib = signedIn({"artist", "followArtist"});
  fake().artist("r", artistPage("r", true));
  pages->loadArtist(lib, "r");
  ASSERT_TRUE(until([&] { return lib->artists["r"].page.has_value(); }));
  fake().followArtist(Error::New("no"));
  fake().followArtist(Error());
  fake().hold();
  const size_t base = fake().calls().size();
  pages->toggleFollow(lib, "r");
  pages->toggleFollow(lib, "r");
  EXPECT_FALSE(lib->artists["r"].page->Artist.Following);
  ASSERT_TRUE(calls(base + 1));
  fake().releaseAll();
  // The entry's own following flag means that a request is on its way; the state shown to the user
  // is page->Artist.Following.
  ASSERT_TRUE(until([&] { return !lib->artists["r"].following; }));
  EXPECT_EQ(fake().count("FollowArtist:r:0"), 1);
  // The refused unfollow shows the artist followed again.
  EXPECT_TRUE(lib->artists["r"].page->Artist.Following);
  EXPECT_EQ(toast(), i18n::T("That didn't work. Try again later."));

  pages->toggleFollow(lib, "r");
  // Success is told by the toast, and the one before it had another text, so this wait can't end
  // on an old message.
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Unfollowed"); }));
  pages->toggleFollow(lib, "r");
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Following"); }));
  EXPECT_TRUE(lib->artists["r"].page->Artist.Following);
}

TEST_F(LibraryPagesTest, SignedOutSaveAndFollowAskForASignInAndChangeNothing) {
  Library* lib = add({"album", "artist", "saveAlbum", "followArtist", "signIn"});
  fake().album("a", albumPage("a"));
  fake().artist("r", artistPage("r"));
  pages->loadAlbum(lib, "a");
  pages->loadArtist(lib, "r");
  ASSERT_TRUE(until([&] { return lib->albums["a"].album && lib->artists["r"].page; }));
  // No failed load has asked for a sign-in yet: the page's remedy is none,
  // yet an action still needs the account.
  ASSERT_FALSE(lib->signedOut());
  QSignalSpy asked(app->sources(), &Sources::signInRequested);
  const size_t before = fake().calls().size();
  pages->toggleAlbumSaved(lib, "a");
  pages->toggleFollow(lib, "r");
  EXPECT_EQ(asked.count(), 2);
  EXPECT_FALSE(lib->albums["a"].album->Album.Saved);
  EXPECT_FALSE(lib->artists["r"].page->Artist.Following);
  // Gives a request sent by mistake time to reach the source before the calls are compared.
  QTest::qWait(100);
  EXPECT_EQ(fake().calls().size(), before);
}

TEST_F(LibraryPagesTest, PlayingAnAlbumFromACard) {
  Library* lib = add({"album"});
  fake().album("a", albumPage("a", {song("x"), song("y")}));
  fake().album("b", albumPage("b", {song("z")}));
  fake().hold();
  const size_t base = fake().calls().size();
  pages->playAlbum(lib, "a", false);
  // Pressed again while the album loads: one request goes out, and the queue ends with two songs,
  // not four.
  pages->playAlbum(lib, "a", false);
  ASSERT_TRUE(calls(base + 1));
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !app->pl()->Queue().empty(); }));
  EXPECT_EQ(fake().count("Album:a"), 1);
  EXPECT_EQ(app->pl()->Queue().size(), 2u);
  EXPECT_TRUE(lib->albums["a"].album.has_value());

  // Asked for another play meanwhile: the late answer is kept, not played.
  fake().hold();
  pages->playAlbum(lib, "b", false);
  ASSERT_TRUE(calls(base + 2));
  // Album a is already held, so this play needs no answer and takes over while b's is still on its
  // way.
  pages->playAlbum(lib, "a", true);
  EXPECT_TRUE(app->pl()->Shuffle());
  fake().releaseAll();
  // The count comes first so that polling doesn't create the entry it waits for.
  ASSERT_TRUE(until([&] { return lib->albums.count("b") && lib->albums["b"].album.has_value(); }));
  QTest::qWait(50);
  for (const music::Track& t : app->pl()->Queue()) EXPECT_NE(t.ID, "z");
}

TEST_F(LibraryPagesTest, CardTexts) {
  struct row {
    const char* name;
    std::string released;
    bool onArtistPage;
    std::string subtitle;
  };
  const std::vector<row> table = {
      {"artists and year", "2019-05-01", false, "A, B · 2019"},
      {"only the year on an artist page", "2019-05-01", true, "2019"},
      {"too short for a year", "19", false, "A, B"},
      {"a cut inside a character goes back to its start", "二〇一九年", false, "A, B · 二"},
      {"nothing at all", "", true, ""},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    // The year is the first four bytes of the release date. In 二〇一九年 each character takes three
    // bytes, so a cut at four lies inside the second and moves back to three, leaving 二. With
    // fewer than four bytes, as in 19, no year is shown.
    EXPECT_EQ(albumSubtitle(albumOf("a", {artist("1", "A"), artist("", "B")}, r.released), r.onArtistPage), r.subtitle);
  }
  EXPECT_EQ(artistNames({}), "");
}

TEST_F(LibraryPagesTest, AlbumMetaLine) {
  Library* lib = add({"artist"});
  Library* plain = add({});
  struct row {
    const char* name;
    const Library* lib;
    std::vector<music::Artist> artists;
    std::string released;
    std::vector<int64_t> ms;
    std::string text;
    std::vector<bool> links;
  };
  // Durations are in milliseconds: 3903000 is 3903 seconds, or 65 minutes and 3 seconds, and
  // minutes run past 59 without turning into hours. A total of zero leaves the time out.
  // Separators are spans of their own, so A, B and the rest of the line make four, of which only
  // A, having an id, is a link.
  const std::vector<row> table = {
      {"no artists", lib, {}, "2019", {1000}, "2019 · 1 song · 0:01", {false}},
      {"no release, no durations", lib, {artist("1", "A")}, "", {0, 0}, "A · 2 songs", {true, false}},
      {"65:03 in total", lib, {artist("1", "A"), artist("", "B")}, "", {3903000}, "A, B · 1 song · 65:03",
       {true, false, false, false}},
      {"no artist pages", plain, {artist("1", "A")}, "", {0}, "A · 1 song", {false, false}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    music::AlbumPage p;
    p.Album = albumOf("a", r.artists, r.released);
    for (size_t i = 0; i < r.ms.size(); ++i) p.Tracks.push_back(song(std::to_string(i), r.ms[i]));
    const std::vector<linkSpan> spans = albumMeta(r.lib, p);
    EXPECT_EQ(plainText(spans), r.text);
    std::vector<bool> links;
    for (const linkSpan& s : spans) links.push_back(s.to.has_value());
    EXPECT_EQ(links, r.links);
  }
}

TEST_F(LibraryPagesTest, ArtistLinks) {
  Library* full = add({"artist", "album", "show"});
  Library* none = add({});
  music::Track t = song("t");
  // The markup in the name shows that names pass into the spans as they are, neither escaped nor
  // stripped.
  t.Artists = {artist("1", "<b>x</b>"), artist("", "Anon")};
  t.Album = albumOf("al");
  music::Track episode = t;
  // A show id makes the track an episode: its artists and album then lead to the show, even Anon,
  // who has no id.
  episode.ShowID = "show1";
  music::Track noArtists = t;
  noArtists.Artists.clear();
  struct row {
    const char* name;
    const Library* lib;
    const music::Track* track;
    bool album;
    std::string text;
    // The page each span opens; -1 for plain text.
    std::vector<int> to;
  };
  const std::vector<row> table = {
      {"names as typed, plain without an id", full, &t, false, "<b>x</b>, Anon", {5, -1, -1}},
      {"with the album", full, &t, true, "<b>x</b>, Anon — Album al", {5, -1, -1, -1, 6}},
      {"an episode links everything to its show", full, &episode, true, "<b>x</b>, Anon — Album al",
       {7, -1, 7, -1, 7}},
      {"no capabilities: separators stay", none, &t, true, "<b>x</b>, Anon — Album al", {-1, -1, -1, -1, -1}},
      {"no artists: the album alone", full, &noArtists, true, "Album al", {6}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    const std::vector<linkSpan> spans = artistLinks(r.lib, *r.track, r.album);
    EXPECT_EQ(plainText(spans), r.text);
    std::vector<int> to;
    // Pages are compared by their enum values, so a change to those values needs the table changed
    // too.
    for (const linkSpan& s : spans) to.push_back(s.to ? static_cast<int>(s.to->page) : -1);
    EXPECT_EQ(to, r.to);
    for (const linkSpan& s : spans) {
      // A link must also name the library it came from, or the page could be opened in another
      // source.
      if (s.to) EXPECT_EQ(s.to->src, r.lib->id);
    }
  }
  // A track of a source no longer enabled resolves to the current library.
  music::Track stray = t;
  stray.Source = "gone";
  EXPECT_EQ(app->sources()->trackLib(stray), app->sources()->current());
}

}  // namespace
}  // namespace vozo::app::testing
