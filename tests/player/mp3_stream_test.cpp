/*
 * Checks how MP3 songs are opened, measured, sought and read, and how readers of one download let
 * it go. The header cases need no file. Others open streams over encoded noise, complete on disk
 * or arriving with or without an announced size, and compare lengths and samples with a full
 * decode or with the known ten seconds. Samples come interleaved for two channels, so their counts
 * are halved before they are compared with Len or a position.
 */
#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "player/mpeg_audio.h"
#include "player/spectrum.h"

namespace vozo::player {
namespace {

using namespace testing;

class Mp3StreamTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before its first test. dir_ has to be set first, because
  // tagged() dereferences it.
  static void SetUpTestSuite() {
    dir_ = new tempDir();
    // An ID3v2 tag whose text holds what looks like a run of frame headers.
    std::string body;
    // Each false frame is 4 header bytes and 413 zeros. That makes 417 bytes, the frame size its
    // header declares, so a parser that looked inside the tag would find the next header just
    // where it expects one.
    for (int i = 0; i < 40; i++) body += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    std::string tag = "ID3";
    tag += std::string("\x04\x00\x00", 3);
    const size_t size = body.size();
    // The tag size is stored seven bits to a byte, which keeps the top bit of each byte clear. The
    // body has 40 * 417 = 16680 bytes, written as 0, 1, 2, 40: 16384 + 256 + 40. The ten bytes of
    // the tag header are not counted.
    tag += static_cast<char>((size >> 21) & 0x7F);
    tag += static_cast<char>((size >> 14) & 0x7F);
    tag += static_cast<char>((size >> 7) & 0x7F);
    tag += static_cast<char>(size & 0x7F);
    spit(tagged(), tag + body + slurp(cbr()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path cbr() { return fixture("cbr.mp3", noise(10) + " -c:a libmp3lame -b:a 128k -id3v2_version 0"); }
  static fs::path bare() {
    return fixture("bare.mp3", noise(10) + " -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0");
  }
  static fs::path vbr() { return fixture("vbr.mp3", noise(10) + " -c:a libmp3lame -q:a 4 -id3v2_version 0"); }
  static fs::path mpeg2() {
    return fixture("mpeg2.mp3", noise(10, 22050) + " -c:a libmp3lame -b:a 64k -id3v2_version 0 -write_xing 0");
  }
  static fs::path tagged() { return *dir_ / "tagged.mp3"; }

  static std::unique_ptr<stream> open(std::shared_ptr<download> dl, int64_t durationMs = 0) {
    auto s = openStream(std::move(dl), durationMs);
    // ASSERT_TRUE can't be used in a function that returns a value, so a failure is recorded here
    // and null returned; callers check for null before they go on. The error is asked for its
    // message only on failure.
    EXPECT_TRUE(s.ok()) << s.error().Message();
    return s.ok() ? std::move(*s) : nullptr;
  }

  static tempDir* dir_;
};

tempDir* Mp3StreamTest::dir_ = nullptr;

TEST(MpegAudioTest, FrameHeaders) {
  struct Case {
    const char* bytes;
    int64_t size;
    int64_t kbps;
  } cases[] = {
      {"\xFF\xFB\x90\x00", 417, 128},  // MPEG-1, 128 kbit/s, 44.1 kHz
      {"\xFF\xFB\x92\x00", 418, 128},  // padded
      {"\xFF\xF3\x80\x00", 208, 64},   // MPEG-2, 64 kbit/s, 22.05 kHz
      {"\xFF\xE3\x80\x00", 417, 64},   // MPEG 2.5, 11.025 kHz
      {"\xFF\xEB\x90\x00", 0, 0},      // reserved version
      {"\xFF\xFD\x90\x00", 0, 0},      // Layer II
      {"\xFF\xFB\x00\x00", 0, 0},      // free format
      {"\xFF\xFB\xF0\x00", 0, 0},      // bad bit rate
      {"\xFF\xFB\x9C\x00", 0, 0},      // reserved sampling rate
      {"\xFE\xFB\x90\x00", 0, 0},
  };
  for (const auto& c : cases) {
    // The length is passed because a zero byte in the header would end a C string early. For
    // MPEG-1, 144 * 128000 / 44100 = 417.9 is cut to 417, and padding adds one; for MPEG-2, 72 *
    // 64000 / 22050 = 208.9 is cut to 208. A rejected header gives 0 for both size and bit rate.
    EXPECT_EQ(frameSize(std::string_view(c.bytes, 4)), c.size) << c.size;
    EXPECT_EQ(frameBitRate(std::string_view(c.bytes, 4)), c.kbps);
  }
  EXPECT_EQ(frameSize(std::string_view("\xFF\xFB\x90", 3)), 0);
}

TEST_F(Mp3StreamTest, LengthOfATenSecondSong) {
  struct Case {
    fs::path file;
    bool sized;
    int64_t durationMs;
    int64_t tolerance;
  } cases[] = {
      {cbr(), false, 0, 0},  // the encoder's info frame tells
      {cbr(), true, 0, 0},   {vbr(), false, 0, 0}, {vbr(), false, 10000, 0}, {tagged(), true, 0, 0},
      // No info frame: estimated from the announced size, encoder delay and
      // padding included.
      {bare(), true, 0, 2 * 1152},
  };
  for (const auto& c : cases) {
    const std::string bytes = slurp(c.file);
    auto s = open(arriving(bytes, c.sized ? static_cast<int64_t>(bytes.size()) : 0), c.durationMs);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SampleRate(), 44100);
    EXPECT_EQ(s->Channels(), 2);
    EXPECT_NEAR(static_cast<double>(s->Len()), 441000, static_cast<double>(c.tolerance)) << c.file;
    // The decoded samples have to add up to Len exactly, even for the song whose length is an
    // estimate.
    EXPECT_EQ(static_cast<int64_t>(decodeAll(*s).size() / 2), s->Len()) << c.file;
    s->Close();
  }
  // A plug-in's absurd duration is taken as a week, without overflowing.
  {
    const std::string bytes = slurp(bare());
    // This song has neither info frame nor announced size, so its length rests on the duration.
    // 10^15 ms times 44100 is about 4.4 * 10^19, more than an int64_t holds, so the cap must come
    // before the multiplication.
    auto s = open(arriving(bytes, 0), 1'000'000'000'000'000);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Len(), int64_t{7} * 24 * 3600 * 44100);
    s->Close();
  }
  // Complete on disk: the frame index gives the exact length at the first seek.
  for (const auto& file : {cbr(), vbr(), bare()}) {
    auto s = open(onDisk(file));
    ASSERT_TRUE(s);
    // SetPosition returns an error that tests false on success. The seek has to come before Len is
    // read, since it is what brings in the index.
    ASSERT_FALSE(s->SetPosition(0));
    const int64_t len = s->Len();
    const auto all = decodeAll(*s);
    EXPECT_EQ(static_cast<int64_t>(all.size() / 2), len) << file;
    EXPECT_NEAR(static_cast<double>(len), 441000, file == bare() ? 2 * 1152 : 0) << file;
    s->Close();
  }
}

TEST_F(Mp3StreamTest, SeeksLandWithinOneFrame) {
  for (const auto& file : {cbr(), vbr(), mpeg2(), bare()}) {
    auto full = open(onDisk(file));
    ASSERT_TRUE(full);
    const auto all = decodeAll(*full);
    full->Close();
    const int rate = file == mpeg2() ? 22050 : 44100;
    // None of these targets is a multiple of the frame length, 1152 samples or 576 at 22050 Hz, so
    // each seek has to drop the start of a decoded frame.
    for (int64_t target : {int64_t{3000}, int64_t{rate * 4 + 333}, int64_t{rate * 8 + 17}}) {
      struct Way {
        const char* name;
        std::shared_ptr<download> dl;
        int64_t durationMs;
        int64_t tolerance;
      };
      const std::string bytes = slurp(file);
      Way ways[] = {
          {"on disk", onDisk(file), 0, 0},
          {"arriving, length unknown", arriving(bytes, 0), 0, 0},
          {"arriving, sized", arriving(bytes, static_cast<int64_t>(bytes.size())), 10000, 0},
      };
      for (auto& w : ways) {
        auto s = open(w.dl, w.durationMs);
        ASSERT_TRUE(s);
        ASSERT_FALSE(s->SetPosition(target));
        const auto part = readFrames(*s, 4096);
        ASSERT_EQ(part.size(), 8192u);
        const int64_t shift = bestShift(all, part, target, 3 * 1152);
        // Each tolerance is 0: the samples read after the seek must match the full decode at
        // exactly the target.
        EXPECT_LE(std::abs(shift), w.tolerance) << file << " " << w.name << " " << target;
        s->Close();
      }
    }
  }
}

TEST_F(Mp3StreamTest, Mpeg2IndexCountsHalfFrames) {
  auto s = open(onDisk(mpeg2()));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->SampleRate(), 22050);
  ASSERT_FALSE(s->SetPosition(22050));
  // An MPEG-2 frame holds 576 samples per channel, not 1152. Ten seconds are 220500 samples, or
  // 382.8 frames, so a whole number of frames can't match exactly; counting 1152 for each would
  // roughly double the length.
  EXPECT_EQ(s->Len() % 576, 0);
  EXPECT_NEAR(static_cast<double>(s->Len()), 220500, 3 * 576);
  s->Close();
}

TEST_F(Mp3StreamTest, SyncPatternInsideTheTagIsNotAFrame) {
  auto plain = open(onDisk(cbr()));
  auto withTag = open(onDisk(tagged()));
  ASSERT_TRUE(plain && withTag);
  // Forty false frames would decode to 40 * 1152 = 46080 samples per channel, more than the 20000
  // compared here, so taking even the first of them for music would show. The seeks below put the
  // frame index to the same test.
  const auto a = readFrames(*plain, 20000);
  const auto b = readFrames(*withTag, 20000);
  EXPECT_EQ(a, b);
  ASSERT_FALSE(withTag->SetPosition(0));
  ASSERT_FALSE(plain->SetPosition(0));
  EXPECT_EQ(withTag->Len(), plain->Len());
  plain->Close();
  withTag->Close();
}

TEST_F(Mp3StreamTest, SeekBeyondTheEndReportsTheEnd) {
  auto s = open(onDisk(cbr()));
  ASSERT_TRUE(s);
  // The song has 441000 samples per channel. Seeking past them succeeds, and it is the next read
  // that reports the end.
  ASSERT_FALSE(s->SetPosition(10'000'000));
  std::vector<float> buf(4096);
  auto r = s->Read(buf);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(Is(r.error(), ErrEOF()));
  s->Close();
}

TEST_F(Mp3StreamTest, ReadsFeedTheAnalyserAtTheirPosition) {
  auto s = open(onDisk(cbr()));
  ASSERT_TRUE(s);
  ASSERT_FALSE(s->SetPosition(44100));
  readFrames(*s, 4096);
  auto [dl, analyser] = s->source();
  ASSERT_NE(analyser, nullptr);
  // The read covers positions 44100 to 48195, so the analyser has data for 46148. Position 1000
  // was skipped by the seek and has none.
  EXPECT_TRUE(analyser->at(44100 + 2048).second);
  EXPECT_FALSE(analyser->at(1000).second);
  s->Close();
}

TEST_F(Mp3StreamTest, GarbageFailsToOpen) {
  tempDir d;
  spit(d / "junk.bin", std::string(100000, 'x'));
  // Calls openStream directly, as open() would count the expected failure as a test failure.
  auto s = openStream(onDisk(d / "junk.bin"), 0);
  EXPECT_FALSE(s.ok());
}

TEST_F(Mp3StreamTest, SharedReaderOnlyReleases) {
  const std::string bytes = slurp(cbr());
  auto dl = arriving(bytes, 0);
  auto first = open(dl);
  ASSERT_TRUE(first);
  auto second = openShared(dl, 0);
  ASSERT_TRUE(second.ok());
  (*second)->Close();
  (*second)->Close();
  EXPECT_EQ(readFrames(*first, 1000).size(), 2000u);  // fetching goes on
  first->Close();
  // Every reference is gone once the fetching thread has let go too.
  for (int i = 0; i < 200 && dl->share(); i++) {
    dl->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto gone = openShared(dl, 0);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().Message(), "player: the song is gone");
}

}  // namespace
}  // namespace vozo::player
