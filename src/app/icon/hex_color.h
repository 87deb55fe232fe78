// Colours written as #RRGGBB or #RRGGBBAA, alpha last. QColor reads eight
// digits as #AARRGGBB, so every colour literal of the program and of the
// icon files goes through this reader instead.
#pragma once

#include <QColor>

#include <string_view>

#include "music/result.h"

namespace vozo::app::icon {

Result<QColor> parseHexColor(std::string_view text);

// The colour as #rrggbb, or #rrggbbaa when it is not opaque.
std::string hexOf(const QColor& c);

}  // namespace vozo::app::icon
