// The lyrics stage's numbers. Expected values come from stage_golden.py, a
// separate script of the same formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/views/stage/spark_strokes.h"
#include "app/views/stage/stage_math.h"
#include "app/views/stage/stage_steps.h"
#include "app/views/stage/stage_tilt.h"

namespace vozo::app::stage {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Pose tables hold about six significant digits and the code under test returns floats, so poses
// are compared within this margin, not for equality.
constexpr double eps = 2e-4;

// Takes fractional milliseconds and cuts to whole nanoseconds, so the tables can use plain
// numbers: 0.5 becomes 500,000 ns.
nanoseconds ms(double v) { return std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double, std::milli>(v)); }

lyrics::Word word(std::string text, double start, double end) { return {std::move(text), ms(start), ms(end)}; }

// Builds a line whose Text is its words joined, so the two agree for code that measures either.
// Without words, Text stays empty.
lyrics::Line lineOf(double at, double end, std::vector<lyrics::Word> words = {}) {
  lyrics::Line l;
  l.At = ms(at);
  l.End = ms(end);
  l.Words = std::move(words);
  // Reads l.Words, since the parameter has been moved from by now.
  for (const auto& w : l.Words) l.Text += w.Text;
  return l;
}

// Words with the given texts, 200 ms each from `at`.
std::vector<lyrics::Word> wordsOf(const std::vector<std::string>& texts, double at = 0) {
  std::vector<lyrics::Word> out;
  for (const std::string& t : texts) {
    // Words touch without a gap: from 12345 the first runs to 12545, where the second starts.
    out.push_back(word(t, at, at + 200));
    at += 200;
  }
  return out;
}

// The expected font sizes fit 4.5 % of the width held between 36 and 64: 1180 gives 53.1, 700
// would give 31.5 and is raised to 36, 1423 would give 64.04 and is cut to 64.
TEST(StageMath, SizesAndSpring) {
  for (auto [w, size] : {std::pair{700.0, 36.0}, {1180.0, 53.1}, {1423.0, 64.0}, {2000.0, 64.0}})
    EXPECT_NEAR(stageFontSize(w), size, 1e-9) << w;
  for (auto [w, size] : {std::pair{1180.0, 81.125}, {1310.0, 90.0}, {1600.0, 90.0}})
    EXPECT_NEAR(tiltSize(w), size, 1e-9) << w;
  // The peak lies at π/10, 1 + e^-π.
  for (auto [x, v] : {std::pair{-1.0, 0.0}, {0.0, 0.0}, {0.1, 0.491674}, {0.2, 0.933259},
                      {0.314159, 1.04321}, {0.7, 0.998713}})
    EXPECT_NEAR(springStep(x), v, 1e-5) << x;
  // Lower values on both sides show a true maximum at π/10, apart from the rounded numbers in the
  // table.
  EXPECT_LT(springStep(0.30), springStep(M_PI / 10));
  EXPECT_LT(springStep(0.33), springStep(M_PI / 10));
  EXPECT_DOUBLE_EQ(clamp01(-2), 0);
  EXPECT_DOUBLE_EQ(clamp01(3), 1);
  EXPECT_DOUBLE_EQ(lerp(2, 4, 0.25), 2.5);
  // 1 - (1 - 0.5)^3 = 0.875: the curve is fast first and slow at the end.
  EXPECT_DOUBLE_EQ(easeOutCubic(0.5), 0.875);
}

TEST(StageMath, LineRandomStaysBelowOne) {
  // sin(573204) × 10000 lies within 2^-25 of an integer from below: its
  // fraction rounds to 1 in 32 bits.
  EXPECT_LT(lineRandom(573204), 1.0f);
  // The largest float under 1 stands in for the rounded-up fraction, so a random number scaled by
  // a count can't reach the count itself.
  EXPECT_EQ(lineRandom(573204), std::nextafter(1.0f, 0.0f));
  EXPECT_LT(lineRandom(856.084), 1.0f);
  // Zero, fractions and a negative seed must also land in [0, 1), even where the sine is negative.
  for (double s : {0.0, 1.0, 12.5, 10001.0, -3.0}) {
    EXPECT_GE(lineRandom(s), 0.0f);
    EXPECT_LT(lineRandom(s), 1.0f);
    // The same seed must give the same number, because a line is laid out again from its seed and
    // has to look unchanged.
    EXPECT_EQ(lineRandom(s), lineRandom(s));
  }
}

