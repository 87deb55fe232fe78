// The 16 kHz converter: its shape by source rate, constants passing
// unchanged, any split of the input giving the same output, agreement with a
// plain transcription of the filter, and its pass and stop bands.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "speech/internal.h"

namespace vozo::speech::testing {

namespace {

// Feeds the input in pieces of so many frames, not samples, so a cut never falls inside a frame: 7
// stereo frames are 14 samples. Zero channels count as one, or the step would be 0 and the loop
// would not end.
std::vector<float> convert(int rate, int channels, std::span<const float> input, size_t piece) {
  resampler r = *resampler::make(rate, channels);
  std::vector<float> out;
  const size_t step = piece * std::max(channels, 1);
  for (size_t at = 0; at < input.size(); at += step) {
    r.push(out, input.subspan(at, std::min(step, input.size() - at)));
  }
  return out;
}

// The filter as written down, with nothing precomputed and nothing dropped.
std::vector<float> reference(int rate, int channels, std::span<const float> input) {
  const double ratio = rate / 16000.0;
  // In cycles per source sample. At 44100 Hz it is 0.45 / 2.75625, which is 7200 Hz; for sources
  // below 16 kHz it stays at 0.45 of their own rate.
  const double cutoff = 0.45 / std::max(ratio, 1.0);
  // At 44100 Hz, 8 * 2.75625 = 22.05 is rounded up to 23.
  const int half = static_cast<int>(std::ceil(8 * std::max(ratio, 1.0)));
  auto tap = [&](double x) {
    if (std::fabs(x) >= half) return 0.0;
    const double pi = std::numbers::pi;
    // At 0 the quotient would be 0 / 0, so its limit is used.
    const double s = x == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * x) / (pi * x);
    // A Blackman window: 0.42 + 0.5 + 0.08 = 1 in the middle and 0.42 - 0.5 + 0.08 = 0 at the
    // edges.
    return s * (0.42 - 0.5 * std::cos(pi * (x / half + 1)) + 0.08 * std::cos(2 * pi * (x / half + 1)));
  };
  const int ch = std::max(channels, 1);
  std::vector<double> mono;
  for (size_t f = 0; f + ch <= input.size(); f += ch) {
    double s = 0;
    for (int c = 0; c < ch; c++) s += input[f + c];
    mono.push_back(s / ch);
  }
  std::vector<float> out;
  for (double pos = 0;; pos += ratio) {
    const int64_t c = static_cast<int64_t>(std::floor(pos));
    // An output is made only when all the source frames it needs have arrived, so the last few are
    // held back.
    if (c + half >= static_cast<int64_t>(mono.size())) break;
    double sum = 0, total = 0;
    for (int64_t j = c - half + 1; j <= c + half; j++) {
      const double w = tap(pos - static_cast<double>(j));
      // Frames before the start count as silence, yet their weights still enter the total. That
      // makes the first outputs too quiet instead of scaling them up.
      if (j >= 0) sum += w * mono[j];
      total += w;
    }
    out.push_back(static_cast<float>(sum / total));
  }
  return out;
}

std::vector<float> sine(int rate, int channels, double hz, double seconds, double amplitude = 0.5) {
  const size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<float> out(frames * channels);
  for (size_t f = 0; f < frames; f++) {
    const float v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * f / rate));
    // All channels carry the same value, so mixing down to mono keeps the level.
    for (int c = 0; c < channels; c++) out[f * channels + c] = v;
  }
  return out;
}

double rms(std::span<const float> s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return std::sqrt(sum / s.size());
}

}  // namespace

