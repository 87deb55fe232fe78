/*
 * Checks how large counts shrink to one decimal and a unit, and how song counts choose their
 * wording. Each test begins in English, because the fixture restores it, and switches to Chinese
 * where needed.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "language_fixture.h"

namespace vozo::i18n {
namespace {

using Counts = InLanguage;

struct Case {
  int64_t n;
  std::string want;
};

TEST_F(Counts, EnglishBoundaries) {
  // Negative numbers stay in full at any size here. 999'949 is 999.949K and rounds to 999.9K,
  // while 999'950 would round to 1000.0K and so moves up.
  const Case cases[] = {
      {0, "0"},
      {-5, "-5"},
      {-1'234'567, "-1234567"},
      {9'999, "9999"},
      {10'000, "10.0K"},
      {12'345, "12.3K"},
      {999'949, "999.9K"},
      // Rounding reaches the next unit: say it in that unit.
      {999'950, "1.0M"},
      {999'999, "1.0M"},
      {1'000'000, "1.0M"},
      {1'234'567, "1.2M"},
      {999'949'999, "999.9M"},
      {999'950'000, "1.0B"},
      {999'999'999, "1.0B"},
      {1'000'000'000, "1.0B"},
      {3'456'000'000, "3.5B"},
      {999'999'999'999, "1000.0B"},  // no unit above B
      {std::numeric_limits<int64_t>::max(), "9223372036.9B"},
  };
  for (const Case& c : cases) EXPECT_EQ(Count(c.n), c.want) << c.n;
}

TEST_F(Counts, ChineseBoundaries) {
  Use(kChinese);
  // Chinese units step by ten thousand: 99'999'499 is 9999.9499万, but 99'999'600 rounds to
  // 10000.0万 and becomes 1.0亿.
  const Case cases[] = {
      {-20'000, "-20000"},
      {9'999, "9999"},
      {10'000, "1.0万"},
      {12'345, "1.2万"},
      {99'999'499, "9999.9万"},
      {99'999'600, "1.0亿"},
      {99'999'999, "1.0亿"},
      {100'000'000, "1.0亿"},
      {150'000'000, "1.5亿"},
      {1'000'000'000'000, "10000.0亿"},  // no unit above 亿
  };
  for (const Case& c : cases) EXPECT_EQ(Count(c.n), c.want) << c.n;
}

TEST_F(Counts, Songs) {
  EXPECT_EQ(Songs(1), "1 song");
  EXPECT_EQ(Songs(0), "0 songs");
  EXPECT_EQ(Songs(12), "12 songs");
  Use(kChinese);
  // Chinese uses one form for one and for many.
  EXPECT_EQ(Songs(1), "1 首");
  EXPECT_EQ(Songs(0), "0 首");
}

}  // namespace
}  // namespace vozo::i18n
