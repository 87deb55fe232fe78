/*
 * Hashes the title's UTF-8 bytes with factor 31 and takes the pair at the hash modulo the table's
 * size; an empty table gives two invalid colours.
 */
#include "app/kit/cover_gradient.h"

#include <cstdint>

#include "app/kit/tables.h"

namespace vozo::app::kit {

std::pair<QColor, QColor> coverGradientFor(const QString& title) {
  const auto& pairs = packageTables().coverFallbackPairs;
  if (pairs.empty()) return {};
  uint32_t h = 0;
  // The cast keeps bytes above 127 positive where char is signed, so the hash is the same on every
  // platform.
  for (const char ch : title.toUtf8()) h = h * 31 + static_cast<uint8_t>(ch);
  return pairs[h % pairs.size()];
}

}  // namespace vozo::app::kit