TEST(Resampler, ShapeFollowsTheSourceRate) {
  struct Case {
    int rate, channels;
    double ratio;
    int half;
    double cutoff;
    int readAs;
  };
  // At 8000 Hz the ratio is 0.5, but half and cutoff are those of 16000 Hz, because the filter is
  // not narrowed below a ratio of 1.
  const Case cases[] = {
      {44100, 2, 2.75625, 23, 0.45 / 2.75625, 2},
      {16000, 1, 1, 8, 0.45, 1},
      {8000, 1, 0.5, 8, 0.45, 1},
      {48000, 0, 3, 24, 0.15, 1},  // no channels reads as mono
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Result<resampler> r = resampler::make(c.rate, c.channels);
    ASSERT_TRUE(r.ok());
    EXPECT_DOUBLE_EQ(r->ratio(), c.ratio);
    EXPECT_EQ(r->half(), c.half);
    EXPECT_NEAR(r->cutoff(), c.cutoff, 1e-12);
    EXPECT_EQ(r->channels(), c.readAs);
  }
  for (int bad : {0, -44100}) EXPECT_FALSE(resampler::make(bad, 2).ok()) << bad;
}

TEST(Resampler, ConstantPassesUnchangedAfterTheFirstOutputs) {
  for (int rate : {44100, 16000, 8000, 48000}) {
    SCOPED_TRACE(rate);
    const std::vector<float> in(static_cast<size_t>(rate) * 2 * 2, 0.3f);
    const std::vector<float> out = convert(rate, 2, in, 4096);
    ASSERT_GT(out.size(), 30000u);
    // 8 kHz makes two outputs for every input.
    if (rate == 8000) {
      // The filter reaches 8 source frames ahead, which holds back 16 outputs at this rate: 31984
      // instead of 32000.
      EXPECT_NEAR(static_cast<double>(out.size()), 32000, 20);
    }
    EXPECT_LT(out[0], 0.3f - 0.01f);  // the silence before the start
    // By output 40 the filter has left the silence at each of these rates; at 8000 Hz, the
    // slowest, this takes 14 outputs.
    for (size_t i = 40; i < out.size(); i++) ASSERT_NEAR(out[i], 0.3f, 1e-6) << i;
  }
}

TEST(Resampler, AnySplitOfTheInputGivesTheSameOutput) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  std::vector<float> in(44100 * 2 * 3);
  for (float& v : in) v = noise(gen);
  const std::vector<float> whole = convert(44100, 2, in, in.size());
  // The comparison is exact, so the arithmetic must not depend on where a push ends, even with one
  // frame at a time.
  for (size_t piece : {1, 7, 8192}) EXPECT_EQ(convert(44100, 2, in, piece), whole) << piece;
}

TEST(Resampler, MatchesThePlainFilter) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> noise(-1, 1);
  // Rates with few phases, many phases, and more than are tabled.
  for (int rate : {44100, 22050, 8000, 16000, 44101}) {
    // Reduced against 16000, 44100 gives 160 phases, 22050 gives 320, 8000 gives 2 and 16000 gives
    // 1, while 44101 shares no factor and gives 16000.
    SCOPED_TRACE(rate);
    std::vector<float> in(static_cast<size_t>(rate) * 2);
    for (float& v : in) v = noise(gen);
    const std::vector<float> want = reference(rate, 2, in);
    const std::vector<float> got = convert(rate, 2, in, 8192);
    // Equal counts show that both stop at the same source frame.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) ASSERT_NEAR(got[i], want[i], 1e-6) << i;
  }
}

TEST(Resampler, KeepsSpeechAndStopsWhatSixteenKilohertzCannotHold) {
  const std::vector<float> low = sine(44100, 2, 1000, 2);
  const std::vector<float> lowOut = convert(44100, 2, low, 8192);
  const double inLevel = rms(std::span<const float>(low).subspan(0, low.size()));
  // Leaves out the first 100 outputs, 6.25 ms, where the filter still reaches into the silence.
  const double outLevel = rms(std::span<const float>(lowOut).subspan(100));
  EXPECT_NEAR(20 * std::log10(outLevel / inLevel), 0, 0.1);

  // 12000 Hz lies above the 8000 Hz that the output can hold; unfiltered it would come back as a
  // tone at 4000 Hz.
  const std::vector<float> high = sine(44100, 2, 12000, 2);
  const std::vector<float> highOut = convert(44100, 2, high, 8192);
  // -70 dB leaves less than about 1/3000 of the amplitude.
  EXPECT_LT(20 * std::log10(rms(std::span<const float>(highOut).subspan(100)) / rms(high)), -70);
}

}  // namespace vozo::speech::testing
