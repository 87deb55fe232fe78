#include "app/artwork/art_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace vozo::app {
namespace {

// Scaling works on four 8-bit channels whatever their order; pictures with
// straight alpha are premultiplied first so edges do not bleed colour.
QImage fourChannels(const QImage& picture) {
  switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
      return picture;
    default:
      return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
  }
}

// Source pixels and weights that make one output pixel along one axis: a
// run of `taps` neighbours from `first`, with the edge pixels repeated past
// the picture's edges.

struct Contributions {
  int taps = 0;                 // per output, the same count for all
  std::vector<int> first;       // per output: the first source pixel
  std::vector<float> weight;    // per output: `taps` weights, summing to 1
};

double catmullRomAt(double t) {
  t = std::abs(t);
  if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
  if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
  return 0;
}

Contributions contributions(int from, int to) {
  Contributions c;
  const double scale = double(from) / to;
  const double widen = std::max(scale, 1.0);
  const double support = 2 * widen;
  c.taps = std::min(from, int(std::ceil(support)) * 2 + 1);
  c.first.resize(size_t(to));
  c.weight.assign(size_t(to) * size_t(c.taps), 0);
  std::vector<double> w(size_t(c.taps));
  for (int o = 0; o < to; ++o) {
    const double center = (o + 0.5) * scale;
    const int first = std::clamp(int(std::floor(center - support + 0.5)), 0, from - c.taps);
    std::fill(w.begin(), w.end(), 0.0);
    double sum = 0;
    for (int i = int(std::floor(center - support)); i <= int(std::ceil(center + support)); ++i) {
      const double k = catmullRomAt((i + 0.5 - center) / widen);
      if (k == 0) continue;
      const int at = std::clamp(std::clamp(i, 0, from - 1) - first, 0, c.taps - 1);
      w[size_t(at)] += k;
      sum += k;
    }
    c.first[size_t(o)] = first;
    for (int t = 0; t < c.taps; ++t) {
      c.weight[size_t(o) * size_t(c.taps) + size_t(t)] = float(w[size_t(t)] / sum);
    }
  }
  return c;
}

uchar toByte(float v) { return uchar(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

QImage halveTo(QImage picture, int n) {
  n = std::max(n, 1);
  while (std::max(picture.width(), picture.height()) >= int64_t{4} * n) {
    const QImage src = fourChannels(picture);
    const int sw = src.width(), sh = src.height();
    const int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
    QImage out(dw, dh, src.format());
    for (int y = 0; y < dh; ++y) {
      const double fy = std::max(0.0, (y + 0.5) * sh / dh - 0.5);
      const int y0 = std::min(int(fy), sh - 1), y1 = std::min(y0 + 1, sh - 1);
      const float ty = float(fy - y0);
      const uchar* r0 = src.constScanLine(y0);
      const uchar* r1 = src.constScanLine(y1);
      uchar* o = out.scanLine(y);
      for (int x = 0; x < dw; ++x) {
        const double fx = std::max(0.0, (x + 0.5) * sw / dw - 0.5);
        const int x0 = std::min(int(fx), sw - 1), x1 = std::min(x0 + 1, sw - 1);
        const float tx = float(fx - x0);
        for (int c = 0; c < 4; ++c) {
          const float top = r0[4 * x0 + c] + (r0[4 * x1 + c] - r0[4 * x0 + c]) * tx;
          const float bottom = r1[4 * x0 + c] + (r1[4 * x1 + c] - r1[4 * x0 + c]) * tx;
          o[4 * x + c] = toByte(top + (bottom - top) * ty);
        }
      }
    }
    picture = std::move(out);
  }
  return picture;
}

namespace {

// Four channels of one pixel as float lanes, so one multiply-add serves all
// four with the plainest vector instructions.
using Lanes = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(4)));

void storeLanes(uchar* p, Lanes v) {
  Ints i = __builtin_convertvector(v + 0.5f, Ints);
  i = i < 0 ? 0 : i;
  i = i > 255 ? 255 : i;
  const Bytes b = __builtin_convertvector(i, Bytes);
  std::memcpy(p, &b, 4);
}

}  // namespace

QImage catmullRom(const QImage& picture, int w, int h) {
  const QImage src = fourChannels(picture);
  const int sw = src.width(), sh = src.height();
  const Contributions across = contributions(sw, w);
  const Contributions down = contributions(sh, h);

  // Each source byte becomes a float once; every tap then is one vector
  // multiply-add. Rows are cut to the output width as the vertical pass
  // first needs them, into a ring as deep as its taps: it moves down the
  // picture, so no row is made twice and the work stays in the cache.
  std::vector<Lanes> line(static_cast<size_t>(sw));
  const int depth = down.taps;
  std::vector<Lanes> ring(size_t(depth) * size_t(w));
  std::vector<int> held(size_t(depth), -1);
  auto rowAt = [&](int y) -> const Lanes* {
    Lanes* out = ring.data() + size_t(y % depth) * size_t(w);
    if (held[size_t(y % depth)] == y) return out;
    held[size_t(y % depth)] = y;
    const uchar* in = src.constScanLine(y);
    for (int x = 0; x < sw; ++x) {
      const uchar* p = in + 4 * x;
      Bytes b;
      std::memcpy(&b, p, 4);
      line[size_t(x)] = __builtin_convertvector(b, Lanes);
    }
    for (int x = 0; x < w; ++x) {
      const Lanes* p = line.data() + across.first[size_t(x)];
      const float* wk = across.weight.data() + size_t(x) * size_t(across.taps);
      Lanes acc{};
      for (int k = 0; k < across.taps; ++k) acc += p[k] * wk[k];
      out[x] = acc;
    }
    return out;
  };

  QImage result(w, h, src.format());
  std::vector<Lanes> acc(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), Lanes{});
    const float* wk = down.weight.data() + size_t(y) * size_t(down.taps);
    for (int k = 0; k < down.taps; ++k) {
      if (wk[k] == 0) continue;
      const Lanes* row = rowAt(down.first[size_t(y)] + k);
      for (int x = 0; x < w; ++x) acc[size_t(x)] += row[x] * wk[k];
    }
    uchar* out = result.scanLine(y);
    for (int x = 0; x < w; ++x) storeLanes(out + 4 * x, acc[size_t(x)]);
  }
  return result;
}

}  // namespace vozo::app
