#include "artwork/art_picture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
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

bool isWebP(const QByteArray& b) {
  return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
}

uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void putLe32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// One RIFF chunk inside `data`, whole with header and padding.
struct Chunk {
  QByteArray id;
  qsizetype at = 0;       // where its header starts
  qsizetype payload = 0;  // where its payload starts
  uint32_t size = 0;      // payload length
  qsizetype end = 0;      // past its padding
};

// The chunks of data[from, to); nullopt when a declared size runs past `to`.
std::optional<std::vector<Chunk>> chunksOf(const QByteArray& data, qsizetype from, qsizetype to) {
  std::vector<Chunk> chunks;
  qsizetype at = from;
  while (to - at >= 8) {
    Chunk c;
    c.id = data.mid(at, 4);
    c.at = at;
    c.size = le32(data.constData() + at + 4);
    c.payload = at + 8;
    if (qsizetype(c.size) > to - c.payload) return std::nullopt;
    c.end = std::min<qsizetype>(to, c.payload + c.size + (c.size & 1));
    chunks.push_back(c);
    at = c.end;
  }
  return chunks;
}

QByteArray wholeChunk(const QByteArray& data, const Chunk& c) {
  QByteArray out = data.mid(c.at, c.end - c.at);
  if (c.size & 1 && out.size() < qsizetype(8 + c.size + 1)) out.append('\0');
  return out;
}

QByteArray stillOrAsIs(const QByteArray& bytes) {
  if (auto still = firstWebPFrame(bytes)) return *still;
  return bytes;
}

QSize headerSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.size();
}

Result<QByteArray> encodeJpeg(const QImage& picture) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPG", 90)) return Error::New("encoding JPEG failed");
  return out;
}

}  // namespace

int64_t coverPixels(const QByteArray& bytes) {
  const QSize size = headerSize(stillOrAsIs(bytes));
  if (!size.isValid()) return 0;
  return int64_t(size.width()) * size.height();
}

Error checkPictureSize(const QByteArray& bytes) {
  const QSize size = headerSize(bytes);
  if (!size.isValid()) return {};
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
      int64_t(size.width()) * size.height() > kMaxPicturePixels) {
    return Error::New("picture of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                      " pixels is too large");
  }
  return {};
}

std::optional<QByteArray> firstWebPFrame(const QByteArray& bytes) {
  if (!isWebP(bytes)) return std::nullopt;
  auto top = chunksOf(bytes, 12, bytes.size());
  if (!top) return std::nullopt;
  const auto frame = std::find_if(top->begin(), top->end(),
                                  [](const Chunk& c) { return c.id == "ANMF" && c.size >= 16; });
  if (frame == top->end()) return std::nullopt;

  const qsizetype header = frame->payload;
  auto subs = chunksOf(bytes, header + 16, frame->payload + frame->size);
  if (!subs) return std::nullopt;
  QByteArray chunks;
  const Chunk* alpha = nullptr;
  for (const Chunk& c : *subs) {
    if (c.id == "ALPH") {
      alpha = &c;
    } else if (c.id == "VP8 ") {
      if (alpha) {
        chunks.append("VP8X");
        putLe32(chunks, 10);
        chunks.append(char(0x10));
        chunks.append(3, '\0');
        // Canvas width and height minus one, three bytes each, as the frame
        // header holds them.
        chunks.append(bytes.mid(header + 6, 6));
        chunks.append(wholeChunk(bytes, *alpha));
      }
      chunks.append(wholeChunk(bytes, c));
      break;
    } else if (c.id == "VP8L") {
      chunks.append(wholeChunk(bytes, c));
      break;
    }
  }
  if (chunks.isEmpty()) return std::nullopt;
  QByteArray out("RIFF");
  putLe32(out, uint32_t(4 + chunks.size()));
  out.append("WEBP");
  out.append(chunks);
  return out;
}

Result<QImage> decodeImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "jpg" && format != "gif" && format != "webp") {
    return Error::New("decoding picture: unknown image format");
  }
  QImage image = reader.read();
  if (image.isNull()) return Error::New("decoding picture: " + reader.errorString().toStdString());
  return image;
}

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
  std::array<float, 256> toFloat{};
  for (int i = 0; i < 256; ++i) toFloat[size_t(i)] = float(i);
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
      line[size_t(x)] = Lanes{toFloat[p[0]], toFloat[p[1]], toFloat[p[2]], toFloat[p[3]]};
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

Result<std::pair<QImage, QByteArray>> shrinkArt(const QImage& picture, int wanted) {
  const int64_t w = picture.width(), h = picture.height();
  int tw = wanted, th = wanted;
  if (w >= h) {
    th = int(std::max<int64_t>(1, h * wanted / w));
  } else {
    tw = int(std::max<int64_t>(1, w * wanted / h));
  }
  QImage scaled = catmullRom(halveTo(picture, std::max(tw, th)), tw, th);
  auto jpeg = encodeJpeg(scaled);
  if (!jpeg) return jpeg.error();
  return std::pair{std::move(scaled), std::move(*jpeg)};
}

Result<Art> artOf(const QByteArray& bytes, int wanted) {
  const QByteArray still = stillOrAsIs(bytes);
  auto decoded = decodeImage(still);
  if (!decoded) return decoded.error();
  const int longer = std::max(decoded->width(), decoded->height());
  if (wanted > 0 && longer > wanted * 3 / 2) {
    if (auto shrunk = shrinkArt(*decoded, wanted)) {
      Art art;
      art.bmp = QImage::fromData(shrunk->second, "JPG");
      if (art.bmp.isNull()) return Error::New("decoding the shrunk picture failed");
      art.img = std::move(shrunk->first);
      art.encoded = std::move(shrunk->second);
      return art;
    }
    // An encoding failure leaves the picture unshrunk.
  }
  Art art;
  art.bmp = *decoded;
  art.img = std::move(*decoded);
  // A copy of its own: the bytes may borrow the fetched data.
  art.encoded = QByteArray(still.constData(), still.size());
  return art;
}

QImage shrink(const QImage& picture, int n) {
  const QImage src = picture.format() == QImage::Format_RGB32 ? picture
                                                               : picture.convertToFormat(QImage::Format_ARGB32);
  QImage out(n, n, QImage::Format_RGB32);
  const int64_t w = src.width(), h = src.height();
  for (int i = 0; i < n; ++i) {
    const int64_t ya = h * i / n, yb = h * (i + 1) / n;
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
      if (c.s < 0.15 || c.v < 0.15) continue;
      Bin& bin = bins[size_t(int(std::floor(c.h / 360 * kBins)) % kBins)];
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
      channels[0][i] = (r - l) * 1.5f + l;
      channels[1][i] = (g - l) * 1.5f + l;
      channels[2][i] = (b - l) * 1.5f + l;
    }
  }
  std::vector<float> scratch(kSide * kSide);
  for (auto& c : channels) {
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
