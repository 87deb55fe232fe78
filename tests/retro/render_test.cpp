#include "app/retro/render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vozo::app::retro {
namespace {

TEST(Render, SamplesEveryPixelCentreOnceInArtUnits) {
  std::atomic<int> calls{0};
  // Scale 4: pixel (i, j) is sampled at ((i + 0.5) / 4, (j + 0.5) / 4).
  Image img = render(
      5, 3,
      [&](texel& t, double x, double y) {
        calls.fetch_add(1);
        EXPECT_EQ(t.r + t.g + t.b + t.a, 0);  // every pixel starts transparent
        t.r = x;
        t.g = y;
        t.a = 1;
      },
      4, 3);
  EXPECT_EQ(calls.load(), 15);
  ASSERT_EQ(img.width, 5);
  ASSERT_EQ(img.height, 3);
  ASSERT_EQ(img.pixels.size(), 5u * 3 * 4);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 5; ++i) {
      const std::uint8_t* p = img.at(i, j);
      EXPECT_EQ(p[0], toByte((i + 0.5) / 4)) << i << "," << j;
      EXPECT_EQ(p[1], toByte((j + 0.5) / 4)) << i << "," << j;
      EXPECT_EQ(p[2], 0);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST(Render, WritesClampedRoundedBytes) {
  Image img = render(
      1, 1,
      [](texel& t, double, double) {
        t.r = 2;
        t.g = -1;
        t.b = 0.5;
        t.a = 1.5;
      },
      1024);
  ASSERT_EQ(img.pixels.size(), 4u);
  EXPECT_EQ(img.pixels[0], 255);
  EXPECT_EQ(img.pixels[1], 0);
  EXPECT_EQ(img.pixels[2], 128);  // trunc(0.5 · 255 + 0.5)
  EXPECT_EQ(img.pixels[3], 255);
  EXPECT_EQ(toByte(std::nan("")), 0);
  EXPECT_EQ(toByte(1.0 / 255 * 0.49), 0);
  EXPECT_EQ(toByte(1.0 / 255 * 0.51), 1);
}

TEST(Render, OutlinePixelsAreHalfCoveredAndNeighboursWholeOrUntouched) {
  // Scale 1: pixel centres at (i + 0.5, 0.5); a circle of radius 2 around
  // the first centre passes exactly through the third.
  Image img = render(
      5, 1, [](texel& t, double x, double y) { t.over(grey(1), coverage(sdCircle(x, y, 0.5, 0.5, 2), 1)); }, 1);
  EXPECT_EQ(img.at(0, 0)[3], 255);
  EXPECT_EQ(img.at(1, 0)[3], 255);  // a pixel inside
  EXPECT_EQ(img.at(2, 0)[3], 128);  // on the outline
  EXPECT_EQ(img.at(2, 0)[0], 128);  // premultiplied
  EXPECT_EQ(img.at(3, 0)[3], 0);    // a pixel outside
  EXPECT_EQ(img.at(4, 0)[3], 0);
}

TEST(Render, ReturnsAtOnceWithoutRowsOrColumns) {
  bool called = false;
  auto shader = [&](texel&, double, double) { called = true; };
  for (auto [w, h] : {std::pair{64, 0}, std::pair{0, 64}, std::pair{0, 0}, std::pair{-3, 5}}) {
    Image img = render(w, h, shader, 1024);
    EXPECT_TRUE(img.empty());
  }
  EXPECT_FALSE(called);
}

// A shader with some per-pixel work and a pattern that shows any row mix-up.
void pattern(texel& t, double x, double y) {
  double v = noise(40 * x, 90 * y);
  t.over({v, hash(static_cast<int>(1024 * x), static_cast<int>(1024 * y)), y}, coverage(sdCircle(x, y, 0.1, 0.1, 0.08), 1.0 / 1024));
}

TEST(Render, GivesTheSameImageWithAnyNumberOfWorkersAndSideBySide) {
  Image one = render(200, 200, pattern, 1024, 1);
  for (int workers : {2, 3, 8, 500}) EXPECT_EQ(render(200, 200, pattern, 1024, workers).pixels, one.pixels) << workers;

  Image a, b;
  {
    std::jthread first([&] { a = render(200, 200, pattern, 1024); });
    std::jthread second([&] { b = render(200, 200, pattern, 1024); });
  }
  EXPECT_EQ(a.pixels, one.pixels);
  EXPECT_EQ(b.pixels, one.pixels);
}

Image opaque(int w, int h, std::uint8_t alpha = 255) {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<std::size_t>(w) * h * 4, alpha);
  return img;
}

TEST(BlurAlpha, KeepsTheMiddleAndFadesWithinThreeRadiiOfTheBorder) {
  const int r = 2, w = 30, h = 20;
  Image out = blurAlpha(opaque(w, h), r);
  ASSERT_EQ(out.width, w);
  ASSERT_EQ(out.height, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = out.at(x, y);
      EXPECT_EQ(p[0] + p[1] + p[2], 0);  // black
      int border = std::min({x, y, w - 1 - x, h - 1 - y});
      if (border >= 3 * r) {
        EXPECT_EQ(p[3], 255) << x << "," << y;
      } else {
        EXPECT_LT(p[3], 255) << x << "," << y;
        EXPECT_GT(p[3], 0) << x << "," << y;
      }
    }
  }
  // The corner keeps about (1/2 · 1/2) of its weight after three passes each way.
  EXPECT_NEAR(out.at(0, 0)[3], 255 * 0.5 * 0.5, 30);
}

TEST(BlurAlpha, SpreadsOnePixelByThreeBoxPasses) {
  // Three passes of a 3-sample box give weights 1 3 6 7 6 3 1 over 27 along
  // each axis.
  Image dot = opaque(11, 11, 0);
  dot.pixels[(5 * 11 + 5) * 4 + 3] = 255;
  Image out = blurAlpha(dot, 1);
  EXPECT_EQ(out.at(5, 5)[3], 17);  // 255 · (7/27)²
  EXPECT_EQ(out.at(8, 5)[3], 2);   // 255 · 7/27 · 1/27
  EXPECT_EQ(out.at(5, 2)[3], 2);
  EXPECT_EQ(out.at(6, 4)[3], 13);  // 255 · (6/27)²
  EXPECT_EQ(out.at(9, 5)[3], 0);
  EXPECT_EQ(out.at(8, 8)[3], 0);  // 255 / 729 rounds away

  Image same = blurAlpha(dot, 0);
  EXPECT_EQ(same.at(5, 5)[3], 255);
  EXPECT_EQ(same.at(5, 6)[3], 0);
  EXPECT_TRUE(blurAlpha(Image{}, 9).empty());
}

}  // namespace
}  // namespace vozo::app::retro
