/*
 * Checks how covers, their fallbacks and the page-width pieces are worked out and drawn. The plain
 * tests call the hash, crop and dash functions directly, while the fixture tests load small QML
 * scenes in a window and read back item state and grabbed pixels. Those scenes share one art
 * cache, whose fetcher blocks on a gate, so a test can look at a cover while it waits and then
 * open the gate to let the picture arrive or fail. A cache must exist before the scene that uses
 * it is shown, and must outlive that scene. Some tests also save screenshots.
 */
#include <QDir>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/icon/hex_color.h"
#include "app/kit/motion_value.h"
#include "app/kit/art_image.h"
#include "app/kit/cover_fallback.h"
#include "app/kit/cover_material.h"
#include "app/kit/dashed_divider.h"
#include "app/kit/kit.h"
#include "app/artwork/art_cache.h"
#include "artwork_fixtures.h"
#include "quick_view.h"

namespace vozo::app::kit {
namespace {

using namespace std::chrono_literals;

// Pictures by address that are handed out only once the gate opens; every
// fetch is noted.
struct GatedImages {
  // Guards the fields below, since the cache's fetches and the test body may reach them from
  // different threads.
  std::mutex mu;
  std::condition_variable opened;
  // Set once and never cleared, so a fetch that starts after release() passes straight through.
  bool open = false;
  std::map<std::string, std::string> bytes;
  std::vector<std::string> asked;

  // The flag changes under the lock, so a fetch can't test it, miss the change and then sleep
  // through the notification. The lock is dropped before notifying so that woken fetches can take
  // it at once.
  void release() {
    {
      std::lock_guard lock(mu);
      open = true;
    }
    opened.notify_all();
  }
  // Counts fetches begun, including those still held at the gate, because an address is noted
  // before the wait.
  size_t fetches() {
    std::lock_guard lock(mu);
    return asked.size();
  }
  // The returned function keeps its own shared pointer, so the gate and the pictures stay alive
  // for as long as the cache can still call it, even after the fixture is gone.
  ArtCache::Fetcher fetcher(std::shared_ptr<GatedImages> self) {
    return [self](std::string_view url) -> Result<std::string> {
      std::unique_lock lock(self->mu);
      self->asked.emplace_back(url);
      // Waiting gives up the lock, so several fetches can be held here together and fetches() can
      // still be read. The condition is tested again after each wake-up.
      self->opened.wait(lock, [&] { return self->open; });
      auto it = self->bytes.find(std::string(url));
      // An address without bytes fails only after the gate opens, so a failing cover also goes
      // through a waiting state first.
      if (it == self->bytes.end()) return Error::New("404 Not Found");
      return it->second;
    };
  }
};

// Gives each test a gated cache holding one red picture. A test calls show() to build a scene
// around the cache, checks the waiting state, then calls images->release() to let loads finish.
class CoverArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Kit instance is shared between tests, so the light theme is set here rather than relying
    // on what an earlier test left.
    Kit::instance()->setDark(false);
    images->bytes["http://art.test/red.png"] = testing::encode(testing::plain(64, 64, QColor("#d02020")), "PNG");
    cache = std::make_unique<ArtCache>(testing::postToUi, images->fetcher(images));
  }
  void TearDown() override {
    // Order matters: the gate opens first so no fetch is left blocked when the cache is destroyed,
    // and the view goes before the cache because its scene holds a plain pointer to it.
    images->release();
    view.reset();
    cache.reset();
  }
  // Exposes the present cache to the QML body as testArt. The scene gets the raw pointer, so a
  // test that wants another cache has to replace it before calling this.
  std::unique_ptr<QQuickView> show(const QByteArray& body, QSize size = {480, 320}) {
    return testing::showQml(body, size, {{"testArt", QVariant::fromValue<QObject*>(cache.get())}});
  }

