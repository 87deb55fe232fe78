// Character classes of lyric text, by Unicode properties.
#pragma once

#include <string_view>

namespace vozo::lyrics {

// White_Space property.
bool isSpace(char32_t cp);
// Han, Hiragana, Katakana or Hangul script.
bool isCJK(char32_t cp);
// Hiragana or Katakana script.
bool isKana(char32_t cp);
// The text without leading and trailing white space.
std::string_view trimSpace(std::string_view text);
// The number of code points (invalid bytes count one each).
size_t charCount(std::string_view text);

}  // namespace vozo::lyrics
