/*
 * Converts interleaved audio of any positive rate to 16 kHz mono with a windowed-sinc low-pass
 * filter. make works out the filter for the rate, and push mixes each block down, appends it to a
 * history and emits the outputs whose neighbours have all arrived. The history and the output
 * counter carry over between calls, so one stream's blocks go to one object in order.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "music/format.h"
#include "speech/internal.h"

namespace vozo::speech {

namespace {

constexpr int64_t kOutRate = 16000;
// Above this many phases the weights are computed for every output instead.
constexpr int64_t kMostPhases = 4096;

}  // namespace

Result<resampler> resampler::make(int rate, int channels) {
  if (rate <= 0) return Errorf("speech: the audio has no sample rate (%d)", rate);
  resampler r;
  r.channels_ = std::max(channels, 1);
  r.ratio_ = static_cast<double>(rate) / kOutRate;
  const double wide = std::max(r.ratio_, 1.0);
  // In cycles per input sample. For 48000 Hz `wide` is 3, so the cutoff is 0.15, or 7200 Hz, under
  // the 8000 Hz an output at 16 kHz can carry, and the filter reaches 24 samples each way.
  r.cutoff_ = 0.45 / wide;
  r.half_ = static_cast<int>(std::ceil(8 * wide));
  // Output k sits at input position k * rate / 16000: the fraction repeats
  // every `phases_` outputs, and so do the weights.
  const int64_t g = std::gcd(static_cast<int64_t>(rate), kOutRate);
  // For 44100 Hz the common divisor is 100, giving 441 and 160 phases.
  r.num_ = rate / g;
  r.phases_ = static_cast<int>(kOutRate / g);
  if (r.phases_ <= kMostPhases) {
    const int width = 2 * r.half_;
    r.table_.resize(static_cast<size_t>(r.phases_) * width);
    r.sums_.resize(r.phases_);
    for (int ph = 0; ph < r.phases_; ph++) {
      const double frac = static_cast<double>(ph) / r.phases_;
      double total = 0;
      for (int m = 0; m < width; m++) {
        // j = c - half + 1 + m, so pos - j = frac + half - 1 - m.
        const double w = r.tap(frac + r.half_ - 1 - m);
        r.table_[static_cast<size_t>(ph) * width + m] = w;
        total += w;
      }
      r.sums_[ph] = total;
    }
  }
  return r;
}

// A sinc under a Blackman window, which is 1 at the centre and falls to 0 at half_. At x = 0 the
// quotient is undefined, so its limit is used.
double resampler::tap(double x) const {
  if (std::fabs(x) >= half_) return 0;
  constexpr double pi = std::numbers::pi;
  const double sinc = x == 0 ? 2 * cutoff_ : std::sin(2 * pi * cutoff_ * x) / (pi * x);
  const double t = x / half_ + 1;
  return sinc * (0.42 - 0.5 * std::cos(pi * t) + 0.08 * std::cos(2 * pi * t));
}

void resampler::push(std::vector<float>& out, std::span<const float> input) {
  const size_t frames = input.size() / channels_;
  const size_t before = history_.size();
  history_.resize(before + frames);
  float* mono = history_.data() + before;
  if (channels_ == 1) {
    std::copy_n(input.data(), frames, mono);
  } else {
    const float scale = 1.0f / channels_;
    const float* in = input.data();
    for (size_t f = 0; f < frames; f++, in += channels_) {
      float s = 0;
      for (int c = 0; c < channels_; c++) s += in[c];
      mono[f] = s * scale;
    }
  }

  const int width = 2 * half_;
  const int64_t end = base_ + static_cast<int64_t>(history_.size());
  const float* h = history_.data();
  for (;;) {
    const int64_t at = k_ * num_;
    const int64_t c = at / phases_;
    // The last input needed is c + half_; if it has not arrived, this output waits for the next
    // push.
    if (c + half_ >= end) break;
    const int ph = static_cast<int>(at % phases_);
    const int64_t first = c - half_ + 1;
    double sum = 0;
    double total = 0;
    if (!table_.empty()) {
      const double* w = table_.data() + static_cast<size_t>(ph) * width;
      if (first >= base_) {
        const float* x = h + (first - base_);
        for (int m = 0; m < width; m++) sum += w[m] * x[m];
      } else {
        for (int m = 0; m < width; m++) {
          // Inputs before the stream's start count as silence.
          if (first + m >= base_) sum += w[m] * h[first + m - base_];
        }
      }
      total = sums_[ph];
    } else {
      const double pos = static_cast<double>(at) / phases_;
      for (int m = 0; m < width; m++) {
        const int64_t j = first + m;
        const double w = tap(pos - static_cast<double>(j));
        if (j >= base_) sum += w * h[j - base_];
        total += w;
      }
    }
    // Dividing by the weights' sum keeps a steady level unchanged in every phase.
    out.push_back(static_cast<float>(sum / total));
    k_++;
  }

  // Keep only what the next output still needs, moved to the buffer's front.
  const int64_t next = (k_ * num_) / phases_;
  const int64_t drop = next - half_ - base_;
  if (drop > 0) {
    const size_t n = std::min(static_cast<size_t>(drop), history_.size());
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(n));
    // base_ is the stream index of history_[0], so it moves with each erase.
    base_ += static_cast<int64_t>(n);
  }
}

}  // namespace vozo::speech