  // Members are destroyed in reverse order, so this declaration order also takes down the view,
  // then the cache, then the pictures.
  std::shared_ptr<GatedImages> images = std::make_shared<GatedImages>();
  std::unique_ptr<ArtCache> cache;
  std::unique_ptr<QQuickView> view;
};

TEST(CoverFallback, TitlesHashOverTheirBytesUnsigned) {
  struct hashCase {
    const char* title;
    uint32_t hash;
    int entry;
  };
  // The hash is h * 31 + byte, kept to 32 bits: "abc" gives (97 * 31 + 98) * 31 + 99 = 96354. The
  // two characters of the last title are six UTF-8 bytes, each 128 or more, so reading them as
  // signed char would give another number. The entries agree with the hash modulo 6: 96354 leaves
  // 0 and 2417439136 leaves 4.
  const hashCase cases[] = {
      {"", 0, 0},
      {"abc", 96354, 0},
      {"夜曲", 2417439136u, 4},
  };
  for (const hashCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(titleHash(c.title), c.hash);
    EXPECT_EQ(fallbackEntry(c.title), c.entry);
  }
  EXPECT_EQ(icon::hexOf(fallbackGradient("abc").first), "#fa2cd1");
  EXPECT_EQ(icon::hexOf(fallbackGradient("夜曲").second), "#f6b93b");
  // Long titles wrap past 2^32 and still land in the table.
  const std::string longTitle(500, 'z');
  EXPECT_LT(fallbackEntry(longTitle), 6);
}

TEST(CoverFallback, PicturesAreCutToCoverTheirBox) {
  struct cropCase {
    QSizeF picture, box;
    QRectF uv;
  };
  // The rectangle is the visible part of the picture as fractions of its size, centred. A 200x100
  // picture covers a 50x50 box at scale 0.5, becoming 100x50, so half its width shows, starting at
  // 0.25. A 100x200 picture in a 100x50 box stays at scale 1 and shows 50 of 200 rows: 0.25 high,
  // starting at (1 - 0.25) / 2 = 0.375.
  const cropCase cases[] = {
      {{100, 100}, {50, 50}, {0, 0, 1, 1}},
      {{200, 100}, {50, 50}, {0.25, 0, 0.5, 1}},
      {{100, 200}, {100, 50}, {0, 0.375, 1, 0.25}},
  };
  for (const cropCase& c : cases) {
    const QRectF uv = coverRect(c.picture, c.box);
    EXPECT_NEAR(uv.x(), c.uv.x(), 1e-9);
    EXPECT_NEAR(uv.y(), c.uv.y(), 1e-9);
    EXPECT_NEAR(uv.width(), c.uv.width(), 1e-9);
    EXPECT_NEAR(uv.height(), c.uv.height(), 1e-9);
  }
}

