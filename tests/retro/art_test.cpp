/*
 * Checks the finished turntable and cassette pictures pixel by pixel against the geometry they
 * should show, then the sharing of those pictures between threads. The picture tests borrow images
 * by reference from turntableArt() and cassettePictures(), turn art units into pixel indexes with
 * column() and turn indexes back into sample points with centre(). Edges are given a tolerance of
 * about a pixel because they are smoothed. The last tests write the pictures out as PNG files and
 * confirm that simultaneous callers get one and the same object.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <latch>
#include <numbers>
#include <thread>
#include <vector>

#include "app/retro/cassette_art.h"
#include "app/retro/once_value.h"
#include "app/retro/retro_art.h"
#include "app/retro/turntable_art.h"
#include "png_writer.h"

namespace vozo::app::retro {
namespace {

// The side of one pixel in art units, where 1 spans 1024 pixels.
constexpr double px = 1.0 / 1024;

// Pixels are judged at their middle, so index 0 maps to 0.5 / 1024 and not to the picture's edge.
double centre(int i) { return (i + 0.5) / 1024; }
int alphaAt(const Image& img, int x, int y) { return img.at(x, y)[3]; }
// Mean of the colour channels, straight (not premultiplied), 0 … 255.
double brightness(const Image& img, int x, int y) {
  // Dividing by alpha undoes the premultiplication: channels of 64 under alpha 128 give 64 · 255 /
  // 128 = 127.5. A fully transparent pixel counts as 0, which also avoids dividing by zero.
  const std::uint8_t* p = img.at(x, y);
  return p[3] == 0 ? 0 : (p[0] + p[1] + p[2]) / 3.0 * 255 / p[3];
}
// Truncates to the pixel that contains the coordinate, so 0.155 gives 158. Rows use it too, since
// both axes share one scale.
int column(double x) { return static_cast<int>(x * 1024); }

TEST(TurntableArt, DeckIsThePlinthWithTransparentRoundedCorners) {
  const Image& deck = turntableArt().deck;
  ASSERT_EQ(deck.width, 1024);
  ASSERT_EQ(deck.height, 1024);
  for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}, {5, 5}, {1018, 1018}}) {
    EXPECT_EQ(alphaAt(deck, x, y), 0) << x << "," << y;
  }
  // Everything inside the plinth is opaque, everything outside untouched,
  // and the rounding is smoothed over one pixel.
  int partial = 0;
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 1024; ++x) {
      double d = sdBox(centre(x), centre(y), 0, 0, 1, 1, 0.045);
      int a = alphaAt(deck, x, y);
      // Half a pixel either side of the outline is where coverage() leaves 0 and 1, so only the
      // narrow band between these two limits may hold intermediate alpha.
      if (d >= 0.5 * px) {
        ASSERT_EQ(a, 0) << x << "," << y;
        ASSERT_EQ(deck.at(x, y)[0], 0) << x << "," << y;
      } else if (d <= -0.5 * px) {
        ASSERT_EQ(a, 255) << x << "," << y;
      } else {
        EXPECT_NEAR(a, 255 * coverage(d, px), 1) << x << "," << y;
        if (a > 0 && a < 255) ++partial;
      }
    }
  }
  // Asks for more than 80 smoothed pixels, an average of 20 for each of the four corners; a
  // hard-edged corner would give none.
  EXPECT_GT(partial, 4 * 20);
}

TEST(TurntableArt, MiddleTickMarkIsLonger) {
  const Image& deck = turntableArt().deck;
  // The leftmost lit pixel of each tick's row, between the plinth and the slot.
  auto leftEnd = [&](int i) {
    // Ticks are 0.0169 apart, about 17 rows: tick 0 is read at row 829 and tick 4 at row 898.
    int row = static_cast<int>((0.81 + 0.0169 * i) * 1024);
    for (int x = column(0.89); x < column(0.912); ++x) {
      if (brightness(deck, x, row) > 60) return x;
    }
    // No lit pixel was found. The callers assert a positive result first, so a missing tick cannot
    // pass as a position.
    return -1;
  };
  int middle = leftEnd(4);
  ASSERT_GT(middle, 0);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    int end = leftEnd(i);
    ASSERT_GT(end, 0) << i;
    // The middle tick starts 0.006 · 1024 = 6.1 pixels further left, so whole-pixel differences of
    // 5, 6 and 7 pass.
    EXPECT_NEAR(end - middle, 0.006 * 1024, 1.5) << i;
  }
}

TEST(TurntableArt, RecordIsBlackButForStreaksTowardsTheKeyLight) {
  const Image& deck = turntableArt().deck;
  // Takes polar coordinates around the platter's centre, so the streaks can be probed by angle.
  auto at = [&](double radius, double angle) {
    return brightness(deck, column(platterCentre.x + radius * std::cos(angle)),
                      column(platterCentre.y + radius * std::sin(angle)));
  };
  for (double radius : {0.25, 0.3, 0.34}) {
    // The sheen shows on both sides of the centre, hence the half turn; a quarter turn from either
    // streak must be dark.
    for (double side : {0.0, std::numbers::pi}) {
      EXPECT_GT(at(radius, sheenAngle + side), 60) << radius;
      EXPECT_LT(at(radius, sheenAngle + side + std::numbers::pi / 2), 25) << radius;
    }
  }
}

TEST(TurntableArt, TonearmIsTransparentOutsideItsPartsAndItsShadowSpreads) {
  const vinylArt& art = turntableArt();
  const Image& arm = art.arm;
  const Image& shadow = art.armShadow;
  // Arm and shadow share one size, so the same indexes address matching pixels in both.
  ASSERT_EQ(arm.width, kArmWidth);
  ASSERT_EQ(arm.height, kArmHeight);
  ASSERT_EQ(shadow.width, kArmWidth);
  ASSERT_EQ(shadow.height, kArmHeight);

  // An empty border shows that no part of the tonearm is cut off by the picture's edge.
  for (int x = 0; x < arm.width; ++x) {
    EXPECT_EQ(alphaAt(arm, x, 0), 0) << x;
    EXPECT_EQ(alphaAt(arm, x, arm.height - 1), 0) << x;
  }
  for (int y = 0; y < arm.height; ++y) {
    EXPECT_EQ(alphaAt(arm, 0, y), 0) << y;
    EXPECT_EQ(alphaAt(arm, arm.width - 1, y), 0) << y;
  }
  // The pivot, the tube, the headshell and the stylus are solid.
  point stylus = armStylus();
  // These points are measured from the pivot, and adding armOrigin moves them into the picture.
  // The last one sits about 4 pixels to the left of the stylus point.
  for (point p : {point{0, 0}, point{0.3, 0}, point{0.53, 0.02}, point{stylus.x - 0.004, stylus.y}}) {
    EXPECT_EQ(alphaAt(arm, column(p.x + armOrigin.x), column(p.y + armOrigin.y)), 255) << p.x << "," << p.y;
  }

  // Opaque pixels within 27 (three passes of radius 9) of each shadow pixel.
  const int spread = 27;
  // The search for a nearby arm pixel is split by axis. This pass marks pixels with some arm
  // within 27 columns in their own row; the next looks for a mark within 27 rows in the same
  // column. Together they cover a 55 × 55 square with at most 55 lookups per pass instead of 3025.
  std::vector<int> rows(static_cast<std::size_t>(arm.width) * arm.height, 0);
  for (int y = 0; y < arm.height; ++y) {
    for (int x = 0; x < arm.width; ++x) {
      int hit = 0;
      for (int dx = -spread; dx <= spread && !hit; ++dx) {
        int xx = x + dx;
        if (xx >= 0 && xx < arm.width && alphaAt(arm, xx, y) > 0) hit = 1;
      }
      rows[static_cast<std::size_t>(y) * arm.width + x] = hit;
    }
  }
  int beyond = 0;
  for (int y = 0; y < arm.height; ++y) {
    for (int x = 0; x < arm.width; ++x) {
      const std::uint8_t* s = shadow.at(x, y);
      ASSERT_EQ(s[0] + s[1] + s[2], 0);
      if (s[3] == 0) continue;
      bool near = false;
      for (int dy = -spread; dy <= spread && !near; ++dy) {
        int yy = y + dy;
        near = yy >= 0 && yy < arm.height && rows[static_cast<std::size_t>(yy) * arm.width + x];
      }
      ASSERT_TRUE(near) << "shadow at " << x << "," << y << " is too far from the tonearm";
      // Counts shadow where the arm itself is transparent, the part that stays visible with the
      // arm drawn on top.
      if (alphaAt(arm, x, y) == 0) ++beyond;
    }
  }
  EXPECT_GT(beyond, 5000);  // the shadow reaches well past the tonearm's outline
  // Under the wide tube the shadow is dense; a shadow pixel 12 below the
  // tube's edge is still visible.
  int tubeRow = column(armOrigin.y), tubeColumn = column(armOrigin.x + 0.3);
  EXPECT_GT(alphaAt(shadow, tubeColumn, tubeRow), 100);
  EXPECT_GT(alphaAt(shadow, tubeColumn, tubeRow + 22), 0);
}

TEST(TurntableArt, GeometryForTheView) {
  // The rest lies on a circle of radius 0.42 around (0.835, 0.185), 0.08 radians short of the y
  // axis, at about (0.8686, 0.6037).
  EXPECT_NEAR(armRest.x, 0.835 + 0.42 * std::cos(std::numbers::pi / 2 - 0.08), 1e-15);
  EXPECT_NEAR(armRest.y, 0.185 + 0.42 * std::sin(std::numbers::pi / 2 - 0.08), 1e-15);
  point s = armStylus();
  EXPECT_NEAR(s.x, 0.57897, 1e-5);
  EXPECT_NEAR(s.y, 0.03420, 1e-5);
  EXPECT_NEAR(std::hypot(s.x, s.y), 0.57998, 1e-5);
  EXPECT_NEAR(armShownAngle, 105 * std::numbers::pi / 180, 1e-15);
}

TEST(CassetteArt, TapeWindowIsClearAndTheGlassFaint) {
  const Image& cassette = cassettePictures().cassette;
  ASSERT_EQ(cassette.width, 1024);
  ASSERT_EQ(cassette.height, 655);
  int clear = 0, glass = 0;
  for (int y = column(0.2); y < column(0.43); ++y) {
    for (int x = column(0.15); x < column(0.85); ++x) {
      double dw = tapeWindow(centre(x), centre(y));
      const std::uint8_t* p = cassette.at(x, y);
      // From one pixel above 0 down to −0.006 nothing at all may be drawn, not even colour under
      // zero alpha. The next pixel-wide strip is left unchecked because the rim's line begins
      // there.
      if (dw < px && dw > -0.006) {
        ASSERT_EQ(p[0] + p[1] + p[2] + p[3], 0) << x << "," << y;
        ++clear;
      } else if (dw < -0.006 - px) {
        EXPECT_GE(p[3], 13) << x << "," << y;  // at least 5 % white over the rim's line
      }
      if (dw < -0.008 - px) {  // inside the rim's line: glass alone
        EXPECT_LT(p[3], 255 * 0.3) << x << "," << y;
        // Colour is premultiplied, so a light grey of 0.9 shows as nine tenths of alpha: alpha 40
        // goes with 36.
        EXPECT_NEAR(p[0], p[3] * 0.9, 1) << x << "," << y;
        ++glass;
      }
    }
  }
  // Without these counts, a window that had moved out of the scanned area would pass with no pixel
  // checked.
  EXPECT_GT(clear, 1000);
  EXPECT_GT(glass, 50000);
}

TEST(CassetteArt, ShellFillsTheImageButItsCorners) {
  const Image& cassette = cassettePictures().cassette;
  for (int x = 36; x < 988; ++x) {
    EXPECT_EQ(alphaAt(cassette, x, 654), 255) << x;
    EXPECT_EQ(alphaAt(cassette, x, 0), 255) << x;
  }
  for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 654}, {1023, 654}}) EXPECT_EQ(alphaAt(cassette, x, y), 0);
}

TEST(CassetteArt, TapeAndFeltShowOnlyInTheHeadOpening) {
  const Image& cassette = cassettePictures().cassette;
  // Compares red with blue, so neutral greys fail at any brightness.
  auto reddish = [&](double x, double y) {
    const std::uint8_t* p = cassette.at(column(x), column(y));
    return p[0] > p[2] + 15;
  };
  EXPECT_TRUE(reddish(0.46, 0.62));   // tape, brown
  EXPECT_TRUE(reddish(0.5, 0.606));   // felt pad, warm
  EXPECT_FALSE(reddish(0.46, 0.64 - 2 * px));  // below the tape band
  EXPECT_FALSE(reddish(0.29, 0.585));  // a guide hole: dark only
  EXPECT_FALSE(reddish(0.3, 0.62));    // the ridge next to the opening
}

TEST(CassetteArt, RuledLinesStopShortOfTheLabelEdge) {
  const Image& cassette = cassettePictures().cassette;
  // Each probe on the ruled line is compared with the label 8 rows below in the same column. At
  // 0.5 and 0.1 the line must be darker by more than 20; at 0.082, near the edge, both must look
  // alike.
  int row = column(0.155);
  EXPECT_LT(brightness(cassette, column(0.5), row), brightness(cassette, column(0.5), row + 8) - 20);
  EXPECT_LT(brightness(cassette, column(0.1), row), brightness(cassette, column(0.1), row + 8) - 20);
  EXPECT_NEAR(brightness(cassette, column(0.082), row), brightness(cassette, column(0.082), row + 8), 15);
}

TEST(CassetteArt, HubIsAToothedDisc) {
  const Image& hub = cassettePictures().hub;
  // The disc is 2 · 0.055 · 1024 = 112.6 pixels across, so 114 leaves room for its smoothed rim.
  ASSERT_EQ(hub.width, 114);
  ASSERT_EQ(hub.height, 114);
  for (int y = 0; y < 114; ++y) {
    for (int x = 0; x < 114; ++x) {
      double r = std::hypot(centre(x) - hubCentre.x, centre(y) - hubCentre.y);
      if (r > 0.055 + 0.5 * px) {
        ASSERT_EQ(alphaAt(hub, x, y), 0) << x << "," << y;
      }
      if (r < 0.055 - 0.5 * px) {
        ASSERT_EQ(alphaAt(hub, x, y), 255) << x << "," << y;
      }
    }
  }
  // Teeth at 0°, 60° … 300° reach into the dark spindle hole.
  auto level = [&](double radius, double degrees) {
    double a = degrees * std::numbers::pi / 180;
    return brightness(hub, column(hubCentre.x + radius * std::cos(a)), column(hubCentre.y + radius * std::sin(a)));
  };
  // At radius 0.027 the probe hits a tooth every 60° and the dark hole midway between two. The
  // later probe at 0.04 lies outside the hole, where the disc is bright between teeth as well.
  for (double tooth = 0; tooth < 360; tooth += 60) {
    EXPECT_GT(level(0.027, tooth), 150) << tooth;
    EXPECT_LT(level(0.027, tooth + 30), 20) << tooth;
  }
  EXPECT_GT(level(0.04, 45), 150);
}

TEST(RetroArt, WritesTheImagesForAPersonToLookAt) {
  std::filesystem::path dir = VOZO_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const vinylArt& vinyl = turntableArt();
  const cassetteArt& tape = cassettePictures();

  // The tonearm over its shadow, offset as a light from the upper left would cast it.
  Image armWithShadow = render(
      kArmWidth, kArmHeight,
      [&](texel& t, double x, double y) {
        // The shader receives pixel centres, so truncating recovers the exact pixel index.
        int i = static_cast<int>(x * 1024), j = static_cast<int>(y * 1024);
        // Reading 8 columns left and 12 rows up moves the shadow right and down. The first columns
        // and rows have no source pixel and are skipped. The shadow goes in before the arm so that
        // the arm covers it.
        int si = i - 8, sj = j - 12;
        if (si >= 0 && sj >= 0) t.over(grey(0), 0.6 * vinyl.armShadow.at(si, sj)[3] / 255.0);
        const std::uint8_t* p = vinyl.arm.at(i, j);
        double a = p[3] / 255.0;
        // over() expects straight colour and multiplies by alpha itself, so the stored colour is
        // divided by alpha first; the test for zero keeps that division valid.
        if (a > 0) t.over({p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a}, a);
      },
      1024);

  // Entries only refer to the images, which outlive this table.
  struct {
    const char* name;
    const Image& image;
  } files[] = {
      {"deck.png", vinyl.deck},           {"arm.png", vinyl.arm},  {"arm_shadow.png", vinyl.armShadow},
      {"arm_with_shadow.png", armWithShadow}, {"cassette.png", tape.cassette}, {"hub.png", tape.hub},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(testing::writePng(dir / f.name, f.image)) << f.name;
    EXPECT_GT(std::filesystem::file_size(dir / f.name), 100u) << f.name;
  }
}

TEST(RetroArt, ConcurrentAskersShareOneRender) {
  const vinylArt* seen[4] = {};
  const cassetteArt* tapes[4] = {};
  {
    // Leaving the block joins the threads, so every slot is filled before it is read. Each thread
    // writes only its own slots, and i is captured by value because the loop goes on changing it.
    std::vector<std::jthread> askers;
    for (int i = 0; i < 4; ++i) {
      askers.emplace_back([&, i] {
        seen[i] = &turntableArt();
        tapes[i] = &cassettePictures();
      });
    }
  }
  for (int i = 1; i < 4; ++i) {
    // Addresses are compared, not pixels: two separate renders would look equal but fail here.
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(tapes[i], tapes[0]);
  }
}

TEST(OnceValue, FirstCallerMakesItWhileOthersWait) {
  std::atomic<int> made{0};
  OnceValue<std::vector<int>> once([&] {
    made.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the others arrive meanwhile
    return std::vector<int>{1, 2, 3};
  });
  const int n = 8;
  // Holds the threads until all eight are running, so their calls to get() overlap instead of
  // following one another.
  std::latch start(n);
  const std::vector<int>* got[n] = {};
  {
    std::vector<std::jthread> callers;
    for (int i = 0; i < n; ++i) {
      callers.emplace_back([&, i] {
        start.arrive_and_wait();
        got[i] = &once.get();
      });
    }
  }
  EXPECT_EQ(made.load(), 1);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(got[i], got[0]);
  }
  EXPECT_EQ(*got[0], (std::vector<int>{1, 2, 3}));
  // A later call returns the stored object without running the maker again, as the unchanged count
  // confirms.
  EXPECT_EQ(&once.get(), got[0]);
  EXPECT_EQ(made.load(), 1);
}

}  // namespace
}  // namespace vozo::app::retro
