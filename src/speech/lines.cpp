/*
 * Cuts recognised text into short caption lines and spreads each segment's time over them. A text
 * is decoded into characters with byte offsets, splitOf cuts it at sentence ends, pauses or a
 * length limit, and Lines gives each piece a share of the segment in proportion to its spoken
 * weight. spoken and split offer the weighing and the cutting on their own. Character classes come
 * from ICU through a per-thread cache, the only state kept between calls.
 */
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "music/utf8.h"
#include "speech/speech.h"

namespace vozo::speech {

namespace {

bool closing(char32_t c) {
  return c == U'\u201D' || c == U'\u2019' || c == U'\u300D' || c == U'\u300F' || c == U'\uFF09' || c == U')';
}

bool sentenceEnd(char32_t c) {
  return c == U'\u3002' || c == U'\uFF01' || c == U'\uFF1F' || c == U'!' || c == U'?' || c == U'\u2026' ||
         c == U'\uFF1B' || c == U';';
}

bool pause(char32_t c) { return c == U'\uFF0C' || c == U'\u3001' || c == U'\uFF1A' || c == U',' || c == U':'; }

// Marks a line does not end with; "!", "?", "…" and closing marks stay.
bool cutAtEnd(char32_t c) {
  return c == U'\u3002' || c == U'\uFF0C' || c == U'\u3001' || c == U'\uFF1B' || c == U'\uFF1A' || c == U',' ||
         c == U'.' || c == U';' || c == U':' || c == U' ';
}

// kKnown is set on each computed class, so that 0 in the cache can only mean a character not
// looked up yet.
enum : uint8_t { kKnown = 1, kSpace = 2, kHan = 4, kEastAsian = 8, kWord = 16 };

uint8_t classify(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  uint8_t k = kKnown;
  if (u_isUWhiteSpace(cp)) k |= kSpace;
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode s = uscript_getScript(cp, &err);
  if (U_SUCCESS(err)) {
    if (s == USCRIPT_HAN) k |= kHan;
    if (s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HANGUL) k |= kEastAsian;
  }
  // Han, kana and Hangul are letters to ICU as well; this test keeps them out of kWord, so a
  // character is weighed singly or as part of a word, not both.
  if (!(k & kEastAsian) && (U_GET_GC_MASK(cp) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) k |= kWord;
  return k;
}

// Captions are cut again for every new segment on the UI thread, so each
// character's class is looked up once per thread rather than asked of ICU.
uint8_t classOf(char32_t c) {
  if (c >= 0x10000) return classify(c);
  thread_local std::vector<uint8_t> cache(0x10000, 0);
  uint8_t& k = cache[c];
  if (k == 0) k = classify(c);
  return k;
}

bool space(char32_t c) { return classOf(c) & kSpace; }
bool han(char32_t c) { return classOf(c) & kHan; }

// A text's characters with the byte offset of each (and one past the end),
// so that pieces are cut out of the text's own bytes.
struct chars {
  std::vector<char32_t> cp;
  std::vector<uint32_t> at;
};

void decode(std::string_view text, chars& out) {
  out.cp.clear();
  out.at.clear();
  out.cp.reserve(text.size());
  out.at.reserve(text.size() + 1);
  for (size_t pos = 0; pos < text.size();) {
    out.at.push_back(static_cast<uint32_t>(pos));
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.cp.push_back(b);
      pos++;
    } else {
      out.cp.push_back(utf8::Next(text, pos));
    }
  }
  out.at.push_back(static_cast<uint32_t>(text.size()));
}

bool spaceAt(const chars& c, size_t i) { return space(c.cp[i]); }

// An East Asian character weighs 1 and a run of letters or digits a third of its length, rounded
// up; other characters weigh nothing but end the run. "你好 world" gives 2 for the Han characters
// and (5 + 2) / 3 = 2 for the word, 4 in all.
int spokenOf(std::span<const char32_t> text) {
  int weight = 0;
  int run = 0;
  for (char32_t c : text) {
    const uint8_t k = c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? kWord : 0)
                               : classOf(c);
    if (k & kEastAsian) {
      weight++;
      weight += (run + 2) / 3;
      run = 0;
    } else if (k & kWord) {
      run++;
    } else {
      weight += (run + 2) / 3;
      run = 0;
    }
  }
  return weight + (run + 2) / 3;
}

struct piece {
  std::string text;
  size_t length = 0;  // characters
  int weight = 0;     // -1 once glued: words may have joined across the seam
};

// Cuts a text, decoded into `c`, into pieces.
void splitOf(std::string_view text, const chars& c, std::vector<piece>& pieces) {
  size_t first = 0, last = c.cp.size();
  while (first < last && spaceAt(c, first)) first++;
  while (last > first && spaceAt(c, last - 1)) last--;
  size_t begin = first;  // the buffer holds characters [begin, i]
  auto cut = [&](size_t end) {  // the buffer is [begin, end)
    const size_t count = end - begin;
    size_t a = begin, b = end;
    while (a < b && spaceAt(c, a)) a++;
    while (b > a && spaceAt(c, b - 1)) b--;
    // Moved on before the early return, so that a stretch of nothing but spaces is used up without
    // making a piece.
    begin = end;
    if (a == b) return;
    const int weight = spokenOf(std::span<const char32_t>(c.cp.data() + a, b - a));
    const std::string_view bytes = text.substr(c.at[a], c.at[b] - c.at[a]);
    // A piece lighter than 4 joins the one before if both fit in 32 characters: "好。" weighs 1 and
    // joins a piece of 20 (22 in all), but stands alone after one of 31 (33).
    if (!pieces.empty() && weight < 4 && pieces.back().length + count <= 32) {
      piece& p = pieces.back();
      p.text += bytes;
      p.length += b - a;
      p.weight = -1;
    } else {
      pieces.push_back(piece{std::string(bytes), b - a, weight});
    }
  };
  for (size_t i = first; i < last; i++) {
    const char32_t r = c.cp[i];
    const char32_t next = i + 1 < last ? c.cp[i + 1] : U' ';
    const size_t count = i + 1 - begin;
    // A closing quote or bracket stays with the text before it. This holds back the length cut
    // too, so a piece can pass 32 characters.
    if (closing(next)) continue;
    if (sentenceEnd(r)) {
      // In a run of ellipsis marks the cut waits for the last one.
      if (!(r == U'\u2026' && next == U'\u2026')) cut(i + 1);
    } else if (closing(r) && i > first && sentenceEnd(c.cp[i - 1])) {
      cut(i + 1);
    } else if (pause(r) && count >= 12) {
      cut(i + 1);
    } else if (count >= 32 && (space(r) || han(r))) {
      // With no mark in reach, only a space or a Han character ends a piece, so a long Latin word
      // is not cut in half.
      cut(i + 1);
    }
  }
  cut(last);
}

}  // namespace

