/*
 * Builds catalogs from hand-made entries and checks how tracks are grouped into albums and
 * artists, named, sorted and turned into public values. Each test passes entries to buildCatalog,
 * then follows the raw pointers between items, albums and artists, so it holds the returned
 * catalog for as long as it uses them. Expected IDs are computed with makeID from a kind and a
 * lower-case name or a path. The last test compares whole catalogs to show that the order of the
 * input has no effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "i18n/i18n.h"
#include "local/catalog.h"
#include "music/fetch.h"

namespace vozo::local {
namespace {

// Sets only the fields that grouping and sorting look at; pictures, year and duration keep their
// defaults until a test assigns them. An empty album makes a loose track, and an empty albumArtist
// leaves the album to be keyed by folder.
entry track(std::string path, std::string title, std::string artist, std::string album = "",
            std::string albumArtist = "", int disc = 0, int trackNo = 0) {
  entry e;
  e.Path = std::move(path);
  e.Title = std::move(title);
  e.Artist = std::move(artist);
  e.Album = std::move(album);
  e.AlbumArtist = std::move(albumArtist);
  e.Disc = disc;
  e.Track = trackNo;
  return e;
}

std::vector<std::string> names(const std::vector<music::Artist>& artists) {
  std::vector<std::string> out;
  for (const auto& a : artists) out.push_back(a.Name);
  return out;
}

TEST(Catalog, MakeIDHashesKindNulAndKey) {
  // The literal pins the ID of a known path, so any change to how IDs are derived fails here. The
  // kind takes part as well: the same key gives different IDs for a track and an album.
  EXPECT_EQ(makeID("track", "/m/a.mp3"), "2b5e46b4ee6dd5b2");
  EXPECT_EQ(makeID("track", "x").size(), 16u);
  EXPECT_NE(makeID("track", "x"), makeID("album", "x"));
}

TEST(Catalog, SplitArtists) {
  struct Case {
    std::string tag;
    std::vector<std::string> want;
  };
  // A slash splits only with spaces around it, while a semicolon or an ideographic comma splits
  // without them. Parts are trimmed, empty ones dropped, and repeats that differ only in letter
  // case keep the first spelling, so "Abba; ABBA ;abba" gives one name.
  const Case cases[] = {
      {"A feat. B", {"A", "B"}},
      {"A FEAT. B", {"A", "B"}},
      {"A Ft. B", {"A", "B"}},
      {"AC/DC", {"AC/DC"}},
      {"A / B;C、D", {"A", "B", "C", "D"}},
      {"Abba; ABBA ;abba", {"Abba"}},
      {"  ;  ; X  ", {"X"}},
      {"A feat.B", {"A feat.B"}},  // the word needs its spaces
      {"Ärzte; ärzte", {"Ärzte"}},  // letter case beyond ASCII
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitArtists(c.tag), c.want) << c.tag;
  }
}

TEST(Catalog, TracksArtistsAndSearchText) {
  auto cat = buildCatalog({track("/m/b.mp3", "Song", "Alpha feat. Beta", "Rec"),
                           track("/m/a.mp3", "Other", "ALPHA")});
  ASSERT_EQ(cat->items.size(), 2u);
  const item* song = cat->byPath.at("/m/b.mp3");
  EXPECT_EQ(song->id, makeID("track", "/m/b.mp3"));
  EXPECT_EQ(cat->byID.at(song->id), song);
  // The tag of this track says "Alpha", yet the name shown is the one taken from a.mp3. Both
  // spellings fold to the key "alpha", which is also what the artist's ID is made from.
  EXPECT_EQ(names(song->artists), (std::vector<std::string>{"ALPHA", "Beta"}));
  // Title, artists and album are lower-cased and joined by newlines.
  EXPECT_EQ(song->search, "song\nalpha\nbeta\nrec");
  // a.mp3 sorts first by path, so its spelling names the artist everywhere.
  const item* other = cat->byPath.at("/m/a.mp3");
  EXPECT_EQ(names(other->artists), (std::vector<std::string>{"ALPHA"}));
  EXPECT_EQ(song->artists[0].Name, "ALPHA");
  EXPECT_EQ(song->artists[0].ID, makeID("artist", "alpha"));
  // Items sort by lower-case title.
  EXPECT_EQ(cat->items[0], other);
  EXPECT_EQ(cat->items[1], song);
  ASSERT_EQ(cat->artists.size(), 2u);
  EXPECT_EQ(cat->artists[0]->Name, "ALPHA");
  EXPECT_EQ(cat->artists[0]->items.size(), 2u);
}

TEST(Catalog, AlbumKeysFolderOrAlbumArtist) {
  // Same album tag, no album artist, two folders: two albums.
  auto two = buildCatalog({track("/m/x/1.mp3", "One", "A", "Hits"), track("/m/y/2.mp3", "Two", "A", "Hits")});
  EXPECT_EQ(two->albums.size(), 2u);
  // With one album artist (letter case aside, the first track's spelling): one album.
  auto one = buildCatalog({track("/m/x/1.mp3", "One", "A", "Hits", "The Band", 1, 2),
                           track("/m/y/2.mp3", "Two", "B", "HITS", "the band", 1, 1)});
  ASSERT_EQ(one->albums.size(), 1u);
  const album* al = one->albums[0];
  // Name and artist spelling come from different tracks here: x/1.mp3 is first by path and gives
  // "Hits", while y/2.mp3 is track 1 and gives "the band".
  EXPECT_EQ(al->Name, "Hits");  // the first made, by path order
  EXPECT_EQ(al->items[0]->Title, "Two");  // track 1 first
  EXPECT_EQ(names(al->Artists), (std::vector<std::string>{"the band"}));
  // The album artist performs on no track but is an artist with that album.
  const artist* band = one->artistByID.at(makeID("artist", "the band"));
  EXPECT_TRUE(band->items.empty());
  ASSERT_EQ(band->albums.size(), 1u);
  EXPECT_EQ(band->albums[0], al);
  EXPECT_FALSE(al->various);
}

TEST(Catalog, ManyArtistsMakeVariousArtists) {
  auto cat = buildCatalog({track("/m/c/1.mp3", "One", "A", "Mix", "", 0, 1),
                           track("/m/c/2.mp3", "Two", "A", "Mix", "", 0, 2),
                           track("/m/c/3.mp3", "Three", "B", "Mix", "", 0, 3)});
  ASSERT_EQ(cat->albums.size(), 1u);
  const album* mix = cat->albums[0];
  // Two tracks by A and one by B are enough: the artist lists only have to differ, and no majority
  // is taken. The album's own list stays empty, and publicAlbum fills in the translated name with
  // an empty ID, as there is no such artist to open.
  EXPECT_TRUE(mix->various);
  EXPECT_TRUE(mix->Artists.empty());
  music::Album pub = mix->publicAlbum();
  ASSERT_EQ(pub.Artists.size(), 1u);
  EXPECT_EQ(pub.Artists[0].ID, "");
  EXPECT_EQ(pub.Artists[0].Name, i18n::T("Various Artists"));
  // Both performers list the album once.
  for (const char* name : {"a", "b"}) {
    const artist* ar = cat->artistByID.at(makeID("artist", name));
    // The catalog holds non-const album pointers, so the const has to come off for the vectors to
    // compare. A appears on two of the tracks, and the album must still be listed once.
    EXPECT_EQ(ar->albums, std::vector<album*>{const_cast<album*>(mix)});
  }
  // Same artists on every track: the album takes them.
  auto same = buildCatalog({track("/m/d/1.mp3", "One", "A; B", "Duo"), track("/m/d/2.mp3", "Two", "a;b", "Duo")});
  EXPECT_FALSE(same->albums[0]->various);
  EXPECT_EQ(names(same->albums[0]->Artists), (std::vector<std::string>{"A", "B"}));
}

TEST(Catalog, PicturesYearsAndPublicTracks) {
  entry withOwn = track("/m/e/1.mp3", "One", "A", "Pics", "", 0, 1);
  withOwn.Cover = "/covers/own.jpg";
  withOwn.Sidecar = "/m/e/cover.jpg";
  withOwn.Year = 2001;
  withOwn.Duration = 1234;
  entry sidecarOnly = track("/m/e/2.mp3", "Two", "A", "Pics", "", 0, 2);
  sidecarOnly.Sidecar = "/m/e/cover.jpg";
  entry loose = track("/m/e/3.mp3", "Alone", "A");
  loose.Sidecar = "/m/e/cover.jpg";
  // Passed out of path and track order, so the results below cannot depend on the first entry
  // being the one with the embedded picture.
  auto cat = buildCatalog({sidecarOnly, loose, withOwn});

  const item* one = cat->byPath.at("/m/e/1.mp3");
  EXPECT_EQ(one->imageURL, music::FileURL("/covers/own.jpg"));  // embedded beats folder picture
  const album* pics = one->album;
  EXPECT_EQ(pics->ImageURL, music::FileURL("/covers/own.jpg"));
  // Only track 1 has a year; the zero of track 2 does not count.
  EXPECT_EQ(pics->Released, "2001");

  music::Track t = cat->byPath.at("/m/e/2.mp3")->publicTrack();
  EXPECT_EQ(t.Source, "local");
  EXPECT_EQ(t.Album.ID, pics->ID);
  EXPECT_EQ(t.Album.ImageURL, music::FileURL("/m/e/cover.jpg"));  // its own picture over the album's
  EXPECT_EQ(one->publicTrack().Duration, 1234);
  EXPECT_TRUE(one->publicTrack().URL.empty());

  music::Track alone = cat->byPath.at("/m/e/3.mp3")->publicTrack();
  // A track without an album tag has no album to link to, but its picture still travels in the
  // public album field.
  EXPECT_EQ(alone.Album.ID, "");
  EXPECT_EQ(alone.Album.ImageURL, music::FileURL("/m/e/cover.jpg"));

  // The artist's tracks: album tracks first, the loose track last.
  const artist* a = cat->artistByID.at(makeID("artist", "a"));
  ASSERT_EQ(a->items.size(), 3u);
  // By title "Alone" would come first, so this shows that the artist's list is not in title order.
  EXPECT_EQ(a->items.back()->Path, "/m/e/3.mp3");
  EXPECT_EQ(a->ImageURL, pics->ImageURL);
}

TEST(Catalog, ResolveSkipsUnknownIds) {
  auto cat = buildCatalog({track("/m/1.mp3", "One", "A"), track("/m/2.mp3", "Two", "A")});
  // Results follow the order of the IDs asked for, not the catalog's order, and the unknown ID
  // leaves no gap.
  auto got = cat->resolve({makeID("track", "/m/2.mp3"), "unknown", makeID("track", "/m/1.mp3")});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Name, "Two");
  EXPECT_EQ(got[1].Name, "One");
}

TEST(Catalog, IndependentOfInputOrder) {
  std::vector<entry> entries;
  const char* artists[] = {"A", "b feat. C", "a", "D / e", "Cé"};
  // The small moduli force ties and clashes: 40 tracks share 7 titles, so sorting needs more than
  // the title, and "A" and "a" compete to name one artist. Every fourth track has an album artist,
  // which mixes both ways of keying albums.
  for (int i = 0; i < 40; ++i) {
    entries.push_back(track("/m/" + std::to_string(i % 5) + "/" + std::to_string(i) + ".mp3",
                            "T" + std::to_string(i % 7), artists[i % 5], "Al" + std::to_string(i % 3),
                            i % 4 == 0 ? "Boss" : "", i % 2, i % 6));
  }
  // Joins IDs and names in list order, so a change in sorting, grouping, spelling or the various
  // flag changes the string.
  auto fingerprint = [](const catalog& c) {
    std::string s;
    for (const item* it : c.items) s += it->id + ":" + (it->album ? it->album->ID : "-") + ",";
    for (const album* al : c.albums) {
      s += "|" + al->ID + (al->various ? "v" : "") + ":";
      for (const item* it : al->items) s += it->id;
      for (const auto& ar : al->Artists) s += ar.Name;
    }
    for (const artist* ar : c.artists) {
      s += "|" + ar->ID + ar->Name + ":";
      for (const item* it : ar->items) s += it->id;
      for (const album* al : ar->albums) s += al->ID;
    }
    return s;
  };
  const std::string want = fingerprint(*buildCatalog(entries));
  // The fixed seed repeats the same five shuffles in each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(entries.begin(), entries.end(), rng);
    EXPECT_EQ(fingerprint(*buildCatalog(entries)), want);
  }
}

}  // namespace
}  // namespace vozo::local
