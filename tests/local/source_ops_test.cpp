/*
 * Checks the answers of a local source: its description, searches, pages, home sections, lyrics
 * and streams. Each test builds a source from a list of entries and, where needed, a library of
 * playlists and recent plays, then queries it directly. Searches and pages work from those entries
 * alone, so their paths need not exist. The lyrics and stream tests write real files because those
 * answers depend on file contents. Ids come from search results or from trackID applied to a path.
 */
#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "i18n/i18n.h"
#include "music/fetch.h"
#include "library_fixture.h"
#include "tag_fixtures.h"
#include "music/json.h"

namespace vozo::local {
namespace {

using namespace testing;

// Keeps the order of the tracks, so one comparison checks both which tracks came back and how they
// are sorted.
std::vector<std::string> names(const std::vector<music::Track>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.Name);
  return out;
}

// Lists section titles in page order. A section that was left out shows as a missing title.
std::vector<std::string> titles(const music::Browse& b) {
  std::vector<std::string> out;
  for (const auto& s : b.Sections) out.push_back(s.Title);
  return out;
}

TEST(LocalSource, InfoAndCapabilities) {
  TempDir dir;
  auto src = sourceWith(dir, {});
  const music::Info info = src->Info();
  EXPECT_EQ(info.ID, "local");
  EXPECT_EQ(info.Name, "Local Files");
  EXPECT_EQ(info.Playback, "stream");
  // Comparing the JSON text pins the order of the entries and the fields each one has. Built-in
  // entries have an empty title, while the others name a page that Browse accepts.
  EXPECT_EQ(json::Marshal(info.Navigation),
            R"([{"title":"","builtin":"home"},{"title":"","builtin":"playlists"},)"
            R"({"title":"Songs","page":"songs","icon":"note"},{"title":"Albums","page":"albums","icon":"album"},)"
            R"({"title":"Artists","page":"artists","icon":"artist"},{"title":"","builtin":"liked"}])");
  int offered = 0;
  for (std::string_view c : music::kCapabilities) offered += src->Can(c) ? 1 : 0;
  // Counts over the whole capability list, so one gained or lost is noticed even if no check names
  // it.
  EXPECT_EQ(offered, 19);
  EXPECT_FALSE(src->Can("comments"));
  EXPECT_FALSE(src->Can("signIn"));
  // Operations that are not offered give a definite error instead of an empty result.
  EXPECT_TRUE(Is(src->Suggest("x").error(), music::ErrUnsupported));
  EXPECT_TRUE(Is(src->Comments("x", 0).error(), music::ErrUnsupported));
  // Having no account is a successful but empty answer, not an error.
  EXPECT_FALSE(src->Account()->has_value());
  EXPECT_FALSE(src->SetSetting("k", "v"));
  // The key just set still reads as empty.
  EXPECT_EQ(src->Setting("k"), "");
}

TEST(LocalSource, SearchTokensKindsAndPages) {
  TempDir dir;
  std::vector<entry> files = {
      song("/music/love.mp3", "Love Me Do", "The Beatles", "Please Please Me"),
      song("/music/help.mp3", "Help!", "The Beatles", "Help!"),
      song("/music/zh.mp3", "\xE6\x9C\x88\xE4\xBA\xAE", "\xE9\x82\x93\xE4\xB8\xBD\xE5\x90\x9B", "Album"),
  };
  // With the three named songs this makes 253 tracks, more than one page of 200.
  for (int i = 0; i < 250; ++i) files.push_back(song("/music/f" + std::to_string(i) + ".mp3", "filler"));
  library lib;
  lib.Playlists = {playlist{"p", "Beatles Mix", {}}};
  auto src = sourceWith(dir, files, lib);

  // Each word must match, but in any order and field: "beat" is found in the artist and "love" in
  // the title. Part of a word is enough. Help! has the same artist but lacks "love", so it stays
  // out.
  EXPECT_EQ(names(src->Search("beat love", "tracks", 0)->Tracks), std::vector<std::string>{"Love Me Do"});
  // Letter case, tabs and repeated spaces make no difference.
  EXPECT_EQ(names(src->Search("  LOVE \t  beat ", "tracks", 0)->Tracks), std::vector<std::string>{"Love Me Do"});
  // One character of the artist's name finds the song, so text without spaces between words is
  // searchable too.
  EXPECT_EQ(names(src->Search("\xE9\x82\x93", "tracks", 0)->Tracks), std::vector<std::string>{"\xE6\x9C\x88\xE4\xBA\xAE"});

  // An empty query matches all tracks, which makes it useful for testing pages.
  const music::SearchResult all = *src->Search("", "tracks", 0);
  EXPECT_EQ(all.Tracks.size(), 200u);
  EXPECT_TRUE(all.More);
  // A negative offset counts as 0 and gives the first page.
  EXPECT_EQ(src->Search("", "tracks", -5)->Tracks, all.Tracks);
  const music::SearchResult tail = *src->Search("", "tracks", 200);
  // 253 tracks less the 200 skipped leave 53, and More turns false on this last page.
  EXPECT_EQ(tail.Tracks.size(), 53u);
  EXPECT_FALSE(tail.More);
  // An offset past the end gives an empty page, not an error.
  const music::SearchResult past = *src->Search("", "tracks", 1000);
  EXPECT_TRUE(past.Tracks.empty());
  EXPECT_FALSE(past.More);

  ASSERT_EQ(src->Search("help", "albums", 0)->Albums.size(), 1u);
  ASSERT_EQ(src->Search("beatles", "artists", 0)->Artists.size(), 1u);
  EXPECT_EQ(src->Search("beatles", "artists", 0)->Artists[0].Name, "The Beatles");
  ASSERT_EQ(src->Search("mix", "playlists", 0)->Playlists.size(), 1u);
  // A kind without local content also gives an empty result and no error.
  const music::SearchResult shows = *src->Search("x", "shows", 0);
  EXPECT_EQ(shows.Len(), 0u);
}

TEST(LocalSource, AlbumArtistAndBrowsePages) {
  TempDir dir;
  auto src = sourceWith(dir, {song("/music/a/1.mp3", "One", "Band", "Record")});
  // The id is taken from a search, as a client would get it, so the test does not depend on how
  // ids are formed.
  const std::string albumID = src->Search("", "albums", 0)->Albums.at(0).ID;
  const music::AlbumPage album = *src->Album(albumID);
  EXPECT_EQ(album.Album.Name, "Record");
  EXPECT_EQ(names(album.Tracks), std::vector<std::string>{"One"});
  const std::string artistID = src->Search("", "artists", 0)->Artists.at(0).ID;
  const music::ArtistPage artist = *src->Artist(artistID);
  EXPECT_EQ(artist.Artist.Name, "Band");
  EXPECT_EQ(artist.Albums.size(), 1u);
  EXPECT_EQ(artist.Tracks.size(), 1u);
  // The message quotes the id and escapes a quote inside it, so a\"b in the text stands for the id
  // a"b.
  EXPECT_EQ(src->Album("a\"b").error().Message(), "no album \"a\\\"b\"");
  EXPECT_EQ(src->Artist("x").error().Message(), "no artist \"x\"");

  const music::Browse songs = *src->Browse("songs");
  EXPECT_EQ(songs.Title, "Songs");
  // The singular form is used for a count of one.
  EXPECT_EQ(songs.Subtitle, "1 song");
  ASSERT_EQ(songs.Sections.size(), 1u);
  // The page already has the title Songs, so its only section has none.
  EXPECT_EQ(songs.Sections[0].Title, "");
  EXPECT_EQ(songs.Sections[0].Tracks.size(), 1u);
  EXPECT_EQ(src->Browse("albums")->Sections.at(0).Albums.size(), 1u);
  EXPECT_EQ(src->Browse("artists")->Sections.at(0).Artists.size(), 1u);
  // Page names are matched with their letter case, so "Songs" is unknown although "songs" works.
  EXPECT_EQ(src->Browse("Songs").error().Message(), "no page \"Songs\"");
}

TEST(LocalSource, HomeSections) {
  {
    TempDir dir;
    library lib;
    lib.Playlists = {playlist{"p", "P", {}}};
    // A playlist gets its section even without any songs in the catalog, and sections with nothing
    // to show are left out.
    EXPECT_EQ(titles(*sourceWith(dir, {}, lib)->Home()), std::vector<std::string>{"Playlists"});
    TempDir empty;
    EXPECT_TRUE(sourceWith(empty, {})->Home()->Sections.empty());
  }
  std::vector<entry> files;
  // Each file has its own album, so songs and albums both number 20 and exceed the 12 a home
  // section shows.
  for (int i = 0; i < 20; ++i) {
    // Modification times with a tie at the cut: t107 and t108 are equally new.
    const int64_t mod = i == 8 ? 7 : i;
    files.push_back(song("/music/f" + std::to_string(100 + i) + ".mp3", "t" + std::to_string(100 + i), "A",
                         "Album " + std::to_string(i), mod));
  }
  {
    // Recently played ids that left the catalog count as none played.
    TempDir dir;
    library lib;
    lib.Recent = {"gone"};
    const music::Browse home = *sourceWith(dir, files, lib)->Home();
    EXPECT_EQ(titles(home), (std::vector<std::string>{"Albums", "Songs"}));
    EXPECT_EQ(home.Sections[0].Albums.size(), 12u);
    EXPECT_EQ(home.Sections[0].MorePage, "albums");
    // t119 down to t109 fill eleven of the twelve places, which leaves one place for the tied
    // pair.
    const std::vector<std::string> newest = names(home.Sections[1].Tracks);
    ASSERT_EQ(newest.size(), 12u);
    EXPECT_EQ(newest.front(), "t119");
    EXPECT_EQ(newest[newest.size() - 2], "t109");
    EXPECT_EQ(newest.back(), "t107");  // ties with t108; catalog order puts t107 first
    EXPECT_EQ(home.Sections[1].MorePage, "songs");
  }
  {
    TempDir dir;
    library lib;
    // Fifteen ids, three more than the section shows.
    for (int i = 0; i < 15; ++i) lib.Recent.push_back(trackID(files[i].Path));
    lib.Playlists = {playlist{"p", "P", {}}};
    const music::Browse home = *sourceWith(dir, files, lib)->Home();
    // With recent plays present, Recently Played comes first and the Songs section seen above is
    // gone.
    EXPECT_EQ(titles(home), (std::vector<std::string>{"Recently Played", "Albums", "Playlists"}));
    EXPECT_EQ(home.Sections[0].Tracks.size(), 12u);
    // The section keeps the order of the recent list, so the first id stays first.
    EXPECT_EQ(home.Sections[0].Tracks[0].Name, "t100");
  }
}

TEST(LocalSource, LyricsFromSidecarFileOrTags) {
  fixtures::tempDir music;
  TempDir dir;
  using namespace fixtures;
  // Before the text, the frame body has a three-letter language and an empty description ended by
  // a zero byte. The length 4 keeps that zero in the string.
  const auto mp3WithLyrics = [](const std::string& lyrics) {
    return id3v2(3, {textFrame(3, "USLT", enc::latin1, std::string("eng\0", 4) + lyrics)}) + mp3Audio();
  };
  writeBytes(music / "bom.mp3", mp3Audio());
  writeBytes(music / "bom.lrc", "\xEF\xBB\xBF[00:01.00]hello");
  writeBytes(music / "upper.mp3", mp3Audio());
  writeBytes(music / "upper.LRC", "[00:02.00]upper");
  writeBytes(music / "empty.mp3", mp3WithLyrics("[00:01.00]tag"));
  writeBytes(music / "empty.lrc", "");
  writeBytes(music / "timed.mp3", mp3WithLyrics("[00:01.00]tag"));
  writeBytes(music / "plain.mp3", mp3WithLyrics("no times here"));
  std::vector<entry> files;
  // "missing" gets an entry but neither an audio file nor a lyrics file.
  for (const char* n : {"bom", "upper", "empty", "timed", "plain", "missing"}) {
    files.push_back(song((music / (std::string(n) + ".mp3")).string(), n));
  }
  auto src = sourceWith(dir, files, {}, music.path().string());
  const auto lrc = [&](const char* n) { return src->Lyrics(trackID((music / (std::string(n) + ".mp3")).string()))->LRC; };
  // The byte order mark is removed, so the text starts with its first time stamp.
  EXPECT_EQ(lrc("bom"), "[00:01.00]hello");
  // The lyrics file is found although its extension is in capitals.
  EXPECT_EQ(lrc("upper"), "[00:02.00]upper");
  // An empty lyrics file still takes precedence over the timed lyrics in the tag.
  EXPECT_EQ(lrc("empty"), "");
  EXPECT_EQ(lrc("timed"), "[00:01.00]tag");
  // Tag lyrics without time stamps are not returned as LRC.
  EXPECT_EQ(lrc("plain"), "");
  // A known track without lyrics gives an empty text. Only an id outside the catalog, as below, is
  // an error.
  EXPECT_EQ(lrc("missing"), "");
  EXPECT_TRUE(Is(src->Lyrics("unknown").error(), music::ErrUnavailable));
}

TEST(LocalSource, LyricsFilesInEveryEncodingReadAsUTF8) {
  fixtures::tempDir music;
  TempDir dir;
  const std::string want = "[00:01.00]\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xB5\r\n[00:02.00]la";  // 中文 🎵
  // Builds the bytes by hand, so the result does not depend on the byte order of the machine
  // running the test.
  const auto utf16 = [](bool bigEndian) {
    // "[00:01.00]中文 🎵\r\n[00:02.00]la", the note as a surrogate pair.
    std::u16string units = u"[00:01.00]\u4E2D\u6587 \xD83C\xDFB5\r\n[00:02.00]la";
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : units) {
      // For the unit 4E2D, hi is 4E and lo is 2D: big-endian output has 4E 2D, little-endian 2D
      // 4E. The note's two units, D83C and DFB5, are written one after the other in the same way.
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;
  };
  // The last two have no byte order mark and are not valid UTF-8, so the bytes must decide. D6 D0
  // CE C4 form two GBK pairs, while the lone E9 at the end cannot complete a pair and is read as
  // Latin-1. Line ends stay \r\n throughout.
  const Case cases[] = {
      {"utf8", want, want},
      {"bom", "\xEF\xBB\xBF" + want, want},
      {"le", utf16(false), want},
      {"be", utf16(true), want},
      {"gbk", "[00:01.00]\xD6\xD0\xCE\xC4\r\n[00:02.00]la", "[00:01.00]\xE4\xB8\xAD\xE6\x96\x87\r\n[00:02.00]la"},
      {"latin1", "[00:01.00]Caf\xE9", "[00:01.00]Caf\xC3\xA9"},
  };
  std::vector<entry> files;
  for (const Case& c : cases) {
    // This audio has no tag, so the text can come only from the lyrics file beside it.
    fixtures::writeBytes(music / (std::string(c.name) + ".mp3"), fixtures::mp3Audio());
    fixtures::writeBytes(music / (std::string(c.name) + ".lrc"), c.bytes);
    files.push_back(song((music / (std::string(c.name) + ".mp3")).string(), c.name));
  }
  auto src = sourceWith(dir, files, {}, music.path().string());
  for (const Case& c : cases) {
    const Result<music::Lyrics> got = src->Lyrics(trackID((music / (std::string(c.name) + ".mp3")).string()));
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(got->LRC, c.want) << c.name;
  }
}

TEST(LocalSource, StreamOfLocalFiles) {
  fixtures::tempDir music;
  TempDir dir;
  const std::string in = "-f lavfi -i anullsrc=r=44100:cl=stereo -t 0.1 ";
  // AAC and ALAC share the .m4a extension, so the source has to look inside the file to tell lossy
  // from lossless.
  ASSERT_TRUE(fixtures::ffmpeg(in + "-c:a aac " + (music / "aac.m4a").string()));
  ASSERT_TRUE(fixtures::ffmpeg(in + "-c:a alac " + (music / "alac.m4a").string()));
  fixtures::writeBytes(music / "a.flac", fixtures::flacFile({{"TITLE", "x"}}));
  // The space in the name checks that the stream's URL is formed as FileURL forms it.
  fixtures::writeBytes(music / "a b.mp3", fixtures::mp3Audio());
  std::vector<entry> files;
  // deleted.mp3 is in the catalog but was never written, like a file removed since the last scan.
  for (const char* n : {"aac.m4a", "alac.m4a", "a.flac", "a b.mp3", "deleted.mp3"}) {
    entry e = song((music / n).string(), n);
    // The sound files are not given these values, so finding them in a stream shows that they come
    // from the entry.
    e.Gain = -3.5;
    e.Peak = 0.9;
    files.push_back(e);
  }
  auto src = sourceWith(dir, files, {}, music.path().string());
  const auto stream = [&](const char* n, const char* quality = "standard") {
    return src->Stream(trackID((music / n).string()), quality);
  };
  // The quality describes the file and not the request: asking for "standard" gives high here, and
  // asking for "high" gives lossless for ALAC below.
  EXPECT_EQ(stream("aac.m4a")->Quality, "high");
  EXPECT_EQ(stream("alac.m4a")->Quality, "lossless");
  EXPECT_EQ(stream("alac.m4a", "high")->Quality, "lossless");
  const music::Stream flac = *stream("a.flac", "lossless");
  EXPECT_EQ(flac.Type, "flac");
  EXPECT_EQ(flac.Quality, "lossless");
  EXPECT_EQ(flac.Size, static_cast<int64_t>(fixtures::readBytes(music / "a.flac").size()));
  EXPECT_DOUBLE_EQ(flac.Gain, -3.5);
  EXPECT_DOUBLE_EQ(flac.Peak, 0.9);
  const music::Stream mp3 = *stream("a b.mp3");
  EXPECT_EQ(mp3.Type, "mp3");
  EXPECT_EQ(mp3.Quality, "high");
  EXPECT_EQ(mp3.URL, music::FileURL((music / "a b.mp3").string()));
  // A track whose file is gone and an id the catalog does not know give the same kind of error.
  EXPECT_TRUE(Is(stream("deleted.mp3").error(), music::ErrUnavailable));
  EXPECT_TRUE(Is(src->Stream("unknown", "high").error(), music::ErrUnavailable));
}

}  // namespace
}  // namespace vozo::local