TEST_F(CoverArtTest, ALoadingCoverFadesInAndALaterOneShowsAtOnce) {
  // The stored pixels stay until the test lets them go, however slow the
  // machine: "at once" must not race their release.
  ArtLimits limits;
  limits.release = std::chrono::hours(1);
  // Replaces the cache from SetUp before the scene is built, so the covers only ever see the one
  // with the long release time.
  cache = std::make_unique<ArtCache>(testing::postToUi, images->fetcher(images), limits);
  view = show(R"~(
Item {
  property bool second: false
  Cover { objectName: "first"; cache: testArt; source: "http://art.test/red.png"; px: 96; size: 96; radius: 8 }
  Loader {
    x: 120
    active: parent.second
    sourceComponent: Cover { objectName: "second"; cache: testArt; source: "http://art.test/red.png"; px: 96; size: 96; radius: 8 }
  }
  property bool third: false
  Loader {
    x: 240
    active: parent.third
    sourceComponent: Cover { objectName: "third"; cache: testArt; source: "http://art.test/red.png"; px: 96; size: 96; radius: 8 }
  }
})~");
  auto* first = testing::child<ArtImage>(*view, "first");
  ASSERT_NE(first, nullptr);
  // The key is the address plus the px value, so covers that agree on both share one cached
  // picture.
  EXPECT_EQ(first->key(), "http://art.test/red.png#96");
  // Waiting: the placeholder glyph on the hover grey, nothing animating.
  EXPECT_FALSE(first->loaded());
  EXPECT_TRUE(first->fallbackShown());
  EXPECT_EQ(first->fallbackColours().first, Kit::instance()->pal()->hover());
  auto* glyph = testing::item<QQuickItem>(first, "placeholderGlyph");
  ASSERT_NE(glyph, nullptr);
  EXPECT_NEAR(glyph->width(), 0.3 * 96, 1e-9);
  // The cover has no MotionValue child until a fade begins, so its absence shows that nothing is
  // animating.
  EXPECT_EQ(first->findChild<MotionValue*>(), nullptr);

  images->release();
  ASSERT_TRUE(testing::waitUntil([&] { return first->loaded(); }));
  // Arrived: the image fade runs, with the glyph fading out under it.
  auto* fade = first->findChild<MotionValue*>();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->curve().duration, 320ms);
  EXPECT_TRUE(first->fading());
  EXPECT_LT(first->reveal(), 1);
  // The limit is far above the 320ms fade, leaving room for a slow machine while still ending if
  // the fade never settles.
  ASSERT_TRUE(testing::waitUntil([&] { return !first->fading(); }, 3s));
  EXPECT_EQ(first->reveal(), 1);
  EXPECT_FALSE(first->fallbackShown());
  EXPECT_EQ(testing::item<QQuickItem>(first, "placeholderGlyph"), nullptr);

  // A Loader is synchronous unless told otherwise, so the cover exists as soon as the property is
  // set, and the checks below see its very first state without any waiting.
  view->rootObject()->setProperty("second", true);
  auto* second = testing::child<ArtImage>(*view, "second");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->loaded());
  EXPECT_FALSE(second->fading());
  EXPECT_EQ(second->reveal(), 1);
  EXPECT_EQ(second->findChild<MotionValue*>(), nullptr);
  EXPECT_EQ(testing::item<QQuickItem>(second, "placeholderGlyph"), nullptr);
  // Still one fetch: the second cover has the same key and is served from the cache.
  EXPECT_EQ(images->fetches(), 1u);

  // The picture is cut to the rounded corners: red inside, none at the corner.
  QImage shot = view->grabWindow();
  const QPointF at = second->mapToScene({0, 0});
  // (48, 48) is the middle of the 96-pixel cover. (0, 0) lies outside the arc of the 8-pixel
  // corner radius, so the red must not reach it.
  EXPECT_EQ(icon::hexOf(shot.pixelColor((at + QPointF(48, 48)).toPoint())), "#d02020");
  EXPECT_NE(icon::hexOf(shot.pixelColor((at + QPointF(0, 0)).toPoint())), "#d02020");

  // Once the cached bitmap has let its pixels go, a later cover decodes them
  // off the UI thread: not at once, but soon, and still without a fade.
  ArtworkPtr art = cache->get("http://art.test/red.png#96", false);
  ASSERT_NE(art, nullptr);
  // Drops only the decoded pixels. The entry stays in the cache, which is why the fetch count at
  // the end is still 1.
  art->bmp->release();
  view->rootObject()->setProperty("third", true);
  auto* third = testing::child<ArtImage>(*view, "third");
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->loaded());
  ASSERT_TRUE(testing::waitUntil([&] { return third->loaded(); }));
  EXPECT_FALSE(third->fading());
  EXPECT_EQ(third->findChild<MotionValue*>(), nullptr);
  EXPECT_EQ(images->fetches(), 1u);
}

