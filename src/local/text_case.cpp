/*
 * Lower-cases UTF-8 text one code point at a time, with ICU for what lies outside ASCII; pure
 * ASCII text takes a shorter path through asciiLower.
 */
#include "local/text_case.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "music/ascii.h"
#include "music/utf8.h"

namespace vozo::local {
namespace {

// One code point at pos and its encoded length; a negative code for an
// invalid byte, which is passed through.
char32_t decodeAt(std::string_view text, size_t pos, size_t& length) {
  // Four bytes hold the longest UTF-8 character. The valid prefix may span several, as in "éab",
  // so the length comes from how far Next moves.
  length = utf8::ValidPrefix(text.substr(pos, 4));
  if (length == 0) {
    length = 1;
    return char32_t(-1);
  }
  size_t p = pos;
  char32_t cp = utf8::Next(text, p);
  length = p - pos;
  return cp;
}

}  // namespace

std::string lower(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return asciiLower(text);
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : char(b));
      ++i;
      continue;
    }
    size_t n = 0;
    char32_t cp = decodeAt(text, i, n);
    if (cp == char32_t(-1)) {
      out.push_back(text[i]);
    } else {
      // The mapped character may need fewer bytes: U+0130 takes two and becomes a one-byte "i".
      utf8::Append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
    }
    i += n;
  }
  return out;
}

}  // namespace vozo::local