int spoken(std::string_view text) {
  chars c;
  decode(text, c);
  return spokenOf(c.cp);
}

std::vector<std::string> split(std::string_view text) {
  chars c;
  decode(text, c);
  std::vector<piece> pieces;
  splitOf(text, c, pieces);
  std::vector<std::string> out;
  for (piece& p : pieces) out.push_back(std::move(p.text));
  return out;
}

// A piece ends at the segment's start plus its share of the weight so far: weights 3 and 1 in an
// 8-second segment end at 6 and 8 seconds. Working from the running sum keeps rounding errors from
// adding up.
std::vector<lyrics::Line> Lines(std::span<const Segment> segments) {
  std::vector<lyrics::Line> lines;
  chars c;
  std::vector<piece> pieces;
  for (const Segment& seg : segments) {
    decode(seg.Text, c);
    pieces.clear();
    splitOf(seg.Text, c, pieces);
    int total = 0;
    for (piece& p : pieces) {
      // "a" and "b" weigh 1 each, but "ab" also weighs 1, so a glued piece is weighed afresh.
      if (p.weight < 0) p.weight = spoken(p.text);
      total += p.weight;
    }
    const double span = static_cast<double>((seg.End - seg.Start).count());
    int acc = 0;
    Duration start = seg.Start;
    for (piece& p : pieces) {
      // Shed the marks a line does not end with.
      std::string& text = p.text;
      size_t end = text.size();
      for (;;) {
        if (end == 0) break;
        size_t at = end - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) at--;
        size_t pos = at;
        const char32_t last = utf8::Next(std::string_view(text).substr(0, end), pos);
        if (!cutAtEnd(last)) break;
        end = at;
      }
      text.resize(end);
      acc += p.weight;
      // A segment of marks alone has no weight; the divisor of 1 then avoids 0 / 0, and its lines
      // start and end at the segment's start.
      const Duration stop =
          seg.Start + Duration(static_cast<int64_t>(static_cast<double>(acc) * span / std::max(total, 1)));
      if (!text.empty()) {
        lyrics::Line line;
        line.At = start;
        line.End = stop;
        line.Text = std::move(text);
        lines.push_back(std::move(line));
      }
      start = stop;
    }
  }
  return lines;
}

}  // namespace vozo::speech
