#include "app/icon/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vozo::app::icon {
namespace {

struct pathCase {
  const char* d;
  const char* readError;          // nullptr: reads fine
  std::optional<double> length;  // measured length, within 0.001
  const char* lengthError;        // nullptr: measures fine (when it reads)
  bend b;                         // rewritten with this bend ...
  const char* written;            // ... gives this text (nullptr: not checked)
};

TEST(PathGeometry, ReadsMeasuresAndRewritesPaths) {
  const double inf = std::numeric_limits<double>::infinity();
  const pathCase cases[] = {
      // A repeated M stays an M, drawn as a line.
      {"M3 4 5 6", nullptr, std::sqrt(8.0), nullptr, {}, "M3 4 5 6"},
      {"M0 0L10 0Z", nullptr, 20, nullptr, {}, "M0 0L10 0Z"},
      {"M0 0A5 5 0 0 1 10 0", nullptr, 15.708, nullptr, {}, "M0 0A5 5 0 0 1 10 0"},
      {"M0 0C1 1 2 2 3 3", nullptr, std::nullopt, "unsupported outline draw command C", {}, "M0 0C1 1 2 2 3 3"},
      {"1 2", "invalid path command ? in \"1 2\"", std::nullopt, nullptr, {}, nullptr},
      {"M1 2 3", "invalid path command M in \"M1 2 3\"", std::nullopt, nullptr, {}, nullptr},
      {"M1 1Z 2 2", "invalid path command Z in \"M1 1Z 2 2\"", std::nullopt, nullptr, {}, nullptr},
      // Mirrored about x = 12: absolute x 3 → 21, relative 3 → -3, the sweep flips.
      {"M3 0l3 0", nullptr, 3, nullptr, {-1, 1, 12, 12}, "M21 0l-3 0"},
      {"M0 0A5 5 0 0 1 10 0", nullptr, 15.708, nullptr, {-1, 1, 12, 12}, "M24 0A5 5 0 0 0 14 0"},
      {"M2 2H10V6h-2v-1", nullptr, 15, nullptr, {2, 0.5, 12, 12}, "M-8 7H8V9h-4v-0.5"},
      // Separators are whatever lies between tokens; exponents and leading points read.
      {"M0,0 L1e1,0 .5-1", nullptr, 10 + std::hypot(9.5, 1), nullptr, {}, "M0 0L10 0 0.5 -1"},
      // An arc whose radii are too small is scaled up: still a half circle.
      {"M0 0A1 1 0 0 1 10 0", nullptr, 15.708, nullptr, {}, nullptr},
  };
  for (const pathCase& c : cases) {
    SCOPED_TRACE(c.d);
    Result<std::vector<pathSegment>> segments = readPath(c.d);
    if (c.readError != nullptr) {
      ASSERT_FALSE(segments);
      EXPECT_EQ(segments.error().Message(), c.readError);
      continue;
    }
    ASSERT_TRUE(segments) << segments.error().Message();
    Result<double> length = pathLength(*segments);
    if (c.lengthError != nullptr) {
      ASSERT_FALSE(length);
      EXPECT_EQ(length.error().Message(), c.lengthError);
    } else {
      ASSERT_TRUE(length) << length.error().Message();
      EXPECT_NEAR(*length, *c.length, 0.001);
    }
    if (c.written != nullptr) {
      std::string text;
      writeBend(text, *segments, c.b);
      EXPECT_EQ(text, c.written);
    }
  }

  std::vector<pathSegment> repeated = *readPath("M3 4 5 6");
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_TRUE(repeated[0].isExplicit);
  EXPECT_FALSE(repeated[1].isExplicit);
  EXPECT_EQ(repeated[1].command, 'M');

  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  pathBounds(*readPath("M0 0C1 1 2 2 3 3"), minX, minY, maxX, maxY);
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxX, 3);
  EXPECT_EQ(maxY, 3);
  minX = minY = inf;
  maxX = maxY = -inf;
  pathBounds(*readPath("m2 3h4v-5z l1 1"), minX, minY, maxX, maxY);
  EXPECT_EQ(minX, 2);
  EXPECT_EQ(minY, -2);
  EXPECT_EQ(maxX, 6);
  EXPECT_EQ(maxY, 4);

  struct numberCase {
    double v;
    const char* text;
  };
  const numberCase numbers[] = {
      {-0.0004, "0"}, {1.0005, "1.001"}, {-1.0005, "-1.001"}, {12, "12"}, {12.5, "12.5"},
      {0.001, "0.001"}, {-3.175, "-3.175"}, {-0.0, "0"}, {1e22, "10000000000000000000000"},
      // Not finite: written 0 so the path text stays well formed.
      {std::nan(""), "0"}, {inf, "0"}, {-inf, "0"},
  };
  for (const numberCase& c : numbers) {
    std::string text;
    appendSVGNumber(text, c.v);
    EXPECT_EQ(text, c.text) << c.v;
  }
}

}  // namespace
}  // namespace vozo::app::icon
