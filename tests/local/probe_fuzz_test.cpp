// Every probe over damaged files: truncated at many lengths and with random
// bytes changed. Run under the sanitizer build, a read out of bounds or any
// other undefined behaviour fails the run; here the probes must only return.
#include <gtest/gtest.h>

#include <random>

#include "audio_fixtures.h"
#include "ffmpeg/libraries.h"
#include "local/duration.h"
#include "local/formats.h"
#include "local/m4a_track.h"

namespace vozo::local {
namespace {

using namespace fixtures;

void probeAll(const std::string& data, int64_t size) {
  bytesReader r(data);
  (void)id3v2Size(r);
  (void)flacDuration(r);
  (void)mp3Duration(r, size);
  (void)wavDuration(r, size);
  (void)wavInfo(r, size);
  if (auto id3 = wavID3(r, size)) {
    std::string body(4096, '\0');
    (void)id3->ReadAt(body, 0);
    (void)id3->ReadAt(body, id3->Size() - 1);
  }
  (void)adtsDuration(r, size);
  (void)adtsPlayable(r);
  (void)oggDuration(r, size);
  (void)m4aTrack(r, size);
  for (size_t i = 0; i + 4 <= data.size() && i < 512; ++i) {
    auto view = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (auto h = parseFrameHeader(view.subspan(i))) {
      (void)followed(view, i, *h);
      (void)countedFrames(view.subspan(i), *h);
    }
  }
}

std::vector<std::pair<std::string, std::string>> fixturesToDamage(const tempDir& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string xing = mp3Frame();
  xing.replace(36, 4, "Xing");
  putBE32(xing, 40, 1);
  putBE32(xing, 44, 1000);
  out.emplace_back("xing", id3v2Tag(128) + xing + mp3Frame());
  std::string vbri = mp3Frame();
  vbri.replace(36, 4, "VBRI");
  out.emplace_back("vbri", vbri + mp3Frame() + "TAG" + std::string(125, ' '));
  out.emplace_back("flac", id3v2Tag(40) + flacHead(44100, 441000));
  std::string info = "INFO" + riffChunk("INAM", "Title") + riffChunk("ICRD", "2019") + riffChunk("ITRK", "3/12");
  out.emplace_back("wav", wavFile(176400, riffChunk("LIST", info) + riffChunk("id3 ", id3v2Tag(30)), 64, 64));
  out.emplace_back("rf64", wavFile(176400, "", 64, 0xFFFFFFFF, "RF64"));
  std::string adts;
  for (int i = 0; i < 20; ++i) adts += adtsFrame(1, 4, 24);
  out.emplace_back("adts", adts);
  for (const char* enc : {"ogg|-c:a libvorbis", "m4a|-c:a aac", "alac.m4a|-c:a alac"}) {
    std::string encoding = enc;
    std::string name = encoding.substr(0, encoding.find('|'));
    auto path = dir / ("f." + name);
    if (ffmpeg("-f lavfi -i sine=duration=0.3:sample_rate=8000 " + encoding.substr(encoding.find('|') + 1) + " \"" +
               path.string() + "\"")) {
      out.emplace_back(name, readBytes(path));
    }
  }
  return out;
}

TEST(ProbeFuzz, TruncatedAndFlippedFilesAreSafe) {
  ffmpeg::fn().av_log_set_level(AV_LOG_QUIET);
  tempDir dir;
  std::mt19937 rng(20240611);
  int variants = 0;
  for (const auto& [name, data] : fixturesToDamage(dir)) {
    SCOPED_TRACE(name);
    // Truncations: every length of the headers, then spread over the rest.
    for (size_t n = 0; n < data.size(); n += (n < 96 ? 1 : std::max<size_t>(1, data.size() / 40))) {
      std::string cut = data.substr(0, n);
      probeAll(cut, static_cast<int64_t>(cut.size()));
      // A size larger than the bytes there, as a file that shrank while read.
      probeAll(cut, static_cast<int64_t>(data.size()));
      ++variants;
    }
    // Random bytes changed, mostly in the headers where the lengths live.
    for (int k = 0; k < 150; ++k) {
      std::string bad = data;
      int flips = 1 + static_cast<int>(rng() % 8);
      for (int f = 0; f < flips; ++f) {
        size_t span = (rng() % 2 == 0) ? std::min<size_t>(bad.size(), 256) : bad.size();
        bad[rng() % span] = static_cast<char>(rng());
      }
      probeAll(bad, static_cast<int64_t>(bad.size()));
      ++variants;
    }
  }
  EXPECT_GT(variants, 1000);
  ffmpeg::fn().av_log_set_level(AV_LOG_INFO);
}

TEST(ProbeFuzz, LengthFieldsAtTheirLimits) {
  ffmpeg::fn().av_log_set_level(AV_LOG_QUIET);
  // Length fields claiming the most they can hold.
  std::string riff = "RIFF\xFF\xFF\xFF\xFFWAVE";
  riff += "LIST\xFF\xFF\xFF\x7F";
  riff += "INFO";
  riff += "INAM\xF0\xFF\xFF\xFF";
  probeAll(riff, static_cast<int64_t>(riff.size()));
  std::string list = "INFO" + std::string("IART\x04\x00\x00\x00", 8) + "abcd";
  list += std::string("INAM\xFF\xFF\xFF\xFF", 8);
  bytesReader r(wavFile(176400, riffChunk("LIST", list), 0, 0xFFFFFFFF));
  EXPECT_EQ(wavInfo(r, r.Size()).artist, "abcd");
  std::string id3("ID3\x04\x00\x10\xFF\xFF\xFF\xFF", 10);
  bytesReader big(id3);
  EXPECT_EQ(id3v2Size(big), 0x0FFFFFFF + 20);
  probeAll(id3, 10);
  std::string adts = adtsFrame(1, 15, 7) + adtsFrame(1, 4, 8191);
  probeAll(adts, static_cast<int64_t>(adts.size()));
  // A negative or huge size never leads a probe past the data.
  probeAll(adts, -1);
  probeAll(adts, int64_t(1) << 62);
  ffmpeg::fn().av_log_set_level(AV_LOG_INFO);
}

}  // namespace
}  // namespace vozo::local
