// The Simplified Chinese table: English keys to their Chinese texts.
#pragma once

#include <span>
#include <string_view>

namespace vozo::i18n {

// One row of the table. A key is the English text as the code writes it
// (placeholders included), or "text|context" where one English word needs
// different Chinese in different places.
struct Pair {
  std::string_view key;
  std::string_view text;
};

// Every row in table order. Static storage; never changes.
std::span<const Pair> ChineseTable();

}  // namespace vozo::i18n
