// The numbers of the lyrics stage, as pure functions the stage's views only
// read: the shared easing helpers, the repeatable line randomness, the word
// spring and poses, the scheduler's wait, the interlude's dots, the Flow
// placement and the sizes of the three styles. No Qt Quick here; times are
// durations, sizes pixels, angles degrees.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "lyrics/lyrics.h"

namespace vozo::app::stage {

using std::chrono::nanoseconds;

inline double clamp01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double easeOutCubic(double k) { return 1 - (1 - k) * (1 - k) * (1 - k); }

// A repeatable fraction in [0, 1) for a real seed: the fractional part of
// sin(s) × 10000, as a 32-bit float. A fraction that rounds up to 1 in 32
// bits gives the largest float below 1, so callers may index with it.
float lineRandom(double s);

// A line's start in whole milliseconds: the seed of its layout.
std::int64_t wholeMs(nanoseconds t);
double seconds(nanoseconds t);

// The damped spring the words fly in on: 0 up to 0, then
// 1 − e^(−10x)(cos 10x + sin 10x); it peaks near 0.314 and settles by 0.7.
float springStep(double x);

// The stage's base type size for a window width.
double stageFontSize(double windowWidth);

// The resting layout of one word: offsets from its place in the line,
// rotation, resting scale, the slow tilt after it ends, the space after it,
// and whether it closes its line (or its row).
struct wordShape {
  float x = 0, y = 0, rotate = 0, scale = 1, drift = 0, margin = 0;
  bool last = false;
  friend bool operator==(const wordShape&, const wordShape&) = default;
};

// Measures a text at a size, weight 800, in pixels.
using textWidth = std::function<double(std::string_view text, double size)>;

// The scattered Flow shapes of a line's words, seeded by its start.
std::vector<wordShape> stageShapes(const lyrics::Line& line, double size, const textWidth& width);

// Fills each shape's margin so that neighbours at their peak size (1.4 ×
// their scale) do not meet: `widths` holds one width per shape.
void spaceWords(std::span<wordShape> shapes, std::span<const double> widths, double gap);

// A word at a moment.
struct wordVisual {
  float x = 0, y = 0, scale = 0, rotate = 0, opacity = 0, blur = 0, glow = 0;
  // Of its white text.
  float alpha = 0;
};

// Where a word is at `position`: it flies in 80 ms before its start,
// sharpening and glowing, and after its end shrinks back and tilts slowly.
wordVisual evalStageWord(nanoseconds start, nanoseconds end, nanoseconds position, const wordShape& shape);

// The blur radius handed to the renderer: half-pixel steps, none at 0.3
// and below.
double blurRadius(double blur);

// How long the stage may sleep before it reads the player again; 0 means
// every frame. `index` is the line index at `position`.
nanoseconds stageNextWait(std::span<const lyrics::Line> lines, int index, nanoseconds position, nanoseconds lead);

// The stage's reading of the lines at a position.
struct stageLines {
  int cur = -1;
  int prev = -1;
  bool brk = true;
  friend bool operator==(const stageLines&, const stageLines&) = default;
};
stageLines stageLinesAt(std::span<const lyrics::Line> lines, nanoseconds position);
// The fading previous line's opacity, (1 − c)³ over the first 0.4 s.
double prevOpacity(nanoseconds curAt, nanoseconds position);

// The interlude's dot i (0..2): white at this alpha, filling one after
// another over the break from `from` to `to`.
double interludeAlpha(int dot, nanoseconds position, nanoseconds from, nanoseconds to);
// The dots' common pulse, a scale around 1.
double interludePulse(nanoseconds position);

enum class justify { start, centre, end };
struct flowPlacement {
  justify words = justify::start;
  // Of the window's height, downward.
  double drop = 0;
};
flowPlacement flowPlacementAt(nanoseconds lineAt);

}  // namespace vozo::app::stage

namespace vozo::app::stage {

// Where the Flow row puts its words: rows wrapped within `room`, each row
// justified, the rows centred as a block in `height`; items centred on
// their row. `widths` and `margins` (the space after each) per word, all
// of the same item height.
struct placed {
  double x = 0, y = 0;
};
std::vector<placed> flowLayout(std::span<const double> widths, std::span<const double> margins, double itemHeight,
                               double room, double height, justify how);

}  // namespace vozo::app::stage
