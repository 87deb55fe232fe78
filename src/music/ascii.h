// Letter case of protocol and file-system texts (schemes, host names,
// header names, extensions, media types): only the ASCII letters fold, so
// the answer never depends on the process's locale and UTF-8 passes through.
#pragma once

#include <string>
#include <string_view>

namespace vozo {

// `s` with A to Z made lower case and every other byte kept.
std::string asciiLower(std::string_view s);
// Whether `a` and `b` are the same text but for the case of A to Z.
bool asciiEqualFold(std::string_view a, std::string_view b) noexcept;
// `s` without ASCII white space (space, tab, line feed, carriage return,
// form feed, vertical tab) at either end.
std::string_view asciiTrim(std::string_view s);

}  // namespace vozo
