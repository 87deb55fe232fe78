/*
 * Checks small kit helpers against fixed inputs: clock texts, greetings by hour, the level bars
 * and the avatar image. The bar tests follow the data from barState::step, which moves the band
 * heights over time, through barRects, which turns bands into rectangles, to drawBars, which
 * paints them. Times are passed in, so no test here waits.
 */
#include "app/kit/small_pieces.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "i18n/i18n.h"

namespace vozo::app::kit {
namespace {

using namespace std::chrono_literals;

TEST(Clock, MinutesAndSeconds) {
  struct clockCase {
    double seconds;
    const char* text;
  };
  // Seconds round to the nearest, so 59.5 carries into the minute. Minutes never turn into hours:
  // 3725 = 62 × 60 + 5. Negative and NaN durations read as zero.
  const clockCase cases[] = {{-5, "0:00"}, {0, "0:00"}, {0.49, "0:00"}, {59.5, "1:00"}, {61.4, "1:01"},
                             {3725, "62:05"}, {7200, "120:00"}, {std::nan(""), "0:00"}};
  for (const clockCase& c : cases) EXPECT_EQ(clock(std::chrono::duration<double>(c.seconds)), c.text) << c.seconds;
}

TEST(Greeting, ByTheHour) {
  struct greetingCase {
    int h, m;
    const char* text;
  };
  // Each part of the day is tested at its first and last minute, so a boundary moved by a minute
  // fails: 5:00, 12:00 and 18:00 start a new greeting.
  const greetingCase cases[] = {{0, 0, "Good night"},      {4, 59, "Good night"},      {5, 0, "Good morning"},
                                {11, 59, "Good morning"},  {12, 0, "Good afternoon"}, {17, 59, "Good afternoon"},
                                {18, 0, "Good evening"},   {23, 59, "Good evening"}};
  // The expected texts are English, and the language is global state another test may have
  // changed.
  i18n::SetLanguage("en");
  for (const greetingCase& c : cases) {
    EXPECT_EQ(greeting(QDateTime(QDate(2026, 3, 1), QTime(c.h, c.m))), c.text) << c.h << ":" << c.m;
  }
}

TEST(LevelBars, StepSmoothsRisingFasterThanFalling) {
  using clk = std::chrono::steady_clock;
  clk::time_point t0{10s};
  std::array<float, 24> up{}, down{};
  up.fill(1);
  barState bars;
  bars.h.fill(0.5f);
  // The first step, and a step after a long pause, count as 16 ms.
  bars.step(t0, true, up);
  // A rise closes 18 × 0.016 = 0.288 of the gap to the level: 0.5 becomes 0.644. The fall below
  // takes 6 × 0.016 = 0.096 of the height: 0.644 becomes about 0.582.
  EXPECT_NEAR(bars.h[0], 0.5 + 0.5 * 18 * 0.016, 1e-5);
  float before = bars.h[0];
  bars.step(t0 + 1s, true, down);
  EXPECT_NEAR(bars.h[0], before - before * 6 * 0.016, 1e-5);
  // A clock that went back moves as one frame too, never backwards.
  before = bars.h[0];
  bars.step(t0 + 500ms, true, up);
  EXPECT_NEAR(bars.h[0], before + (1 - before) * 18 * 0.016, 1e-5);

  barState rising;
  for (int i = 0; i < 10; ++i) rising.step(t0 + std::chrono::milliseconds(16 * i), true, up);
  // Each frame leaves 0.712 of the gap, so ten leave about 0.034 when starting from zero.
  EXPECT_GE(rising.h[5], 0.94f);
  // Inactive bands sink toward silence whatever the levels say.
  rising.step(t0 + 176ms, false, up);
  EXPECT_LT(rising.h[5], 0.94f);
  // All bands moved alike, so a group must equal a single one.
  EXPECT_EQ(rising.group(0, 4), rising.h[0]);
}

TEST(LevelBars, BarsFillTheirBox) {
  barState quiet;
  std::vector<QRectF> bars = barRects(quiet, 4, 10, 20, 16, 14, 3);
  ASSERT_EQ(bars.size(), 4u);
  for (size_t i = 0; i < bars.size(); ++i) {
    // Four widths and three gaps fill the box: 4 × 2.86 + 3 × 1.52 = 16.
    EXPECT_NEAR(bars[i].width(), 2.86, 0.001);
    EXPECT_EQ(bars[i].height(), 3);
    EXPECT_EQ(bars[i].y(), 20 + (14 - 3) / 2.0);
    if (i > 0) {
      EXPECT_NEAR(bars[i].x() - bars[i - 1].right(), 1.52, 0.001);
    }
  }
  EXPECT_EQ(bars[0].x(), 10);

  barState loud;
  loud.h.fill(1);
  for (const QRectF& r : barRects(loud, 4, 0, 0, 16, 14, 3)) EXPECT_EQ(r.height(), 14);  // at most the box
  // n = 5 takes 4 bands each; the last four bands are not drawn.
  loud.h.fill(0);
  for (int b = 20; b < 24; ++b) loud.h[b] = 1;
  for (const QRectF& r : barRects(loud, 5, 0, 0, 20, 10, 1)) EXPECT_EQ(r.height(), 1);
  // Counts outside 1 … 24 draw nothing (24 / n would divide by zero).
  EXPECT_TRUE(barRects(loud, 0, 0, 0, 16, 14, 3).empty());
  EXPECT_TRUE(barRects(loud, 25, 0, 0, 16, 14, 3).empty());
  EXPECT_TRUE(barRects(loud, -1, 0, 0, 16, 14, 3).empty());

  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  drawBars(p, quiet, 0, 0, 0, 32, 32, 3, Qt::red);
  drawBars(p, quiet, 4, 0, 0, 16, 14, 3, Qt::red);
  p.end();
  // The first bar spans y 5.5 to 8.5, centred in 14, so it covers (1, 7) and leaves (1, 1) clear.
  EXPECT_EQ(image.pixelColor(1, 7), QColor(Qt::red));
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

TEST(Avatar, DecodesOnceAt128) {
  const QImage& a = vozoAvatar();
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a.size(), QSize(128, 128));
  // The same address means later calls return the stored image, not a new decode.
  EXPECT_EQ(&vozoAvatar(), &a);
}

}  // namespace
}  // namespace vozo::app::kit
