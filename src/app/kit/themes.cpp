/*
 * Turns the package tables into concrete colours for stock controls and for hovered pills.
 * appThemes() starts from a stock light and a stock dark QPalette and has useAccent() lay the
 * matching palette over each, resolving every light and dark pair by that palette's own dark flag.
 * pillHoverColor() stays with unresolved pairs, so its answer still holds for both appearances.
 */
#include "app/kit/themes.h"

#include <cmath>

namespace vozo::app::kit {
namespace {

// The selection: the accent with its alpha scaled by f, halves rounded up.
QColor selectionOf(const QColor& accent, double f) {
  // An opaque accent (alpha 255) scaled by 0.18 gives 45.9, stored as 46; scaled by 0.22 it gives
  // 56.1, stored as 56.
  QColor c = accent;
  c.setAlpha(std::clamp(static_cast<int>(std::floor(accent.alpha() * f + 0.5)), 0, 255));
  return c;
}

QPalette stockTheme(bool dark) {
  // Qt derives the remaining roles from these seed colours, and those useAccent() leaves unset,
  // such as Light, Dark and Shadow, keep the derived values.
  if (!dark) return QPalette(QColor(0xef, 0xef, 0xef));
  QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
  return p;
}

}  // namespace

QColor accentHoverOf(const palette& p) { return p.dark ? QColor(0xff, 0xff, 0xff) : QColor(0x27, 0x27, 0x2a); }
QColor accentPressedOf(const palette& p) { return p.dark ? QColor(0xd4, 0xd4, 0xd8) : QColor(0x09, 0x09, 0x0b); }

void useAccent(QPalette& theme, const palette& p) {
  bool d = p.dark;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    theme.setColor(g, QPalette::Window, p.bg.resolve(d));
    theme.setColor(g, QPalette::Base, p.bg.resolve(d));
    theme.setColor(g, QPalette::AlternateBase, p.sidebar.resolve(d));
    theme.setColor(g, QPalette::Button, p.sidebar.resolve(d));
    theme.setColor(g, QPalette::ToolTipBase, p.sidebar.resolve(d));
    // Disabled text roles keep what Qt derived, so that disabled controls do not take the full
    // text colour.
    if (g != QPalette::Disabled) {
      theme.setColor(g, QPalette::WindowText, p.text.resolve(d));
      theme.setColor(g, QPalette::Text, p.text.resolve(d));
      theme.setColor(g, QPalette::ButtonText, p.text.resolve(d));
      theme.setColor(g, QPalette::ToolTipText, p.text.resolve(d));
      // Selected text keeps the text colour: the selection is a light tint.
      theme.setColor(g, QPalette::HighlightedText, p.text.resolve(d));
    }
    theme.setColor(g, QPalette::PlaceholderText, p.muted.resolve(d));
    theme.setColor(g, QPalette::Mid, p.line.resolve(d));
    theme.setColor(g, QPalette::Link, p.accent.resolve(d));
    theme.setColor(g, QPalette::BrightText, p.onAccent.resolve(d));
  }
  QColor selection = selectionOf(p.accent.resolve(d), d ? 0.22 : 0.18);
  theme.setColor(QPalette::Highlight, selection);
}

std::pair<QPalette, QPalette> appThemes() {
  const tables& t = packageTables();
  QPalette light = stockTheme(false), dark = stockTheme(true);
  useAccent(light, t.lightPalette);
  useAccent(dark, t.darkPalette);
  return {light, dark};
}

lightDark pillHoverColor(const lightDark& fill) {
  const tables& t = packageTables();
  const palette& themed = t.themedPalette;
  if (fill == themed.accent) return t.colors.accentHover;
  if (fill == themed.button) return t.colors.buttonHover;
  if (fill == themed.subtle) return t.colors.subtleHover;
  if (fill == t.colors.headerGlass) return t.colors.headerGlassHover;
  auto mix = [](const QColor& c) {
    // A channel of 0 becomes 31 and 255 stays 255. Alpha is mixed too, so a translucent fill also
    // grows more opaque: 100 becomes 119.
    auto toward = [](int v) { return static_cast<int>(std::lround(v * 0.88 + 255 * 0.12)); };
    return QColor(toward(c.red()), toward(c.green()), toward(c.blue()), toward(c.alpha()));
  };
  return {mix(fill.light), mix(fill.dark)};
}

}  // namespace vozo::app::kit
