/*
 * Splits a line into parts for the Tilt style and gives the numbers that size, reveal and move
 * their letters. tiltParts picks a starting number of parts, has splitParts make the cuts, and
 * adds parts until the caller's `fits` accepts them or no more are allowed. The remaining
 * functions are plain formulas of a clock or a size, sharing the per-style values of tiltStyleOf.
 */
#include "app/views/stage/stage_tilt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/views/stage/stage_text.h"

namespace vozo::app::stage {

std::vector<tiltPart> splitParts(std::span<const lyrics::Word> words, std::span<const unit> units, int n) {
  const int count = static_cast<int>(units.size());
  if (count == 0) return {};
  n = std::clamp(n, 1, count);
  const double total = wordsLength(words);
  // prefix[u] is the length of all units before u, so a cut before unit j is judged by how far
  // prefix[j] lies from its target.
  std::vector<double> prefix(count + 1, 0);
  for (int u = 0; u < count; ++u)
    prefix[u + 1] = prefix[u] + wordsLength(words.subspan(units[u].from, units[u].to - units[u].from));
  auto endsInPunct = [&](int u) {
    const std::u32string t = trimmed(codePoints(words[units[u].to - 1].Text), isSpace);
    return !t.empty() && isPunct(t.back());
  };
  std::vector<tiltPart> parts;
  int start = 0;
  for (int i = 1; i < n; ++i) {
    const double target = i * total / n;
    int best = start + 1;
    double bestCost = 0;
    // The upper bound leaves one unit for each later part: with 5 units and 3 parts, the first cut
    // tries 1 to 3.
    for (int j = start + 1; j <= count - (n - i); ++j) {
      double cost = std::fabs(prefix[j] - target);
      // With a total of 20, a cut after punctuation may be up to 3 characters further from the
      // target and still win.
      if (endsInPunct(j - 1)) cost -= 0.15 * total;
      if (j == start + 1 || cost < bestCost) {
        best = j;
        bestCost = cost;
      }
    }
    parts.push_back({units[start].from, units[best - 1].to});
    start = best;
  }
  parts.push_back({units[start].from, units.back().to});
  return parts;
}

std::vector<tiltPart> tiltParts(const lyrics::Line& line,
                                const std::function<bool(std::span<const tiltPart>)>& fits) {
  const std::span<const lyrics::Word> words = line.Words;
  const std::vector<unit> units = stageUnits(words);
  if (units.empty()) return {};
  const int count = static_cast<int>(units.size());
  const double length = wordsLength(words);
  const double c = static_cast<double>(wholeMs(line.At)) / 1000;
  // Longer lines start with more parts. A length of 20 makes the logarithms cancel, so a random
  // value of 0.5 gives d = 0.75 and two parts.
  const double d = (0.6 * lineRandom(1 + c) + 0.7) * (std::log(4 + length) / std::log(24.0)) * 0.75;
  int j = d < 0.45 ? 1 : d < 1.05 ? 2 : d < 1.7 ? 3 : 4;
  std::vector<tiltPart> parts;
  for (;;) {
    parts = splitParts(words, units, std::min(j, count));
    std::vector<int> candidates;
    for (int k = 0; k < static_cast<int>(parts.size()); ++k)
      if (lineRandom(k + 100 + c) < 0.35f) candidates.push_back(k);
    if (!candidates.empty()) {
      const int n = static_cast<int>(candidates.size());
      // Clamped, so that no rounding of the fraction can pick past the end.
      const int pick = std::min(n - 1, static_cast<int>(std::trunc(n * static_cast<double>(lineRandom(200 + c)))));
      parts[candidates[pick]].lean = true;
    }
    // An empty `fits` counts as not fitting, so the parts grow to four or to the number of units.
    // The lean part is chosen before this test, since leaning changes its width.
    if (j >= 4 || count <= j || (fits && fits(parts))) break;
    ++j;
  }
  if (parts.size() >= 2 && !parts.back().lean) {
    auto partLength = [&](const tiltPart& p) { return wordsLength(words.subspan(p.from, p.to - p.from)); };
    const int last = partLength(parts.back());
    const int before = partLength(parts[parts.size() - 2]);
    // A last part of 2 characters becomes the tail only after a part of 4 or more.
    parts.back().tail = last <= 2 && before >= 2 * last;
  }
  return parts;
}

double tiltSize(double windowWidth) { return std::min(0.06875 * windowWidth, 90.0); }

double tiltShrunk(double size, double widest, double windowWidth) {
  const double budget = 0.85 * windowWidth;
  if (widest <= budget || widest <= 0) return size;
  return size * std::max(0.5, budget / widest);
}

tiltStyle tiltStyleOf(bool lean) {
  if (lean) return {300, true, 0.15, 0.35, 1.25, 0.05, 0.18, 0.6};
  return {400, false, 0.08, 0.25, 1.35, 0.04, 0.15, 0.55};
}

double partReveal(double clock, bool lean) {
  const double k = 1 - clamp01(clock / tiltStyleOf(lean).reveal);
  return 1 - k * k;
}

// Each letter takes half a second: upright letter 3 starts at 0.12 s and is full at 0.62 s.
double letterOpacity(double clock, int g, bool lean) {
  const double k = clamp01((clock - g * tiltStyleOf(lean).stagger) * 2);
  return 1 - (1 - k) * (1 - k);
}

// A word with no characters would otherwise divide by zero.
nanoseconds letterStep(nanoseconds start, nanoseconds end, int chars) { return (end - start) / std::max(1, chars); }

double swellLength(nanoseconds step) { return std::clamp(seconds(step), 0.2, 0.9); }

// The sine is back at 0 when h reaches v, where the slow rise to 0.25 begins, so there is no jump.
// v must be above 0; swellLength gives at least 0.2.
double letterSwell(double h, double v) {
  if (h < 0) return 0;
  if (h <= v) return std::sin(std::numbers::pi * h / v);
  return 0.25 * clamp01((h - v) / (1.2 * v));
}

// The offset shrinks as the letter fades in: for a size of 60, from 20 at opacity 0 to 10 at
// opacity 1.
double zigZag(double glyphSize, double opacity, int g) {
  const double amount = glyphSize / 6 * (2 - opacity);
  return g % 2 == 0 ? -amount : amount;
}

}  // namespace vozo::app::stage
