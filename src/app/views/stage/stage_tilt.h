// The Tilt style's numbers: a line balanced into one to four parts, one of
// which may lean, a short last part set larger as the tail; the size and
// its shrink; the letters' fade, swell and zig-zag.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <vector>

#include "app/views/stage/stage_steps.h"
#include "lyrics/lyrics.h"

namespace vozo::app::stage {

struct tiltPart {
  int from = 0, to = 0;
  bool lean = false, tail = false;
  friend bool operator==(const tiltPart&, const tiltPart&) = default;
};

// n parts of nearly equal length, preferring cuts after punctuation; n is
// between 1 and the number of units.
std::vector<tiltPart> splitParts(std::span<const lyrics::Word> words, std::span<const unit> units, int n);
// The parts of a line; `fits` tells whether a cut is narrow enough.
std::vector<tiltPart> tiltParts(const lyrics::Line& line, const std::function<bool(std::span<const tiltPart>)>& fits);

double tiltSize(double windowWidth);
// The size after the widest part is fitted to the budget (0.85 × width),
// never below half.
double tiltShrunk(double size, double widest, double windowWidth);

// A part's style values.
struct tiltStyle {
  int weight;
  bool italic;
  double tracking, wordSpace, lineHeight, stagger, swell, reveal;
};
tiltStyle tiltStyleOf(bool lean);

// A part's reveal at its clock E (seconds since 0.25 s before its first
// word).
double partReveal(double clock, bool lean);
// Letter g of a part fades in one stagger after the one before.
double letterOpacity(double clock, int g, bool lean);
// Letter step (time per character) of a word, and its swell length.
nanoseconds letterStep(nanoseconds start, nanoseconds end, int chars);
double swellLength(nanoseconds step);
// The swell of a letter h seconds after its moment: a rise and fall, then a
// slight rest above 0.
double letterSwell(double h, double v);
// A lean letter's vertical offset: up for even g, down for odd.
double zigZag(double glyphSize, double opacity, int g);

}  // namespace vozo::app::stage