TEST_F(CoverArtTest, AFailedPictureKeepsTheFallbackAndTwoSizesAreTwoKeys) {
  view = show(R"~(
Row {
  Cover { objectName: "missing"; cache: testArt; source: "http://art.test/none.png"; px: 96; size: 48 }
  Cover { objectName: "small"; cache: testArt; source: "http://art.test/red.png"; px: 96; size: 42 }
  Cover { objectName: "large"; cache: testArt; source: "http://art.test/red.png"; px: 240; size: 112 }
  Item {
    width: 60; height: 60
    CoverFillFallback { objectName: "untitled"; cache: testArt; radius: 4 }
  }
  Item {
    width: 60; height: 60
    CoverFillFallback { objectName: "untitledMissing"; cache: testArt; source: "http://art.test/none.png"; px: 96 }
  }
})~");
  auto* missing = testing::child<ArtImage>(*view, "missing");
  auto* small = testing::child<ArtImage>(*view, "small");
  auto* large = testing::child<ArtImage>(*view, "large");
  auto* untitled = testing::child<ArtImage>(*view, "untitled");
  auto* untitledMissing = testing::child<ArtImage>(*view, "untitledMissing");
  ASSERT_TRUE(missing && small && large && untitled && untitledMissing);
  EXPECT_EQ(small->key(), "http://art.test/red.png#96");
  EXPECT_EQ(large->key(), "http://art.test/red.png#240");
  // Five items are on screen, but the untitled one has no address, and "untitledMissing" shares
  // none.png#96 with "missing". That leaves none.png#96, red.png#96 and red.png#240.
  EXPECT_EQ(cache->jobsInFlight(), 3u);  // one load per address and size

  images->release();
  ASSERT_TRUE(testing::waitUntil([&] { return small->loaded() && large->loaded() && cache->jobsInFlight() == 0; }));
  // A failed load counts as an entry too: two sizes of the red picture and the one failure make
  // three.
  EXPECT_EQ(cache->entries(), 3u);
  EXPECT_FALSE(missing->loaded());
  EXPECT_TRUE(missing->fallbackShown());
  EXPECT_NE(testing::item<QQuickItem>(missing, "placeholderGlyph"), nullptr);
  EXPECT_EQ(missing->findChild<MotionValue*>(), nullptr);

  // No title: the hover grey, with or without a failed address.
  const QColor hover = Kit::instance()->pal()->hover();
  for (ArtImage* fill : {untitled, untitledMissing}) {
    EXPECT_TRUE(fill->fallbackShown());
    EXPECT_EQ(fill->fallbackColours(), std::pair(hover, hover));
  }
}

// A title whose gradient is entry `entry` of the table.
QString titleFor(int entry) {
  // Tries "Mix 0", "Mix 1" and so on until one hashes to the wanted entry. The search has no upper
  // bound, so the entry must be one that fallbackEntry can return, 0 to 5.
  for (int i = 0;; ++i) {
    const std::string t = "Mix " + std::to_string(i);
    if (fallbackEntry(t) == entry) return QString::fromStdString(t);
  }
}

