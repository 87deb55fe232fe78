/*
 * Checks the artwork cache and the picture helpers beside it, from splitting a key to decoding,
 * shrinking, tinting and evicting. The cache tests put encoded bytes into a counting fake, ask by
 * key and wait while the UI thread's events run, since answers come through a queued post. The
 * fetch counts then show whether a request was shared, answered from memory or made again. The
 * helper tests use small pictures whose results can be worked out by hand.
 */
#include <QImageReader>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "artwork_fixtures.h"

namespace vozo::app {
namespace {

using namespace std::chrono_literals;
using testing::encode;
using testing::plain;
using testing::waitUntil;

// Pictures by address, counting fetches.
struct FakeImages {
  std::mutex mu;
  std::map<std::string, std::string> bytes;
  std::map<std::string, int> hits;

  void put(const std::string& url, std::string data) {
    std::lock_guard lock(mu);
    bytes[url] = std::move(data);
  }
  int fetches(const std::string& url) {
    std::lock_guard lock(mu);
    return hits[url];
  }
  int fetches() {
    std::lock_guard lock(mu);
    int n = 0;
    for (const auto& [url, count] : hits) n += count;
    return n;
  }
  // The closure holds a shared pointer to the fake, so the maps live as long as a cache can still
  // call it. A fetch is counted before the lookup, so one that ends in the 404 counts too.
  ArtCache::Fetcher fetcher(std::shared_ptr<FakeImages> self) {
    return [self](std::string_view url) -> Result<std::string> {
      std::lock_guard lock(self->mu);
      ++self->hits[std::string(url)];
      auto it = self->bytes.find(std::string(url));
      if (it == self->bytes.end()) return Error::New("404 Not Found");
      return it->second;
    };
  }
};

class ArtCacheTest : public ::testing::Test {
 protected:
  std::unique_ptr<ArtCache> make(ArtLimits limits = {}) {
    return std::make_unique<ArtCache>(testing::postToUi, images->fetcher(images), limits);
  }
  // Waits for the artwork of the key through a watcher.
  ArtworkPtr fetch(ArtCache& cache, const std::string& key, bool backdrop = false) {
    // A hit is returned at once and the wait ends without running events; otherwise watch gives
    // null and the callback fills in the artwork. A failed load must answer too, or this would
    // wait out the ten seconds.
    ArtworkPtr got = cache.watch(key, backdrop, &context, [&](const ArtworkPtr& a) { got = a; });
    EXPECT_TRUE(waitUntil([&] { return got != nullptr; })) << key;
    return got;
  }

