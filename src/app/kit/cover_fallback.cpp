/*
 * Turns a title into a gradient in three steps: hash the bytes, reduce the hash modulo the table's
 * size, look up the pair. The table must hold at least one pair.
 */
#include "app/kit/cover_fallback.h"

#include "app/kit/tables.h"

namespace vozo::app::kit {

uint32_t titleHash(std::string_view utf8) {
  uint32_t h = 0;
  // Read as unsigned char, bytes above 127 add 128 to 255 and never a negative number; "ab" gives
  // 97 × 31 + 98 = 3105, which is entry 3 of six.
  for (unsigned char b : utf8) h = h * 31u + b;
  return h;
}

int fallbackEntry(std::string_view utf8) {
  const auto n = static_cast<uint32_t>(packageTables().coverFallbackPairs.size());
  return static_cast<int>(titleHash(utf8) % n);
}

std::pair<QColor, QColor> fallbackGradient(std::string_view utf8) {
  return packageTables().coverFallbackPairs[static_cast<size_t>(fallbackEntry(utf8))];
}

}  // namespace vozo::app::kit