TEST_F(CoverArtTest, TheSixGradientsRunFromTheTopLeftCorner) {
  QString cells;
  for (int i = 0; i < 6; ++i) {
    cells += QString("Item { width: 120; height: 120; CoverFillFallback { objectName: 'g%1'; radius: 14; title: '%2' } }\n")
                 .arg(i)
                 .arg(titleFor(i));
  }
  // The window fits the row exactly: six cells of 120, five gaps of 10 and a margin of 10 on both
  // sides make 790 across, and 10 + 120 + 10 makes 140 down.
  view = show("Rectangle { color: 'white'; Row { x: 10; y: 10; spacing: 10\n" + cells.toUtf8() + "} }", {790, 140});
  const QImage shot = view->grabWindow();
  const auto& pairs = packageTables().coverFallbackPairs;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto* g = testing::child<ArtImage>(*view, ("g" + std::to_string(i)).c_str());
    ASSERT_NE(g, nullptr);
    const QPointF at = g->mapToScene({0, 0});
    // From the first colour at the top-left corner to the second at the
    // bottom-right, mixed in plain sRGB along x + y.
    const auto [from, to] = pairs[static_cast<size_t>(i)];
    for (QPointF p : {QPointF(8, 8), QPointF(60, 60), QPointF(100, 20), QPointF(112, 112)}) {
      // Samples at pixel centres, with 240 as the sum of both sides. (60, 60) and (100, 20) both
      // give 121 / 240, about 0.504, so they must match in colour, which a purely horizontal or
      // vertical gradient would fail. The tolerance of 3 levels absorbs rounding.
      const double t = (p.x() + 0.5 + p.y() + 0.5) / 240;
      const QColor got = shot.pixelColor((at + p).toPoint());
      EXPECT_NEAR(got.red(), from.red() + (to.red() - from.red()) * t, 3) << p.x() << "," << p.y();
      EXPECT_NEAR(got.green(), from.green() + (to.green() - from.green()) * t, 3) << p.x() << "," << p.y();
      EXPECT_NEAR(got.blue(), from.blue() + (to.blue() - from.blue()) * t, 3) << p.x() << "," << p.y();
    }
  }
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  ASSERT_TRUE(shot.save(VOZO_SHOTS_DIR "/kit/cover-gradients.png"));
}

TEST(PageColumns, WrapsTakeTheirShareOfTheParent) {
  struct widthCase {
    double parent, collection, paper;
  };
  // At 1000 the wraps take 84% and 78%. At 1200 the collection's share would be 1008 but 920 is
  // expected, so it has an upper limit, while the paper still gets its full 936.
  for (const widthCase& c : {widthCase{1000, 840, 780}, widthCase{1200, 920, 936}}) {
    auto view = testing::showQml(QString(R"~(
Item {
  width: %1
  CollectionWrap { objectName: "collection" }
  PaperWrap { objectName: "paper" }
})~")
                                     .arg(c.parent)
                                     .toUtf8(),
                                 {int(c.parent), 100});
    auto* collection = testing::child(*view, "collection");
    auto* paper = testing::child(*view, "paper");
    ASSERT_TRUE(collection && paper);
    EXPECT_DOUBLE_EQ(collection->width(), c.collection);
    EXPECT_DOUBLE_EQ(paper->width(), c.paper);
    // Both wraps are centred: in a parent of 1200 the collection starts at (1200 - 920) / 2 = 140.
    EXPECT_DOUBLE_EQ(collection->x(), (c.parent - c.collection) / 2);
    EXPECT_DOUBLE_EQ(paper->x(), (c.parent - c.paper) / 2);
  }
}

TEST(PageColumns, DividerDashesEveryEightCutAtTheEdge) {
  using dash = std::pair<double, double>;
  // Dashes start at 0, 8 and 16 and are 4 long. At a width of 18 the third would end at 20 and is
  // cut to 18. A width of 0 gives no dashes.
  EXPECT_EQ(DashPainter::dashes(18), (std::vector<dash>{{0, 4}, {8, 12}, {16, 18}}));
  EXPECT_EQ(DashPainter::dashes(0), std::vector<dash>{});

  Kit::instance()->setDark(false);
  auto view = testing::showQml(R"~(
Rectangle {
  color: "white"
  Item { x: 10; width: 18; height: 17; DashedDivider { objectName: "divider"; colour: "#ff0000/#00ff00" } }
})~");
  auto* divider = testing::child(*view, "divider");
  ASSERT_NE(divider, nullptr);
  EXPECT_EQ(divider->width(), 18);
  EXPECT_EQ(divider->height(), 17);
  auto paintedAt = [&](const char* want) {
    const QImage shot = view->grabWindow();
    std::string row;
    // Reads 20 pixels from the divider's left edge at x = 10, along row 8, the middle of its 17.
    // The divider is 18 wide, so the last two pixels are the white beyond it and come out as dots.
    for (int x = 0; x < 20; ++x) row += icon::hexOf(shot.pixelColor(10 + x, 8)) == want ? '#' : '.';
    return row;
  };
  EXPECT_EQ(paintedAt("#ff0000"), "####....####....##..");
  // The pair resolves when it paints: dark paints the dark member.
  Kit::instance()->setDark(true);
  // Repainting after the theme change may take a few frames, so the row is grabbed again until it
  // matches or the time runs out.
  QTRY_COMPARE_WITH_TIMEOUT(paintedAt("#00ff00"), std::string("####....####....##.."), 3000);
  Kit::instance()->setDark(false);
}

