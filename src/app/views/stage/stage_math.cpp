/*
 * Holds the stage's formulas, none of which keeps state: a result depends only on the arguments.
 * stageShapes gives each word its resting pose, seeded by the line's start, and spaceWords adds
 * the room its peak size needs. evalStageWord moves a word into and out of that pose.
 * stageNextWait tells the clock how long nothing will move, so its time spans have to match those
 * of evalStageWord; change them together.
 */
#include "app/views/stage/stage_math.h"

#include <algorithm>
#include <cmath>

namespace vozo::app::stage {

using namespace std::chrono_literals;

float lineRandom(double s) {
  const double v = std::sin(s) * 10000;
  const float f = static_cast<float>(v - std::floor(v));
  // A fraction within 2^-25 of 1 rounds up to 1 in 32 bits; the promise is
  // below 1, which indexes rely on.
  return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

std::int64_t wholeMs(nanoseconds t) { return std::chrono::duration_cast<std::chrono::milliseconds>(t).count(); }

double seconds(nanoseconds t) { return std::chrono::duration<double>(t).count(); }

float springStep(double x) {
  if (x <= 0) return 0;
  return static_cast<float>(1 - std::exp(-10 * x) * (std::cos(10 * x) + std::sin(10 * x)));
}

// 4.5 % of the width, so a 1000 px window gives 45; the limits take hold below 800 px and above
// about 1422 px.
double stageFontSize(double windowWidth) { return std::clamp(0.045 * windowWidth, 36.0, 64.0); }

std::vector<wordShape> stageShapes(const lyrics::Line& line, double size, const textWidth& width) {
  const std::int64_t ms = wholeMs(line.At);
  std::vector<wordShape> shapes;
  std::vector<double> widths;
  shapes.reserve(line.Words.size());
  for (size_t i = 0; i < line.Words.size(); ++i) {
    // The line's start plus the word's index seeds the word, so a line scatters the same way each
    // time it is laid out.
    const double s = static_cast<double>(ms) + static_cast<double>(i);
    wordShape w;
    // Offsets lie within 18 px either way, rotation and drift within 5 degrees, and the scale
    // between 1.1 and 1.3.
    w.x = static_cast<float>((lineRandom(s + 1) - 0.5) * 36);
    w.y = static_cast<float>((lineRandom(s + 2) - 0.5) * 36);
    w.rotate = static_cast<float>((lineRandom(s + 3) - 0.5) * 10);
    w.scale = static_cast<float>(1.1 + 0.2 * lineRandom(s + 4));
    w.drift = static_cast<float>((lineRandom(s + 5) - 0.5) * 10);
    shapes.push_back(w);
    widths.push_back(width ? width(line.Words[i].Text, size) : 0);
  }
  spaceWords(shapes, widths, 0.08 * size);
  if (!shapes.empty()) shapes.back().last = true;
  return shapes;
}

void spaceWords(std::span<wordShape> shapes, std::span<const double> widths, double gap) {
  // How far a word at its peak size sticks out on one side of its resting width. A missing width
  // counts as 0.
  auto half = [&](size_t i) { return (1.4 * shapes[i].scale - 1) * (i < widths.size() ? widths[i] : 0) / 2; };
  for (size_t i = 0; i < shapes.size(); ++i) {
    const double own = half(i);
    // Offsets that push two neighbours together add to the space. With gap 4, widths of 100,
    // scales of 1.2 and x of 10 and -5, the margin is 34 + 34 + 15 + 4 = 87.
    const double next = i + 1 < shapes.size() ? half(i + 1) + (shapes[i].x - shapes[i + 1].x) : 0;
    shapes[i].margin = static_cast<float>(std::max(2 * gap, own + next + gap));
  }
}

wordVisual evalStageWord(nanoseconds start, nanoseconds end, nanoseconds position, const wordShape& w) {
  const double t = seconds(position - start) + 0.08;
  // A very short or reversed word is treated as lasting 150 ms, the same floor as in
  // stageNextWait.
  const nanoseconds e = std::max(end, start + 150ms);
  const double dur = std::max(0.08, seconds(e - start));
  const double u = seconds(position - e);
  // The starting point is derived from the resting offsets, so it varies from word to word and
  // still repeats.
  const double x0 = w.x + 100 * std::sin(w.y);
  const double y0 = w.y + 50 * std::cos(w.x);
  const double r0 = w.rotate + 20.0;
  wordVisual v;
  if (t <= 0) {
    v.x = static_cast<float>(x0);
    v.y = static_cast<float>(y0);
    v.rotate = static_cast<float>(r0);
    v.scale = 0.5f;
    v.opacity = 0;
    v.blur = 10;
    v.glow = 0;
    v.alpha = 0.5f;
    return v;
  }
  // The spring passes 1 by about 4 % before it settles, so position, rotation and scale briefly
  // overshoot.
  const double l = springStep(t);
  v.x = static_cast<float>(x0 + (w.x - x0) * l);
  v.y = static_cast<float>(y0 + (w.y - y0) * l);
  v.rotate = static_cast<float>(r0 + (w.rotate - r0) * l);
  v.scale = static_cast<float>(0.5 + (1.4 * w.scale - 0.5) * l);
  v.opacity = static_cast<float>(clamp01(t / 0.1));
  v.blur = static_cast<float>(10 * (1 - clamp01(t / 0.2)));
  v.glow = static_cast<float>(clamp01(t / std::max(0.08, 0.3 * dur)));
  v.alpha = static_cast<float>(0.5 + 0.5 * clamp01(t / dur));
  // After the end, scale and rotation no longer use the spring. Even a 150 ms word has t = 0.23 by
  // then, where the spring is at about 0.99, so the change of formula hardly shows.
  if (u > 0) {
    const double e1 = easeOutCubic(clamp01(u / 0.5));
    const double e2 = easeOutCubic(clamp01(u / 0.8));
    const double peak = 1.4 * w.scale;
    v.scale = static_cast<float>(peak + (w.scale - peak) * e1);
    v.rotate = static_cast<float>(w.rotate + w.drift * clamp01(u / 5));
    v.opacity = static_cast<float>(1 - 0.18 * e1);
    v.glow = static_cast<float>(1 - clamp01(u / 0.9));
    v.alpha = static_cast<float>(1 - 0.5 * e2);
  }
  return v;
}

// A blur of 1.3 becomes round(2.6) / 2 = 1.5.
double blurRadius(double blur) { return blur > 0.3 ? std::round(2 * blur) / 2 : 0; }

nanoseconds stageNextWait(std::span<const lyrics::Line> lines, int index, nanoseconds position, nanoseconds lead) {
  if (index < 0) {
    if (lines.empty()) return 100ms;
    // The 1 ms floor keeps this from returning 0, which would mean every frame.
    return std::clamp<nanoseconds>(lines[0].At - position, 1ms, 100ms);
  }
  bool ended = false;
  bool due = false;
  nanoseconds soonest = nanoseconds::max();
  const int n = static_cast<int>(lines.size());
  // The neighbouring lines count too: the previous one may still be settling and the next one may
  // already be flying in.
  for (int li = std::max(0, index - 1); li <= std::min(n - 1, index + 1); ++li) {
    for (const lyrics::Word& w : lines[li].Words) {
      const nanoseconds s = w.Start - lead;
      const nanoseconds e = std::max(w.End, w.Start + 150ms);
      // 700 ms covers the spring from the lead on, and 900 ms after the end covers the shrinking
      // and the fading glow. The 5 s below match the slow tilt, which needs no full frame rate.
      if (s <= position && position < std::max(s + 700ms, e + 900ms)) return 0ns;
      if (e <= position && position < e + 5s) {
        ended = true;
      } else if (position < s) {
        due = true;
        soonest = std::min(soonest, s - position);
      }
    }
  }
  if (!ended && due) return std::clamp<nanoseconds>(soonest, 1ms, 250ms);
  return 100ms;
}

stageLines stageLinesAt(std::span<const lyrics::Line> lines, nanoseconds position) {
  stageLines r;
  r.cur = lyrics::Index(lines, position);
  // The previous line is kept for the 0.4 s that prevOpacity takes to reach 0.
  if (r.cur > 0 && position - lines[r.cur].At < 400ms) r.prev = r.cur - 1;
  if (r.cur < 0) {
    r.brk = true;
  } else if (r.cur == static_cast<int>(lines.size()) - 1) {
    r.brk = false;
  } else if (position <= lines[r.cur].End + 1s) {
    r.brk = false;
  } else {
    // A break needs more than 4 s between the lines and begins over 1 s after the end: a line
    // ending at 10 s with the next at 15 s gives a break from just after 11 s.
    r.brk = lines[r.cur + 1].At - lines[r.cur].End > 4s;
  }
  return r;
}

double prevOpacity(nanoseconds curAt, nanoseconds position) {
  // At 0.2 s c is 0.5 and the opacity 0.125.
  const double c = clamp01(seconds(position - curAt) / 0.4);
  return (1 - c) * (1 - c) * (1 - c);
}

double interludeAlpha(int dot, nanoseconds position, nanoseconds from, nanoseconds to) {
  // The 0.1 s floor avoids dividing by zero for an empty break. Halfway through, 3p is 1.5, so the
  // dots have alphas 0.9, 0.55 and 0.2.
  const double p = clamp01(seconds(position - from) / std::max(0.1, seconds(to - from)));
  return 0.2 + 0.7 * clamp01(3 * p - dot);
}

double interludePulse(nanoseconds position) { return 1 + 0.12 * std::sin(seconds(position) / 0.42); }

flowPlacement flowPlacementAt(nanoseconds lineAt) {
  // The start time alone decides, so a line keeps its place on each visit: 12001 ms leaves 1 and
  // is centred. A negative drop moves the words up.
  switch (wholeMs(lineAt) % 3) {
    case 0: return {justify::start, -0.14};
    case 1: return {justify::centre, 0.12};
    default: return {justify::end, 0};
  }
}

}  // namespace vozo::app::stage

namespace vozo::app::stage {

// Wraps first, then places, because the block's top depends on the number of rows. margins must
// hold at least as many values as widths.
std::vector<placed> flowLayout(std::span<const double> widths, std::span<const double> margins, double itemHeight,
                               double room, double height, justify how) {
  std::vector<placed> out(widths.size());
  struct row {
    size_t from, to;
    double width;
  };
  std::vector<row> rows;
  size_t from = 0;
  double used = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const double outer = widths[i] + margins[i];
    // The first word of a row is taken even if it is wider than room, so no row is empty. With
    // room 100, widths 40, 40, 30 and margins of 10, two words fill the row exactly and the third
    // wraps.
    if (i > from && used + outer > room) {
      rows.push_back({from, i, used});
      from = i;
      used = 0;
    }
    used += outer;
  }
  if (from < widths.size()) rows.push_back({from, widths.size(), used});
  double y = (height - itemHeight * static_cast<double>(rows.size())) / 2;
  for (const row& r : rows) {
    // A row's width includes the margin after its last word, so centred and end-justified rows sit
    // left by that share.
    double x = how == justify::start ? 0 : how == justify::centre ? (room - r.width) / 2 : room - r.width;
    for (size_t i = r.from; i < r.to; ++i) {
      out[i] = {x, y};
      x += widths[i] + margins[i];
    }
    y += itemHeight;
  }
  return out;
}

}  // namespace vozo::app::stage
