// Letter case of protocol and file-system texts (schemes, host names,
// header names, extensions, media types): only the ASCII letters fold, so
// the answer never depends on the process's locale and UTF-8 passes through.
#pragma once

#include <string>
#include <string_view>

namespace vozo {

// `s` with A to Z made lower case and every other byte kept.
std::string asciiLower(std::string_view s);
// `s` without ASCII white space (space, tab, line feed, carriage return,
// form feed, vertical tab) at either end.
std::string_view asciiTrim(std::string_view s);

}  // namespace vozo
