// The daily card's pure parts: its colours, the record's spin, its width
// flags, its artist line and the play button's label.
#include <gtest/gtest.h>

#include <QColor>

#include <chrono>
#include <cmath>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "app/artwork/backdrop_paint.h"
#include "app/kit/paper_width.h"
#include "app/views/home/daily_card.h"
#include "app/views/home/daily_colors.h"
#include "app/views/home/daily_paint.h"
#include "app/views/home/home_row_math.h"
#include "i18n/i18n.h"

namespace vozo::app {
namespace {

TEST(DailyColors, FallBackToWarmRedAndClampTheTintsSaturation) {
  const auto tinted = [](QColor tint, bool failed = false) {
    Artwork art;
    art.tint = tint;
    art.failed = failed;
    return dailyColors(&art);
  };
  const DailyColors fallback{QColor("#3d1013"), QColor("#803c2b"), QColor("#ffc897")};
  // The three colours hang on one hue and saturation: for hue 240 and s 0.6, mid is hue 256 at
  // 0.54 and light is hue 272 at 0.33. The last tint's exact hue is about 349.8, so its mid wraps
  // to about 5.8.
  const auto expect = [](const DailyColors& got, double hue, double s, const char* what) {
    EXPECT_EQ(got.deep, hsvColor(hue, s, 0.24)) << what;
    EXPECT_EQ(got.mid, hsvColor(std::fmod(hue + 16, 360), 0.9 * s, 0.5)) << what;
    EXPECT_EQ(got.light, hsvColor(std::fmod(hue + 32, 360), 0.55 * s, 1)) << what;
  };
  const struct {
    DailyColors got;
    const char* what;
  } fallbacks[] = {
      {dailyColors(nullptr), "no art"},
      {tinted(QColor(40, 90, 200), true), "failed art"},
      {tinted(QColor(128, 128, 128)), "grey"},
      {tinted(QColor(200, 175, 175)), "saturation 0.125"},
  };
  for (const auto& c : fallbacks) {
    EXPECT_EQ(c.got.deep, fallback.deep) << c.what;
    EXPECT_EQ(c.got.mid, fallback.mid) << c.what;
    EXPECT_EQ(c.got.light, fallback.light) << c.what;
    EXPECT_EQ(c.got.deep.alpha(), 255) << c.what;
  }
  expect(tinted(QColor(250, 200, 200)), 0, 0.5, "saturation 0.2 rises to 0.5");
  expect(tinted(QColor(200, 20, 20)), 0, 0.78, "saturation 0.9 drops to 0.78");
  expect(tinted(QColor(100, 100, 200)), 240, 0.6, "saturation 0.5 becomes 0.6");
  // The hues past 360 wrap: 350 + 16 is 6.
  expect(tinted(QColor(200, 100, 117)), hsv(200 / 255.0, 100 / 255.0, 117 / 255.0).h, 0.6, "hue 350");
}

TEST(DailySpin, StepsByTheFrameTimeAndSettles) {
  using namespace std::chrono_literals;
  const auto t0 = std::chrono::steady_clock::time_point(10s);
  recordSpin s;
  // The first step counts as one 1/60 s frame.
  EXPECT_TRUE(s.step(t0, 1));
  // The speed goes 2.2 × dt of the way to its target, about 0.0367 from rest. The angle then turns
  // by the new speed; by the old one it would still be 0.
  EXPECT_NEAR(s.speed, 2.2 / 60, 1e-12);
  EXPECT_NEAR(s.angle, 200 * s.speed / 60, 1e-12);
  // After a gap of more than 0.2 s, again one frame.
  const double before = s.speed;
  s.step(t0 + 500ms, 1);
  // Taken at its real 0.5 s, the gap would move the speed 1.1 of the way and overshoot the target.
  // As one frame it goes from about 0.037 to 0.072.
  EXPECT_NEAR(s.speed, before + (1 - before) * 2.2 / 60, 1e-12);
  // Full speed: 200 degrees and 3 px of ripple a second, both wrapping.
  s.speed = 1;
  s.angle = 350;
  s.ripple = 17.5;
  EXPECT_TRUE(s.step(t0 + 600ms, 1));
  EXPECT_NEAR(s.angle, std::fmod(350 + 20, 360.0), 1e-9);
  EXPECT_NEAR(s.ripple, std::fmod(17.5 + 0.3, 18.0), 1e-9);
  // Within 0.002 of the target the speed snaps to it.
  s.speed = 0.999;
  // Easing alone gives 0.999 + 0.001 × 0.22 = 0.99922 and would creep towards 1; the snap makes
  // the exact comparison below hold.
  s.step(t0 + 700ms, 1);
  EXPECT_EQ(s.speed, 1);
  s.speed = 0.0015;
  EXPECT_FALSE(s.step(t0 + 716ms, 0));
  EXPECT_EQ(s.speed, 0);
  // Still: the record neither turns nor ripples.
  const double angle = s.angle, ripple = s.ripple;
  EXPECT_FALSE(s.step(t0 + 732ms, 0));
  EXPECT_EQ(s.angle, angle);
  EXPECT_EQ(s.ripple, ripple);
}

TEST(DailyCard, WidthFlagsFollowTheColumn) {
  // The content width fits 0.78 of the window: 794 gives 619.32 and 795 gives 620.1, so the
  // stack's limit lies between them. A window of 0 counts as 900 of content, hence the stack and
  // the numeral in the last case.
  const struct {
    double window;
    bool stack, numeral, picks;
  } cases[] = {{794, false, false, false}, {795, true, false, false}, {1154, true, true, false},
               {1334, true, true, true},   {0, true, true, false}};
  for (const auto& c : cases) {
    const dailyFit f = dailyWidths(kit::paperContentWidth(c.window));
    EXPECT_EQ(f.stack, c.stack) << c.window;
    EXPECT_EQ(f.numeral, c.numeral) << c.window;
    EXPECT_EQ(f.picks, c.picks) << c.window;
  }
  EXPECT_NEAR(kit::paperContentWidth(795), 620.1, 1e-9);
  EXPECT_EQ(kit::paperContentWidth(0), 900);
}

music::Track song(std::string id, std::vector<std::string> artists, bool unavailable = false) {
  music::Track t;
  t.ID = std::move(id);
  for (auto& name : artists) {
    music::Artist a;
    a.Name = std::move(name);
    t.Artists.push_back(std::move(a));
  }
  t.Unavailable = unavailable;
  return t;
}

TEST(DailyCard, ArtistLineLabelsAndRoutes) {
  EXPECT_EQ(dailyArtists({song("1", {"Ana"})}), "Ana and more · 1 song");
  EXPECT_EQ(dailyArtists({song("1", {}), song("2", {""})}), "2 songs");
  // A song gives its first artist and no other, so Bo is left out. Empty names and the second Ana
  // are passed over and the list stops at three, which drops Ed, but the count takes in all seven
  // songs.
  EXPECT_EQ(dailyArtists({song("1", {"Ana", "Bo"}), song("2", {""}), song("3", {"Ana"}), song("4", {"Cy"}),
                          song("5", {}), song("6", {"Di"}), song("7", {"Ed"})}),
            "Ana, Cy, Di and more · 7 songs");

  const struct {
    bool thisQueue, playing, hovered;
    const char* label;
  } labels[] = {{false, false, false, "Play"},  {false, false, true, "Play"},   {true, false, true, "Resume"},
                {true, true, false, "Playing"}, {true, true, true, "Pause"}};
  for (const auto& c : labels) EXPECT_EQ(dailyPlayLabel(c.thisQueue, c.playing, c.hovered), c.label);

  // A first argument that is not empty becomes the id of a Browse page. With it empty the route
  // leads to a Section page, and the number travels as text in the query, 0 included.
  const route more = dailyRoute("weekly", "", 3);
  EXPECT_EQ(more.page, Page::Browse);
  EXPECT_EQ(more.id, "weekly");
  EXPECT_EQ(more.src, "");
  const route own = dailyRoute("", "", 0);
  EXPECT_EQ(own.page, Page::Section);
  EXPECT_EQ(own.id, "");
  EXPECT_EQ(own.query, "0");
  EXPECT_EQ(dailyRoute("", "mix", 12).query, "12");
}

TEST(DailyCard, ThisQueueComparesLengthAndEndIdsOnly) {
  const std::vector<music::Track> tracks{song("a", {}), song("b", {}), song("c", {})};
  EXPECT_TRUE(dailyPlaying(true, {"a", "b", "c"}, tracks));
  EXPECT_TRUE(dailyPlaying(true, {"a", "x", "c"}, tracks));  // the middle is not compared
  EXPECT_FALSE(dailyPlaying(false, {"a", "b", "c"}, tracks));
  EXPECT_FALSE(dailyPlaying(true, {"a", "b", "c", "c"}, tracks));
  EXPECT_FALSE(dailyPlaying(true, {"b", "b", "c"}, tracks));
  EXPECT_FALSE(dailyPlaying(true, {}, {}));
  EXPECT_EQ(firstPlayable({song("a", {}, true), song("b", {}), song("c", {})}), 1);
  // With nothing playable the answer is 0, the same as for a playable first song, so the index
  // alone does not show that the song can play.
  EXPECT_EQ(firstPlayable({song("a", {}, true), song("b", {}, true)}), 0);
}

TEST(HomeRows, ExpandWidthsAndAccordionShares) {
  // At 700 the row is filled exactly: 232 + 9 × 46 + 9 × 6. A single card has no strips; it stays
  // at 306 in a row of 900 and is held to the row's width at 200.
  const struct {
    float W;
    int n;
    float open, strip;
  } widths[] = {{900, 10, 306, 60}, {700, 10, 232, 46}, {600, 10, 236, 36}, {900, 1, 306, 0}, {200, 1, 200, 0}};
  for (const auto& c : widths) {
    const expandWidths got = playlistExpandWidths(c.W, c.n);
    EXPECT_NEAR(got.open, c.open, 1e-3) << c.W << " " << c.n;
    EXPECT_NEAR(got.strip, c.strip, 1e-3) << c.W << " " << c.n;
  }
  // 306 + 9 × 60 + 9 × 6 fills 900; at 600 the cards need 614.
  const expandWidths narrow = playlistExpandWidths(600, 10);
  EXPECT_NEAR(narrow.open + 9 * narrow.strip + 9 * 6, 614, 1e-3);

  // The height fits 0.24 of the content width, held between 188 and 236: a window of 1000 gives
  // 187.2 and rises to 188, one of 1400 gives 262.08 and drops to 236. Width 0 has its own answer,
  // 224.
  EXPECT_EQ(accordionHeight(1000), 188);
  EXPECT_EQ(accordionHeight(1400), 236);
  EXPECT_EQ(accordionHeight(0), 224);
  EXPECT_NEAR(accordionHeight(1200), 0.24 * 936, 1e-9);
  // The open card's index comes first, then the index of the card asked about. With -1, no card
  // open, or with the last argument true, the share is an even 1.
  EXPECT_EQ(accordionGrow(0, 0, false), 1.85);
  EXPECT_EQ(accordionGrow(0, 3, false), 0.85);
  EXPECT_EQ(accordionGrow(-1, 1, false), 1);
  EXPECT_EQ(accordionGrow(0, 0, true), 1);
}

TEST(DailyPaint, RingsSweepAndStack) {
  EXPECT_TRUE(dailyRings(78, 212, 0).empty());
  const auto rings = dailyRings(1000, 212, 0);
  ASSERT_FALSE(rings.empty());
  EXPECT_EQ(rings[0].radius, 79);
  EXPECT_EQ(rings[0].alpha, 0);
  // The rings stop where they fade out, near 1.47 × H past 73.
  EXPECT_LT(rings.back().radius, 73 + 1.6 * 212);
  const auto late = dailyRings(1000, 212, 17.5);
  // The phase is cut to whole pixels: 79 + 17 is 96, which is 23 past 73. The factor 17 / 18
  // brings a new ring in gradually from alpha 0 and the distance fades it, giving 11 here.
  EXPECT_EQ(late[0].radius, 96);
  EXPECT_EQ(late[0].alpha, static_cast<int>(std::floor(255 * (1 - 23 / (1.6 * 212)) * 0.05 * 17 / 18 + 0.5)));

  EXPECT_FALSE(dailySweep(0));
  EXPECT_FALSE(dailySweep(1));
  const auto mid = dailySweep(0.5);
  ASSERT_TRUE(mid);
  EXPECT_NEAR(mid->from, 0.38, 1e-9);
  EXPECT_NEAR(mid->centre, 0.5, 1e-9);
  EXPECT_NEAR(mid->to, 0.62, 1e-9);
  EXPECT_EQ(mid->alpha, 25);
  EXPECT_EQ(dailySweep(0.1)->centre, 0);

  const auto two = stackCovers(2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].left, 34);
  EXPECT_EQ(two[0].size, 138);
  EXPECT_EQ(two[0].top, 9);
  EXPECT_NEAR(two[0].opacity, 0.88, 1e-12);
  // Seven songs still give two covers, listed from the back forward so that painting in order lays
  // the nearer one on top. Both are centred in a height of 156: 18 + 120 + 18 and 9 + 138 + 9.
  const auto three = stackCovers(7);
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0].left, 4);
  EXPECT_EQ(three[0].size, 120);
  EXPECT_EQ(three[0].top, 18);
  EXPECT_NEAR(three[0].opacity, 0.76, 1e-12);
  EXPECT_EQ(three[1].left, 34);
  EXPECT_TRUE(stackCovers(1).empty());
  EXPECT_EQ(recordOut(0), 30);
  EXPECT_EQ(recordOut(1), 76);
}

