/*
 * Runs the likes, play history and playlists of a Source over a fresh temporary folder, and checks
 * both what the source answers and what it has saved. A test builds a catalog with song() or
 * songs(), may seed a library with stored ids, and opens the source through sourceWith(). Calls on
 * the source then change its lists, and onDisk() decodes the saved file again, so a change made
 * only in memory would show. Several tests use ids missing from the catalog, because those stay in
 * the saved lists while the answers leave them out.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "library_fixture.h"
#include "music/files.h"
#include "music/json.h"

namespace vozo::local {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::vector<std::string> ids(const std::vector<music::Track>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.ID);
  return out;
}

// Decodes the file anew on each call, so the result is a snapshot that later calls on the source
// do not change. A decoding error fails the test but does not stop it.
library onDisk(const TempDir& dir) {
  library lib;
  EXPECT_FALSE(json::Unmarshal(readFile(dir / "library.json").value_or(""), lib));
  return lib;
}

// n songs "/music/NNN.mp3" titled by their number.
std::vector<entry> songs(int n) {
  std::vector<entry> out;
  for (int i = 0; i < n; ++i) {
    char name[32];
    // Zero padding keeps path order equal to number order up to 999, while the titles stay
    // unpadded: song 7 is "/music/007.mp3" with the title "7".
    std::snprintf(name, sizeof name, "/music/%03d.mp3", i);
    out.push_back(song(name, std::to_string(i)));
  }
  return out;
}

// Repeating a like, or removing one that was never there, succeeds and still notifies: the three
// calls before the count give 3, though the saved list holds a single id.
TEST(Likes, LikeAndUnlike) {
  TempDir dir;
  auto src = sourceWith(dir, songs(3));
  int notified = 0;
  src->OnChange([&] { ++notified; });
  const std::string a = trackID("/music/000.mp3");

  ASSERT_FALSE(src->Like(a, true));
  ASSERT_FALSE(src->Like(a, true));
  EXPECT_EQ(onDisk(dir).Likes, std::vector<std::string>{a});
  ASSERT_FALSE(src->Like("never-liked", false));
  EXPECT_EQ(notified, 3);
  // The answer has an entry for each id asked about, with false for an unknown one, so callers can
  // look up an id without testing for its presence.
  EXPECT_EQ(*src->IsLiked({a, "never-liked"}), (std::map<std::string, bool>{{a, true}, {"never-liked", false}}));
  ASSERT_FALSE(src->Like(a, false));
  EXPECT_TRUE(onDisk(dir).Likes.empty());

}

TEST(Likes, PagesOfLikedTracks) {
  // Newest first; an id outside the catalog is kept but not shown.
  TempDir dir;
  library lib;
  lib.Likes = {"gone"};
  // Stores 249 down to 0 behind "gone", 251 ids in all. The offset counts visible tracks, not
  // stored ids: the page at 200 has 250 - 200 = 50 tracks, where counting "gone" would give 51.
  for (int i = 0; i < 250; ++i) lib.Likes.push_back(trackID(songs(250)[249 - i].Path));
  auto src = sourceWith(dir, songs(250), lib);
  const music::Page first = *src->Liked(0);
  EXPECT_EQ(first.Tracks.size(), 200u);
  EXPECT_TRUE(first.More);
  EXPECT_EQ(first.Tracks[0].Name, "249");
  const music::Page rest = *src->Liked(200);
  EXPECT_EQ(rest.Tracks.size(), 50u);
  EXPECT_FALSE(rest.More);
  // A negative offset reads as 0, and one past the end gives an empty page instead of an error.
  EXPECT_EQ(src->Liked(-5)->Tracks, first.Tracks);
  EXPECT_TRUE(src->Liked(999)->Tracks.empty());
}

TEST(Recent, KeepsTwoHundredAndAnswersOneHundred) {
  TempDir dir;
  const std::vector<entry> all = songs(210);
  const auto id = [&](int i) { return trackID(all[i].Path); };
  library lib;
  for (int i = 199; i >= 2; --i) lib.Recent.push_back(id(i));  // 198 played, newest first
  auto src = sourceWith(dir, all, lib);
  const auto play = [&](int i) {
    music::Track t;
    t.ID = id(i);
    src->Played(t);
  };
  play(0);
  play(1);
  play(0);  // played again: moves to the front, not added twice
  const std::vector<std::string> afterThree = onDisk(dir).Recent;
  ASSERT_EQ(afterThree.size(), 200u);
  EXPECT_EQ(std::vector<std::string>(afterThree.begin(), afterThree.begin() + 3),
            (std::vector<std::string>{id(0), id(1), id(199)}));
  // The list is already full, so its size alone would not reveal a stored blank. The last id
  // checked below does: a blank would have pushed out id(2), and play(200) would then drop id(3)
  // as well.
  src->Played(music::Track{});  // no id: ignored
  EXPECT_EQ(onDisk(dir).Recent.size(), 200u);

  play(200);  // the 201st distinct track drops the oldest
  const library stored = onDisk(dir);
  ASSERT_EQ(stored.Recent.size(), 200u);
  EXPECT_EQ(stored.Recent.front(), id(200));
  EXPECT_EQ(stored.Recent.back(), id(3));
  const std::vector<music::Track> recent = *src->Recent();
  ASSERT_EQ(recent.size(), 100u);
  EXPECT_EQ(recent.front().Name, "200");
  EXPECT_EQ(recent[1].Name, "0");
}

TEST(Recent, SkipsDeletedFilesBeforeTheCut) {
  TempDir dir;
  library lib;
  for (int i = 0; i < 150; ++i) lib.Recent.push_back(trackID(songs(150)[i].Path));
  // With "deleted" in front there are 151 ids. Cutting to 100 before dropping it would leave 99
  // tracks ending at "98"; dropping it first gives 100 ending at "99".
  lib.Recent.insert(lib.Recent.begin(), "deleted");
  auto src = sourceWith(dir, songs(150), lib);
  const std::vector<music::Track> recent = *src->Recent();
  ASSERT_EQ(recent.size(), 100u);
  EXPECT_EQ(recent.front().Name, "0");
  EXPECT_EQ(recent.back().Name, "99");
}

TEST(Playlists, CreateRenameAddRemoveDelete) {
  TempDir dir;
  auto src = sourceWith(dir, {song("/music/y.mp3", "Y"), song("/music/x.mp3", "X")});
  const std::string x = trackID("/music/x.mp3"), y = trackID("/music/y.mp3");

  // Names need not be unique. The id tells playlists apart, which is why deleting the first "Mix"
  // later must leave the second one.
  const music::Playlist one = *src->CreatePlaylist("Mix");
  const music::Playlist two = *src->CreatePlaylist("Mix");
  EXPECT_EQ(one.ID.size(), 16u);
  EXPECT_EQ(one.ID.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(one.ID, two.ID);
  EXPECT_EQ(one.Name, "Mix");
  EXPECT_TRUE(one.Mine);
  EXPECT_EQ(src->Playlists()->size(), 2u);

  ASSERT_FALSE(src->AddToPlaylist(one.ID, {y}));
  // Ids already in the list, or repeated within the call, are added once, and an unknown id is
  // stored too. Starting from y, the list becomes y, x, "unknown", of which two tracks are
  // visible.
  ASSERT_FALSE(src->AddToPlaylist(one.ID, {x, x, y, "unknown"}));
  EXPECT_EQ(onDisk(dir).Playlists[0].Tracks, (std::vector<std::string>{y, x, "unknown"}));
  const music::Playlist full = *src->Playlist(one.ID);
  EXPECT_EQ(full.TrackCount, 2);
  EXPECT_EQ(ids(full.Tracks), (std::vector<std::string>{y, x}));

  // Removal works on stored ids, so an entry that the answers never show can still be taken out.
  ASSERT_FALSE(src->RemoveFromPlaylist(one.ID, {y, "unknown"}));
  ASSERT_FALSE(src->RenamePlaylist(one.ID, "Renamed"));
  EXPECT_EQ(onDisk(dir).Playlists[0], (playlist{one.ID, "Renamed", {x}}));

  ASSERT_FALSE(src->DeletePlaylist(one.ID));
  ASSERT_EQ(src->Playlists()->size(), 1u);
  EXPECT_EQ(src->Playlists()->front().ID, two.ID);

  const std::string noSuch = "no playlist \"nope\"";
  EXPECT_EQ(src->Playlist("nope").error().Message(), noSuch);
  EXPECT_EQ(src->RenamePlaylist("nope", "x").Message(), noSuch);
  EXPECT_EQ(src->DeletePlaylist("nope").Message(), noSuch);
  EXPECT_EQ(src->AddToPlaylist("nope", {x}).Message(), noSuch);
  EXPECT_EQ(src->RemoveFromPlaylist("nope", {x}).Message(), noSuch);
  EXPECT_EQ(src->MovePlaylistTrack("nope", 0, 0).Message(), noSuch);
}

// The count covers only tracks in the catalog: "Gone" has 0 of 2 and "Some" has 2 of 3. The
// picture comes from b because a has no cover, and the listing leaves Tracks empty.
TEST(Playlists, PublicRecordCountsAndPicturesFromTheCatalog) {
  TempDir dir;
  entry withCover = song("/music/b.mp3", "B");
  withCover.Cover = "/covers/b.jpg";
  library lib;
  lib.Playlists = {playlist{"p1", "Gone", {"x1", "x2"}}, playlist{"p2", "Some", {"x1", trackID("/music/a.mp3"),
                                                                                 trackID("/music/b.mp3")}}};
  auto src = sourceWith(dir, {song("/music/a.mp3", "A"), withCover}, lib);
  const std::vector<music::Playlist> all = *src->Playlists();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].TrackCount, 0);
  EXPECT_EQ(all[0].ImageURL, "");
  EXPECT_EQ(all[1].TrackCount, 2);
  EXPECT_EQ(all[1].ImageURL, "file:///covers/b.jpg");
  EXPECT_TRUE(all[1].Tracks.empty());
}

// Positions count a, b and c as 0, 1 and 2 and pass over the hidden "X". Moving 0 to 2 takes a out
// of a, X, b, c and puts it after c, giving X, b, c, a. A position outside 0 to 2 is an error and
// leaves the saved order as it was.
TEST(Playlists, MoveCountsOnlyVisibleTracks) {
  const std::string a = trackID("/music/a.mp3"), b = trackID("/music/b.mp3"), c = trackID("/music/c.mp3");
  const std::vector<entry> files = {song("/music/a.mp3", "A"), song("/music/b.mp3", "B"), song("/music/c.mp3", "C")};
  struct Case {
    int64_t from, to;
    std::vector<std::string> want;
    std::string err;
  };
  const Case cases[] = {
      {0, 2, {"X", b, c, a}, ""},
      {2, 0, {c, a, "X", b}, ""},
      {1, 1, {a, "X", b, c}, ""},
      {3, 0, {a, "X", b, c}, "no track at 3 or 0 of 3"},
      {0, -1, {a, "X", b, c}, "no track at 0 or -1 of 3"},
  };
  for (const Case& tc : cases) {
    TempDir dir;
    library lib;
    lib.Playlists = {playlist{"p", "P", {a, "X", b, c}}};
    auto src = sourceWith(dir, files, lib);
    const Error err = src->MovePlaylistTrack("p", tc.from, tc.to);
    EXPECT_EQ(err.Message(), tc.err) << tc.from << "->" << tc.to;
    library stored;
    ASSERT_FALSE(json::Unmarshal(readFile(dir / "library.json").value_or(""), stored));
    EXPECT_EQ(stored.Playlists[0].Tracks, tc.want) << tc.from << "->" << tc.to;
  }
}

TEST(Playlists, FailedSaveLeavesMemoryUnchanged) {
  TempDir dir;
  auto src = sourceWith(dir, {song("/music/a.mp3", "A")});
  const std::string a = trackID("/music/a.mp3");
  const music::Playlist p = *src->CreatePlaylist("Kept");

  // From here each save fails with EIO. The hook outlives this test unless it is cleared, so the
  // checks under it are EXPECT: a failing ASSERT would return early and leave it set for later
  // tests.
  SetRenameHookForTest([](const fs::path&, const fs::path&) { return EIO; });
  EXPECT_FALSE(src->CreatePlaylist("Lost").ok());
  EXPECT_TRUE(src->AddToPlaylist(p.ID, {a}));
  EXPECT_TRUE(src->RenamePlaylist(p.ID, "Lost"));
  EXPECT_TRUE(src->Like(a, true));
  SetRenameHookForTest(nullptr);

  const std::vector<music::Playlist> all = *src->Playlists();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Name, "Kept");
  EXPECT_EQ(all[0].TrackCount, 0);
  EXPECT_FALSE(src->IsLiked({a})->at(a));

  // A retried creation makes exactly one playlist.
  ASSERT_TRUE(src->CreatePlaylist("Lost").ok());
  // "Kept" and the retried "Lost" make 2. Had the failed creation stayed in memory, this save
  // would have written 3.
  EXPECT_EQ(onDisk(dir).Playlists.size(), 2u);
  EXPECT_EQ(src->Playlists()->size(), 2u);
}

}  // namespace
}  // namespace vozo::local
