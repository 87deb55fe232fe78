#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "app/artwork/backdrop_item.h"
#include "app/artwork/backdrop_paint.h"
#include "artwork_fixtures.h"

namespace vozo::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::encode;
using testing::plain;
using testing::waitUntil;

TEST(BackdropColours, GreyKeepsItsSaturationAndColourIsClamped) {
  const struct {
    QColor tint;
    QColor top, bottom, deep, fog;
  } cases[] = {
      // Grey: saturation 0 stays, value alone sets the shades.
      {QColor(128, 128, 128), QColor(89, 89, 89), QColor(61, 61, 61), QColor(77, 77, 77), QColor(184, 184, 184)},
      // Pure red: saturation 1 clamps to 0.66 (gradient) and 0.85 (fog).
      {QColor(255, 0, 0), QColor(89, 30, 30), QColor(61, 19, 19), QColor(77, 11, 11), QColor(184, 90, 90)},
      // A pale blue (saturation 0.2) is raised to 0.45 and 0.6.
      {QColor(204, 204, 255), QColor(49, 49, 89), QColor(32, 32, 61), QColor(31, 31, 77), QColor(118, 118, 184)},
  };
  for (const auto& c : cases) {
    const auto [top, bottom] = backdropColors(c.tint);
    const auto [deep, fog] = fogColors(c.tint);
    EXPECT_EQ(top, c.top) << c.tint.name().toStdString();
    EXPECT_EQ(bottom, c.bottom) << c.tint.name().toStdString();
    EXPECT_EQ(deep, c.deep) << c.tint.name().toStdString();
    EXPECT_EQ(fog, c.fog) << c.tint.name().toStdString();
  }
  EXPECT_EQ(hsvColor(120, 1, 1), QColor(0, 255, 0));
  EXPECT_EQ(hsvColor(330, 0.5, 0.8), QColor(204, 102, 153));
}

TEST(BackdropMotion, PausingSlowsTheFogToRestAndAGapCountsAsOneFrame) {
  BackdropMotion motion;
  Levels quiet{};
  Clock::time_point t{};
  motion.step(t, true, true, quiet);
  EXPECT_NEAR(motion.speed, 2.5 / 30, 1e-9) << "the first step counts 1/30 s";
  for (int i = 0; i < 120; ++i) motion.step(t += 33ms, true, true, quiet);
  EXPECT_EQ(motion.speed, 1) << "snaps to full speed";
  const double drift = motion.drift;
  motion.step(t += 5s, true, true, quiet);
  EXPECT_NEAR(motion.drift - drift, 1.0 / 30, 1e-9) << "a hidden window does not make the fog jump";

  // Paused: speed falls at 2.5 per second and snaps to 0.
  motion.step(t += 100ms, false, true, quiet);
  EXPECT_NEAR(motion.speed, 0.75, 1e-9);
  bool moving = true;
  int frames = 0;
  while (moving && frames < 200) {
    moving = motion.step(t += 33ms, false, true, quiet);
    ++frames;
  }
  EXPECT_EQ(motion.speed, 0);
  EXPECT_LT(frames, 60) << "comes to rest within about two seconds";

  // Loud bass keeps it moving after a pause until the bands have fallen.
  Levels loud{};
  loud.fill(1);
  EXPECT_TRUE(motion.step(t += 33ms, false, true, loud));
  EXPECT_TRUE(motion.step(t += 33ms, false, false, loud)) << "bands fall slowly";
  for (int i = 0; i < 100; ++i) moving = motion.step(t += 33ms, false, false, loud);
  EXPECT_FALSE(moving);
}

