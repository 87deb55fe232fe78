#include <cmath>
#include <future>

#include <gtest/gtest.h>

#include "audio_fixtures.h"

namespace vozo::player {
namespace {

using namespace testing;

fs::path adts() { return fixture("song.aac", noise(10) + " -c:a aac -b:a 128k -f adts"); }
fs::path ogg() { return fixture("song.ogg", noise(10) + " -c:a libvorbis -q:a 3"); }
fs::path flac() { return fixture("song.flac", noise(10) + " -c:a flac"); }
fs::path m4a() { return fixture("song.m4a", noise(10) + " -c:a aac -b:a 128k"); }
fs::path monoM4a() { return fixture("mono.m4a", noise(3, 44100, 1) + " -c:a aac -b:a 64k"); }
fs::path monoFlac() { return fixture("mono.flac", noise(3, 44100, 1) + " -c:a flac"); }
fs::path monoOgg() { return fixture("mono.ogg", noise(3, 44100, 1) + " -c:a libvorbis"); }
// Surround files with sound on one channel only, to see where it lands.
fs::path surroundFlac() {
  return fixture("surround.flac", noise(3, 44100, 0) +
                                      " -af 'pan=5.1|FL=c0|FR=0*c0|FC=0*c0|LFE=0*c0|BL=0*c0|BR=0*c0' -c:a flac");
}
// Quad with sound on the back left only, made from a WAV that names its
// speakers, so nothing is remixed on the way into Vorbis.
fs::path quadOgg() {
  const fs::path wav = fs::temp_directory_path() / ("vozo-quad-" + std::to_string(::getpid()) + ".wav");
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string pcm;
  uint32_t seed = 7;
  for (int i = 0; i < 44100; i++) {
    seed = seed * 1664525 + 1013904223;
    const auto v = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768) / 4;
    pcm += le(0, 2) + le(0, 2) + le(static_cast<uint16_t>(v), 2) + le(0, 2);
  }
  const std::string fmt = le(0xFFFE, 2) + le(4, 2) + le(44100, 4) + le(44100 * 8, 4) + le(8, 2) + le(16, 2) +
                          le(22, 2) + le(16, 2) + le(0x33, 4) + le(1, 2) +
                          std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  const std::string body = "WAVE" + std::string("fmt ") + le(static_cast<uint32_t>(fmt.size()), 4) + fmt + "data" +
                           le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
  spit(wav, "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body);
  auto out = fixture("quad.ogg", "-i '" + wav.string() + "' -c:a libvorbis");
  fs::remove(wav);
  return out;
}

std::unique_ptr<stream> open(std::shared_ptr<download> dl, int64_t durationMs = 0) {
  auto s = openStream(std::move(dl), durationMs);
  EXPECT_TRUE(s.ok()) << s.error().Message();
  return s.ok() ? std::move(*s) : nullptr;
}

double energy(const std::vector<float>& v, int side) {
  double e = 0;
  for (size_t i = static_cast<size_t>(side); i < v.size(); i += 2) e += static_cast<double>(v[i]) * v[i];
  return e;
}

// A whole decode of a file complete on disk, and 4,096 frames read after a
// seek to `target` in a second stream over it.
std::pair<std::vector<float>, std::vector<float>> seekAndRead(const fs::path& file, int64_t target) {
  auto full = open(onDisk(file));
  if (!full) return {};
  auto all = decodeAll(*full);
  full->Close();
  auto s = open(onDisk(file));
  if (!s) return {};
  EXPECT_FALSE(s->SetPosition(target)) << file;
  auto part = readFrames(*s, 4096);
  s->Close();
  return {std::move(all), std::move(part)};
}

TEST(DecodedStreamsTest, LengthsOfCompleteFiles) {
  struct Case {
    fs::path file;
    int64_t want;
    int64_t tolerance;
  } cases[] = {
      {flac(), 441000, 0},
      {ogg(), 441000, 0},
      {m4a(), 441000, 0},
      // ADTS counts 1,024 frames for every frame, the encoder's priming included.
      {adts(), 441000, 2048},
  };
  for (const auto& c : cases) {
    auto s = open(onDisk(c.file));
    ASSERT_TRUE(s) << c.file;
    EXPECT_EQ(s->SampleRate(), 44100);
    EXPECT_EQ(s->Channels(), 2);
    EXPECT_NEAR(static_cast<double>(s->Len()), static_cast<double>(c.want), static_cast<double>(c.tolerance))
        << c.file;
    if (c.file == adts()) {
      EXPECT_EQ(s->Len() % 1024, 0);
    }
    const auto all = decodeAll(*s);
    EXPECT_NEAR(static_cast<double>(all.size() / 2), static_cast<double>(s->Len()), 1024) << c.file;
    s->Close();
  }
}

TEST(DecodedStreamsTest, SeeksLandOnTheTarget) {
  struct Case {
    fs::path file;
    int64_t target;
    int64_t tolerance;
  } cases[] = {
      // Frame 5000 of ADTS: restart at ADTS frame 3 and drop 1,928 frames.
      {adts(), 5000, 0},
      {adts(), 1500, 0},
      {adts(), 300000, 0},
      {flac(), 123457, 0},
      {m4a(), 200000, 0},
      // Within one granule page.
      {ogg(), 300001, 0},
  };
  for (const auto& c : cases) {
    const auto [all, part] = seekAndRead(c.file, c.target);
    ASSERT_EQ(part.size(), 8192u) << c.file;
    EXPECT_LE(std::abs(bestShift(all, part, c.target, 4096)), c.tolerance) << c.file << " " << c.target;
  }
}

TEST(DecodedStreamsTest, SeeksGiveTheSamplesOfAPlainDecode) {
  // Without noise substitution, whose random noise differs from decode to
  // decode, AAC decodes the same samples wherever it starts, as long as it
  // is given the frame before (its frames overlap).
  const auto exactAdts = fixture("exact.aac", noise(10) + " -c:a aac -aac_pns 0 -b:a 128k -f adts");
  const auto exactM4a = fixture("exact.m4a", noise(10) + " -c:a aac -aac_pns 0 -b:a 128k");
  struct Case {
    fs::path file;
    int64_t target;
  } cases[] = {{exactAdts, 5000}, {exactM4a, 200000}, {exactM4a, 1000}, {flac(), 123457}};
  for (const auto& c : cases) {
    const auto [all, part] = seekAndRead(c.file, c.target);
    ASSERT_EQ(part.size(), 8192u) << c.file;
    float worst = 0;
    for (size_t i = 0; i < part.size(); i++)
      worst = std::max(worst, std::abs(part[i] - all[static_cast<size_t>(c.target) * 2 + i]));
    EXPECT_LT(worst, 1e-4f) << c.file << " " << c.target;
  }
}

TEST(DecodedStreamsTest, AdtsWhileArrivingAndWithATrailingTag) {
  const std::string bytes = slurp(adts());
  auto held = arrivingHeld(bytes, 0);
  auto s = open(held.dl, 10000);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Len(), 441000);  // the duration's estimate until the scan ends
  held.release->store(true);
  const auto all = decodeAll(*s);
  EXPECT_EQ(s->Len(), static_cast<int64_t>(all.size() / 2));  // exact now
  s->Close();