QImage canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage is not cleared, so without this the checks for alpha 0 would read chance values.
  img.fill(Qt::transparent);
  return img;
}

TEST(DailyPaint, RecordAndBackdropIntoAnImage) {
  EXPECT_EQ(recordGrooves(146), 18);
  // This is 0.18 of the disc's 146 px. The checks below look 15 px from the centre, inside the
  // label, and 40 px from it, outside.
  EXPECT_NEAR(recordLabelRadius(146), 26.28, 1e-9);
  QImage label(64, 64, QImage::Format_ARGB32_Premultiplied);
  label.fill(QColor(250, 200, 0));
  for (double angle : {0.0, 137.0}) {
    QImage img = canvas(146, 146);
    QPainter p(&img);
    drawRecord(p, &label, QRectF(0, 0, 146, 146), angle);
    p.end();
    EXPECT_EQ(img.pixelColor(73, 73), QColor("#0e0e10")) << angle;
    // The label's art shows around the spindle, the disc outside it.
    EXPECT_EQ(img.pixelColor(73 + 15, 73), QColor(250, 200, 0)) << angle;
    EXPECT_LT(img.pixelColor(73 + 40, 73).red(), 80) << angle;
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
  }
  // Without a label the label is a plain dark circle.
  QImage bare = canvas(146, 146);
  QPainter bp(&bare);
  drawRecord(bp, nullptr, QRectF(0, 0, 146, 146), 0);
  bp.end();
  EXPECT_EQ(bare.pixelColor(73 + 15, 73), QColor("#27272a"));

  // The sweep brightens the middle of the card and nothing else changes.
  const auto backdrop = [](double sweep) {
    QImage img = canvas(1040, 212);
    QPainter p(&img);
    const DailyColors c = dailyColors(nullptr);
    drawDailyBackdrop(p, nullptr, QRectF(0, 0, 1040, 212), 900, 0, sweep, c.deep, c.mid, c.light);
    return img;
  };
  const QImage still = backdrop(0), swept = backdrop(0.5);
  EXPECT_EQ(still.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
  // dailySweep(0.5) runs from 0.38 to 0.62, about 395 to 645 px of a 1040 px card: 520 lies in the
  // light and 30 well clear of it.
  EXPECT_GT(swept.pixelColor(520, 106).lightness(), still.pixelColor(520, 106).lightness());
  EXPECT_EQ(swept.pixelColor(30, 106), still.pixelColor(30, 106));
  // The left edge is the deep colour under its shade, the right lighter.
  EXPECT_LT(still.pixelColor(30, 106).lightness(), still.pixelColor(1000, 106).lightness());
  EXPECT_EQ(still.pixelColor(30, 106).alpha(), 255);
}

}  // namespace
}  // namespace vozo::app
