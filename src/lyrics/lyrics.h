// Timed lyrics: parsing LRC text and source lyric records into lines with a
// time for every word, and following a playback position through them.
//
// Every function here is pure and may run on any thread. A list of lines is
// built once per track and not changed afterwards.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/music.h"

namespace vozo::lyrics {

// Time from the start of the track.
using Span = std::chrono::nanoseconds;

// One word of a line. A Latin-script word keeps the one space that followed it.
struct Word {
  std::string Text;
  Span Start{};
  Span End{};

  friend bool operator==(const Word&, const Word&) = default;
};

// One timed lyric line.
struct Line {
  Span At{};
  Span End{};
  std::string Text;         // trimmed of surrounding white space
  std::string Translation;  // empty when there is none
  std::vector<Word> Words;

  friend bool operator==(const Line&, const Line&) = default;
};

// A stretch of the track without lyrics.
struct Quiet {
  Span From{};
  Span To{};

  friend bool operator==(const Quiet&, const Quiet&) = default;
};

// How long a line lasts when nothing says where it ends.
inline constexpr Span kLongestLine = std::chrono::seconds(6);
// Times past this (LRC tags, source lines) are out of any track's range; they
// are dropped or clamped so that arithmetic on them cannot overflow.
inline constexpr Span kLatest = std::chrono::hours(1'000'000);

// The lines of a source's lyrics sorted by start; empty for none. Timed source
// lines win over LRC text.
std::vector<Line> FromSource(const music::Lyrics* lyrics);

// The lines of an LRC text, their ends and word times set, with the lines of
// a translation LRC text paired to them.
std::vector<Line> Build(std::string_view lrc, std::string_view translation);

// Every timed line of an LRC text, one per time tag, sorted by start (text
// order among equal starts). Ends and words are left unset.
std::vector<Line> parseLRC(std::string_view lrc);

// The words of a text spread over the first 85 % of start..end by length.
// A Han, kana or Hangul character is a word by itself.
std::vector<Word> SpreadWords(std::string_view text, Span start, Span end);

// "ja" when any line's text holds kana, else empty.
std::string Lang(std::span<const Line> lines);

// The index of the last line starting at or before the position; -1 before
// the first line or for no lines. Lines must be sorted by start.
int Index(std::span<const Line> lines, Span position);

// Stretches of at least `minimum` without lyrics, in order; credit lines
// count as no lyrics.
std::vector<Quiet> Quiets(std::span<const Line> lines, Span duration, Span minimum);

// Whether a line is a credit ("作词：某人", "Producer: someone").
bool IsCredit(std::string_view text);

}  // namespace vozo::lyrics
