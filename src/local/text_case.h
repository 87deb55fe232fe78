// Letter case and white space of texts as the catalog and the local search
// compare them: per-character Unicode simple case mapping, byte-wise order.
#pragma once

#include <string>
#include <string_view>

#include "lyrics/text.h"

namespace vozo::local {

// The text with every character mapped to lower case. Invalid UTF-8 bytes
// are kept as they are.
std::string lower(std::string_view text);

// The text without Unicode white space at either end, as lyrics trim it.
using lyrics::trimSpace;

}  // namespace vozo::local
