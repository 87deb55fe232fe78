#include "player/spectrum.h"

#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

namespace vozo::player {
namespace {

std::vector<float> sine(double hz, int rate, int64_t from, int64_t frames) {
  std::vector<float> out;
  for (int64_t i = from; i < from + frames; i++) {
    const float v = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

TEST(SpectrumTest, RingSizeAndBandEdges) {
  EXPECT_EQ(spectrum(44100).slots(), 431u);
  EXPECT_EQ(spectrum(48000).slots(), 469u);
  EXPECT_EQ(spectrum(8000).slots(), 79u);
  EXPECT_EQ(spectrum(1638).slots(), 16u);

  const std::array<int, 25> at44{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 22, 28, 36, 46, 58, 75, 95, 122, 156, 199, 254, 325};
  const std::array<int, 25> at48{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20, 26, 33, 42, 54, 69, 88, 112, 143, 183, 233, 298};
  EXPECT_EQ(spectrum(44100).edges(), at44);
  EXPECT_EQ(spectrum(48000).edges(), at48);
  EXPECT_EQ(spectrum(22050).edges()[24], 511);
}

TEST(SpectrumTest, SinePeaksInItsBandAndSilenceIsZero) {
  spectrum s(44100);
  s.feed(0, sine(1000, 44100, 0, 4096));
  auto [levels, found] = s.at(2048);
  ASSERT_TRUE(found);
  // 1 kHz is bin 23.2 at 44.1 kHz: the band from bin 22 to 28.
  const auto peak = std::max_element(levels.begin(), levels.end()) - levels.begin();
  EXPECT_EQ(peak, 13);
  EXPECT_GT(levels[13], 0.5f);

  spectrum quiet(44100);
  quiet.feed(0, std::vector<float>(2 * 2048, 0.0f));
  auto [zeros, ok] = quiet.at(1500);
  ASSERT_TRUE(ok);
  for (float v : zeros) EXPECT_EQ(v, 0.0f);
}

TEST(SpectrumTest, GatheringRestartsAtTheNextChunkAfterASeek) {
  spectrum s(44100);
  s.feed(0, sine(440, 44100, 0, 5 * 1024));  // chunks 0..4
  EXPECT_TRUE(s.at(4 * 1024).second);
  // A seek to 5000: the frames up to 5120 are left out.
  s.feed(5000, sine(440, 44100, 5000, 100));  // does not reach 5120: nothing gathered
  s.feed(5100, sine(440, 44100, 5100, 1124));  // starts over at its own position
  EXPECT_TRUE(s.at(5120).second);
  EXPECT_FALSE(s.at(6144).second);
  EXPECT_FALSE(s.at(-1).second);
  // After more than a ring's length of newer chunks, an old chunk is gone.
  s.feed(6224, sine(440, 44100, 6224, 431 * 1024));
  EXPECT_FALSE(s.at(5120).second);
}

TEST(SpectrumTest, TransformMatchesADirectSum) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (size_t n : {8u, 512u, 1024u}) {
    std::vector<std::complex<double>> x(n);
    for (auto& v : x) v = {u(rng), u(rng)};
    auto y = x;
    spectrum::fft(y);
    for (size_t k = 0; k < n; k += n / 8) {
      std::complex<double> want = 0;
      for (size_t j = 0; j < n; j++) want += x[j] * std::polar(1.0, -2 * std::numbers::pi * double(j * k) / double(n));
      EXPECT_NEAR(std::abs(y[k] - want), 0, 1e-9);
    }
  }
}

TEST(SpectrumTest, LevelsAreThoseOfTheFullTransform) {
  // The levels of one chunk of noise, at rates whose top bands stay below
  // and pass bin 512, against the 1,024-point transform of the windowed
  // chunk worked out here.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  for (int rate : {44100, 8000}) {
    spectrum s(rate);
    std::vector<float> stereo(2048);
    for (auto& v : stereo) v = u(rng);
    s.feed(0, stereo);
    auto [levels, found] = s.at(0);
    ASSERT_TRUE(found);
    std::vector<std::complex<double>> x(1024);
    for (int i = 0; i < 1024; i++) {
      const float hann = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / 1023));
      x[i] = {static_cast<double>((stereo[2 * i] + stereo[2 * i + 1]) * 0.5f * hann), 0};
    }
    spectrum::fft(x);
    const auto& e = s.edges();
    for (int b = 0; b < kBands; b++) {
      double sum = 0;
      const int hi = std::min(e[b + 1], 1024);
      for (int k = e[b]; k < hi; k++) sum += std::abs(x[k]);
      const double level = (60 + 20 * std::log10((1 + b / 6.0) * (sum / (hi - e[b]) / 256) + 1e-9)) / 52;
      EXPECT_NEAR(levels[b], std::clamp(level, 0.0, 1.0), 1e-6) << rate << " band " << b;
    }
  }
}

}  // namespace
}  // namespace vozo::player
