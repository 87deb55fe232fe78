/*
 * Checks tag reading from whole files. The tests assemble the bytes of small audio files with the
 * fixture helpers, and readFileTags writes them to a temporary folder, opens the file, detects its
 * kind and hands that kind to the tag reader. The results are compared with UTF-8 text, whatever
 * encoding the tag was stored in. Where a file carries more than one tag, the tests also fix which
 * one wins. The last test stays in memory and feeds damaged bytes to the same two calls, looking
 * just for crashes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "audio_fixtures.h"
#include "local/catalog.h"
#include "local/tags.h"
#include "tag_fixtures.h"

namespace vozo::local {
namespace {

using namespace fixtures;

// This and the next constant are the same two characters, six bytes in UTF-8 and four in GBK, so a
// test can store the second and expect the first.
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87";            // 中文
const std::string kGBKChinese = "\xD6\xD0\xCE\xC4";                  // 中文 in GBK
// The literal is split before the e because a hex escape takes in all hex digits that follow it,
// and \x9F would swallow the letter.
const std::string kGroesse = "Gr\xC3\xB6\xC3\x9F" "e";              // Größe
const std::string kCafe = "Caf\xC3\xA9";                            // Café
// A JPEG signature followed by 60 filler letters. It is no decodable image, which is enough
// because pictures are compared byte for byte.
const std::string kJPEG = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'j');
const std::string kPNG = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(60, 'p');

// path is the name handed to fileType and not where the bytes are stored, so a case can pair any
// name with any content.
struct fileCase {
  std::string path;
  std::string bytes;
};

// Writes the bytes to a file and reads its kind and tags the way the scan does.
struct readResult {
  std::string kind;
  fileTags tags;
};

// Detection must come before reading, because readTags is told the kind that fileType found. The
// name serves both as the file's name on disk and as the path for detection. A file that does not
// open is reported with EXPECT_TRUE and an empty result, since the ASSERT macros work only in
// functions returning void.
readResult readFileTags(const tempDir& dir, const std::string& name, const std::string& bytes) {
  writeBytes(dir / name, bytes);
  auto file = fileReader::Open(dir / name);
  EXPECT_TRUE(file.ok());
  if (!file.ok()) return {};
  readResult r;
  r.kind = fileType(**file, name);
  r.tags = readTags(**file, r.kind, static_cast<int64_t>(bytes.size()), name);
  return r;
}

TEST(FileType, FromContentThenExtension) {
  tempDir dir;
  // In the first seven cases the content decides, against a misleading name. In the last five it
  // says nothing, so the extension counts, in either letter case. Filler named song.m4a still
  // gives mp3, and so does dir.ogg/song, where the dot belongs to the folder.
  const fileCase cases[] = {
      {"a.mp3", std::string("\0\0\0\x20" "ftypM4A ", 12) + std::string(20, '\0')},
      {"a.mp3", wavFile({})},
      {"a.mp3", "RF64" + le32(0xFFFFFFFF) + "WAVE" + std::string(20, '\0')},
      {"a.mp3", id3v2(3, {}) + flacFile({})},
      {"a.mp3", "OggS" + std::string(40, '\0')},
      {"a.mp3", std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7) + std::string(40, '\0')},
      {"song.m4a", mp3Audio()},
      {"song.ogg", std::string(40, 'x')},
      {"song.FLAC", std::string(40, 'x')},
      {"song.wav", "ab"},
      {"song.m4a", std::string(40, 'x')},
      {"dir.ogg/song", std::string(40, 'x')},
  };
  // Matched to the cases by index, so a case inserted above needs its answer at the same position
  // here.
  const char* want[] = {"m4a", "wav", "wav", "flac", "ogg", "aac", "mp3", "ogg", "flac", "wav", "mp3", "mp3"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The names on disk are f0, f1 and so on, without an extension, so fileType can learn one only
    // from c.path.
    const std::string file = "f" + std::to_string(i);
    writeBytes(dir / file, c.bytes);
    auto r = fileReader::Open(dir / file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(fileType(**r, c.path), want[i]) << i;
  }
}

TEST(ReadTags, ID3v23WithEveryEncoding) {
  tempDir dir;
  // The frames with NUL separators pass an explicit length, because a plain literal would end at
  // the first NUL. For the gain that is 21 bytes of name, the NUL and 8 bytes of value, 30 in all.
  const std::string tag = id3v2(
      3, {
             textFrame(3, "TIT2", enc::utf16, utf16(kChinese)),
             textFrame(3, "TPE1", enc::latin1, kGBKChinese),   // GBK bytes in a Latin-1 frame
             textFrame(3, "TALB", enc::latin1, kCafe),          // UTF-8 bytes in a Latin-1 frame
             textFrame(3, "TPE2", enc::utf16, utf16(kGroesse)),
             textFrame(3, "TRCK", enc::latin1, "3/12"),
             textFrame(3, "TPOS", enc::latin1, "2/2"),
             textFrame(3, "TYER", enc::latin1, "2019"),
             textFrame(3, "TXXX", enc::latin1, std::string("replaygain_track_gain\0-6.48 dB", 30)),
             textFrame(3, "TXXX", enc::latin1, std::string("REPLAYGAIN_TRACK_PEAK\0" "0.98", 26)),
             textFrame(3, "USLT", enc::latin1, std::string("eng\0[00:01.00]la", 16)),
             textFrame(3, "APIC", enc::latin1, std::string("image/jpeg\0\x03\0", 13) + kJPEG),
         });
  const readResult r = readFileTags(dir, "a.mp3", tag + mp3Audio());
  EXPECT_EQ(r.kind, "mp3");
  // The whole struct is compared, so a field that is filled by mistake fails the test as well as
  // one that is missing.
  fileTags want;
  want.title = kChinese;
  want.artist = kChinese;
  want.album = kCafe;
  want.albumArtist = kGroesse;
  // The total after the slash is left out: "3/12" gives track 3 and "2/2" gives disc 2.
  want.track = 3;
  want.disc = 2;
  want.year = 2019;
  want.gain = -6.48;
  want.peak = 0.98;
  want.lyrics = "[00:01.00]la";
  want.picture = tagPicture{"image/jpeg", kJPEG};
  EXPECT_EQ(r.tags, want);
}

TEST(ReadTags, ID3v24AndID3v1) {
  tempDir dir;
  // The title has two leading spaces and a trailing NUL, and both must be trimmed. The year is
  // taken from the front of a full date.
  const std::string v24 = id3v2(4, {
                                       textFrame(4, "TIT2", enc::utf8, "  " + kGroesse + std::string(1, '\0')),
                                       textFrame(4, "TDRC", enc::utf8, "2018-05-04"),
                                   });
  const readResult a = readFileTags(dir, "a.mp3", v24 + mp3Audio());
  EXPECT_EQ(a.tags.title, kGroesse);
  EXPECT_EQ(a.tags.year, 2018);

  // The ID3v1 block goes behind the audio, unlike the ID3v2 tag above. Its GBK title is converted
  // and the spaces before the artist are removed.
  const readResult b = readFileTags(dir, "b.mp3", mp3Audio() + id3v1(kGBKChinese, "  Intro", "", "1999", 7));
  EXPECT_EQ(b.tags.title, kChinese);
  EXPECT_EQ(b.tags.artist, "Intro");
  EXPECT_EQ(b.tags.year, 1999);
  EXPECT_EQ(b.tags.track, 7);

  // No tag at all, or junk: empty tags.
  EXPECT_EQ(readFileTags(dir, "c.mp3", mp3Audio()).tags, fileTags{});
  // The fixed seed gives the same junk on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(rng());
  // The junk follows a real ID3 signature and version byte, so the reader gets past the first
  // check and meets a meaningless size and frames.
  EXPECT_EQ(readFileTags(dir, "d.mp3", "ID3\x03" + junk).tags.title, "");
}

TEST(ReadTags, ID3v1FillsWhatTheID3v2TagLacks) {
  tempDir dir;
  const std::string v1 = id3v1("V1 Title", kGBKChinese, "V1 Album", "1999", 7);
  struct Case {
    std::vector<std::string> frames;
    std::string title, artist, album;
    int year, track;
  };
  // Filling works field by field and not tag by tag. In the second case the title and track 2 come
  // from ID3v2, while artist, album and year come from ID3v1. In the third case ID3v2 has all five
  // fields, so nothing from ID3v1 may show.
  const Case cases[] = {
      // Only an encoder frame: every field comes from ID3v1, repaired as legacy text.
      {{textFrame(3, "TSSE", enc::latin1, "LAME 3.100")}, "V1 Title", kChinese, "V1 Album", 1999, 7},
      {{textFrame(3, "TIT2", enc::utf16, utf16(kGroesse)), textFrame(3, "TRCK", enc::latin1, "2")},
       kGroesse, kChinese, "V1 Album", 1999, 2},
      {{textFrame(3, "TIT2", enc::latin1, "T"), textFrame(3, "TPE1", enc::latin1, "A"),
        textFrame(3, "TALB", enc::latin1, "B"), textFrame(3, "TYER", enc::latin1, "2010"),
        textFrame(3, "TRCK", enc::latin1, "1")},
       "T", "A", "B", 2010, 1},
  };
  for (const Case& c : cases) {
    const readResult r = readFileTags(dir, "a.mp3", id3v2(3, c.frames) + mp3Audio() + v1);
    EXPECT_EQ(r.tags.title, c.title);
    EXPECT_EQ(r.tags.artist, c.artist);
    EXPECT_EQ(r.tags.album, c.album);
    EXPECT_EQ(r.tags.year, c.year);
    EXPECT_EQ(r.tags.track, c.track);
  }
}

TEST(ReadTags, ID3v1FieldEndingHalfWayThroughAGBKCharacter) {
  tempDir dir;
  // Seven copies of the four-byte text make 28 bytes. An ID3v1 title holds 30, so two more bytes
  // fill the field exactly.
  std::string gbk28;
  for (int i = 0; i < 7; ++i) gbk28 += kGBKChinese;
  std::string chinese14;
  for (int i = 0; i < 7; ++i) chinese14 += kChinese;
  struct Case {
    std::string field;
    std::string want;
  };
  // The first three inputs fill all 30 bytes, so their last character may have been cut. The
  // fourth has only 5 bytes.
  const Case cases[] = {
      {gbk28 + "A\xD6", chinese14 + "A"},                // the lone first byte of 中 is dropped
      {gbk28 + "\xD6\xD0", chinese14 + "\xE4\xB8\xAD"},  // a whole last character stays
      {std::string(29, 'a') + "\xE9", std::string(29, 'a') + "\xC3\xA9"},  // a Latin-1 é is a letter
      // Room was left, so nothing was cut: the text is not GBK and reads as Latin-1.
      {kGBKChinese + "\xD6", "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84\xC3\x96"},
  };
  for (const Case& c : cases) {
    const readResult r = readFileTags(dir, "a.mp3", mp3Audio() + id3v1(c.field, "", "", "", 0));
    EXPECT_EQ(r.tags.title, c.want) << c.field;
  }
}

TEST(ReadTags, EveryValueOfAMultiValuedArtistIsKept) {
  tempDir dir;
  // ID3v2.4 separates the values of one frame with NUL bytes. The NUL at the end of the second
  // frame must not add an empty third value.
  const std::string v24 = id3v2(4, {textFrame(4, "TPE1", enc::utf8, std::string("Artist A\0Artist B", 17)),
                                    textFrame(4, "TPE2", enc::utf8, std::string("X\0Y\0", 4))});
  const readResult id3 = readFileTags(dir, "a.mp3", v24 + mp3Audio());
  EXPECT_EQ(id3.tags.artist, "Artist A; Artist B");
  EXPECT_EQ(id3.tags.albumArtist, "X; Y");

  // Here the values are separate comments, with another comment between them and a different
  // letter case in the name. They must still be joined in file order.
  const readResult flac = readFileTags(
      dir, "a.flac", flacFile({{"ARTIST", "Artist A"}, {"TITLE", "t"}, {"artist", "Artist B"}, {"ALBUMARTIST", "X"}}));
  EXPECT_EQ(flac.tags.artist, "Artist A; Artist B");
  EXPECT_EQ(flac.tags.albumArtist, "X");
  // The joined text has to split back into the same artists, so the separator used by readTags and
  // the one splitArtists looks for must stay in step.
  EXPECT_EQ(splitArtists(flac.tags.artist), (std::vector<std::string>{"Artist A", "Artist B"}));
}

TEST(ReadTags, FLACCommentsAlsoBehindAnID3v2Block) {
  tempDir dir;
  const std::string flac = flacFile(
      {
          {"TITLE", kGroesse},
          {"ARTIST", kChinese},
          {"ALBUM", "Caf\xC3\x83\xC2\xA9"},  // kept as stored: Vorbis comments are UTF-8
          {"ALBUMARTIST", "Band"},
          {"TRACKNUMBER", "4/10"},
          {"DISCNUMBER", "1"},
          {"DATE", "2019-05-04"},
          {"REPLAYGAIN_TRACK_GAIN", "+3.1 dB"},
          {"UNSYNCEDLYRICS", "[01:02]x"},
      },
      "image/jpeg", kPNG);
  // The second round puts an ID3v2 tag with a different title in front. The kind must still be
  // flac, and the title must come from the FLAC comments.
  for (const std::string& bytes : {flac, id3v2(3, {textFrame(3, "TIT2", enc::latin1, "wrong")}, 100) + flac}) {
    const readResult r = readFileTags(dir, "a.flac", bytes);
    EXPECT_EQ(r.kind, "flac");
    EXPECT_EQ(r.tags.title, kGroesse);
    EXPECT_EQ(r.tags.artist, kChinese);
    EXPECT_EQ(r.tags.album, "Caf\xC3\x83\xC2\xA9");
    EXPECT_EQ(r.tags.albumArtist, "Band");
    EXPECT_EQ(r.tags.track, 4);
    EXPECT_EQ(r.tags.disc, 1);
    EXPECT_EQ(r.tags.year, 2019);
    EXPECT_DOUBLE_EQ(r.tags.gain, 3.1);
    EXPECT_EQ(r.tags.lyrics, "[01:02]x");
    // The declared type is reported as it stands, although the picture data begins with a PNG
    // signature.
    EXPECT_EQ(r.tags.picture, (tagPicture{"image/jpeg", kPNG}));
  }
}

TEST(ReadTags, WAVPrefersTheID3ChunkOverTheInfoList) {
  tempDir dir;
  const std::string info = infoList({{"INAM", "Info title"}, {"IART", kGBKChinese}, {"ICRD", "2001-01-01"}, {"ITRK", "5"}});
  const std::string id3 = riffChunk("ID3 ", id3v2(3, {textFrame(3, "TIT2", enc::utf16, utf16(kChinese))}));

  const readResult both = readFileTags(dir, "a.wav", wavFile({info, id3}));
  EXPECT_EQ(both.kind, "wav");
  // Only the title is expected. Once an ID3 chunk is there, the artist, year and track of the INFO
  // list are not used to fill gaps, unlike ID3v1 behind ID3v2. The INFO list comes first in the
  // file, so order does not decide.
  fileTags want;
  want.title = kChinese;
  EXPECT_EQ(both.tags, want);

  const readResult onlyInfo = readFileTags(dir, "b.wav", wavFile({info}));
  // Without an ID3 chunk the INFO list supplies the fields, and its GBK artist is converted like
  // other legacy text.
  EXPECT_EQ(onlyInfo.tags.title, "Info title");
  EXPECT_EQ(onlyInfo.tags.artist, kChinese);
  EXPECT_EQ(onlyInfo.tags.year, 2001);
  EXPECT_EQ(onlyInfo.tags.track, 5);
}

// Ogg Vorbis and M4A made by the ffmpeg command, with Chinese and German texts.
TEST(ReadTags, OggAndM4AFromEncoder) {
  tempDir dir;
  const std::string meta = "-metadata title='" + kChinese + "' -metadata artist='" + kGroesse +
                           "' -metadata album=Album -metadata date=2017 -metadata track=2/9";
  // The input is 0.2 s of generated silence, so the test needs no sample file.
  const std::string in = "-f lavfi -i anullsrc=r=44100:cl=mono -t 0.2 ";
  ASSERT_TRUE(ffmpeg(in + "-c:a libvorbis " + meta + " " + (dir / "a.ogg").string()));
  ASSERT_TRUE(ffmpeg(in + "-c:a aac " + meta + " " + (dir / "a.m4a").string()));
  for (const char* name : {"a.ogg", "a.m4a"}) {
    // The copy gets the extension .copy, so the kind has to be found from the content.
    const readResult r = readFileTags(dir, std::string(name) + ".copy", readBytes(dir / name));
    // substr(2) cuts off "a." and leaves the expected kind, ogg or m4a.
    EXPECT_EQ(r.kind, std::string(name).substr(2)) << name;
    EXPECT_EQ(r.tags.title, kChinese) << name;
    EXPECT_EQ(r.tags.artist, kGroesse) << name;
    EXPECT_EQ(r.tags.album, "Album") << name;
    EXPECT_EQ(r.tags.year, 2017) << name;
    EXPECT_EQ(r.tags.track, 2) << name;
  }
}

}  // namespace
}  // namespace vozo::local

namespace vozo::local {
namespace {

// Damaged tags, cut short or with bytes flipped, must never crash the
// reader or read out of bounds (run under the sanitizer build).
TEST(ReadTags, SurvivesDamagedFiles) {
  using namespace fixtures;
  const std::string mp3 = id3v2(3, {textFrame(3, "TIT2", enc::utf16, utf16("title")),
                                    textFrame(3, "TXXX", enc::latin1, std::string("a\0b", 3)),
                                    textFrame(3, "APIC", enc::latin1, std::string("image/png\0\x03\0", 12) + kPNG)}) +
                          mp3Audio();
  const std::string flac = flacFile({{"TITLE", "t"}, {"ARTIST", "a"}}, "image/png", kPNG);
  const std::string wav = wavFile({infoList({{"INAM", "x"}}), riffChunk("id3 ", id3v2(4, {textFrame(4, "TIT2", enc::utf8, "t")}))});
  // A fixed seed repeats the same damage on each run, so a crash can be reproduced.
  std::mt19937 rng(42);
  int n = 0;
  for (const std::string& original : {mp3, flac, wav}) {
    for (int i = 0; i < 150; ++i) {
      std::string bytes = original;
      // Every third round cuts the file at a random length, which may be zero. The other rounds
      // overwrite 1 to 8 randomly chosen bytes, for example 8 when i is 7.
      if (i % 3 == 0) {
        bytes.resize(rng() % bytes.size());
      } else {
        for (int f = 0; f < 1 + i % 8; ++f) bytes[rng() % bytes.size()] = static_cast<char>(rng());
      }
      bytesReader r(bytes);
      // Damage can destroy the signature, and then the name decides. Alternating it sends such
      // bytes to different readers.
      const std::string kind = fileType(r, n % 2 ? "x.flac" : "x.mp3");
      (void)readTags(r, kind, static_cast<int64_t>(bytes.size()), "damaged");
      ++n;
    }
  }
  // Three files with 150 rounds each, which shows that no round was skipped.
  EXPECT_EQ(n, 450);
}

}  // namespace
}  // namespace vozo::local
