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
  // The twiddles of each pass laid out in a row, real and imaginary parts
  // apart: the pass over blocks of `size` uses entries size/2 .. size-1.
  std::array<double, kChunk> passRe{}, passIm{};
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
    for (int size = 2; size <= kChunk; size *= 2)
      for (int k = 0; k < size / 2; k++) {
        t.passRe[static_cast<size_t>(size / 2 + k)] = t.twiddle[static_cast<size_t>(k * (kChunk / size))].real();
        t.passIm[static_cast<size_t>(size / 2 + k)] = t.twiddle[static_cast<size_t>(k * (kChunk / size))].imag();
      }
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
  for (size_t i = from; i + 1 < samples.size();) {
    // As many pairs as fit in the chunk, in one plain loop.
    const size_t base = acc_.size();
    const size_t pairs = std::min(static_cast<size_t>(kChunk) - base, (samples.size() - i) / 2);
    acc_.resize(base + pairs);
    const float* in = samples.data() + i;
    float* out = acc_.data() + base;
    for (size_t p = 0; p < pairs; p++) out[p] = (in[2 * p] + in[2 * p + 1]) * 0.5f;
    i += pairs * 2;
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
  // The samples are real, so the 1,024-point transform comes from one
  // 512-point transform of the even samples as real parts and the odd ones
  // as imaginary parts, split apart after: half the work, the same bins.
  constexpr int kHalf = kChunk / 2;
  std::span<std::complex<double>> z(work_.data(), kHalf);
  for (int i = 0; i < kHalf; i++)
    z[i] = {static_cast<double>(acc_[2 * i] * t.hann[2 * i]), static_cast<double>(acc_[2 * i + 1] * t.hann[2 * i + 1])};
  fft(z);
  // Bin k and bin 512 - k come from the same pair of values, and the bins
  // above 512 mirror those below.
  const auto* zd = reinterpret_cast<const double*>(z.data());
  std::array<double, kChunk + 2> x;
  // Only the bins the bands cover are wanted; at low rates they pass 512.
  const int need = std::min(edges_[kBands], kChunk);
  const int upTo = need > kHalf + 1 ? kHalf : need - 1;
  for (int k = 0; k <= upTo; k++) {
    const int j = k % kHalf, m = (kHalf - k) % kHalf;
    const double ar = zd[2 * j], ai = zd[2 * j + 1], br = zd[2 * m], bi = -zd[2 * m + 1];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    // o = -i (a - b) / 2
    const double orr = 0.5 * (ai - bi), oi = -0.5 * (ar - br);
    const double wr = k < kHalf ? t.twiddle[k].real() : -1.0, wi = k < kHalf ? t.twiddle[k].imag() : 0.0;
    x[2 * k] = er + wr * orr - wi * oi;
    x[2 * k + 1] = ei + wr * oi + wi * orr;
  }
  // The magnitudes in a loop of their own, which runs on vector units; a
  // bin above 512 has the magnitude of its mirror.
  std::array<double, kHalf + 1> mag;
  for (int k = 0; k <= upTo; k++) mag[k] = std::sqrt(x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]);
  measured m;
  m.chunk = chunk;
  for (int b = 0; b < kBands; b++) {
    const int lo = edges_[b], hi = std::min(edges_[b + 1], kChunk);
    double sum = 0;
    for (int k = lo; k < hi; k++) sum += mag[k <= kHalf ? k : kChunk - k];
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
  if (n >= 4 && n <= kChunk && (n & (n - 1)) == 0) {
    // Real and imaginary parts apart, and the twiddles of each pass in a
    // row, so the passes run as plain loops over arrays; the first two
    // passes multiply only by 1 and -i. The product is written out: the
    // library's complex product checks for infinities on every call.
    const tables& t = shared();
    // The bit reversal of fewer bits is the 10-bit one shifted down.
    int shift = 0;
    while ((static_cast<size_t>(kChunk) >> shift) > n) shift++;
    std::array<double, kChunk> re, im;
    for (size_t i = 0; i < n; i++) {
      re[i] = x[t.rev[i] >> shift].real();
      im[i] = x[t.rev[i] >> shift].imag();
    }
    for (size_t i = 0; i < n; i += 4) {
      const double ar = re[i] + re[i + 1], ai = im[i] + im[i + 1];
      const double br = re[i] - re[i + 1], bi = im[i] - im[i + 1];
      const double cr = re[i + 2] + re[i + 3], ci = im[i + 2] + im[i + 3];
      const double dr = re[i + 2] - re[i + 3], di = im[i + 2] - im[i + 3];
      re[i] = ar + cr;
      im[i] = ai + ci;
      re[i + 2] = ar - cr;
      im[i + 2] = ai - ci;
      // d times -i
      re[i + 1] = br + di;
      im[i + 1] = bi - dr;
      re[i + 3] = br - di;
      im[i + 3] = bi + dr;
    }
    for (size_t size = 8; size <= n; size *= 2) {
      const size_t half = size / 2;
      const double* wr = t.passRe.data() + half;
      const double* wi = t.passIm.data() + half;
      for (size_t start = 0; start < n; start += size) {
        double* ur = re.data() + start;
        double* ui = im.data() + start;
        double* br = ur + half;
        double* bi = ui + half;
        for (size_t k = 0; k < half; k++) {
          const double tr = wr[k] * br[k] - wi[k] * bi[k], ti = wr[k] * bi[k] + wi[k] * br[k];
          br[k] = ur[k] - tr;
          bi[k] = ui[k] - ti;
          ur[k] += tr;
          ui[k] += ti;
        }
      }
    }
    for (size_t i = 0; i < n; i++) x[i] = {re[i], im[i]};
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