TEST(StageMath, WordPoses) {
  // In order: x, y, rotate, scale, drift, margin, last. The last row below shows rotate and drift
  // together: 2 + 4 = 6 once the full drift is reached.
  const wordShape shape{5, -3, 2, 1.2f, 4, 0, false};
  struct row {
    double start, end, position;
    std::array<double, 8> v;  // x, y, scale, rotate, opacity, blur, glow, alpha
  };
  // A word starts to move 80 ms before its start, so times count from there. At the start of a 600
  // ms word, opacity is 80/100 = 0.8, blur 10 × (1 - 80/200) = 6, glow 80/180 = 0.444 (its rise
  // takes 0.3 of the word) and alpha 0.5 + 0.5 × 80/600 = 0.567. After the end the glow falls over
  // 0.9 s, so 0.5 s later it is 1 - 0.5/0.9 = 0.444, and the turn drifts over 5 s: 2 + 4 × 0.5/5 =
  // 2.4.
  const row rows[] = {
      // Before it moves: the entry pose.
      {10000, 10600, 9900, {-9.112, 11.1831, 0.5, 22, 0, 10, 0, 0.5}},
      // At its start: 80 ms in, 0.365 of the spring.
      {10000, 10600, 10000, {-3.96647, 6.01166, 0.930252, 14.7076, 0.8, 6, 0.444444, 0.566667}},
      // A 0.2 s word: glow full at once (0.06 raised to 0.08), alpha 1 at 0.2.
      {10000, 10200, 10000, {-3.96647, 6.01166, 0.930252, 14.7076, 0.8, 6, 1, 0.7}},
      {10000, 10200, 10120, {4.05816, -2.05341, 1.60125, 3.33481, 1, 0, 1, 1}},
      // Shorter than 150 ms: taken as 150 ms.
      {10000, 10050, 9960, {-7.39655, 9.45902, 0.64344, 19.5688, 0.4, 8, 0.5, 0.633333}},
      {10000, 10600, 10300, {5.44287, -3.4451, 1.71703, 1.37235, 1, 0, 1, 0.816667}},
      // 0.5 s after the end: resting scale, opacity 0.82.
      {10000, 10600, 11100, {5, -3, 1.2, 2.4, 0.82, 0, 0.444444, 0.526367}},
      // 0.9 s after: no glow.
      {10000, 10600, 11500, {5, -3, 1.2, 2.72, 0.82, 0, 0, 0.5}},
      // 5 s after: the full drift.
      {10000, 10600, 15600, {5, -3, 1.2, 6, 0.82, 0, 0, 0.5}},
  };
  for (const row& r : rows) {
    const wordVisual v = evalStageWord(ms(r.start), ms(r.end), ms(r.position), shape);
    // Must keep the order of row::v, because a failure names a field only by its index.
    const float got[] = {v.x, v.y, v.scale, v.rotate, v.opacity, v.blur, v.glow, v.alpha};
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(got[i], r.v[i], eps) << r.start << " " << r.position << " field " << i;
  }
  // Radii go to the nearest half, so 2.3 becomes 2.5 and 0.31 becomes 0.5. At 0.3 and below there
  // is no blur, although 0.3 alone would round up to 0.5.
  EXPECT_EQ(blurRadius(6), 6);
  EXPECT_EQ(blurRadius(2.3), 2.5);
  EXPECT_EQ(blurRadius(0.31), 0.5);
  EXPECT_EQ(blurRadius(0.3), 0);
}

