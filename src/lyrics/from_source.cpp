/*
 * Turns a source's lyrics record into sorted lines with ends and word times. A record without
 * timed lines is left to Build. Otherwise the lines are copied, then sorted, and only then are
 * missing ends filled in, since that step looks at the next line.
 */
#include <algorithm>

#include "lyrics/lyrics.h"
#include "lyrics/text.h"

namespace vozo::lyrics {

namespace {

// Milliseconds from a source, which may hold anything, as a span that later
// sums cannot overflow.
Span fromMillis(int64_t ms) {
  // The limit is 3.6e18 ns and 64 bits hold about 9.2e18, so even the difference between both
  // extremes fits. Clamping comes before the conversion to nanoseconds, which could itself
  // overflow.
  const int64_t limit = std::chrono::duration_cast<std::chrono::milliseconds>(kLatest).count();
  return std::chrono::milliseconds(std::clamp(ms, -limit, limit));
}

}  // namespace

std::vector<Line> FromSource(const music::Lyrics* lyrics) {
  if (lyrics == nullptr) return {};
  if (lyrics->Lines.empty()) return Build(lyrics->LRC, lyrics->Translation);

  std::vector<Line> lines;
  lines.reserve(lyrics->Lines.size());
  for (const music::LyricLine& src : lyrics->Lines) {
    Line l;
    l.At = fromMillis(src.Start);
    l.End = fromMillis(src.End);
    l.Text = std::string(trimSpace(src.Text));
    l.Translation = src.Translation;
    l.Words.reserve(src.Words.size());
    for (const music::LyricWord& w : src.Words) {
      l.Words.push_back(Word{w.Text, fromMillis(w.Start), fromMillis(w.End)});
    }
    if (l.Text.empty()) {
      std::string joined;
      for (const Word& w : l.Words) joined += w.Text;
      l.Text = std::string(trimSpace(joined));
    }
    if (l.Text.empty()) continue;
    lines.push_back(std::move(l));
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.At < b.At; });

  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    // An end not after the start counts as missing: a line at 10 s then ends at 16 s, or at 13 s
    // if the next one starts there.
    if (l.End <= l.At) {
      l.End = l.At + kLongestLine;
      if (i + 1 < lines.size() && lines[i + 1].At < l.End) l.End = lines[i + 1].At;
    }
    if (l.Words.empty()) l.Words = SpreadWords(l.Text, l.At, l.End);
  }
  return lines;
}

}  // namespace vozo::lyrics
