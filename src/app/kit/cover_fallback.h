// The gradient a picture without artwork shows instead: one of six pairs of
// colours, picked by a hash of the item's title so that the same title always
// looks the same.
#pragma once

#include <QColor>

#include <cstdint>
#include <string_view>
#include <utility>

namespace vozo::app::kit {

// h = h × 31 + b over the title's UTF-8 bytes, wrapping at 2^32.
uint32_t titleHash(std::string_view utf8);

// The entry of the fall-back table for a title, 0 to 5.
int fallbackEntry(std::string_view utf8);

// The entry's two colours, drawn from the top-left to the bottom-right corner.
std::pair<QColor, QColor> fallbackGradient(std::string_view utf8);

}  // namespace vozo::app::kit