TEST(StageMath, FlowShapesAreSeededByTheLine) {
  auto width = [](std::string_view t, double size) { return 0.5 * size * static_cast<double>(t.size()); };
  const lyrics::Line l = lineOf(10000, 12000, {word("Hello ", 10000, 10500), word("bright ", 10500, 11000),
                                               word("world", 11000, 12000)});
  const std::vector<wordShape> shapes = stageShapes(l, 50, width);
  // Columns are x, y, rotate, scale, drift and margin. Some numbers repeat between rows, such as
  // 13.6925 as the first word's y and the second's x. They are not copying slips.
  const double want[3][6] = {{5.3012, 13.6925, 3.77786, 1.21291, 0.365041, 108.358},
                             {13.6925, 13.6003, 0.645436, 1.2073, -4.48888, 99.1311},
                             {13.6003, 2.32357, 0.365041, 1.11022, -0.669359, 38.6445}};
  ASSERT_EQ(shapes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const float got[] = {shapes[i].x, shapes[i].y, shapes[i].rotate, shapes[i].scale, shapes[i].drift, shapes[i].margin};
    for (size_t f = 0; f < 6; ++f) EXPECT_NEAR(got[f], want[i][f], 1e-3) << i << " " << f;
    EXPECT_EQ(shapes[i].last, i == 2);
  }
  // A second call must give equal shapes, or the words would jump whenever the line is laid out
  // again.
  EXPECT_EQ(stageShapes(l, 50, width), shapes);
  // Neighbours that would not meet keep twice the gap.
  std::vector<wordShape> tight{{0, 0, 0, 0.5f, 0, 0, false}, {0, 0, 0, 0.5f, 0, 0, false}};
  const double widths[] = {100, 100};
  // Writes the margins into the shapes in place. At scale 0.5 the 100 wide words draw only 50 wide
  // and need no extra room, so the first margin drops to the floor of 2 × 4 = 8.
  spaceWords(tight, widths, 4);
  EXPECT_FLOAT_EQ(tight[0].margin, 8);
}

// Three neighbouring milliseconds give the three placements, so lines that start at slightly
// different times sit in different places.
TEST(StageMath, FlowPlacement) {
  EXPECT_EQ(flowPlacementAt(10000ms).words, justify::centre);
  EXPECT_DOUBLE_EQ(flowPlacementAt(10000ms).drop, 0.12);
  EXPECT_EQ(flowPlacementAt(10001ms).words, justify::end);
  EXPECT_DOUBLE_EQ(flowPlacementAt(10001ms).drop, 0);
  EXPECT_EQ(flowPlacementAt(9999ms).words, justify::start);
  EXPECT_DOUBLE_EQ(flowPlacementAt(9999ms).drop, -0.14);
  // Whole milliseconds decide, not the fraction.
  EXPECT_EQ(flowPlacementAt(10000ms + 999us).words, justify::centre);
}

