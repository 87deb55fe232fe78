// The software renderer of the retro artwork: calls a shader once per pixel,
// spreading the rows over every processor core, and blurs an image's alpha.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/retro/shading.h"

namespace vozo::app::retro {

// An 8-bit image: 4 bytes per pixel in the order R, G, B, A with premultiplied
// alpha, rows from the top, no padding between rows.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  bool empty() const { return pixels.empty(); }
  // The four bytes of the pixel in column x and row y; both must be in range.
  const std::uint8_t* at(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// Paints one pixel: given a fresh transparent texel and the pixel's centre in
// art units. Called from several threads at once, so it may only read what it
// captures.
using Shader = std::function<void(texel& t, double x, double y)>;

// How many workers a render starts by default: the logical processors this
// process may run on.
int parallelWorkers();

// Renders width × height pixels, sampling the pixel in column i and row j at
// ((i + 0.5) / scale, (j + 0.5) / scale). Rows go to `workers` threads (0:
// parallelWorkers()); the call blocks until every pixel is done. Safe to call
// from several threads at once; an image without rows or columns comes back
// at once without calling the shader.
Image render(int width, int height, const Shader& shader, double scale, int workers = 0);

// A black image of the same size whose alpha is the source's alpha blurred
// by three passes of a box of 2 × radius + 1 pixels along rows and columns.
// Pixels outside the image count as transparent, so the border fades.
Image blurAlpha(const Image& source, int radius);

// The byte written for a texel value: trunc(clamp(v, 0, 1) · 255 + 0.5).
inline std::uint8_t toByte(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255 + 0.5);
}

}  // namespace vozo::app::retro
