#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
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

bool space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

UScriptCode script(char32_t c) {
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &err);
  return U_FAILURE(err) ? USCRIPT_COMMON : s;
}

bool han(char32_t c) { return c >= 0x2E80 && script(c) == USCRIPT_HAN; }

bool eastAsian(char32_t c) {
  if (c < 0x1100) return false;  // below the first Hangul block nothing is
  const UScriptCode s = script(c);
  return s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HANGUL;
}

bool word(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0 && !eastAsian(c);
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(utf8::Next(text, pos));
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) utf8::Append(out, c);
  return out;
}

std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

int spokenOf(std::u32string_view text) {
  int weight = 0;
  int run = 0;
  auto endRun = [&] {
    weight += (run + 2) / 3;
    run = 0;
  };
  for (char32_t c : text) {
    if (eastAsian(c)) {
      weight++;
      endRun();
    } else if (word(c)) {
      run++;
    } else {
      endRun();
    }
  }
  endRun();
  return weight;
}

std::vector<std::u32string> splitOf(std::u32string_view text) {
  const std::u32string_view s = trim(text);
  std::vector<std::u32string> pieces;
  std::u32string buffer;
  size_t count = 0;
  auto cut = [&] {
    const std::u32string_view content = trim(buffer);
    if (!content.empty()) {
      if (!pieces.empty() && spokenOf(content) < 4 && pieces.back().size() + count <= 32) {
        pieces.back() += content;
      } else {
        pieces.emplace_back(content);
      }
    }
    buffer.clear();
    count = 0;
  };
  for (size_t i = 0; i < s.size(); i++) {
    const char32_t r = s[i];
    const char32_t next = i + 1 < s.size() ? s[i + 1] : U' ';
    buffer.push_back(r);
    count++;
    if (closing(next)) continue;
    if (sentenceEnd(r)) {
      if (!(r == U'\u2026' && next == U'\u2026')) cut();
    } else if (closing(r) && i > 0 && sentenceEnd(s[i - 1])) {
      cut();
    } else if (pause(r) && count >= 12) {
      cut();
    } else if (count >= 32 && (space(r) || han(r))) {
      cut();
    }
  }
  cut();
  return pieces;
}

}  // namespace

int spoken(std::string_view text) { return spokenOf(decode(text)); }

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> out;
  for (const std::u32string& piece : splitOf(decode(text))) out.push_back(encode(piece));
  return out;
}

std::vector<lyrics::Line> Lines(std::span<const Segment> segments) {
  std::vector<lyrics::Line> lines;
  for (const Segment& seg : segments) {
    const std::vector<std::u32string> pieces = splitOf(decode(seg.Text));
    std::vector<int> weights;
    weights.reserve(pieces.size());
    int total = 0;
    for (const std::u32string& p : pieces) {
      weights.push_back(spokenOf(p));
      total += weights.back();
    }
    const double span = static_cast<double>((seg.End - seg.Start).count());
    int acc = 0;
    Duration start = seg.Start;
    for (size_t i = 0; i < pieces.size(); i++) {
      std::u32string_view text = pieces[i];
      while (!text.empty() && cutAtEnd(text.back())) text.remove_suffix(1);
      acc += weights[i];
      const Duration end =
          seg.Start + Duration(static_cast<int64_t>(static_cast<double>(acc) * span / std::max(total, 1)));
      if (!text.empty()) {
        lyrics::Line line;
        line.At = start;
        line.End = end;
        line.Text = encode(text);
        lines.push_back(std::move(line));
      }
      start = end;
    }
  }
  return lines;
}

}  // namespace vozo::speech