TEST(StageMath, LinesBreaksAndTheInterlude) {
  // Gaps of exactly 4 s after A and of 4.5 s after B.
  const std::vector<lyrics::Line> lines{lineOf(1000, 3000), lineOf(7000, 8000), lineOf(12500, 14000)};
  // The wanted value is the current line, the line still fading out and whether the interlude
  // shows; -1 stands for no line.
  struct row {
    double position;
    stageLines want;
  };
  // The rows sit on the edges. The fade ends at exactly 0.4 s (7400), a gap must be longer than 4
  // s to be a break, and the break needs more than 1 s since the end, so 9000 is still the line
  // and 9001 is not.
  const row rows[] = {
      {500, {-1, -1, true}},      // before the first line
      {3500, {0, -1, false}},     // within a second of the end
      {5000, {0, -1, false}},     // a gap of 4 s is no break
      {7200, {1, 0, false}},      // the line before stays 0.4 s
      {7400, {1, -1, false}},
      {9000, {1, -1, false}},     // the break shows from 1 s after the end
      {9001, {1, -1, true}},
      {20000, {2, -1, false}},    // after the last line: no break
  };
  for (const row& r : rows) EXPECT_EQ(stageLinesAt(lines, ms(r.position)), r.want) << r.position;
  // Half of the 0.4 s fade is gone, which leaves (1 - 0.5)^3 = 0.125.
  EXPECT_NEAR(prevOpacity(7000ms, 7200ms), 0.125, 1e-12);
  EXPECT_NEAR(prevOpacity(7000ms, 7400ms), 0, 1e-12);
  // The 4.5 s break, 1 s in: the first dot two thirds lit.
  EXPECT_NEAR(interludeAlpha(0, 9000ms, 8000ms, 12500ms), 0.2 + 0.7 * 2 / 3.0, 1e-9);
  // Three dots share the 4.5 s break, 1.5 s each, and light one after another from 0.2 to 0.9.
  // After 1 s the second one hasn't begun.
  EXPECT_NEAR(interludeAlpha(1, 9000ms, 8000ms, 12500ms), 0.2, 1e-9);
  EXPECT_NEAR(interludeAlpha(2, 12500ms, 8000ms, 12500ms), 0.9, 1e-9);
  // Before the first line the dots fill from the start of the track.
  EXPECT_NEAR(interludeAlpha(1, 500ms, 0ms, 1000ms), 0.2 + 0.7 * 0.5, 1e-9);
  EXPECT_NEAR(interludePulse(0ms), 1, 1e-12);
  // The pulse is a sine with 420 ms per radian, so a quarter turn, about 660 ms, brings it to its
  // top of 1 + 0.12.
  EXPECT_NEAR(interludePulse(ms(420 * M_PI / 2)), 1.12, 1e-6);
}

// A wait of 0 means that something moves now and frames are needed; a longer one is how long the
// clock may sleep.
TEST(StageMath, NextWait) {
  const std::vector<lyrics::Line> lines{
      lineOf(9000, 12000, {word("one ", 10500, 11000), word("two", 11500, 12000)}),
      lineOf(13000, 15000, {word("three", 14130, 15000)}),
  };
  const nanoseconds lead = 80ms;
  struct row {
    const char* what;
    double position;
    nanoseconds lead, want;
  };
  // The wait runs to a word's start less the lead: 10500 - 80 - 10390 = 30 ms. Inside a line it is
  // cut to 250 ms, so 600 becomes 250. Before the first line it runs to the line's own start, 9000
  // - 8970 = 30 ms, and is cut to 100. With the 250 ms lead, position 10300 is already past 10250
  // and the word moves, while the 80 ms lead still leaves 120 ms.
  const row rows[] = {
      {"due in 30 ms", 10390, lead, 30ms},
      {"due in 600 ms", 9820, lead, 250ms},
      {"moving", 10430, lead, 0ns},
      {"the slow tilt after the end", 11800, lead, 0ns},
      // "two" ended 2 s ago; "three" is due in 50 ms.
      {"ended 2 s ago", 14000, lead, 100ms},
      {"nothing left", 30000, lead, 100ms},
      {"Tilt's lead", 10300, 250ms, 0ns},
      {"Flow's lead", 10300, 80ms, 120ms},
      {"before the first line", 8970, lead, 30ms},
      {"long before it", 2000, lead, 100ms},
  };
  for (const row& r : rows) {
    const nanoseconds p = ms(r.position);
    EXPECT_EQ(stageNextWait(lines, lyrics::Index(lines, p), p, r.lead), r.want) << r.what;
  }
  // An empty song must not be indexed; it falls back to the 100 ms wait.
  EXPECT_EQ(stageNextWait({}, -1, 0ns, lead), 100ms);
  // At the line's start but with index -1 the remaining time is 0. It is raised to 1 ms, because 0
  // would be read as moving.
  EXPECT_EQ(stageNextWait(lines, -1, 9000ms, lead), 1ms);
}

