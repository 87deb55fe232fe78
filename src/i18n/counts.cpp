#include <charconv>

#include "i18n/i18n.h"

namespace vozo::i18n {

namespace {

// One unit of the compact form: counts above `above` are divided by `divisor`.
struct Unit {
  int64_t above;
  double divisor;
  std::string_view suffix;
};

constexpr Unit kEnglishUnits[] = {
    {999'999'999, 1e9, "B"},
    {999'999, 1e6, "M"},
    {9'999, 1e3, "K"},
};
constexpr Unit kChineseUnits[] = {
    {99'999'999, 1e8, "亿"},
    {9'999, 1e4, "万"},
};

// "%.1f" without the C library, so a numeric locale set by the UI toolkit
// cannot turn the decimal point into a comma.
std::string oneDecimal(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

// Whether a shown amount has rounded up to a whole `next` unit.
bool reaches(const std::string& shown, double next) {
  double v = 0;
  std::from_chars(shown.data(), shown.data() + shown.size(), v);
  return v >= next;
}

// `units` run from the largest down.
std::string compact(int64_t n, std::span<const Unit> units) {
  for (size_t i = 0; i < units.size(); ++i) {
    if (n <= units[i].above) continue;
    size_t u = i;
    std::string text = oneDecimal(static_cast<double>(n) / units[u].divisor);
    // Just under the next unit the rounding reaches it (999,950 would read
    // "1000.0K"); the next unit says the same amount properly ("1.0M").
    if (u > 0 && reaches(text, units[u - 1].divisor / units[u].divisor)) {
      --u;
      text = oneDecimal(static_cast<double>(n) / units[u].divisor);
    }
    return text + std::string(units[u].suffix);
  }
  return std::to_string(n);
}

}  // namespace

std::string Songs(int64_t n) {
  if (n == 1) return T("1 song");
  return Tf("%d songs", n);
}

std::string Count(int64_t n) {
  if (Language() == kChinese) return compact(n, kChineseUnits);
  return compact(n, kEnglishUnits);
}

}  // namespace vozo::i18n
