/*
 * Checks the parsers that find the duration, tags and codec of audio files, first on bytes built
 * in memory and then on files encoded by ffmpeg. The built files have known lengths and rates, so
 * an expected duration can be worked out by hand, and damaged or misleading variants show when a
 * parser falls back, stops or answers 0 for unknown. A bytesReader presents each string as a file,
 * and most parsers also take the file size, which bounds what they may use. The encoded files at
 * the end are skipped where ffmpeg cannot make them.
 */
#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "local/duration.h"
#include "local/formats.h"
#include "local/m4a_track.h"

namespace vozo::local {
namespace {

using namespace fixtures;

// The span points into the caller's string, which must outlive it.
std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Builds a frame whose flags word says whether the frame count after it is valid: bit 0 set means
// it is. The tag must be 4 characters long, or the bytes after it would shift away from offsets 40
// and 44.
std::string xingFrame(std::string_view tag, uint32_t flags, uint32_t frames) {
  std::string f = mp3Frame();
  f.replace(36, 4, tag);  // 4 bytes of header, 32 of stereo MPEG-1 side information
  putBE32(f, 40, flags);
  putBE32(f, 44, frames);
  return f;
}

TEST(BufferedReader, ReadsAsTheFileDoesAcrossItsWindow) {
  std::string data(1000, '\0');
  // Multiplying by 7 alone would repeat every 256 bytes. Adding i / 256 makes bytes 256 apart
  // differ, so a read from the wrong block cannot pass.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
  bytesReader direct(data);
  bufferedReader buffered(direct, 64);
  struct Case {
    int64_t off;
    size_t size;
  };
  // In the window, across its end, larger than it, backwards, past the end.
  const Case cases[] = {{0, 10},  {5, 20},   {60, 10},   {10, 200}, {3, 64},  {990, 64},
                        {500, 1}, {499, 63}, {1000, 5},  {2000, 4}, {-1, 4},  {0, 1000}};
  for (const Case& c : cases) {
    // The fillers differ so that bytes reported as read but never written do not compare equal.
    std::string want(c.size, 'x'), got(c.size, 'y');
    const Result<size_t> a = direct.ReadAt(std::span<char>(want.data(), want.size()), c.off);
    const Result<size_t> b = buffered.ReadAt(std::span<char>(got.data(), got.size()), c.off);
    // Offsets at -1 and past the end must succeed as well, with the same byte count from both
    // readers.
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(*b, *a) << c.off << "+" << c.size;
    EXPECT_EQ(got.substr(0, *b), want.substr(0, *a)) << c.off << "+" << c.size;
  }
}

TEST(Mp3Duration, XingCountAfterId3v2Tag) {
  bytesReader r(id3v2Tag(4096) + xingFrame("Xing", 1, 1000) + mp3Frame() + mp3Frame());
  EXPECT_EQ(id3v2Size(r), 4096);
  // The count in the header decides, not the few frames present: 1000 frames * 1152 samples /
  // 44100 Hz = 26122 ms.
  EXPECT_EQ(mp3Duration(r, r.Size()), 26122);
}

TEST(Mp3Duration, ConstantBitRateWithId3v1) {
  std::string audio(1'600'000, '\0');
  audio.replace(0, 4, mp3Header());
  // A frame at this bit rate is 417 bytes long, so the second header confirms the first. The tags
  // at both ends are left out: 1,600,000 bytes * 8 / 128 kbit/s = 100,000 ms, and counting the 128
  // bytes of the last tag would add 8 ms.
  audio.replace(417, 4, mp3Header());
  std::string v1 = "TAG" + std::string(125, ' ');
  bytesReader r(id3v2Tag(300) + audio + v1);
  EXPECT_EQ(mp3Duration(r, r.Size()), 100'000);
}

TEST(Mp3Duration, HeadersThatGiveNoCountFallBackToBitRate) {
  // Info without its frames flag, and a VBRI header.
  std::string info = xingFrame("Info", 0, 1000) + mp3Frame();
  bytesReader noFlag(info);
  EXPECT_EQ(mp3Duration(noFlag, noFlag.Size()), int64_t(info.size()) * 8 / 128);

  std::string vbri = mp3Frame();
  vbri.replace(36, 4, "VBRI");
  // Here the VBRI frame count is used, not the bit rate: 500 * 1152 * 1000 / 44100 gives 13061 ms.
  putBE32(vbri, 50, 500);
  bytesReader v(vbri + mp3Frame());
  EXPECT_EQ(mp3Duration(v, v.Size()), 500 * 1152 * 1000 / 44100);
}

TEST(Mp3Duration, StraySyncPatternIsNotTheFirstFrame) {
  std::string junk(700, 'j');
  junk.replace(100, 4, mp3Header());  // announces a frame at 517 that is not there
  std::string file = id3v2Tag(64) + junk + mp3Frame() + mp3Frame();
  bytesReader r(file);
  // Time is counted from the first confirmed frame, so the 64 bytes of tag and 700 of junk must
  // not add to it.
  int64_t expected = int64_t(file.size() - 64 - 700) * 8 / 128;
  EXPECT_EQ(mp3Duration(r, r.Size()), expected);
}

TEST(Mp3Duration, NothingFoundOrTagOnlyGivesZero) {
  bytesReader tagOnly(id3v2Tag(100));
  EXPECT_EQ(mp3Duration(tagOnly, tagOnly.Size()), 0);
  bytesReader junk(std::string(5000, '\x55'));
  EXPECT_EQ(mp3Duration(junk, junk.Size()), 0);
  // The frame search stops at 128 KiB after the tag.
  bytesReader late(std::string(131'072, '\0') + mp3Frame() + mp3Frame());
  EXPECT_EQ(mp3Duration(late, late.Size()), 0);
}

TEST(FrameHeader, Table) {
  using namespace std::string_literals;
  struct Case {
    // The table writes these with the s suffix because they hold zero bytes, at which a plain
    // literal would end.
    std::string bytes;
    bool valid;
    frameHeader want;
  };
  const Case cases[] = {
      {"\xFF\xFB\x90\x00"s, true, {1, 3, 128, 44100, false, 1152, 417}},
      {"\xFF\xFB\x92\xC0"s, true, {1, 3, 128, 44100, true, 1152, 418}},     // padded, mono
      {"\xFF\xF3\x90\x00"s, true, {2, 3, 80, 22050, false, 576, 261}},      // MPEG-2 Layer III
      {"\xFF\xE3\x90\x00"s, true, {25, 3, 80, 11025, false, 576, 522}},     // MPEG-2.5
      {"\xFF\xFD\x90\x00"s, true, {1, 2, 160, 44100, false, 1152, 522}},    // Layer II
      {"\xFF\xFF\x90\x00"s, true, {1, 1, 288, 44100, false, 384, 312}},     // Layer I
      {"\xFF\xEB\x90\x00"s, false, {}},  // reserved version
      {"\xFF\xF9\x90\x00"s, false, {}},  // reserved layer
      {"\xFF\xFB\x00\x00"s, false, {}},  // free format
      {"\xFF\xFB\xF0\x00"s, false, {}},  // bad bit rate
      {"\xFF\xFB\x9C\x00"s, false, {}},  // reserved sample rate
      {"\xFE\xFB\x90\x00"s, false, {}},
      {"\xFF\xFB\x90"s, false, {}},      // too short
  };
  for (const auto& c : cases) {
    auto h = parseFrameHeader(bytesOf(c.bytes));
    ASSERT_EQ(h.has_value(), c.valid) << ::testing::PrintToString(c.bytes);
    if (c.valid) {
      EXPECT_EQ(*h, c.want);
    }
  }
}

TEST(FlacDuration, StreamInfo) {
  bytesReader plain(flacHead(44100, 441000));
  EXPECT_EQ(flacDuration(plain), 10'000);
  bytesReader tagged(id3v2Tag(200) + flacHead(44100, 441000));
  EXPECT_EQ(flacDuration(tagged), 10'000);
  // The last argument changes the type of the first block, so it is no longer stream information
  // and the duration is unknown.
  bytesReader padding(flacHead(44100, 441000, 1));
  EXPECT_EQ(flacDuration(padding), 0);
  bytesReader noRate(flacHead(0, 441000));
  EXPECT_EQ(flacDuration(noRate), 0);
  // The sample count is a 36-bit field, here at its maximum. Multiplying by 1000 before dividing
  // needs 64-bit arithmetic.
  bytesReader big(flacHead(96000, (uint64_t(1) << 36) - 1));
  EXPECT_EQ(flacDuration(big), int64_t(((uint64_t(1) << 36) - 1) * 1000 / 96000));
}

TEST(WavDuration, RiffAndRf64) {
  // The third argument is the number of data bytes really present and the fourth the length
  // declared for them. 1,764,000 bytes at 176,400 per second give 10 s.
  bytesReader riff(wavFile(176400, "", 1'764'000, 1'764'000));
  EXPECT_EQ(wavDuration(riff, riff.Size()), 10'000);
  // RF64 keeps its real length elsewhere; the placeholder means "the rest of the file".
  bytesReader rf64(wavFile(176400, "", 88'200, 0xFFFFFFFF, "RF64"));
  EXPECT_EQ(wavDuration(rf64, rf64.Size()), 500);
  // A data length past the end is clipped to what the file holds.
  bytesReader cut(wavFile(176400, "", 17'640, 1'764'000));
  EXPECT_EQ(wavDuration(cut, cut.Size()), 100);
  // Data before fmt gives unknown.
  std::string early = "RIFF";
  appendLE32(early, 0);
  // The byte rate is in "fmt ", so it is not yet known when the data is reached.
  early += "WAVE" + riffChunk("data", std::string(100, '\0')) + riffChunk("fmt ", std::string(16, '\x10'));
  bytesReader e(early);
  EXPECT_EQ(wavDuration(e, e.Size()), 0);
}

TEST(WavChunks, OddLengthsArePaddedAndIdsFound) {
  // Both chunks have odd lengths, 3 and 9, and are followed by a pad byte that the lengths do not
  // count. A walk that did not step over it would misread the next id.
  std::string extra = riffChunk("junk", "abc") + riffChunk("ID3 ", "tagbytes!");
  std::string file = wavFile(176400, extra, 10, 10);
  bytesReader r(file);
  std::vector<std::string> ids;
  wavChunks(r, r.Size(), [&](std::string_view id, int64_t, int64_t) {
    ids.emplace_back(id);
    return true;
  });
  EXPECT_EQ(ids, (std::vector<std::string>{"fmt ", "junk", "ID3 ", "data"}));
  auto id3 = wavID3(r, r.Size());
  ASSERT_TRUE(id3.has_value());
  EXPECT_EQ(id3->Size(), 9);
  // The buffer is larger than the chunk, so the read must stop after 9 bytes and not run on into
  // the padding and the "data" chunk.
  std::string body(20, '\0');
  auto n = id3->ReadAt(body, 0);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(body.substr(0, *n), "tagbytes!");
  bytesReader none(wavFile(176400, "", 10, 10));
  EXPECT_FALSE(wavID3(none, none.Size()).has_value());
}

// Keeps the order given and allows repeated ids, which the tests need to see which value wins.
std::string infoList(std::initializer_list<std::pair<std::string, std::string>> items) {
  std::string body = "INFO";
  for (const auto& [id, v] : items) body += riffChunk(id, v);
  return riffChunk("LIST", body);
}

// The "adtl" list is passed over and the first INFO list is used. Spaces and the final zero byte
// are trimmed, GBK text becomes UTF-8, the year is taken from the start of the date, and the track
// is the number before the slash.
TEST(WavInfo, Fields) {
  std::string file = wavFile(176400,
                             riffChunk("LIST", "adtlxxxx") +
                                 infoList({{"INAM", std::string("  Intro\0", 8)},
                                           {"IART", "\xD6\xD0\xCE\xC4"},  // GBK bytes
                                           {"IPRD", "Record"},
                                           {"ICRD", "2019-05-04"},
                                           {"ITRK", "3/12"}}) +
                                 infoList({{"INAM", "second list is not read"}}),
                             10, 10);
  bytesReader r(file);
  fileTags t = wavInfo(r, r.Size());
  EXPECT_EQ(t.title, "Intro");
  EXPECT_EQ(t.artist, "中文");
  EXPECT_EQ(t.album, "Record");
  EXPECT_EQ(t.year, 2019);
  EXPECT_EQ(t.track, 3);
  EXPECT_EQ(t.albumArtist, "");

  // A date of three digits gives no year, and "x/2" gives no track number.
  bytesReader shortYear(wavFile(176400, infoList({{"ICRD", "201"}, {"IPRT", "x/2"}, {"TRCK", "7"}}), 10, 10));
  t = wavInfo(shortYear, shortYear.Size());
  EXPECT_EQ(t.year, 0);
  EXPECT_EQ(t.track, 7);  // a later id of the same meaning replaces the earlier

  // A sub-chunk whose length runs past the list ends the reading there.
  std::string broken = "INFO" + riffChunk("INAM", "kept");
  broken += "IART";
  // Claims 1000 bytes where two follow. The enclosing list has its true length, so only the inner
  // length is wrong, and the title read before it is kept.
  appendLE32(broken, 1000);
  broken += "xx";
  bytesReader b(wavFile(176400, riffChunk("LIST", broken), 10, 10));
  t = wavInfo(b, b.Size());
  EXPECT_EQ(t.title, "kept");
  EXPECT_EQ(t.artist, "");
}

// The arguments of adtsFrame are the profile, the sample rate index (4 is 44100 Hz) and the frame
// length in bytes. A frame holds 1024 samples, about 23.22 ms, so 100 frames give 2321 ms. Profile
// 1, low complexity, is playable; 0 and 3 are not.
TEST(Adts, DurationAndProfile) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += adtsFrame(1, 4, 20);
  bytesReader r(file);
  EXPECT_EQ(adtsDuration(r, r.Size()), 2321);
  EXPECT_TRUE(adtsPlayable(r));

  bytesReader tagged(id3v2Tag(50) + file);
  EXPECT_EQ(adtsDuration(tagged, tagged.Size()), 2321);
  EXPECT_TRUE(adtsPlayable(tagged));

  bytesReader main(adtsFrame(0, 4, 20));
  EXPECT_FALSE(adtsPlayable(main));
  bytesReader ltp(adtsFrame(3, 4, 20));
  EXPECT_FALSE(adtsPlayable(ltp));

  // A frame cut short by the end of the file still counts; junk stops the count.
  std::string cut = file.substr(0, 20 * 99 + 10);
  bytesReader c(cut);
  // 99 whole frames give 2298 ms and the cut one 23 more, which equals the 2321 ms of the uncut
  // file.
  EXPECT_EQ(adtsDuration(c, c.Size()), 99 * 23219 / 1000 + 23);
  bytesReader junk(file.substr(0, 200) + std::string(100, 'x') + file);
  // The first 200 bytes are 10 frames, or 232 ms; the 100 good frames after the junk are not
  // counted.
  EXPECT_EQ(adtsDuration(junk, junk.Size()), 10 * 23219 / 1000);

  // Frames across the 64 KiB buffer boundary are read whole.
  std::string many;
  // 31 does not divide 65,536: 2114 frames end at 65,534, so the next one has 2 bytes before the
  // boundary and the rest after it.
  for (int i = 0; i < 5000; ++i) many += adtsFrame(1, 4, 31);
  bytesReader m(many);
  EXPECT_EQ(adtsDuration(m, m.Size()), int64_t(5000) * 23219 / 1000);
}

struct encoded {
  const char* name;
  const char* args;  // encoder arguments
  int64_t ms;        // expected duration
  int64_t slack;     // encoder padding allowed
};

class EncodedFiles : public ::testing::Test {
 protected:
  // Returns an empty string when ffmpeg fails, for instance when it lacks the encoder; callers
  // take that as a reason to skip.
  static std::string make(const tempDir& dir, const std::string& name, const std::string& codec) {
    auto path = dir / name;
    if (!ffmpeg("-f lavfi -i sine=frequency=440:duration=2:sample_rate=44100 " + codec + " \"" +
                path.string() + "\"")) {
      return {};
    }
    return readBytes(path);
  }
  tempDir dir_;
};

TEST_F(EncodedFiles, DurationsMatch) {
  // With no slack the result must be exactly 2000 ms. For the others it may be longer by the
  // encoder's padding but never shorter.
  const encoded cases[] = {
      {"a.ogg", "-c:a libvorbis -q:a 2", 2000, 0},
      {"a.flac", "-c:a flac", 2000, 0},
      {"a.wav", "-c:a pcm_s16le", 2000, 0},
      {"a.rf64.wav", "-c:a pcm_s16le -rf64 always", 2000, 0},
      {"a.aac", "-c:a aac -f adts", 2000, 100},
      {"a.mp3", "-c:a libmp3lame -b:a 128k", 2000, 60},
      {"a.m4a", "-c:a aac", 2000, 60},
      {"b.m4a", "-c:a alac", 2000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = make(dir_, c.name, c.args);
    // The skip leaves the whole test, so the formats listed after this one are not tried.
    if (data.empty()) GTEST_SKIP() << "the ffmpeg command cannot encode " << c.name;
    bytesReader r(data);
    std::string n = c.name;
    int64_t got = 0;
    // The ending picks the parser, so "a.rf64.wav" also goes through wavDuration. An ending
    // without a branch would leave 0 and fail the lower bound.
    if (n.ends_with(".ogg")) got = oggDuration(r, r.Size());
    if (n.ends_with(".flac")) got = flacDuration(r);
    if (n.ends_with(".wav")) got = wavDuration(r, r.Size());
    if (n.ends_with(".aac")) {
      got = adtsDuration(r, r.Size());
      EXPECT_TRUE(adtsPlayable(r));
    }
    if (n.ends_with(".mp3")) got = mp3Duration(r, r.Size());
    if (n.ends_with(".m4a")) {
      auto t = m4aTrack(r, r.Size());
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->codec, n == "a.m4a" ? "mp4a" : "alac");
      got = std::chrono::duration_cast<std::chrono::milliseconds>(t->duration).count();
    }
    EXPECT_GE(got, c.ms);
    EXPECT_LE(got, c.ms + c.slack);
  }
}

TEST_F(EncodedFiles, OtherContentIsRefused) {
  std::string ogg = make(dir_, "o.ogg", "-c:a libvorbis");
  std::string flac = make(dir_, "f.flac", "-c:a flac");
  if (ogg.empty() || flac.empty()) GTEST_SKIP() << "the ffmpeg command cannot encode";
  // Each parser must judge by content: given another format or junk, it answers with no track or a
  // duration of 0.
  bytesReader o(ogg), f(flac), j(std::string(4000, 'j'));
  EXPECT_FALSE(m4aTrack(o, o.Size()).has_value());
  EXPECT_FALSE(m4aTrack(j, j.Size()).has_value());
  EXPECT_EQ(oggDuration(f, f.Size()), 0);
  EXPECT_EQ(oggDuration(j, j.Size()), 0);
  // Only the first `size` bytes are the file.
  EXPECT_EQ(oggDuration(o, 100), 0);
}

}  // namespace
}  // namespace vozo::local