// Units are half-open ranges of word indexes that stay together when a line is cut into rows or
// parts.
TEST(StageMath, Units) {
  struct row {
    const char* what;
    std::vector<std::string> texts;
    std::vector<unit> want;
  };
  // Text with spaces breaks after a word that ends in one, so "don'" keeps "t ". Text without
  // spaces goes in threes, and a single word left over joins the unit before it: seven words
  // become 3 + 4. A mark closes its phrase early and is never parted from it, even when a space
  // stands between them.
  const row rows[] = {
      {"spaces and commas", {"Hello ", "world, ", "how ", "are ", "you"}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"seven without spaces", {"一", "二", "三", "四", "五", "六", "七"}, {{0, 3}, {3, 7}}},
      {"nine without spaces", {"一", "二", "三", "四", "五", "六", "七", "八", "九"}, {{0, 3}, {3, 6}, {6, 9}}},
      {"a phrase to its mark", {"我", "爱", "你。", "他", "说"}, {{0, 3}, {3, 5}}},
      {"a lone fullwidth comma", {"我", "爱", "你 ", "，", "他", "说"}, {{0, 4}, {4, 6}}},
      {"apostrophes and hyphens", {"don'", "t ", "well-", "known ", "rock\u2019", "n roll"}, {{0, 2}, {2, 4}, {4, 6}}},
      {"marks first", {"...", "hi"}, {{0, 1}, {1, 2}}},
      {"an empty word after a phrase", {"la ", "", "la"}, {{0, 2}, {2, 3}}},
      {"no words", {}, {}},
  };
  for (const row& r : rows) EXPECT_EQ(stageUnits(wordsOf(r.texts)), r.want) << r.what;
  EXPECT_TRUE(isMark(U'\u3000'));
  EXPECT_TRUE(isMark(U'\u00a0'));
  EXPECT_TRUE(isMark(U'\uff0c'));
  EXPECT_FALSE(isMark(U'a'));
  EXPECT_FALSE(isMark(U'爱'));
  // Counts characters without the outer spaces: 5 + 2 + 0 = 7. Bytes would count 6 for the two
  // Chinese characters.
  EXPECT_EQ(wordsLength(wordsOf({" Hello ", "世界 ", ""})), 7);
}

TEST(StageMath, StepsRows) {
  std::vector<std::string> texts;
  // The trailing space makes each word a unit of its own, so rows can be cut between any two
  // words.
  for (int i = 0; i < 12; ++i) texts.push_back("w" + std::to_string(i) + " ");
  const lyrics::Line l = lineOf(12345, 16000, wordsOf(texts, 12345));
  // Fields are from, to, x, y, scale and left. Rows follow on without a gap, change sides in turn,
  // with negative x on the left, and their y steps by 2.5 around 0, so five rows run from -5 to 5.
  const std::vector<partitaRow> want780{{0, 1, -84.2708f, -5, 1.21396f, true},
                                        {1, 5, 94.4749f, -2.5f, 1.53128f, false},
                                        {5, 7, -69.8899f, 0, 0.942811f, true},
                                        {7, 10, 52.3145f, 2.5f, 1.14528f, false},
                                        {10, 12, -74.8115f, 5, 0.899038f, true}};
  const std::vector<partitaRow> want580{{0, 2, -84.2708f, -2.5f, 1.21396f, true},
                                        {2, 9, 94.4749f, 0, 1.53128f, false},
                                        {9, 12, -37.9037f, 2.5f, 1.36126f, true}};
  const std::vector<partitaRow> want300{{0, 12, -23.4965f, 0, 1.52305f, true}};
  for (auto [h, want] : {std::pair{780.0, &want780}, {580.0, &want580}, {300.0, &want300}}) {
    const std::vector<partitaRow> rows = partitaRows(l, h);
    // Stops here on a wrong count, since the loop below would read past the expected rows.
    ASSERT_EQ(rows.size(), want->size()) << h;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].from, (*want)[i].from) << h << " row " << i;
      EXPECT_EQ(rows[i].to, (*want)[i].to) << h << " row " << i;
      EXPECT_NEAR(rows[i].x, (*want)[i].x, 1e-3) << h << " row " << i;
      EXPECT_NEAR(rows[i].y, (*want)[i].y, 1e-6) << h << " row " << i;
      EXPECT_NEAR(rows[i].scale, (*want)[i].scale, 1e-4) << h << " row " << i;
      EXPECT_EQ(rows[i].left, (*want)[i].left) << h << " row " << i;
    }
  }
  // The exact height at which a second row fits; one less and the whole line is one row.
  EXPECT_EQ(partitaRows(l, 307).size(), 1u);
  EXPECT_EQ(partitaRows(l, 308).size(), 2u);
  // The count of units also limits the rows: 780 has room for five, but two units fill only two.
  EXPECT_EQ(partitaRows(lineOf(0, 1000, wordsOf({"two ", "units"})), 780).size(), 2u);
  EXPECT_TRUE(partitaRows(lineOf(0, 1000), 780).empty());

  // Rows start from 0.8 of the flow size, 50 × 0.8 = 40. A text of 41 characters takes another
  // 0.8, which gives 32.
  EXPECT_DOUBLE_EQ(stepsSize(l, 50), 40);
  EXPECT_DOUBLE_EQ(stepsSize(lineOf(0, 1, wordsOf({std::string(41, 'a')})), 50), 32);
  // The last word of the last row alone is the line's last.
  const double widths[] = {40, 40};
  const auto words = wordsOf({"a ", "b"}, 1000);
  // The flag says that this row ends the line. Without it, the row's final word must not count as
  // the line's last.
  EXPECT_TRUE(partitaShapes(words, widths, 40, 1.2f, true).back().last);
  EXPECT_FALSE(partitaShapes(words, widths, 40, 1.2f, false).back().last);
  EXPECT_EQ(partitaShapes(words, widths, 40, 1.2f, true).back().margin, 0);
}

