/*
 * Reads colours from hex text with alpha last and writes them back the same way, refusing any
 * other length, prefix or digit.
 */
#include "app/icon/hex_color.h"

#include "music/format.h"

namespace vozo::app::icon {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<QColor> parseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return Errorf("invalid colour %q", text);
  if (text[0] != '#') return Errorf("invalid colour %q", text);
  // Alpha starts at 255, so six digits give an opaque colour: #ff8000 becomes 255, 128, 0, 255.
  int bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    // The length check leaves an even number of digits after the #, so i + 1 stays inside the
    // text.
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return Errorf("invalid colour %q", text);
    bytes[k] = hi * 16 + lo;
  }
  return QColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string hexOf(const QColor& c) {
  if (c.alpha() == 255) return Sprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
  return Sprintf("#%02x%02x%02x%02x", c.red(), c.green(), c.blue(), c.alpha());
}

}  // namespace vozo::app::icon