TEST_F(CoverArtTest, HeroAndBackdropOverTheirFallbacks) {
  const char* scene = R"~(
Rectangle {
  width: 760; height: 420
  color: Kit.pal.bg
  property string image: ""
  CollectionBackdrop { id: backdrop; title: "Night Drive"; image: parent.image; cache: testArt }
  CollectionWrap {
    y: 40
    CollectionArtworkHero {
      objectName: "hero"
      eyebrow: "Playlist"
      title: "A playlist whose name runs on and on, well past the second line of the hero, so that it has to stop somewhere"
      image: parent.parent.image
      cache: testArt
      bottomPadding: 26
      Text { text: "12 songs · Ada"; font.pixelSize: 13; color: Kit.pal.muted }
      CollectionHeroActions { Rectangle { width: 90; height: 32; radius: 16; color: Kit.pal.accent } }
    }
    DashedDivider {}
  }
})~";
  Kit::instance()->setDark(false);
  view = show(scene, {760, 420});
  auto* tint = testing::item<ArtImage>(view->rootObject(), "tint");
  auto* title = testing::item<QQuickItem>(view->rootObject(), "heroTitle");
  ASSERT_TRUE(tint && title);
  // No address: the title's gradient at 0.34 under the wash.
  EXPECT_DOUBLE_EQ(tint->fillOpacity(), 0.34);
  EXPECT_TRUE(tint->fallbackShown());
  EXPECT_EQ(tint->fallbackColours(), fallbackGradient("Night Drive"));
  // The overlong title must stop at two lines and report that it was cut, not push the rest of the
  // hero down.
  EXPECT_EQ(title->property("lineCount").toInt(), 2);
  EXPECT_TRUE(title->property("truncated").toBool());
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  ASSERT_TRUE(view->grabWindow().save(VOZO_SHOTS_DIR "/kit/collection-hero-light.png"));

  // An address that fails: the gradient stays at 0.3.
  view->rootObject()->setProperty("image", "http://art.test/none.png");
  images->release();
  // Two entries because the backdrop and the hero's own cover ask for the same address at
  // different px values. Checking the count as well as the idle state keeps the wait from ending
  // before both loads have been recorded.
  ASSERT_TRUE(testing::waitUntil([&] { return cache->jobsInFlight() == 0 && cache->entries() == 2; }));
  EXPECT_EQ(tint->key(), "http://art.test/none.png#600");
  EXPECT_DOUBLE_EQ(tint->fillOpacity(), 0.3);
  EXPECT_TRUE(tint->fallbackShown());
  EXPECT_FALSE(tint->loaded());

  // A picture: its blurred backdrop and the cover itself.
  view->rootObject()->setProperty("image", "http://art.test/red.png");
  ASSERT_TRUE(testing::waitUntil([&] { return tint->loaded() && !tint->fading(); }, 5s));
  Kit::instance()->setDark(true);
  // Gives the scene time to repaint in the dark theme before the screenshot is taken.
  QTest::qWait(50);
  ASSERT_TRUE(view->grabWindow().save(VOZO_SHOTS_DIR "/kit/collection-hero-dark.png"));
  Kit::instance()->setDark(false);
}

}  // namespace
}  // namespace vozo::app::kit