TEST(StageMath, RowVis) {
  // A left row resting at x = -50. It comes in from 40 further out, hence -90 in the first row
  // below.
  const partitaRow row{0, 2, -50, 0, 1, true};
  const std::vector<lyrics::Word> words{word("a ", 20000, 20400), word("b", 20400, 21000)};
  struct r {
    double position;
    std::array<double, 5> v;  // x, scale, opacity, guide, alpha
    bool glow;
  };
  // The row starts 80 ms before its first word, at 19920. At 19950 it is 30 ms in, so opacity is
  // 30/100 = 0.3 and the glow is on. By 21200 its last word is over: the glow is off and alpha
  // falls to 0.22, still above the 0.14 of a row not yet sung.
  const r rows[] = {
      {19800, {-90, 0.85, 0, 0, 0.14}, false},
      {19950, {-87.0663, 0.861001, 0.3, 0.208547, 1}, true},
      {20100, {-54.9368, 0.981487, 1, 0.833625, 1}, true},
      {20500, {-50.051, 0.999809, 1, 1, 1}, true},
      {21200, {-50.0001, 0.999999, 1, 1, 0.22}, false},
  };
  for (const r& c : rows) {
    const rowVisual v = rowVis(row, words, ms(c.position));
    const float got[] = {v.x, v.scale, v.opacity, v.guide, v.alpha};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.v[i], eps) << c.position << " field " << i;
    EXPECT_EQ(v.glow, c.glow) << c.position;
  }
  EXPECT_TRUE(guideStrokes(true, 0, 0, 100, 40, 0).empty());
  // At half progress both strokes have half their length: the upright ends 16 above its foot at
  // 76, and the level one runs 68 of its 136 from x = -6.
  const auto left = guideStrokes(true, 10, 20, 100, 40, 0.5);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_DOUBLE_EQ(left[0].x0, 2);
  EXPECT_DOUBLE_EQ(left[0].y1, 76 - 16);
  EXPECT_DOUBLE_EQ(left[1].x1, -6 + 68);
  // The same guide mirrored: 8 and 16 beyond the right edge at 110, with the level stroke running
  // to the left.
  const auto right = guideStrokes(false, 10, 20, 100, 40, 1);
  EXPECT_DOUBLE_EQ(right[0].x0, 118);
  EXPECT_DOUBLE_EQ(right[1].x1, 126 - 136);
}

