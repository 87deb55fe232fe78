/*
 * Cuts a lyric line into phrases, deals the phrases into rows, and works out where a row and its
 * words stand at a moment. partitaRows calls stageUnits and turns its phrases into word ranges;
 * partitaShapes and rowVis then take the words of one such range. The random offsets are seeded
 * from the line's or the row's start time, and nothing is kept between calls.
 */
#include "app/views/stage/stage_steps.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

#include "app/views/stage/stage_text.h"

namespace vozo::app::stage {

using namespace std::chrono_literals;

bool isMark(char32_t c) { return QChar::isSpace(c) || QChar::isPunct(c); }

std::u32string codePoints(std::string_view text) {
  const QList<uint> ucs = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
  return std::u32string(ucs.begin(), ucs.end());
}

// When every character is dropped, a meets b and the result is empty.
std::u32string trimmed(std::u32string s, bool (*drop)(char32_t)) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && drop(s[a])) ++a;
  while (b > a && drop(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool isSpace(char32_t c) { return QChar::isSpace(c); }
bool isPunct(char32_t c) { return QChar::isPunct(c); }

int wordsLength(std::span<const lyrics::Word> words) {
  int n = 0;
  for (const lyrics::Word& w : words) n += static_cast<int>(trimmed(codePoints(w.Text), isSpace).size());
  return n;
}

// `a` is the first word of the phrase still open. It moves only when a phrase closes, and the last
// word closes one whatever it ends in, so the units cover the line without gaps.
std::vector<unit> stageUnits(std::span<const lyrics::Word> words) {
  std::vector<unit> units;
  const int n = static_cast<int>(words.size());
  int a = 0;
  for (int i = 0; i < n; ++i) {
    const std::u32string text = codePoints(words[i].Text);
    // This holds only when no phrase is open and one stands before. A mark that opens the line, or
    // follows an unclosed phrase, takes the ordinary path below.
    if (a == i && !units.empty() && trimmed(text, isMark).empty()) {
      units.back().to = i + 1;
      a = i + 1;
      continue;
    }
    bool ends = i == n - 1;
    if (!ends && !text.empty()) {
      const char32_t c = text.back();
      // Apostrophes and the hyphen are punctuation too, but a word ending in one belongs with the
      // next, so they don't cut.
      ends = isMark(c) && c != U'\'' && c != U'\u2019' && c != U'-';
    }
    if (!ends) continue;
    const int c = i + 1 - a;
    if (c <= 6) {
      units.push_back({a, i + 1});
    } else {
      // Rounds c / 4 up. For 7 words k is 2 and the integer bounds give pieces of 3 and 4 words;
      // for 9 words k is 3, with 3 words each.
      const int k = (c + 3) / 4;
      for (int j = 0; j < k; ++j) units.push_back({a + c * j / k, a + c * (j + 1) / k});
    }
    a = i + 1;
  }
  return units;
}

std::vector<partitaRow> partitaRows(const lyrics::Line& line, double windowHeight) {
  const std::vector<unit> units = stageUnits(line.Words);
  if (units.empty()) return {};
  const int count = static_cast<int>(units.size());
  // A height of 1080 gives trunc(7.02) = 7 rows, or fewer when there are fewer units. The clamp
  // needs count to be at least 1, which the empty check above ensures.
  const int n = std::clamp(static_cast<int>(std::trunc(0.65 * windowHeight / 100)), 1, count);
  const double c = static_cast<double>(wholeMs(line.At)) / 1000;
  int seed = 0;
  int remaining = count;
  int next = 0;
  std::vector<partitaRow> rows;
  for (int i = 0; i < n; ++i) {
    int take = remaining;
    int xSeed = seed + 1;
    int scaleSeed = seed + 2;
    if (i < n - 1) {
      const double avg = static_cast<double>(remaining) / (n - i);
      // A random value of 0.5 gives the average itself. With avg 3 and 0.9 it is 3 + 1.2, rounded
      // to 4, under the cap of 5.
      take = static_cast<int>(std::round(avg + (lineRandom(c + seed + 1) - 0.5) * avg));
      take = std::clamp(take, 1, static_cast<int>(std::ceil(1.5 * avg)));
      xSeed = seed + 2;
      scaleSeed = seed + 3;
      seed += 3;
    }
    // Leaves at least one unit for each row still to come: with 5 units remaining and 3 rows after
    // this one, at most 2 are taken. This keeps the index into units in range.
    take = std::max(1, std::min(take, remaining - (n - i - 1)));
    partitaRow r;
    r.from = units[next].from;
    r.to = units[next + take - 1].to;
    const double x = 20 + 80 * lineRandom(c + xSeed);
    r.left = i % 2 == 0;
    r.x = static_cast<float>(r.left ? -x : x);
    // Centres the rows around 0: three rows get -2.5, 0 and 2.5.
    r.y = static_cast<float>(2.5 * (i - (n - 1) / 2.0));
    r.scale = static_cast<float>(0.8 + 0.9 * lineRandom(c + scaleSeed));
    rows.push_back(r);
    next += take;
    remaining -= take;
  }
  return rows;
}

double stepsSize(const lyrics::Line& line, double fontSize) {
  return (wordsLength(line.Words) <= 40 ? 0.8 : 0.64) * fontSize;
}

std::vector<wordShape> partitaShapes(std::span<const lyrics::Word> rowWords, std::span<const double> widths,
                                     double size, float rowScale, bool lastRow) {
  std::vector<wordShape> shapes;
  if (rowWords.empty()) return shapes;
  const double first = static_cast<double>(wholeMs(rowWords.front().Start)) / 1000;
  for (size_t j = 0; j < rowWords.size(); ++j) {
    // The fractional step keeps the words' seeds apart: word 1 starts at 8.13, so it does not
    // reuse word 0's 8.
    const double t = 7.13 * static_cast<double>(j) + first;
    wordShape w;
    w.x = static_cast<float>((lineRandom(t + 1) - 0.5) * 12);
    w.y = static_cast<float>((lineRandom(t + 2) - 0.5) * 12);
    w.rotate = static_cast<float>(6 * (lineRandom(t + 3) - 0.5));
    w.scale = rowScale;
    w.drift = static_cast<float>(20 * (lineRandom(t + 8) - 0.5));
    shapes.push_back(w);
  }
  spaceWords(shapes, widths, 0.1 * size);
  shapes.back().margin = 0;
  shapes.back().last = lastRow;
  return shapes;
}

rowVisual rowVis(const partitaRow& row, std::span<const lyrics::Word> rowWords, nanoseconds position) {
  rowVisual v;
  if (rowWords.empty()) return v;
  const double d = seconds(position - rowWords.front().Start) + 0.08;
  const lyrics::Word& last = rowWords.back();
  // A last word with little or no length still holds the row for 150 ms after its start.
  const double e = seconds(position - std::max(last.End, last.Start + 150ms));
  const double o = row.left ? -40 : 40;
  if (d > 0) {
    const double h = springStep(d);
    v.x = static_cast<float>(row.x + o * (1 - h));
    v.scale = static_cast<float>(0.85 + 0.15 * h);
    v.opacity = static_cast<float>(clamp01(d / 0.1));
  } else {
    v.x = static_cast<float>(row.x + o);
    v.scale = 0.85f;
    v.opacity = 0;
  }
  v.guide = static_cast<float>(easeOutCubic(clamp01(d / 0.4)));
  // The end is tested first, because a finished row normally has d above 0 as well.
  if (e > 0) {
    v.alpha = 0.22f;
  } else if (d > 0) {
    v.alpha = 1;
    v.glow = true;
  } else {
    v.alpha = 0.14f;
  }
  return v;
}

std::vector<stroke> guideStrokes(bool left, double x, double y, double w, double h, double guide) {
  if (guide <= 0) return {};
  const double b = y + h;
  if (left)
    return {{x - 8, b + 16, x - 8, b + 16 - 32 * guide}, {x - 16, b + 8, x - 16 + (w + 36) * guide, b + 8}};
  return {{x + w + 8, b + 16, x + w + 8, b + 16 - 32 * guide},
          {x + w + 16, b + 8, x + w + 16 - (w + 36) * guide, b + 8}};
}

}  // namespace vozo::app::stage
