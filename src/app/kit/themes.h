// Colours of the kit resolved for an appearance, and the toolkit themes of
// stock Qt Quick Controls made from the light and dark palettes.
#pragma once

#include <QPalette>

#include <utility>

#include "app/kit/tables.h"

namespace vozo::app::kit {

// Overwrites a theme's colours from a palette; the selection is the accent
// at the alpha the theme's appearance gives it.
void useAccent(QPalette& theme, const palette& p);
// The light and the dark theme.
std::pair<QPalette, QPalette> appThemes();

// Accent colours of our templated controls while hovered and pressed.
QColor accentHoverOf(const palette& p);
QColor accentPressedOf(const palette& p);

// The hover colour of a pill filled with fill: the fixed hover of a known
// fill (compared as pairs, so light subtle and light sidebar are not told
// apart but themed ones are), else the fill mixed 12 % toward white.
lightDark pillHoverColor(const lightDark& fill);

}  // namespace vozo::app::kit