TEST(BackdropOver, PaintsTheCanvasUnderTheOverlayInStripsOfTheirOwnOpacity) {
  // A canvas at half the backdrop's resolution: red over the top half of the
  // backdrop, blue below.
  QImage canvas(50, 50, QImage::Format_RGB32);
  canvas.fill(Qt::red);
  for (int y = 25; y < 50; ++y)
    for (int x = 0; x < 50; ++x) canvas.setPixel(x, y, qRgb(0, 0, 255));
  QImage wall(100, 100, QImage::Format_RGB32);
  wall.fill(Qt::black);
  QPainter painter(&wall);
  // The overlay covers the backdrop's lower half; strips fade out downward
  // and vanish in the last quarter.
  backdropOver(painter, canvas, QImage(), 0, [](double t) { return t < 0.75 ? 1 - t : 0; }, QRectF(0, 0, 100, 100),
               QRectF(0, 50, 100, 50));
  painter.end();
  EXPECT_EQ(wall.pixelColor(50, 20), QColor(Qt::black)) << "above the overlay nothing is painted";
  const QColor first = wall.pixelColor(50, 51);
  EXPECT_GT(first.blue(), 230) << "the canvas under the overlay, nearly opaque";
  EXPECT_EQ(first.red(), 0);
  EXPECT_LT(wall.pixelColor(50, 80).blue(), first.blue()) << "later strips are fainter";
  EXPECT_EQ(wall.pixelColor(50, 95), QColor(Qt::black)) << "strips at 0 are skipped";
}

