/*
 * Reduces a picture to a small grid and derives colour from it. shrink feeds both users:
 * dominantColor sorts a 24 × 24 grid into hue bins through hsv and averages the heaviest bin,
 * while blurImage strengthens the colours of a 48 × 48 grid and smooths them with boxBlur. No
 * state outlives a call, and the results are opaque.
 */
#include "app/artwork/art_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vozo::app {

QImage shrink(const QImage& picture, int n) {
  const QImage src = picture.format() == QImage::Format_RGB32 ? picture
                                                               : picture.convertToFormat(QImage::Format_ARGB32);
  QImage out(n, n, QImage::Format_RGB32);
  const int64_t w = src.width(), h = src.height();
  for (int i = 0; i < n; ++i) {
    const int64_t ya = h * i / n, yb = h * (i + 1) / n;
    // Steps a quarter of a cell: at height 960 and n = 24 a cell is 40 rows, so rows 0, 10, 20 and
    // 30 are read. The minimum of 1 keeps the loop moving when a cell is under 4 pixels.
    const int64_t stepY = std::max<int64_t>(1, (yb - ya) / 4);
    for (int j = 0; j < n; ++j) {
      const int64_t xa = w * j / n, xb = w * (j + 1) / n;
      const int64_t stepX = std::max<int64_t>(1, (xb - xa) / 4);
      int64_t r = 0, g = 0, b = 0, count = 0;
      // An empty cell still gets its one sample.
      int64_t y = ya;
      do {
        int64_t x = xa;
        do {
          const QRgb p = src.pixel(int(std::min(x, w - 1)), int(std::min(y, h - 1)));
          r += qRed(p);
          g += qGreen(p);
          b += qBlue(p);
          ++count;
          x += stepX;
        } while (x < xb);
        y += stepY;
      } while (y < yb);
      out.setPixel(j, i, qRgb(int(r / count), int(g / count), int(b / count)));
    }
  }
  return out;
}

Hsv hsv(double r, double g, double b) {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  Hsv out;
  out.v = max;
  // Black returns all zeros here, ahead of the division by max.
  if (max == 0) return {};
  const double d = max - min;
  if (d == 0) {
    out.h = 0;
  } else if (r == max) {
    out.h = 60 * std::fmod((g - b) / d, 6.0);
  } else if (g == max) {
    out.h = 60 * ((b - r) / d + 2);
  } else {
    out.h = 60 * ((r - g) / d + 4);
  }
  // The red case goes negative when blue exceeds green: (1, 0, 0.5) gives -30, which becomes 330.
  if (out.h < 0) out.h += 360;
  out.s = d / max;
  return out;
}

QColor dominantColor(const QImage& picture) {
  constexpr int kSide = 24;
  constexpr int kBins = 18;
  const QImage small = shrink(picture, kSide);
  struct Bin {
    double weight = 0, r = 0, g = 0, b = 0;
  };
  std::array<Bin, kBins> bins{};
  double sumR = 0, sumG = 0, sumB = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const QRgb p = small.pixel(x, y);
      const double r = qRed(p) / 255.0, g = qGreen(p) / 255.0, b = qBlue(p) / 255.0;
      sumR += r;
      sumG += g;
      sumB += b;
      const Hsv c = hsv(r, g, b);
      // Greyish and dark pixels get no vote on the hue, but the plain sums already include them.
      if (c.s < 0.15 || c.v < 0.15) continue;
      // A bin covers 20 degrees, so hue 330 lands in bin 16.
      Bin& bin = bins[size_t(int(std::floor(c.h / 360 * kBins)) % kBins)];
      // Squaring the saturation favours vivid pixels: at full value, saturation 1 weighs 1 and 0.5
      // weighs 0.25.
      const double w = c.s * c.s * c.v;
      bin.weight += w;
      bin.r += r * w;
      bin.g += g * w;
      bin.b += b * w;
    }
  }
  const Bin* best = &bins[0];
  for (const Bin& bin : bins) {
    if (bin.weight > best->weight) best = &bin;
  }
  // Two of the 576 samples at full saturation and value reach this weight. Passing the test also
  // keeps the divisions below away from zero.
  if (best->weight < 2) {
    constexpr double n = kSide * kSide;
    return QColor(int(sumR / n * 255), int(sumG / n * 255), int(sumB / n * 255));
  }
  return QColor(int(best->r / best->weight * 255), int(best->g / best->weight * 255),
                int(best->b / best->weight * 255));
}

namespace {

// Means of 2r + 1 values along rows, then along columns, edges repeated.
void boxBlur(std::vector<float>& image, std::vector<float>& scratch, int n, int r) {
  auto at = [n](int i) { return std::clamp(i, 0, n - 1); };
  const float count = float(2 * r + 1);
  // Row means go to scratch, since writing them in place would feed averaged values into the next
  // sums.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float sum = 0;
      for (int k = -r; k <= r; ++k) sum += image[size_t(y * n + at(x + k))];
      scratch[size_t(y * n + x)] = sum / count;
    }
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float sum = 0;
      for (int k = -r; k <= r; ++k) sum += scratch[size_t(at(y + k) * n + x)];
      image[size_t(y * n + x)] = sum / count;
    }
  }
}

}  // namespace

QImage blurImage(const QImage& picture) {
  constexpr int kSide = 48;
  const QImage small = shrink(picture, kSide);
  std::array<std::vector<float>, 3> channels;
  for (auto& c : channels) c.resize(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const QRgb p = small.pixel(x, y);
      const float r = float(qRed(p)), g = float(qGreen(p)), b = float(qBlue(p));
      const float l = 0.3f * r + 0.59f * g + 0.11f * b;
      const size_t i = size_t(y * kSide + x);
      // Moves each channel half as far again from the luma: (200, 100, 100) has l = 130 and
      // becomes (235, 85, 85). Pure red reaches about 344, so values stay unclamped floats until
      // after the blur.
      channels[0][i] = (r - l) * 1.5f + l;
      channels[1][i] = (g - l) * 1.5f + l;
      channels[2][i] = (b - l) * 1.5f + l;
    }
  }
  std::vector<float> scratch(kSide * kSide);
  for (auto& c : channels) {
    // Three box passes of 11 values come close to a Gaussian and spread colour up to 15 pixels
    // each way.
    for (int pass = 0; pass < 3; ++pass) boxBlur(c, scratch, kSide, 5);
  }
  QImage out(kSide, kSide, QImage::Format_RGB32);
  auto channel = [](float v) { return int(std::clamp(v, 0.f, 255.f)); };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const size_t i = size_t(y * kSide + x);
      out.setPixel(x, y, qRgb(channel(channels[0][i]), channel(channels[1][i]), channel(channels[2][i])));
    }
  }
  return out;
}


}  // namespace vozo::app