  tempDir d;
  spit(d / "tagged.aac", bytes + "TAG" + std::string(125, ' '));
  auto tagged = open(onDisk(d / "tagged.aac"));
  ASSERT_TRUE(tagged);
  EXPECT_EQ(decodeAll(*tagged).size(), all.size());
  tagged->Close();
}

TEST(DecodedStreamsTest, OggWhileArrivingLearnsItsLengthAtTheFirstSeek) {
  const std::string bytes = slurp(ogg());
  auto held = arrivingHeld(bytes, 0);
  auto s = open(held.dl);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Len(), -1);
  EXPECT_EQ(readFrames(*s, 1000).size(), 2000u);
  auto seek = std::async(std::launch::async, [&] { return s->SetPosition(44100); });
  EXPECT_EQ(seek.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);  // waits for the whole song
  held.release->store(true);
  ASSERT_FALSE(seek.get());
  EXPECT_EQ(s->Len(), 441000);
  EXPECT_EQ(readFrames(*s, 1000).size(), 2000u);
  s->Close();
}

TEST(DecodedStreamsTest, FlacWhileArrivingSeeksWithTheBytesUpToItsTarget) {
  const std::string bytes = slurp(flac());
  auto full = open(onDisk(flac()));
  ASSERT_TRUE(full);
  const auto all = decodeAll(*full);
  full->Close();
  for (int64_t announced : {int64_t{0}, static_cast<int64_t>(bytes.size())}) {
    // The last 40 % of the song waits until released.
    auto held = arrivingHeld(bytes, announced, bytes.size() * 2 / 5);
    auto s = open(held.dl);
    ASSERT_TRUE(s);
    auto near = std::async(std::launch::async, [&] { return s->SetPosition(123457); });
    ASSERT_EQ(near.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "waited for the rest";
    ASSERT_FALSE(near.get()) << announced;
    auto part = readFrames(*s, 4096);
    ASSERT_EQ(part.size(), 8192u);
    EXPECT_EQ(bestShift(all, part, 123457, 4096), 0) << announced;

    // Beyond the bytes there, the seek waits for them and lands exactly.
    auto far = std::async(std::launch::async, [&] { return s->SetPosition(400000); });
    EXPECT_EQ(far.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    held.release->store(true);
    ASSERT_FALSE(far.get()) << announced;
    const auto rest = decodeAll(*s);
    EXPECT_EQ(rest.size() / 2, 41000u) << announced;
    EXPECT_EQ(bestShift(all, std::vector<float>(rest.begin(), rest.begin() + 8192), 400000, 4096), 0) << announced;
    s->Close();
  }
}

TEST(DecodedStreamsTest, EveryLayoutPlaysOnTwoChannels) {
  for (const auto& file : {monoM4a(), monoFlac(), monoOgg()}) {
    auto s = open(onDisk(file));
    ASSERT_TRUE(s) << file;
    const auto all = readFrames(*s, 20000);
    ASSERT_EQ(all.size(), 40000u) << file;
    for (size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << file;
    EXPECT_GT(energy(all, 0), 1.0) << file;
    s->Close();
  }
  // Sound on the front left of 5.1, and on the back left of quad Ogg
  // (which the Vorbis order puts third): both stay on the left.
  for (const auto& file : {surroundFlac(), quadOgg()}) {
    auto s = open(onDisk(file));
    ASSERT_TRUE(s) << file;
    const auto all = readFrames(*s, 20000);
    ASSERT_EQ(all.size(), 40000u) << file;
    EXPECT_GT(energy(all, 0), 1.0) << file;
    EXPECT_LT(energy(all, 1), energy(all, 0) * 1e-4) << file;
    s->Close();
  }
}

TEST(DecodedStreamsTest, SniffingLooksPastAnId3TagOnlyForSomeFormats) {
  std::string tag = "ID3" + std::string("\x04\x00\x00\x00\x00\x00\x10", 7) + std::string(16, 'x');
  tempDir d;
  for (const auto& file : {ogg(), flac(), adts()}) {
    spit(d / "t", tag + slurp(file));
    auto s = open(onDisk(d / "t"));
    ASSERT_TRUE(s) << file;
    EXPECT_EQ(readFrames(*s, 1000).size(), 2000u) << file;
    s->Close();
  }
  struct Case {
    std::string bytes;
    const char* want;
  } cases[] = {
      // A tag before "ftyp" or "RIFF" is not looked past: such a file goes to MP3.
      {tag + slurp(m4a()), "mp3: no MPEG audio frame found"},
      {tag + "RIFF" + std::string(4, '\0') + "WAVE" + std::string(64, '\0'), "mp3: no MPEG audio frame found"},
      // ADTS except for a frame length below 7.
      {std::string("\xFF\xF1\x50\x80\x00\x1F\xFC", 7) + std::string(64, '\0'), "mp3: no MPEG audio frame found"},
      {std::string("\xFF\xF1\x50\x80\x01\x1F\xFC", 7) + std::string(64, '\0'), ""},
  };
  for (const auto& c : cases) {
    spit(d / "c", c.bytes);
    auto dl = onDisk(d / "c");
    auto s = openStream(dl, 0);
    EXPECT_EQ(s.ok() ? "" : s.error().Message(), c.want);
    if (s.ok()) {
      (*s)->Close();
    } else {
      dl->Close();
    }
  }
}

}  // namespace
}  // namespace vozo::player

