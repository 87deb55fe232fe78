// The phrase cutting the Steps and Tilt styles share, and the Steps rows:
// which words stand together, how a line is dealt into rows left and right
// of the centre, and where a row is at a moment.
#pragma once

#include <chrono>
#include <span>
#include <string_view>
#include <vector>

#include "app/views/stage/stage_math.h"
#include "lyrics/lyrics.h"

namespace vozo::app::stage {

// White space (the Unicode White_Space property) or punctuation (P*).
bool isMark(char32_t c);
// The characters of the words' texts, each trimmed of white space.
int wordsLength(std::span<const lyrics::Word> words);

// Words from..to (half-open) shown together.
struct unit {
  int from = 0, to = 0;
  friend bool operator==(const unit&, const unit&) = default;
};
// Phrases cut at words that end in a mark; long runs without marks cut
// into pieces of about four words; a word of marks alone joins the phrase
// before it.
std::vector<unit> stageUnits(std::span<const lyrics::Word> words);

struct partitaRow {
  int from = 0, to = 0;
  float x = 0, y = 0, scale = 1;
  bool left = false;
  friend bool operator==(const partitaRow&, const partitaRow&) = default;
};
// The line's units dealt into rows, as many as the window's height allows.
std::vector<partitaRow> partitaRows(const lyrics::Line& line, double windowHeight);

// The Steps type size: smaller for long lines.
double stepsSize(const lyrics::Line& line, double fontSize);

// The shapes of a row's words; `lastRow` marks its final word as the
// line's last.
std::vector<wordShape> partitaShapes(std::span<const lyrics::Word> rowWords, std::span<const double> widths,
                                     double size, float rowScale, bool lastRow);

struct rowVisual {
  float x = 0, scale = 0, opacity = 0, guide = 0, alpha = 0;
  // The guides take the glow colour while the row is sung, else white.
  bool glow = false;
};
rowVisual rowVis(const partitaRow& row, std::span<const lyrics::Word> rowWords, nanoseconds position);

// One guide stroke from (x0, y0) to (x1, y1).
struct stroke {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The corner bracket and underline of a row whose box is (x, y, w, h);
// none while `guide` is 0.
std::vector<stroke> guideStrokes(bool left, double x, double y, double w, double h, double guide);

}  // namespace vozo::app::stage
