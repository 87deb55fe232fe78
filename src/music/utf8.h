// Small UTF-8 helpers: validation and repair of byte strings from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vozo::utf8 {

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it does
// not start with one (or is empty).
size_t ValidPrefix(std::string_view text) noexcept;
// Whether the whole text is valid UTF-8.
bool Valid(std::string_view text) noexcept;
// The text with every invalid byte sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);
// Appends the UTF-8 encoding of a code point (surrogates become U+FFFD).
void Append(std::string& out, char32_t cp);
// Decodes one code point at `pos`, advancing it; invalid bytes give U+FFFD and advance by one.
char32_t Next(std::string_view text, size_t& pos) noexcept;

}  // namespace vozo::utf8
