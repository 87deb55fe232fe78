#include "player/spectrum.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "player/ranges.h"

namespace vozo::player {

namespace {

struct tables {
  std::array<uint16_t, kChunk> rev{};
  std::array<std::complex<double>, kChunk / 2> twiddle{};
  std::array<float, kChunk> hann{};
};

const tables& shared() {
  static const tables t = [] {
    tables t;
    for (int i = 0; i < kChunk; i++) {
      int r = 0;
      for (int b = 0; b < 10; b++) r |= ((i >> b) & 1) << (9 - b);
      t.rev[i] = static_cast<uint16_t>(r);
      t.hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kChunk - 1)));
    }
    for (int k = 0; k < kChunk / 2; k++) t.twiddle[k] = std::polar(1.0, -2 * std::numbers::pi * k / kChunk);
    return t;
  }();
  return t;
}

}  // namespace

spectrum::spectrum(int rate) : rate_(rate) {
  // Ten seconds of chunks; the streams hold rates to their range, and the
  // product is taken wide anyway.
  ring_.resize(static_cast<size_t>(std::max<int64_t>(16, std::clamp<int64_t>(rate, 0, kMaxSampleRate) * 10 / kChunk + 1)));
  const double lo = std::log(40.0), hi = std::log(14000.0);
  for (int i = 0; i <= kBands; i++) {
    const double f = std::exp(lo + i * (hi - lo) / kBands);
    int e = rate > 0 ? static_cast<int>(kChunk * f / rate) : 1;
    edges_[i] = std::clamp(e, 1, kChunk / 2 - 1);
  }
  for (int i = 1; i <= kBands; i++) edges_[i] = std::max(edges_[i], edges_[i - 1] + 1);
  acc_.reserve(kChunk);
  work_.resize(kChunk);
  shared();
}

void spectrum::feed(int64_t pos, std::span<const float> samples) {
  size_t from = 0;
  const int64_t frames = static_cast<int64_t>(samples.size() / 2);
  if (accAt_ < 0 || pos != accAt_ + static_cast<int64_t>(acc_.size())) {
    acc_.clear();
    const int64_t s = (kChunk - pos % kChunk) % kChunk;
    if (frames <= s) {
      accAt_ = -1;
      return;
    }
    accAt_ = pos + s;
    from = static_cast<size_t>(s) * 2;
  }
  for (size_t i = from; i + 1 < samples.size(); i += 2) {
    acc_.push_back((samples[i] + samples[i + 1]) * 0.5f);
    if (acc_.size() == kChunk) {
      analyze(accAt_ / kChunk);
      accAt_ += kChunk;
      acc_.clear();
    }
  }
}

void spectrum::analyze(int64_t chunk) {
  if (chunk < 0) return;
  const tables& t = shared();
  for (int i = 0; i < kChunk; i++) work_[i] = {static_cast<double>(acc_[i] * t.hann[i]), 0.0};
  fft(work_);
  measured m;
  m.chunk = chunk;
  for (int b = 0; b < kBands; b++) {
    const int lo = edges_[b], hi = std::min(edges_[b + 1], kChunk);
    double sum = 0;
    for (int k = lo; k < hi; k++) sum += std::sqrt(work_[k].real() * work_[k].real() + work_[k].imag() * work_[k].imag());
    const double mean = hi > lo ? sum / (hi - lo) : 0;
    const double level = (60 + 20 * std::log10((1 + b / 6.0) * (mean / 256) + 1e-9)) / 52;
    m.bands[b] = static_cast<float>(std::clamp(level, 0.0, 1.0));
  }
  std::unique_lock lk(mu_);
  ring_[static_cast<size_t>(chunk % static_cast<int64_t>(ring_.size()))] = m;
}

std::pair<bandLevels, bool> spectrum::at(int64_t frame) const {
  const int64_t c = frame / kChunk;
  if (frame < 0) return {bandLevels{}, false};
  std::shared_lock lk(mu_);
  const measured& m = ring_[static_cast<size_t>(c % static_cast<int64_t>(ring_.size()))];
  if (m.chunk != c) return {bandLevels{}, false};
  return {m.bands, true};
}

void spectrum::fft(std::span<std::complex<double>> x) {
  const size_t n = x.size();
  if (n < 2) return;
  if (n == kChunk) {
    const tables& t = shared();
    for (size_t i = 0; i < n; i++)
      if (i < t.rev[i]) std::swap(x[i], x[t.rev[i]]);
    for (size_t size = 2; size <= n; size *= 2) {
      const size_t half = size / 2, step = n / size;
      for (size_t start = 0; start < n; start += size)
        for (size_t k = 0; k < half; k++) {
          // Written out: the library's complex product checks for infinities
          // on every call, which costs more than the transform itself.
          const double wr = t.twiddle[k * step].real(), wi = t.twiddle[k * step].imag();
          const double br = x[start + k + half].real(), bi = x[start + k + half].imag();
          const double tr = wr * br - wi * bi, ti = wr * bi + wi * br;
          const double ur = x[start + k].real(), ui = x[start + k].imag();
          x[start + k] = {ur + tr, ui + ti};
          x[start + k + half] = {ur - tr, ui - ti};
        }
    }
    return;
  }
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t size = 2; size <= n; size *= 2) {
    const auto step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(size));
    for (size_t start = 0; start < n; start += size) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < size / 2; k++) {
        const auto tw = w * x[start + k + size / 2];
        const auto u = x[start + k];
        x[start + k] = u + tw;
        x[start + k + size / 2] = u - tw;
        w *= step;
      }
    }
  }
}

}  // namespace vozo::player
