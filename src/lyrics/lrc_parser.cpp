#include <algorithm>
#include <cstdint>
#include <optional>

#include "lyrics/lyrics.h"
#include "lyrics/text.h"
#include "music/log.h"

namespace vozo::lyrics {

namespace {

using std::chrono::seconds;

// The widest a translation line may lie from its lyric line (exclusive).
constexpr Span kTranslationReach = std::chrono::milliseconds(1500);

// Lyrics come from files and plug-ins, so their size is anyone's choice.
// Each time tag of a line gives a line of its own with the text and its
// words, so a long line under many tags would grow without bound: the texts
// of all lines together may hold at most kCopyShare times the LRC's size
// (plus kCopyFloor), and further tags are dropped. Real lyrics, a chorus
// under a few tags, stay far below.
constexpr size_t kLargestLRC = size_t{1} << 20;
constexpr size_t kCopyShare = 4;
constexpr size_t kCopyFloor = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of ASCII digits at `pos`, saturating far above any time a tag can
// sensibly hold; nullopt when there is no digit.
std::optional<int64_t> digits(std::string_view s, size_t& pos) {
  if (pos >= s.size() || !isDigit(s[pos])) return std::nullopt;
  int64_t v = 0;
  for (; pos < s.size() && isDigit(s[pos]); ++pos) v = std::min<int64_t>(v * 10 + (s[pos] - '0'), INT64_C(1) << 50);
  return v;
}

// A fraction of any number of digits as nanoseconds: the digits past the
// ninth are below the resolution and are cut off.
Span fraction(std::string_view d) {
  int64_t ns = 0;
  for (size_t i = 0; i < 9; ++i) ns = ns * 10 + (i < d.size() ? d[i] - '0' : 0);
  return Span(ns);
}

struct Tag {
  size_t end = 0;             // just past the closing bracket
  std::optional<Span> at;     // none when the time is out of range
};

// Matches [mm:ss], [mm:ss.f] or [mm:ss:f] with any number of digits in each
// part, starting at the bracket at `pos`.
std::optional<Tag> tagAt(std::string_view s, size_t pos) {
  if (s[pos] != '[') return std::nullopt;
  size_t i = pos + 1;
  const auto minutes = digits(s, i);
  if (!minutes || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  const auto secs = digits(s, i);
  if (!secs || i >= s.size()) return std::nullopt;
  Span frac{};
  if (s[i] == '.' || s[i] == ':') {
    const size_t start = ++i;
    if (!digits(s, i)) return std::nullopt;
    frac = fraction(s.substr(start, i - start));
    if (i >= s.size()) return std::nullopt;
  }
  if (s[i] != ']') return std::nullopt;
  Tag tag{i + 1, std::nullopt};
  // Seconds of 60 or more count in full; only times no track can reach are refused.
  const int64_t maxSeconds = std::chrono::duration_cast<seconds>(kLatest).count();
  if (*minutes <= maxSeconds / 60 && *secs <= maxSeconds && *minutes * 60 + *secs <= maxSeconds) {
    tag.at = std::chrono::minutes(*minutes) + seconds(*secs) + frac;
  }
  return tag;
}

}  // namespace

std::vector<Line> parseLRC(std::string_view lrc) {
  std::vector<Line> out;
  if (lrc.size() > kLargestLRC) {
    log::Printf("lyrics: LRC text of %d bytes; only its first %d bytes are read", lrc.size(), kLargestLRC);
    lrc = lrc.substr(0, kLargestLRC);
    if (const size_t lf = lrc.rfind('\n'); lf != std::string_view::npos) lrc = lrc.substr(0, lf);
  }
  const size_t budget = kCopyShare * lrc.size() + kCopyFloor;
  size_t made = 0;     // bytes of line texts made so far
  size_t dropped = 0;  // time tags dropped for the budget
  size_t begin = 0;
  while (begin <= lrc.size()) {
    size_t end = lrc.find('\n', begin);
    if (end == std::string_view::npos) end = lrc.size();
    const std::string_view line = lrc.substr(begin, end - begin);
    begin = end + 1;

    std::vector<Span> times;
    size_t textFrom = 0;
    bool tagged = false;
    for (size_t i = 0; i < line.size();) {
      const auto tag = tagAt(line, i);
      if (!tag) {
        ++i;
        continue;
      }
      tagged = true;
      if (tag->at) times.push_back(*tag->at);
      textFrom = i = tag->end;
    }
    if (!tagged) continue;
    const std::string text(trimSpace(line.substr(textFrom)));
    for (size_t k = 0; k < times.size(); ++k) {
      // Every line keeps its first time; the text itself is within the budget.
      if (k > 0 && made + text.size() > budget) {
        dropped += times.size() - k;
        break;
      }
      made += text.size();
      Line l;
      l.At = times[k];
      l.Text = text;
      out.push_back(std::move(l));
    }
  }
  if (dropped > 0) {
    log::Printf("lyrics: %d time tags dropped: their lines would repeat more than %d bytes of text", dropped,
                budget);
  }
  std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.At < b.At; });
  return out;
}

std::vector<Line> Build(std::string_view lrc, std::string_view translation) {
  std::vector<Line> lines = parseLRC(lrc);
  std::erase_if(lines, [](const Line& l) { return l.Text.empty(); });
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    l.End = l.At + kLongestLine;
    if (i + 1 < lines.size() && lines[i + 1].At < l.End) l.End = lines[i + 1].At;
    l.Words = SpreadWords(l.Text, l.At, l.End);
  }
  if (lines.empty()) return lines;

  const auto before = [](const Line& l, Span t) { return l.At < t; };
  for (const Line& tr : parseLRC(translation)) {
    if (tr.Text.empty()) continue;
    // The nearest line is the last one starting before the translation or the
    // first one starting at or after it; on a tie the earlier one wins, and of
    // lines sharing a start the first.
    const auto after = std::lower_bound(lines.begin(), lines.end(), tr.At, before);
    auto best = lines.end();
    Span distance{};
    if (after != lines.begin()) {
      best = std::lower_bound(lines.begin(), after, std::prev(after)->At, before);
      distance = tr.At - best->At;
    }
    if (after != lines.end() && (best == lines.end() || after->At - tr.At < distance)) {
      best = after;
      distance = after->At - tr.At;
    }
    if (distance >= kTranslationReach || !best->Translation.empty()) continue;
    best->Translation = tr.Text;
  }
  return lines;
}

}  // namespace vozo::lyrics
