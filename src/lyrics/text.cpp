/*
 * Classifies code points through ICU and uses this to trim UTF-8 text. The loops over text end
 * only if utf8::Next moves the position forward on each call, invalid bytes included.
 */
#include "lyrics/text.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "music/utf8.h"

namespace vozo::lyrics {

namespace {

UScriptCode scriptOf(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
  // A failed lookup matches no script, so the character counts as neither CJK nor kana.
  return U_FAILURE(status) ? USCRIPT_INVALID_CODE : script;
}

}  // namespace

bool isSpace(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }

bool isCJK(char32_t cp) {
  switch (scriptOf(cp)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
      return true;
    default:
      return false;
  }
}

bool isKana(char32_t cp) {
  const UScriptCode script = scriptOf(cp);
  return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

std::string_view trimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    if (!isSpace(utf8::Next(text, next))) break;
    begin = next;
  }
  // Moves only past characters that are not white space, so inner spaces stay: "a b " ends at 3.
  // Text of nothing but spaces leaves it at begin, which gives an empty result.
  size_t end = begin;
  for (size_t pos = begin; pos < text.size();) {
    if (!isSpace(utf8::Next(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

size_t charCount(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) utf8::Next(text, pos);
  return n;
}

}  // namespace vozo::lyrics
