// Code-point helpers of the stage's phrase cutting.
#pragma once

#include <string>
#include <string_view>

namespace vozo::app::stage {

std::u32string codePoints(std::string_view utf8);
// The text without the leading and trailing characters `drop` picks.
std::u32string trimmed(std::u32string s, bool (*drop)(char32_t));
bool isSpace(char32_t c);
bool isPunct(char32_t c);

}  // namespace vozo::app::stage