class BackdropView : public ::testing::Test {
 protected:
  void SetUp() override {
    // A blue cover with a yellow disc, so its blur shows.
    QImage cover = plain(600, 600, QColor(40, 90, 200));
    QPainter painter(&cover);
    painter.setBrush(QColor(240, 190, 30));
    painter.drawEllipse(QPointF(300, 300), 140, 140);
    painter.end();
    images["http://img/cover.png"] = encode(cover, "PNG");
    cache = std::make_unique<ArtCache>(testing::postToUi, [this](std::string_view url) -> Result<std::string> {
      auto it = images.find(std::string(url));
      if (it == images.end()) return Error::New("404 Not Found");
      return it->second;
    });
    window.resize(800, 500);
    backdrop = new Backdrop(window.contentItem());
    backdrop->setSize(QSizeF(800, 500));
    backdrop->setCache(cache.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    delete backdrop;
    window.close();
  }

  QImage shot(const QString& name) {
    QTest::qWait(50);
    const QImage image = window.grabWindow();
    const QString dir = QCoreApplication::applicationDirPath() + "/../../shots/artwork";
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
    return image;
  }

  std::map<std::string, std::string> images;
  std::unique_ptr<ArtCache> cache;
  QQuickWindow window;
  Backdrop* backdrop = nullptr;
};

void expectNear(QColor got, QColor want, int slack, const char* what) {
  EXPECT_NEAR(got.red(), want.red(), slack) << what << " " << got.name().toStdString() << " vs " << want.name().toStdString();
  EXPECT_NEAR(got.green(), want.green(), slack) << what;
  EXPECT_NEAR(got.blue(), want.blue(), slack) << what;
}

TEST_F(BackdropView, TheGradientRunsBetweenTheTintsShadesWithTheDarkFadeBelow) {
  // A failed artwork has no blurred variant: the bare gradient.
  // The canvas is drawn at the next frame's polish: until then it may still
  // be the grey one from before the tint, neither new nor fading.
  QSignalSpy drawn(backdrop, &Backdrop::drawn);
  backdrop->setTint(QColor(40, 90, 200));
  backdrop->setSource("http://img/missing.png#600");
  ASSERT_TRUE(waitUntil([&] { return cache->get("http://img/missing.png#600", true) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return !drawn.empty() && backdrop->canvasSize().isValid() && !backdrop->fading(); }));
  EXPECT_EQ(backdrop->canvasSize(), QSize(101, 63)) << "one pixel per 8 × 8 points";

  const QImage image = shot("gradient");
  const auto [top, bottom] = backdropColors(QColor(40, 90, 200));
  expectNear(image.pixelColor(400, 0), top, 3, "top");
  // The bottom row lies under the dark fade, #0000002e at the very bottom.
  const double keep = 1 - 0x2e / 255.0;
  expectNear(image.pixelColor(400, 499), QColor(int(bottom.red() * keep + 0.5), int(bottom.green() * keep + 0.5),
                                                int(bottom.blue() * keep + 0.5)),
             3, "bottom");
  // The middle lies between the two, drawn through Oklab.
  const QColor middle = image.pixelColor(400, 250);
  EXPECT_GT(middle.blue(), bottom.blue());
  EXPECT_LT(middle.blue(), top.blue());
}

TEST_F(BackdropView, TheArtworkTintsTheGradientAndItsBlurShowsFaintly) {
  backdrop->setSource("http://img/cover.png#600");
  // Grey while the cover loads, then a cross-fade to its tint.
  ASSERT_TRUE(waitUntil([&] { return backdrop->fading(); }));
  ASSERT_TRUE(waitUntil([&] { return !backdrop->fading(); }));
  const ArtworkPtr art = cache->get("http://img/cover.png#600", true);
  ASSERT_TRUE(art);
  EXPECT_NEAR(art->tint.blue(), 200, 1);
  const QImage image = shot("artwork");
  const auto [top, bottom] = backdropColors(art->tint);
  // The blurred cover lies over the gradient at 10 %: near the top colour,
  // a little toward the cover's (more saturated) blue.
  const QColor got = image.pixelColor(400, 0);
  EXPECT_NEAR(got.red(), top.red(), 12);
  EXPECT_GE(got.blue(), top.blue());
}

TEST_F(BackdropView, FogIsDrawnInThreePointCellsInTheTintsColours) {
  backdrop->setTint(QColor(200, 60, 140));
  backdrop->setSource("http://img/missing.png#600");
  backdrop->setFog(true);
  ASSERT_TRUE(waitUntil([&] { return backdrop->canvasSize() == QSize(267, 167); }))
      << "cells of 3 points under acceleration";
  // The failed artwork's arrival cross-fades once more; let it end.
  ASSERT_TRUE(waitUntil([&] { return cache->get("http://img/missing.png#600", true) != nullptr; }));
  QTest::qWait(800);
  ASSERT_TRUE(waitUntil([&] { return !backdrop->fading(); }));
  const QImage image = shot("fog");

  // Not a flat fill, and in the hue of the tint.
  const auto [deep, light] = fogColors(QColor(200, 60, 140));
  double r = 0, g = 0, b = 0, spread = 0;
  const QColor corner = image.pixelColor(0, 0);
  for (int y = 0; y < 500; y += 10) {
    for (int x = 0; x < 800; x += 10) {
      const QColor c = image.pixelColor(x, y);
      r += c.redF();
      g += c.greenF();
      b += c.blueF();
      spread = std::max(spread, double(std::abs(c.redF() - corner.redF())));
    }
  }
  const Hsv mean = hsv(r, g, b);
  EXPECT_NEAR(mean.h, hsv(deep.redF(), deep.greenF(), deep.blueF()).h, 15);
  EXPECT_GT(spread, 0.08) << "the fog has banks and a glow";

  // Paused, the fog stands still and asks for no more frames.
  EXPECT_EQ(backdrop->motion().speed, 0);
  const QImage again = shot("fog");
  EXPECT_EQ(again, image);
}

TEST_F(BackdropView, ANewTintCrossFadesAndPlayingFogMoves) {
  backdrop->setTint(QColor(40, 90, 200));
  ASSERT_TRUE(waitUntil([&] { return backdrop->canvasSize().isValid(); }));
  backdrop->setTint(QColor(200, 90, 40));
  ASSERT_TRUE(waitUntil([&] { return backdrop->fading(); }, 1s));
  const QImage during = shot("crossfade");
  ASSERT_TRUE(waitUntil([&] { return !backdrop->fading(); }, 2s)) << "the cross-fade ends after 700 ms";
  const QImage after = shot("after-crossfade");
  EXPECT_NE(during.pixelColor(400, 0), after.pixelColor(400, 0));

  backdrop->setFog(true);
  backdrop->setPlaying(true);
  ASSERT_TRUE(waitUntil([&] { return backdrop->motion().speed == 1; }, 5s)) << "the fog speeds up while playing";
  const double drift = backdrop->motion().drift;
  QTest::qWait(300);
  EXPECT_GT(backdrop->motion().drift, drift);

  backdrop->setReducedMotion(true);
  ASSERT_TRUE(waitUntil([&] { return backdrop->motion().speed == 0; }, 5s)) << "reduced motion stops the fog";
  EXPECT_EQ(backdrop->canvasSize(), QSize(267, 167)) << "still drawn in 3-point cells";
}

}  // namespace
}  // namespace vozo::app
