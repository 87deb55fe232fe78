/*
 * Checks that the first frame of an animated WebP is taken out as a still that can be decoded. The
 * helpers build the animations byte by byte: stills are encoded by Qt, stripped to their frame
 * chunks and wrapped again in animation chunks. The tests then look at the still's bytes, its
 * decoded colour, input that must be refused and the way through the cache.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "artwork_fixtures.h"

namespace vozo::app {
namespace {

using testing::encode;

// RIFF and WebP store integers low byte first, some of them in 3 bytes: 39 in 3 bytes is 27 00 00.
void le(QByteArray& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

QByteArray chunk(const char* id, const QByteArray& payload) {
  QByteArray out(id, 4);
  le(out, uint32_t(payload.size()), 4);
  out.append(payload);
  // Chunks are padded to an even length, but the size field leaves the padding out: a payload of 5
  // bytes is stored with size 5 and takes 8 + 5 + 1 = 14 bytes.
  if (payload.size() & 1) out.append('\0');
  return out;
}

// The chunks of a still WebP after its 12-byte header, less any VP8X.
QByteArray frameChunks(const QByteArray& still) {
  QByteArray out;
  for (qsizetype at = 12; at + 8 <= still.size();) {
    const uint32_t size = uint32_t(uchar(still[at + 4])) | uint32_t(uchar(still[at + 5])) << 8 |
                          uint32_t(uchar(still[at + 6])) << 16 | uint32_t(uchar(still[at + 7])) << 24;
    const qsizetype end = at + 8 + size + (size & 1);
    // A frame inside an animation holds only its alpha and image data; the canvas is described
    // once, by the outer VP8X chunk.
    if (still.mid(at, 4) != "VP8X") out.append(still.mid(at, end - at));
    at = end;
  }
  return out;
}

// An animated WebP of w × h frames, one per colour, each encoded by the
// toolkit (lossy with an alpha chunk, or lossless at quality 100).
QByteArray animatedWebP(int w, int h, std::initializer_list<QColor> colours, int quality) {
  QByteArray frames;
  for (const QColor& colour : colours) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    // The frame header takes 16 bytes: x and y offset, width and height each less one, and the
    // duration in milliseconds, 3 bytes each, then one byte of flags.
    QByteArray anmf;
    le(anmf, 0, 3);
    le(anmf, 0, 3);
    le(anmf, uint32_t(w - 1), 3);
    le(anmf, uint32_t(h - 1), 3);
    le(anmf, 100, 3);
    anmf.append('\0');
    anmf.append(frameChunks(QByteArray::fromStdString(encode(image, "WEBP", quality))));
    frames.append(chunk("ANMF", anmf));
  }
  QByteArray vp8x;
  vp8x.append(char(0x12));  // animation and alpha
  le(vp8x, 0, 3);
  le(vp8x, uint32_t(w - 1), 3);
  le(vp8x, uint32_t(h - 1), 3);
  QByteArray anim;
  le(anim, 0, 4);
  le(anim, 0, 2);
  // The RIFF size counts from the WEBP tag on, so the tag is part of the body.
  QByteArray body = "WEBP" + chunk("VP8X", vp8x) + chunk("ANIM", anim) + frames;
  QByteArray out("RIFF");
  le(out, uint32_t(body.size()), 4);
  return out + body;
}

// The offsets follow from the layout: 12 bytes of file header and 8 of chunk header put the VP8X
// flags at 20. After 3 reserved bytes the canvas starts at 24, and the next chunk at 30.
TEST(FirstWebPFrame, AFrameWithAlphaBecomesAStillWithAnAlphaCanvas) {
  const QByteArray animated = animatedWebP(40, 30, {QColor(255, 0, 0, 128), QColor(0, 0, 255)}, 80);
  const auto still = firstWebPFrame(animated);
  ASSERT_TRUE(still);
  ASSERT_GE(still->size(), 30);
  EXPECT_EQ(still->left(4), "RIFF");
  EXPECT_EQ(still->mid(8, 4), "WEBP");
  EXPECT_EQ(still->mid(12, 4), "VP8X");
  EXPECT_EQ(uchar(still->at(20)), 0x10) << "alpha flag only";
  EXPECT_EQ(still->mid(24, 6), QByteArray("\x27\x00\x00\x1d\x00\x00", 6)) << "canvas 40 × 30, minus one";
  EXPECT_EQ(still->mid(30, 4), "ALPH");
  const uint32_t riff = uint32_t(uchar(still->at(4))) | uint32_t(uchar(still->at(5))) << 8;
  EXPECT_EQ(riff, uint32_t(still->size() - 8));

  auto image = decodeImage(*still);
  ASSERT_TRUE(image) << image.error().Message();
  EXPECT_EQ(image->size(), QSize(40, 30));
  const QColor first = image->pixelColor(20, 15);
  EXPECT_GT(first.red(), 200) << "the first frame, not the second";
  EXPECT_LT(first.blue(), 40);
  EXPECT_NEAR(first.alpha(), 128, 8);
}

// Without a separate alpha chunk no VP8X is needed, so the image chunk directly follows the
// 12-byte header.
TEST(FirstWebPFrame, ALosslessFrameIsKeptAlone) {
  const auto still = firstWebPFrame(animatedWebP(16, 16, {QColor(0, 200, 0), QColor(200, 0, 0)}, 100));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->mid(12, 4), "VP8L");
  auto image = decodeImage(*still);
  ASSERT_TRUE(image) << image.error().Message();
  EXPECT_EQ(image->pixelColor(8, 8), QColor(0, 200, 0));
}

TEST(FirstWebPFrame, AnythingElseGivesNothing) {
  const QByteArray animated = animatedWebP(16, 16, {Qt::red}, 80);
  const QByteArray stillWebP = QByteArray::fromStdString(encode(testing::plain(8, 8, Qt::red), "WEBP"));
  QByteArray cut = animated.left(animated.size() - 20);  // the frame's declared size runs past the end
  QByteArray noFrame = animated;
  // The new name has the same length, so all chunk sizes still add up and only the frame is
  // missing.
  noFrame.replace(noFrame.indexOf("ANMF"), 4, "XXXX");
  const QByteArray cases[] = {
      QByteArray::fromStdString(encode(testing::plain(8, 8, Qt::red), "PNG")),
      stillWebP,
      cut,
      noFrame,
      QByteArray("RIFF\0\0\0\0WEB", 11),
  };
  for (const QByteArray& bytes : cases) EXPECT_FALSE(firstWebPFrame(bytes)) << bytes.left(16).toHex().toStdString();
}

// 64 is not above one and a half times 300, so the picture keeps its size. The first frame is
// yellow and the second blue, so the tint tells which one was used.
TEST(FirstWebPFrame, TheCacheShowsAnAnimatedWebPAsItsFirstFrame) {
  const QByteArray animated = animatedWebP(64, 48, {QColor(250, 200, 0), QColor(0, 0, 255)}, 80);
  auto cache = std::make_unique<ArtCache>(testing::postToUi, [&](std::string_view) -> Result<std::string> {
    return animated.toStdString();
  });
  QObject context;
  ArtworkPtr art = cache->watch("http://img/anim.webp#300", false, &context, [&](const ArtworkPtr& a) { art = a; });
  ASSERT_TRUE(testing::waitUntil([&] { return art != nullptr; }));
  ASSERT_FALSE(art->failed);
  EXPECT_EQ(art->bmp->size(), QSize(64, 48));
  EXPECT_FALSE(art->bmp->encoded().contains("ANMF")) << "the cache keeps the still";
  EXPECT_GT(art->tint.red(), 200);
  EXPECT_LT(art->tint.blue(), 60);
}

}  // namespace
}  // namespace vozo::app
