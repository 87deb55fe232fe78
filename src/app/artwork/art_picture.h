// What the artwork cache does to one picture: reading its size from the
// header, decoding, shrinking to the size a view wants, the dominant colour
// and the small blurred variant. Pure functions, safe on any thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <optional>

#include "music/result.h"

namespace vozo::app {

// Pictures larger than this are refused before anything is allocated for
// their pixels: a header alone decides how much memory a decode takes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;

// One decoded and possibly shrunk picture.
struct Art {
  // What views draw: decoded from `encoded`.
  QImage bmp;
  // The picture the tint and the blur are made from.
  QImage img;
  // The encoded bytes `bmp` was decoded from; their length is what the
  // cache counts.
  QByteArray encoded;
};

// width × height from the header of the picture (the first frame of an
// animated WebP), without decoding it; 0 when the header cannot be read.
int64_t coverPixels(const QByteArray& bytes);

// An error when the header claims more pixels than a cover may have.
Error checkPictureSize(const QByteArray& bytes);

// A still WebP made of the first frame of an animated WebP; nullopt when the
// bytes are not an animated WebP or its first frame cannot be found.
std::optional<QByteArray> firstWebPFrame(const QByteArray& bytes);

// The format of a picture by its first bytes: "png", "jpeg", "gif", "webp",
// or empty for any other.
QByteArray pictureFormat(const QByteArray& bytes);

// Decodes PNG, JPEG, GIF (its first frame) and WebP; other formats fail.
// The reader is told the format and finds none itself: left to look, even
// with a format named, it loads every image plug-in there is (TIFF, SVG,
// JPEG 2000…) to ask each, and they stay for the rest of the run.
Result<QImage> decodeImage(const QByteArray& bytes);

// The picture for a view that wants a square of `wanted` pixels (0: as it
// is). Pictures whose longer side exceeds 1.5 × wanted are shrunk and kept
// as a quality-90 JPEG. `bytes` may borrow memory: the result keeps none of it.
Result<Art> artOf(const QByteArray& bytes, int wanted);

// The picture scaled so its longer side is `wanted`, and its JPEG bytes.
Result<std::pair<QImage, QByteArray>> shrinkArt(const QImage& picture, int wanted);

// Halves the picture (2×2 means) while its longer side is at least 4 × n.
QImage halveTo(QImage picture, int n);

// The picture scaled to exactly w × h with the Catmull-Rom kernel, widened
// when shrinking so every source pixel counts.
QImage catmullRom(const QImage& picture, int w, int h);

// An n × n opaque picture of cell means sampled on a quarter-cell grid.
QImage shrink(const QImage& picture, int n);

struct Hsv {
  double h = 0;  // degrees, 0-360
  double s = 0;
  double v = 0;
};
// Hue, saturation and value of red, green and blue in 0-1.
Hsv hsv(double r, double g, double b);

// The most weighty saturated hue of a 24 × 24 thumbnail, or the plain mean
// colour of a picture with too little colour.
QColor dominantColor(const QImage& picture);

// The 48 × 48 blurred, more saturated variant drawn behind Now Playing.
QImage blurImage(const QImage& picture);

}  // namespace vozo::app