TEST(StageMath, TiltParts) {
  // These replace the check whether a cut fits the window. Refusing each cut drives the search to
  // its largest count, and accepting the first one keeps it at its starting count.
  const auto never = [](std::span<const tiltPart>) { return false; };
  const auto always = [](std::span<const tiltPart>) { return true; };
  // One unit is one part, whatever the length says.
  const lyrics::Line one = lineOf(5000, 6000, wordsOf({"supercalifragilistic"}));
  EXPECT_EQ(tiltParts(one, never).size(), 1u);
  EXPECT_TRUE(tiltParts(lineOf(0, 1), never).empty());

  // At most one lean part, over many seeds.
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i) texts.push_back("word" + std::to_string(i) + " ");
  int leaning = 0;
  // Steps of 997 ms give 201 different seeds.
  for (int at = 0; at < 200000; at += 997) {
    const auto parts = tiltParts(lineOf(at, at + 1000, wordsOf(texts)), never);
    ASSERT_EQ(parts.size(), 4u);
    int lean = 0;
    for (const tiltPart& p : parts) lean += p.lean;
    EXPECT_LE(lean, 1) << at;
    leaning += lean;
  }
  // Without this, the check above would also pass if no part ever leaned.
  EXPECT_GT(leaning, 0);

  // At 656,084 ms the first three parts are candidates and the pick's
  // fraction rounds to 1: the third leans.
  const auto mended = tiltParts(lineOf(656084, 660000, wordsOf(texts)), never);
  ASSERT_EQ(mended.size(), 4u);
  EXPECT_FALSE(mended[0].lean || mended[1].lean || mended[3].lean);
  EXPECT_TRUE(mended[2].lean);

  // A tail: one character after four, the last part not leaning (no lean
  // at 3000 ms); not after one character.
  const auto tail = tiltParts(lineOf(3000, 4000, wordsOf({"abcd ", "e"})), never);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_TRUE(tail[1].tail);
  EXPECT_FALSE(tiltParts(lineOf(3000, 4000, wordsOf({"a ", "e"})), never)[1].tail);
  // At 7000 ms the last part leans, and a leaning part is no tail.
  const auto leaningTail = tiltParts(lineOf(7000, 8000, wordsOf({"abcd ", "e"})), never);
  EXPECT_TRUE(leaningTail[1].lean);
  EXPECT_FALSE(leaningTail[1].tail);
  // A cut that fits stops the search at the starting count.
  EXPECT_LT(tiltParts(lineOf(3000, 4000, wordsOf(texts)), always).size(), 4u);

  // Cuts prefer punctuation.
  const auto words = wordsOf({"aa, ", "bb ", "cc ", "dd"});
  // Used for both texts below, which is right because each has four units of one word.
  const auto units = stageUnits(words);
  const auto two = splitParts(words, units, 2);
  ASSERT_EQ(two.size(), 2u);
  // The comma wins over balance: one word against three. Without it the cut falls in the middle,
  // at 2.
  EXPECT_EQ(two[0].to, 1);
  EXPECT_EQ(two[1].from, 1);
  const auto plain = splitParts(wordsOf({"aa ", "bb ", "cc ", "dd"}), units, 2);
  EXPECT_EQ(plain[0].to, 2);

  // The shrink and its floor.
  EXPECT_DOUBLE_EQ(tiltShrunk(81.125, 900, 1180), 81.125);
  // The room is 85 % of the window, 1180 × 0.85 = 1003. A width of 900 fits and keeps its size,
  // 1100 is scaled by 1003/1100 to about 73.97, and 5000 would give about 16.3 and stops at half.
  EXPECT_DOUBLE_EQ(tiltShrunk(81.125, 1100, 1180), 81.125 * 1003 / 1100);
  EXPECT_DOUBLE_EQ(tiltShrunk(81.125, 5000, 1180), 40.5625);
}

