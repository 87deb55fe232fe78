/*
 * Builds small WAV files in memory, opens them as streams and checks samples, lengths and error
 * texts. The helpers stack up: le writes numbers, chunk wraps a body, fmtBody fills the format and
 * wav joins the parts into a file. openBytes then serves the bytes either as a finished file or as
 * a download still arriving, which matters because a length can depend on the announced size. A
 * stream that opened has to be closed by the test.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "player/wav_format.h"

namespace vozo::player {
namespace {

using namespace testing;

// Writes the lowest byte first, as WAV requires: le(0x8000, 2) gives 00 80. Higher bytes that
// don't fit are dropped.
std::string le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The size field leaves out the pad byte that brings an odd body to an even length: "abc" is
// stored with size 3 but takes four bytes.
std::string chunk(const std::string& id, const std::string& body) {
  std::string s = id + le(body.size(), 4) + body;
  if (body.size() % 2) s += '\0';
  return s;
}

// An align of 0 means the right frame size for the format, such as 6 * 2 = 12 bytes for six 16-bit
// channels. Another value is written as it is, so that a header can contradict itself.
std::string fmtBody(int tag, int channels, int rate, int bits, int align = 0) {
  if (align == 0) align = channels * ((bits + 7) / 8);
  return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(static_cast<uint64_t>(rate) * align, 4) + le(align, 2) +
         le(bits, 2);
}

std::string wav(const std::string& fmt, const std::string& samples, const std::string& before = "",
                const std::string& after = "") {
  const std::string body = "WAVE" + before + chunk("fmt ", fmt) + chunk("data", samples) + after;
  return "RIFF" + le(body.size(), 4) + body;
}

// Holds either a stream or the error that prevented it, never both.
struct Opened {
  std::unique_ptr<stream> s;
  Error err;
};

// A negative announced size is passed on as 0, which stands for a size not known. If opening fails
// no stream has taken the download over, so it is closed here.
Opened openBytes(const std::string& bytes, int64_t announced = -1, bool complete = true) {
  tempDir d;
  std::shared_ptr<download> dl;
  if (complete) {
    spit(d / "a.wav", bytes);
    dl = onDisk(d / "a.wav");
  } else {
    dl = arriving(bytes, announced < 0 ? 0 : announced);
  }
  auto s = openStream(dl, 0);
  if (!s.ok()) {
    dl->Close();
    return {nullptr, s.error()};
  }
  return {std::move(*s), {}};
}

// Integer samples are divided by half their range. 8-bit samples are unsigned with 0x80 as
// silence, so 0xFF gives (255 - 128) / 128. The wider ones are signed: 0xFFFFFF in 24 bits is -1
// and gives -1/8388608.
TEST(WavStreamTest, SamplesHaveTheRightSignAndScale) {
  struct Case {
    const char* name;
    int tag, bits;
    std::string bytes;  // three mono samples
    float want[3];
  } cases[] = {
      {"8-bit", 1, 8, std::string("\x00\x80\xFF", 3), {-1.0f, 0.0f, 127.0f / 128}},
      {"16-bit", 1, 16, le(0x8000, 2) + le(0, 2) + le(0x7FFF, 2), {-1.0f, 0.0f, 32767.0f / 32768}},
      {"24-bit", 1, 24, le(0x800000, 3) + le(0xFFFFFF, 3) + le(0x400000, 3), {-1.0f, -1.0f / 8388608, 0.5f}},
      {"32-bit", 1, 32, le(0x80000000u, 4) + le(0, 4) + le(0x40000000, 4), {-1.0f, 0.0f, 0.5f}},
      {"float", 3, 32, [] {
         std::string s;
         for (float f : {-0.25f, 0.0f, 0.75f}) s += std::string(reinterpret_cast<const char*>(&f), 4);
         return s;
       }(), {-0.25f, 0.0f, 0.75f}},
      {"double", 3, 64, [] {
         std::string s;
         for (double f : {-0.5, 0.125, 1.0}) s += std::string(reinterpret_cast<const char*>(&f), 8);
         return s;
       }(), {-0.5f, 0.125f, 1.0f}},
  };
  for (const auto& c : cases) {
    auto o = openBytes(wav(fmtBody(c.tag, 1, 8000, c.bits), c.bytes));
    ASSERT_TRUE(o.s) << c.name << ": " << o.err.Message();
    EXPECT_EQ(o.s->Len(), 3) << c.name;
    EXPECT_EQ(o.s->SampleRate(), 8000);
    const auto all = decodeAll(*o.s);
    // Three mono frames come out as six values, since each sample is played on both sides.
    ASSERT_EQ(all.size(), 6u) << c.name;
    for (int i = 0; i < 3; i++) {
      EXPECT_FLOAT_EQ(all[2 * i], c.want[i]) << c.name << " " << i;
      EXPECT_FLOAT_EQ(all[2 * i + 1], c.want[i]) << c.name << " mono on both sides";
    }
    o.s->Close();
  }
}

TEST(WavStreamTest, LengthsAndChunks) {
  const std::string fmt = fmtBody(1, 2, 44100, 16);
  // Two channels of 16 bits make 4 bytes a frame.
  const std::string pcm(400, '\x01');  // 100 frames
  // An odd chunk before the format, a LIST chunk after the data.
  auto o = openBytes(wav(fmt, pcm, chunk("junk", "abc"), chunk("LIST", std::string(64, 'x'))));
  ASSERT_TRUE(o.s) << o.err.Message();
  EXPECT_EQ(o.s->Len(), 100);
  EXPECT_EQ(decodeAll(*o.s).size(), 200u);  // the LIST chunk is not played
  // Seeking past the end is no error; the next read simply reports the end.
  ASSERT_FALSE(o.s->SetPosition(1000));     // clamped to the end
  std::vector<float> buf(16);
  EXPECT_TRUE(Is(o.s->Read(buf).error(), ErrEOF()));
  o.s->Close();

  // RF64: the data size comes from ds64.
  const std::string ds64 = chunk("ds64", le(0, 8) + le(400, 8) + le(0, 8) + le(0, 4));
  std::string body = "WAVE" + ds64 + chunk("fmt ", fmt) + "data" + le(0xFFFFFFFF, 4) + pcm + std::string(40, '\x02');
  auto rf = openBytes("RF64" + le(0xFFFFFFFF, 4) + body);
  ASSERT_TRUE(rf.s) << rf.err.Message();
  EXPECT_EQ(rf.s->Len(), 100);
  rf.s->Close();

  // A data size of 0: from the announced size, else unknown.
  const std::string growing = "RIFF" + le(0, 4) + "WAVE" + chunk("fmt ", fmt) + "data" + le(0, 4) + pcm;
  auto sized = openBytes(growing, static_cast<int64_t>(growing.size()), false);
  ASSERT_TRUE(sized.s);
  EXPECT_EQ(sized.s->Len(), 100);
  sized.s->Close();
  auto unknown = openBytes(growing, 0, false);
  ASSERT_TRUE(unknown.s);
  EXPECT_EQ(unknown.s->Len(), -1);
  EXPECT_EQ(decodeAll(*unknown.s).size(), 200u);  // plays until the download ends
  unknown.s->Close();
}

TEST(WavStreamTest, HeaderErrors) {
  // An extensible format carries its real tag in the first two bytes of the trailing identifier.
  // Here that tag is 2, which is refused; the variant below has 3 with 32 bits, which is accepted
  // as floating point.
  std::string extensibleOther = fmtBody(0xFFFE, 2, 44100, 16) + le(22, 2) + le(16, 2) + le(3, 4) + le(2, 2) +
                                std::string(14, '\0');
  std::string extensibleFloat = fmtBody(0xFFFE, 2, 44100, 32) + le(22, 2) + le(32, 2) + le(3, 4) + le(3, 2) +
                                std::string(14, '\0');
  // An empty text means that the file must open. Among the rows, floating point with 16 bits is
  // refused, a frame size of 2 contradicts two 16-bit channels, and 768000 Hz is the highest rate
  // taken.
  struct Case {
    std::string bytes;
    const char* want;
  } cases[] = {
      {"RIFF" + le(100, 4) + "WAVE" + chunk("data", "abcd"), "wav: no format before the data"},
      {wav(std::string(12, '\0'), "abcd"), "wav: short format"},
      {wav(fmtBody(2, 2, 44100, 16), "abcd"), "wav: only PCM and floating point are supported"},
      {wav(fmtBody(3, 2, 44100, 16), "abcd"), "wav: only PCM and floating point are supported"},
      {wav(extensibleOther, "abcd"), "wav: only PCM and floating point are supported"},
      {wav(fmtBody(1, 2, 44100, 16, 2), "abcd"), "wav: bad format"},
      {wav(fmtBody(1, 0, 44100, 16), "abcd"), "wav: bad format"},
      {"RIFF" + le(100, 4) + "WAVE" + "fmt " + le(16, 4) + "ab", ErrUnexpectedEOF().Message().c_str()},
      {wav(extensibleFloat, std::string(8, '\0')), ""},
      // Rates beyond any real device would size buffers from a few bytes.
      {wav(fmtBody(1, 2, 768000, 16), "abcd"), ""},
      {wav(fmtBody(1, 2, 768001, 16), "abcd"), "wav: sample rate 768001 Hz is out of range"},
      {wav(fmtBody(1, 2, 214748364, 16), "abcd"), "wav: sample rate 214748364 Hz is out of range"},
      {wav(fmtBody(1, 2, 300000000, 16), "abcd"), "wav: sample rate 300000000 Hz is out of range"},
  };
  for (const auto& c : cases) {
    auto o = openBytes(c.bytes);
    EXPECT_EQ(o.err.Message(), c.want);
    if (o.s) o.s->Close();
  }
  // The sniffer never sends such a file here, but the parser still says so.
  tempDir d;
  spit(d / "x", "RIFF" + le(4, 4) + "WAVX" + std::string(8, '\0'));
  auto dl = onDisk(d / "x");
  EXPECT_EQ(wavHeader(*dl).error().Message(), "wav: not a WAV file");
  dl->Close();
}

TEST(WavStreamTest, MoreChannelsFoldDownToStereo) {
  // 5.1 in the usual order with sound on the front left and centre only.
  std::string pcm;
  for (int i = 0; i < 10; i++) {
    // Each line of six values is one frame. 8192 / 32768 is 0.25, the level of the two channels
    // that sound.
    for (int16_t v : {int16_t{8192}, int16_t{0}, int16_t{8192}, int16_t{0}, int16_t{0}, int16_t{0}}) pcm += le(static_cast<uint16_t>(v), 2);
  }
  auto o = openBytes(wav(fmtBody(1, 6, 48000, 16), pcm));
  ASSERT_TRUE(o.s) << o.err.Message();
  const auto all = decodeAll(*o.s);
  ASSERT_EQ(all.size(), 20u);
  // The right side gets the centre alone while the left gets the centre and its own channel, so
  // left must be louder. It still may not exceed 0.25, the level of the inputs.
  EXPECT_GT(all[0], all[1]);      // the front left stays on the left
  EXPECT_GT(all[1], 0.05f);       // the centre is on both sides
  EXPECT_LT(all[0], 0.25f + 1e-6);  // scaled so that nothing can clip
  o.s->Close();
}

}  // namespace
}  // namespace vozo::player