  std::shared_ptr<FakeImages> images = std::make_shared<FakeImages>();
  QObject context;
};

// A suffix is a size only if all the text after the last # is a number: #frag#300 gives 300 and
// keeps #frag, while #30x and a bare # stay in the address and give 0. A sign is accepted, so a
// size can come out negative.
TEST(SplitSized, TakesTheNumberAfterTheLastHash) {
  const struct {
    const char* key;
    std::string address;
    int size;
  } cases[] = {
      {"http://x/a.jpg", "http://x/a.jpg", 0},
      {"http://x/a.jpg#300", "http://x/a.jpg", 300},
      {"http://x/a.jpg#+12", "http://x/a.jpg", 12},
      {"http://x/a.jpg#-3", "http://x/a.jpg", -3},
      {"http://x/a.jpg#frag", "http://x/a.jpg#frag", 0},
      {"http://x/a.jpg#frag#300", "http://x/a.jpg#frag", 300},
      {"http://x/a.jpg#", "http://x/a.jpg#", 0},
      {"http://x/a.jpg#30x", "http://x/a.jpg#30x", 0},
  };
  for (const auto& c : cases) {
    const auto [address, size] = splitSized(c.key);
    EXPECT_EQ(address, c.address) << c.key;
    EXPECT_EQ(size, c.size) << c.key;
  }
}

TEST_F(ArtCacheTest, AnEmptyAddressStartsNothing) {
  auto cache = make();
  EXPECT_EQ(cache->watch("", false, &context, [](const ArtworkPtr&) {}), nullptr);
  EXPECT_EQ(cache->watch("#300", true, &context, [](const ArtworkPtr&) {}), nullptr);
  EXPECT_EQ(cache->jobsInFlight(), 0u);
  EXPECT_EQ(images->fetches(), 0);
}

// Both watches are made before any event runs, so the first answer cannot have been delivered when
// the second one asks. 900 is above one and a half times 300, so the cover shrinks.
TEST_F(ArtCacheTest, APlainAndABackdropKeyShareOneFetchAndOneDecode) {
  images->put("http://img/a.jpg", encode(plain(900, 900, QColor(200, 40, 40)), "JPG"));
  auto cache = make();
  ArtworkPtr plainArt, backdropArt;
  cache->watch("http://img/a.jpg#300", false, &context, [&](const ArtworkPtr& a) { plainArt = a; });
  cache->watch("http://img/a.jpg#300", true, &context, [&](const ArtworkPtr& a) { backdropArt = a; });
  ASSERT_TRUE(waitUntil([&] { return plainArt && backdropArt; }));

  EXPECT_EQ(images->fetches("http://img/a.jpg"), 1);
  EXPECT_EQ(plainArt->bmp, backdropArt->bmp) << "one decode serves both keys";
  EXPECT_EQ(plainArt->bmp->size(), QSize(300, 300));
  EXPECT_TRUE(plainArt->backdrop.isNull());
  EXPECT_EQ(backdropArt->backdrop.size(), QSize(48, 48));
  // The backdrop is charged on top of the encoded bytes: 48 × 48 pixels of 4 bytes are 9,216
  // bytes.
  EXPECT_EQ(backdropArt->size, plainArt->size + 48 * 48 * 4);
  EXPECT_EQ(plainArt->size, plainArt->bmp->encoded().size());
  EXPECT_EQ(cache->jobsInFlight(), 0u);
  // Asked again, both come from the cache.
  EXPECT_EQ(cache->get("http://img/a.jpg#300", true), backdropArt);
  EXPECT_EQ(images->fetches(), 1);
}

TEST_F(ArtCacheTest, TwoSizesDecodeTwiceAndFetchOnceUnlessTheAddressTakesTheSize) {
  images->put("http://img/b.jpg", encode(plain(1200, 1200, Qt::blue), "JPG"));
  images->put("http://img/c.jpg?s=300", encode(plain(1200, 1200, Qt::green), "JPG"));
  images->put("http://img/c.jpg?s=600", encode(plain(1200, 1200, Qt::green), "JPG"));
  auto cache = make();
  ArtworkPtr small = fetch(*cache, "http://img/b.jpg#300");
  ArtworkPtr large = fetch(*cache, "http://img/b.jpg#600");
  EXPECT_NE(small->bmp, large->bmp);
  EXPECT_EQ(small->bmp->size(), QSize(300, 300));
  EXPECT_EQ(large->bmp->size(), QSize(600, 600));
  // Requests made one after the other: the first source is forgotten once
  // its job completed, so this shows the sizes sharing a fetch address.
  EXPECT_EQ(images->fetches("http://img/b.jpg"), 2);

  // Asked for together, 200 and 250 differ only after the #, so they join one fetch and part at
  // the decode: the count goes from 2 to 3, not 4.
  ArtworkPtr a, b;
  cache->watch("http://img/b.jpg#200", false, &context, [&](const ArtworkPtr& x) { a = x; });
  cache->watch("http://img/b.jpg#250", false, &context, [&](const ArtworkPtr& x) { b = x; });
  ASSERT_TRUE(waitUntil([&] { return a && b; }));
  EXPECT_EQ(images->fetches("http://img/b.jpg"), 3) << "two sizes in flight share one fetch";
  EXPECT_NE(a->bmp, b->bmp);

  // Here {size} is replaced by the number after the #, so the two keys name two addresses and
  // cannot share a fetch. A literal {size} would end in the fake's 404.
  ArtworkPtr c3, c6;
  cache->watch("http://img/c.jpg?s={size}#300", false, &context, [&](const ArtworkPtr& x) { c3 = x; });
  cache->watch("http://img/c.jpg?s={size}#600", false, &context, [&](const ArtworkPtr& x) { c6 = x; });
  ASSERT_TRUE(waitUntil([&] { return c3 && c6; }));
  EXPECT_EQ(images->fetches("http://img/c.jpg?s=300"), 1);
  EXPECT_EQ(images->fetches("http://img/c.jpg?s=600"), 1);
  EXPECT_FALSE(c3->failed);
  EXPECT_FALSE(c6->failed);
}

// The text after the # is no number, so it stays in the address and the wanted size is 0. The
// fetched bytes are then kept as they are, and the charged size equals their length.
TEST_F(ArtCacheTest, AKeyWithAFragmentIsFetchedAsItIsUnshrunk) {
  const std::string bytes = encode(plain(700, 500, Qt::red), "PNG");
  images->put("http://img/d.png#frag", bytes);
  auto cache = make();
  ArtworkPtr art = fetch(*cache, "http://img/d.png#frag");
  ASSERT_FALSE(art->failed);
  EXPECT_EQ(art->bmp->size(), QSize(700, 500));
  EXPECT_EQ(art->size, int64_t(bytes.size()));
}

// One key fails in the fetch and the other in the decode. Either way the cache keeps an artwork
// marked as failed, at size 0, so asking again costs no second fetch.
TEST_F(ArtCacheTest, AFailedPictureIsAnsweredFromTheCache) {
  images->put("http://img/bad.jpg", "not a picture");
  auto cache = make();
  EXPECT_TRUE(fetch(*cache, "http://img/missing.jpg#300")->failed);
  EXPECT_TRUE(fetch(*cache, "http://img/bad.jpg#300")->failed);
  EXPECT_TRUE(cache->get("http://img/missing.jpg#300", false)->failed);
  EXPECT_EQ(images->fetches("http://img/missing.jpg"), 1);
  EXPECT_EQ(cache->get("http://img/missing.jpg#300", false)->size, 0);
}

TEST_F(ArtCacheTest, EvictsOldestToTheLowMarkAndFindsAHeldPictureAgain) {
  // Noise keeps every JPEG about the same, large size.
  QImage noise(400, 400, QImage::Format_RGB32);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
  // The keys carry no size, so each entry is charged these same b bytes. The limit is 4b + 100 and
  // its low mark 3b + 75. Five entries take 5b; dropping e0 leaves 4b, still above the mark, and
  // dropping e1 leaves 3b, so three entries remain.
  const std::string bytes = encode(noise, "PNG");
  for (int i = 0; i < 6; ++i) images->put("http://img/e" + std::to_string(i) + ".png", bytes);
  ArtLimits limits;
  limits.size = int64_t(bytes.size()) * 4 + 100;  // four fit, the fifth overflows
  auto cache = make(limits);

  ArtworkPtr held = fetch(*cache, "http://img/e0.png");  // a view keeps this one
  for (int i = 1; i < 5; ++i) fetch(*cache, "http://img/e" + std::to_string(i) + ".png");
  // Five entries went over the limit: the oldest were evicted until the
  // total was at most three quarters of it.
  EXPECT_LE(cache->total(), limits.size * 3 / 4);
  EXPECT_EQ(cache->entries(), 3u);
  EXPECT_EQ(cache->get("http://img/e0.png", false), held)
      << "an evicted picture still held is found again";
  EXPECT_EQ(images->fetches("http://img/e0.png"), 1);

  // e1 was evicted too and nobody holds it: it is fetched again.
  EXPECT_EQ(cache->get("http://img/e1.png", false), nullptr);
  // The miss above already started the fetch, and the polling calls join it, which is why the
  // count is exactly 2.
  ASSERT_TRUE(waitUntil([&] { return cache->get("http://img/e1.png", false) != nullptr; }));
  EXPECT_EQ(images->fetches("http://img/e1.png"), 2);
}

TEST_F(ArtCacheTest, AStoredBitmapGivesUpItsPixelsAndMakesThemAgain) {
  images->put("http://img/f.jpg", encode(plain(600, 600, Qt::yellow), "JPG"));
  ArtLimits limits;
  limits.release = 20ms;
  auto cache = make(limits);
  ArtworkPtr art = fetch(*cache, "http://img/f.jpg#300");
  ASSERT_TRUE(waitUntil([&] { return art->bmp->released(); }));
  const QImage again = art->bmp->image();
  EXPECT_EQ(again.size(), QSize(300, 300));
  EXPECT_NEAR(QColor(again.pixel(150, 150)).red(), 255, 3);

  // In the background: only when they were let go, told once on the UI
  // thread, and let go again later; a destroyed context is told nothing.
  EXPECT_FALSE(cache->decodeAgain(art, cache.get(), [](const ArtworkPtr&) {}));
  // The call above returned false because image() had just brought the pixels back. Letting them
  // go by hand gives the next call work to do without waiting for the timer.
  art->bmp->release();
  int told = 0;
  auto gone = std::make_unique<QObject>();
  EXPECT_TRUE(cache->decodeAgain(art, cache.get(), [&](const ArtworkPtr& a) {
    EXPECT_EQ(a, art);
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    EXPECT_FALSE(a->bmp->released());
    ++told;
  }));
  ASSERT_TRUE(waitUntil([&] { return told == 1; }));
  ASSERT_TRUE(waitUntil([&] { return art->bmp->released(); }));
  // Its answer is posted to this thread, so the context is gone before it
  // can come.
  EXPECT_TRUE(cache->decodeAgain(art, gone.get(), [&](const ArtworkPtr&) { ADD_FAILURE() << "context was destroyed"; }));
  gone.reset();
  // Events must run here, or an answer delivered by mistake would stay queued and go unseen. The
  // count belongs to the earlier request and shows it was not answered twice.
  QTest::qWait(200);
  EXPECT_TRUE(waitUntil([&] { return art->bmp->released(); }));
  EXPECT_EQ(told, 1);
}

// Each picture adds 300 × 200 = 60,000 pixels. One stays below the mark of 100,000 and two make
// 120,000, which is above it.
TEST_F(ArtCacheTest, MemoryIsHandedBackOnlyAfterManyPixelsAndAQuietSpell) {
  images->put("http://img/g.png", encode(plain(300, 200, Qt::magenta), "PNG"));
  images->put("http://img/h.png", encode(plain(300, 200, Qt::darkCyan), "PNG"));
  ArtLimits limits;
  limits.tidyPixels = 100'000;
  limits.tidyAfter = 50ms;
  auto cache = make(limits);
  fetch(*cache, "http://img/g.png");
  EXPECT_EQ(cache->decoded(), 60'000);
  // Longer than the 50 ms quiet spell, so an unchanged count shows that the pixel mark held it
  // back.
  QTest::qWait(120);
  EXPECT_EQ(cache->decoded(), 60'000) << "below the mark nothing happens";
  fetch(*cache, "http://img/h.png");
  EXPECT_EQ(cache->decoded(), 120'000);
  EXPECT_TRUE(waitUntil([&] { return cache->decoded() == 0; }, 2s));
}

TEST_F(ArtCacheTest, AGreyCoverIsTintedWithItsMeanColour) {
  // Left half dark, right half light grey: no pixel has colour.
  QImage grey(240, 240, QImage::Format_RGB32);
  grey.fill(QColor(60, 60, 60));
  for (int y = 0; y < 240; ++y)
    for (int x = 120; x < 240; ++x) grey.setPixel(x, y, qRgb(200, 200, 200));
  images->put("http://img/grey.png", encode(grey, "PNG"));
  images->put("http://img/red.png", encode(plain(240, 240, QColor(220, 30, 30)), "PNG"));
  auto cache = make();
  // Half the pixels are 60 and half 200, so each channel's mean is (60 + 200) / 2 = 130.
  const QColor tint = fetch(*cache, "http://img/grey.png")->tint;
  EXPECT_NEAR(tint.red(), 130, 1);
  EXPECT_NEAR(tint.green(), 130, 1);
  EXPECT_NEAR(tint.blue(), 130, 1);
  // Channels are means × 255 truncated, so one below is right too.
  const QColor red = fetch(*cache, "http://img/red.png")->tint;
  EXPECT_NEAR(red.red(), 220, 1);
  EXPECT_NEAR(red.green(), 30, 1);
  EXPECT_NEAR(red.blue(), 30, 1);
}

TEST(DominantColor, ASmallColouredPatchLosesToTheGreyMeanUnlessItWeighsEnough) {
  // One saturated red cell of 576 weighs below 2: the plain mean wins.
  QImage mostlyGrey = plain(24, 24, QColor(100, 100, 100));
  mostlyGrey.setPixel(0, 0, qRgb(255, 0, 0));
  // Red averages (575 × 100 + 255) / 576 = 100.3 and green 575 × 100 / 576 = 99.8, which truncates
  // to 99.
  const QColor mean = dominantColor(mostlyGrey);
  EXPECT_NEAR(mean.red(), 100, 1);
  EXPECT_NEAR(mean.green(), 99, 1);
  // A quarter of the picture in blue outweighs the grey.
  QImage quarterBlue = plain(24, 24, QColor(100, 100, 100));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) quarterBlue.setPixel(x, y, qRgb(20, 40, 230));
  const QColor blue = dominantColor(quarterBlue);
  EXPECT_NEAR(blue.red(), 20, 1);
  EXPECT_NEAR(blue.green(), 40, 1);
  EXPECT_NEAR(blue.blue(), 230, 1);
}

// Hue is in degrees, the other two run from 0 to 1. Black and grey have no hue and must give 0
// rather than divide by a zero spread. Magenta must come out as 300, not -60.
TEST(Hsv, MatchesKnownColours) {
  const struct {
    double r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 0, 1, 1},        {0, 1, 0, 120, 1, 1},   {0, 0, 1, 240, 1, 1},
      {1, 0, 1, 300, 1, 1},      {0, 0, 0, 0, 0, 0},     {0.5, 0.5, 0.5, 0, 0, 0.5},
      {1, 0.5, 0, 30, 1, 1},
  };
  for (const auto& c : cases) {
    const Hsv got = hsv(c.r, c.g, c.b);
    EXPECT_NEAR(got.h, c.h, 1e-9) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(got.s, c.s, 1e-9);
    EXPECT_NEAR(got.v, c.v, 1e-9);
  }
}

// A picture shrinks only if its longer side is above one and a half times the wanted size: 500
// stays for 400, but shrinks for 300, where the mark is 450. The longer side becomes the wanted
// size and the other follows in proportion. A wanted size of 0 leaves the picture alone.
TEST(ArtOf, ShrinksOnlyPicturesMuchLargerThanWanted) {
  const struct {
    int w, h, wanted;
    QSize result;
  } cases[] = {
      {500, 500, 400, {500, 500}},   // 500 is not above 600
      {500, 500, 300, {300, 300}},
      {2000, 1000, 100, {100, 50}},
      {1000, 3000, 300, {100, 300}},
      {640, 480, 0, {640, 480}},
  };
  for (const auto& c : cases) {
    const std::string bytes = encode(plain(c.w, c.h, Qt::cyan), "PNG");
    auto art = artOf(QByteArray::fromStdString(bytes), c.wanted);
    ASSERT_TRUE(art) << art.error().Message();
    EXPECT_EQ(art->bmp.size(), c.result) << c.w << "x" << c.h << " at " << c.wanted;
    EXPECT_EQ(art->img.size(), c.result);
    const bool shrunk = c.result != QSize(c.w, c.h);
    EXPECT_EQ(art->encoded.startsWith("\xff\xd8"), shrunk) << "a shrunk picture is kept as JPEG";
  }
}

TEST(HalveTo, HalvesWhileTheLongerSideIsAtLeastFourTimesTheTarget) {
  // 2,000 × 1,000 for 100: 1,000 × 500, 500 × 250 and, as 500 is still at
  // least 400, once more to 250 × 125.
  EXPECT_EQ(halveTo(plain(2000, 1000, Qt::red), 100).size(), QSize(250, 125));
  EXPECT_EQ(halveTo(plain(399, 10, Qt::red), 100).size(), QSize(399, 10));
  // 8 × 2 becomes 4 × 1, and 4 is still at least 4 × 1, so it is halved again. The height stops at
  // 1.
  EXPECT_EQ(halveTo(plain(8, 2, Qt::red), 1).size(), QSize(2, 1));
  // Halving means each 2 × 2 block.
  QImage stripes(4, 2, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 100));
  // One halving, as the 2 left is below 4 × 1. Each block holds two pixels of red 200 and two of
  // blue 100, giving red 400 / 4 = 100 and blue 200 / 4 = 50.
  const QImage half = halveTo(stripes, 1);
  ASSERT_EQ(half.size(), QSize(2, 1));
  EXPECT_EQ(half.pixel(0, 0), qRgb(100, 0, 50));
  EXPECT_EQ(half.pixel(1, 0), qRgb(100, 0, 50));
}

TEST(CatmullRom, KeepsFlatColourAndAveragesFineDetail) {
  const QImage flat = catmullRom(plain(1000, 800, QColor(10, 120, 240)), 300, 240);
  EXPECT_EQ(flat.size(), QSize(300, 240));
  // The corners matter because the filter reaches past the edge there; its weights must still add
  // up to one, or a flat colour would shift.
  for (QPoint p : {QPoint(0, 0), QPoint(150, 120), QPoint(299, 239)}) {
    EXPECT_EQ(QColor(flat.pixel(p)), QColor(10, 120, 240));
  }
  // One-pixel black and white stripes come out mid-grey, not aliased.
  QImage stripes(1000, 10, QImage::Format_RGB32);
  for (int x = 0; x < 1000; ++x)
    for (int y = 0; y < 10; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const QImage grey = catmullRom(stripes, 300, 3);
  // Each result pixel spans about 3.3 stripes, so it has to average them; picking single pixels
  // would give 0 or 255. The outermost columns are left out.
  for (int x = 2; x < 298; x += 37) EXPECT_NEAR(qRed(grey.pixel(x, 1)), 128, 12) << x;
}

// A PNG whose header claims w × h pixels; the data that follows is cut off.
QByteArray pngHeader(uint32_t w, uint32_t h) {
  auto be32 = [](QByteArray& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
  };
  // The type comes first in this buffer because the checksum covers type and data but not the
  // length.
  QByteArray ihdr("IHDR");
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr.append("\x08\x06\x00\x00\x00", 5);
  // Bitwise CRC-32 as PNG uses it: it starts with all bits set and is inverted when written. A
  // wrong value could get the header rejected for its checksum instead of its size.
  uint32_t crc = 0xffffffffu;
  for (char ch : ihdr) {
    crc ^= uchar(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  // The length counts the data only: 4 + 4 + 5 = 13.
  be32(png, 13);
  png.append(ihdr);
  be32(png, ~crc);
  png.append("\0\0\0\x10IDAT", 8);
  png.append(16, '\x11');
  return png;
}

// The four formats a cover may have are told by their first bytes, and
// decoding a cover (the size from its header, its pixels, a stored bitmap
// made again) loads no image plug-in but the one its format needs. The first
// pictures are bytes as they stand: Qt's writer itself loads every plug-in.
TEST(PictureFormat, TellsTheFourFormatsByTheirFirstBytesAndLoadsNoOtherPlugin) {
  // 3 × 2 red, as Qt writes them.
  const QByteArray png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00"
      "\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x09\x70\x48\x59\x73\x00\x00\x0e\xc4\x00\x00\x0e\xc4\x01\x95\x2b\x0e\x1b"
      "\x00\x00\x00\x10\x49\x44\x41\x54\x08\x99\x63\xfc\xcf\x00\x05\x4c\x30\x06\x03\x00\x13\x29\x01\x03\x1c\x39\x0a"
      "\x16\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      94);
  const QByteArray webp(
      "\x52\x49\x46\x46\x1c\x00\x00\x00\x57\x45\x42\x50\x56\x50\x38\x4c\x0f\x00\x00\x00\x2f\x02\x40\x00\x00\x07\x10"
      "\xfd\x8f\xfe\x07\x22\xa2\xff\x01\x00",
      36);
  for (const QByteArray& bytes : {png, webp}) {
    EXPECT_EQ(coverPixels(bytes), 6);
    auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixel(2, 1), qRgb(255, 0, 0));
    const Bitmap stored(QImage(), bytes);
    EXPECT_EQ(stored.image().size(), QSize(3, 2));
  }
  // Loaded plug-ins show up as mapped files. The list must be read before the encode calls below,
  // and it covers the whole process, so the check needs one in which nothing has yet written a
  // picture through Qt. PNG has no entry because Qt reads it without a plug-in.
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> loaded;
  for (std::string line; std::getline(maps, line);) {
    const size_t at = line.find("/imageformats/");
    if (at != std::string::npos) loaded.insert(line.substr(at + 14));
  }
  EXPECT_EQ(loaded, std::set<std::string>{"libqwebp.so"});

  const QImage red = plain(24, 16, Qt::red);
  // The order matters: the decode checks below pick the JPEG by index 2 and the bitmap by index 4.
  const struct {
    const char* name;
    QByteArray bytes;
    QByteArray format;
  } cases[] = {
      {"png", png, "png"},
      {"webp", webp, "webp"},
      {"jpeg", QByteArray::fromStdString(encode(red, "JPG")), "jpeg"},
      {"gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "gif"},
      {"bmp", QByteArray::fromStdString(encode(red, "BMP")), ""},
      {"riff without webp", QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16), ""},
      {"cut png signature", QByteArray("\x89PNG\r\n", 6), ""},
      {"empty", QByteArray(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureFormat(c.bytes), c.format) << c.name;
  EXPECT_FALSE(decodeImage(cases[4].bytes)) << "a bitmap is no cover format";
  auto jpeg = decodeImage(cases[2].bytes);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->size(), QSize(24, 16));
}

// Two limits apply. A side may be at most 16,384, so 100 × 16385 is refused despite its few
// pixels. The area may be at most 8192 × 8192 = 67,108,864, which 16384 × 4096 meets exactly.
TEST(CheckPictureSize, RefusesHeadersClaimingTooManyPixels) {
  const struct {
    uint32_t w, h;
    bool refused;
  } cases[] = {
      {60000, 60000, true}, {20000, 100, true}, {100, 16385, true},
      {8193, 8192, true},   {8192, 8192, false}, {16384, 4096, false}, {300, 300, false},
  };
  for (const auto& c : cases) {
    const Error err = checkPictureSize(pngHeader(c.w, c.h));
    EXPECT_EQ(bool(err), c.refused) << c.w << "x" << c.h;
  }
  EXPECT_EQ(checkPictureSize(pngHeader(60000, 60000)).Message(), "picture of 60000x60000 pixels is too large");
}

TEST_F(ArtCacheTest, AHugeHeaderFailsWithoutALargeAllocation) {
  // Lift the decoder's own allocation limit so only the cache stands between
  // this header and 14 GB of pixels.
  const int limit = QImageReader::allocationLimit();
  // 0 switches the limit off for the whole process, so the old value is put back before the checks
  // below.
  QImageReader::setAllocationLimit(0);
  images->put("http://img/huge.png", pngHeader(60000, 60000).toStdString());
  auto cache = make();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  ArtworkPtr art = fetch(*cache, "http://img/huge.png#300");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  QImageReader::setAllocationLimit(limit);
  EXPECT_TRUE(art->failed);
  // On Linux ru_maxrss is the peak in KiB, so the bound is 64 MiB, and gigabytes filled and freed
  // again would still show.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak memory grew by KiB";
}

}  // namespace
}  // namespace vozo::app
