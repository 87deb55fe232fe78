/*
 * Turns encoded bytes into the Art a view draws. artOf cuts an animated WebP to its first frame,
 * decodes it and, when it is much larger than wanted, has shrinkArt scale and re-encode it.
 * coverPixels and checkPictureSize read headers alone; artOf calls neither, so a caller applies
 * the limits before decoding.
 */
#include "app/artwork/art_picture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <string>
#include <string_view>

namespace vozo::app {
namespace {

QByteArray stillOrAsIs(const QByteArray& bytes) {
  if (auto still = firstWebPFrame(bytes)) return *still;
  return bytes;
}

// An invalid QSize stands for both an unknown format and an unreadable header.
QSize headerSize(const QByteArray& bytes) {
  const QByteArray format = pictureFormat(bytes);
  if (format.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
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
  // An unreadable header is no error here; bytes of an unknown format fail later, in decodeImage.
  if (!size.isValid()) return {};
  // Both limits are inclusive: 16384 × 4096 is exactly kMaxPicturePixels and passes, 16384 × 4097
  // does not.
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
      int64_t(size.width()) * size.height() > kMaxPicturePixels) {
    return Error::New("picture of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                      " pixels is too large");
  }
  return {};
}

QByteArray pictureFormat(const QByteArray& bytes) {
  // The length test comes first, so short input never reads past its end. A magic is measured up
  // to its first zero byte, so one containing a zero would be cut short.
  const auto starts = [&](std::string_view magic, qsizetype at = 0) {
    return bytes.size() >= at + qsizetype(magic.size()) &&
           std::string_view(bytes.constData() + at, magic.size()) == magic;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "png";
  if (starts("\xff\xd8\xff")) return "jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "gif";
  if (starts("RIFF") && starts("WEBP", 8)) return "webp";
  return {};
}

Result<QImage> decodeImage(const QByteArray& bytes) {
  const QByteArray format = pictureFormat(bytes);
  if (format.isEmpty()) return Error::New("decoding picture: unknown image format");
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.isNull()) return Error::New("decoding picture: " + reader.errorString().toStdString());
  return image;
}

Result<std::pair<QImage, QByteArray>> shrinkArt(const QImage& picture, int wanted) {
  const int64_t w = picture.width(), h = picture.height();
  int tw = wanted, th = wanted;
  // The longer side becomes `wanted`: 3000 × 1800 at 300 gives 300 × 180. The floor of 1 keeps a
  // very thin picture from losing its short side.
  if (w >= h) {
    th = int(std::max<int64_t>(1, h * wanted / w));
  } else {
    tw = int(std::max<int64_t>(1, w * wanted / h));
  }
  // Cheap halving goes first, here 3000 to 1500 to 750, leaving the costlier kernel fewer pixels.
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
  // At wanted = 300 a longer side of 450 stays as it is and 451 is shrunk.
  if (wanted > 0 && longer > wanted * 3 / 2) {
    if (auto shrunk = shrinkArt(*decoded, wanted)) {
      Art art;
      // Decoded back from the JPEG, so views draw what a later decode of `encoded` gives. This
      // must precede the move of those bytes below.
      art.bmp = QImage::fromData(shrunk->second, "JPG");
      if (art.bmp.isNull()) return Error::New("decoding the shrunk picture failed");
      art.img = std::move(shrunk->first);
      art.encoded = std::move(shrunk->second);
      return art;
    }
    // An encoding failure leaves the picture unshrunk.
  }
  Art art;
  // Shares the pixels rather than copying them, and has to come before the move.
  art.bmp = *decoded;
  art.img = std::move(*decoded);
  // A copy of its own: the bytes may borrow the fetched data.
  art.encoded = QByteArray(still.constData(), still.size());
  return art;
}

}  // namespace vozo::app