TEST(StageMath, TiltLetters) {
  EXPECT_EQ(letterStep(0ms, 100ms, 4), 25ms);
  // The swell's length is held between 0.2 and 0.9 s, however short or long the letter's step is.
  EXPECT_DOUBLE_EQ(swellLength(25ms), 0.2);
  EXPECT_DOUBLE_EQ(swellLength(2s), 0.9);
  EXPECT_DOUBLE_EQ(letterSwell(-0.1, 0.2), 0);
  // The swell peaks halfway through its length and is back at 0 at its end; 0.24 s later a smaller
  // one reaches 0.25.
  EXPECT_NEAR(letterSwell(0.1, 0.2), 1, 1e-12);
  EXPECT_NEAR(letterSwell(0.2, 0.2), 0, 1e-12);
  EXPECT_NEAR(letterSwell(0.2 + 0.24, 0.2), 0.25, 1e-12);
  EXPECT_NEAR(letterOpacity(0.25, 0, false), 0.75, 1e-12);
  // Each letter starts later than the one before, by 0.04 s, or 0.05 s with the flag set. The fade
  // takes 0.5 s: (0.25 - 0.04) / 0.5 = 0.42, which leaves 0.58 squared.
  EXPECT_NEAR(letterOpacity(0.25, 1, false), 1 - 0.58 * 0.58, 1e-12);
  EXPECT_NEAR(letterOpacity(0.25, 1, true), 1 - 0.6 * 0.6, 1e-12);
  EXPECT_NEAR(partReveal(0.275, false), 0.75, 1e-12);
  EXPECT_NEAR(partReveal(0.6, true), 1, 1e-12);
  EXPECT_NEAR(zigZag(60, 0, 0), -20, 1e-12);
  EXPECT_NEAR(zigZag(60, 1, 1), 10, 1e-12);
}

TEST(StageMath, Sparks) {
  struct row {
    double elapsed;
    bool last;
    size_t count;
    double width, alpha, white;
    std::array<double, 4> first, final;
  };
  // At 0 each stroke is a point, so its two ends are equal. At 0.3 s, half of the 0.6 s burst,
  // white has halved and alpha is 0.9 × 0.5 × 0.5 = 0.225. The line's last word throws 16 strokes
  // instead of 9.
  const row rows[] = {
      {0, false, 9, 2.4, 0.9, 0.6, {169.381, 74.0988, 169.381, 74.0988}, {167.696, 55.4232, 167.696, 55.4232}},
      {0.3, false, 9, 1.6, 0.225, 0.3, {190.512, 77.0467, 199.426, 78.2902}, {186.059, 45.7589, 194.023, 41.5672}},
      {0.3, true, 16, 1.6, 0.225, 0.3, {202.951, 74.9181, 217.307, 76.0397}, {231.17, 38.4437, 244.778, 33.7336}},
  };
  for (const row& r : rows) {
    const sparkBurst b = sparkStrokes(100, 50, 80, 40, r.elapsed, r.last, 12345);
    ASSERT_EQ(b.strokes.size(), r.count) << r.elapsed;
    EXPECT_NEAR(b.width, r.width, 1e-9);
    EXPECT_NEAR(b.alpha, r.alpha, 1e-9);
    EXPECT_NEAR(b.white, r.white, 1e-9);
    const auto& f = b.strokes.front();
    const auto& l = b.strokes.back();
    const double got[] = {f.x0, f.y0, f.x1, f.y1, l.x0, l.y0, l.x1, l.y1};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], r.first[i], 1e-3) << r.elapsed << " " << i;
      EXPECT_NEAR(got[4 + i], r.final[i], 1e-3) << r.elapsed << " " << i;
    }
  }
  // The burst covers 0 up to but not including 0.6 s; outside it there is nothing to draw.
  EXPECT_TRUE(sparkStrokes(100, 50, 80, 40, 0.6, false, 12345).strokes.empty());
  EXPECT_TRUE(sparkStrokes(100, 50, 80, 40, -0.01, false, 12345).strokes.empty());
  // Strokes come from the seed and the time alone, so seeking back shows the same burst again.
  const auto a = sparkStrokes(0, 0, 50, 50, 0.2, true, 777);
  const auto b = sparkStrokes(0, 0, 50, 50, 0.2, true, 777);
  for (size_t i = 0; i < a.strokes.size(); ++i) EXPECT_EQ(a.strokes[i].x1, b.strokes[i].x1);
}

}  // namespace
}  // namespace vozo::app::stage
