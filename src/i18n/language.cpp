/*
 * Keeps the current language as an atomic pointer and looks texts up in a hash map built from the
 * Chinese table on first use. T and TC consult the map only while Chinese is current, and fall
 * back to the key itself. Resolve only picks a code; SetLanguage has to be called to make it
 * current.
 */
#include <atomic>
#include <string>
#include <unordered_map>

#include "i18n/i18n.h"
#include "i18n/zh_cn.h"
#include "music/ascii.h"

namespace vozo::i18n {

namespace {

// Points at one of the two code constants, so a reader never sees a torn text.
std::atomic<const std::string_view*> current{&kEnglish};

// Built once, even when threads race to the first call. The map holds views into the table's
// static rows, and emplace keeps the first row of a repeated key.
const std::unordered_map<std::string_view, std::string_view>& chinese() {
  static const std::unordered_map<std::string_view, std::string_view> table = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    const auto rows = ChineseTable();
    m.reserve(rows.size());
    for (const Pair& p : rows) m.emplace(p.key, p.text);
    return m;
  }();
  return table;
}

bool lookup(std::string_view key, std::string& out) {
  const auto& table = chinese();
  const auto it = table.find(key);
  if (it == table.end()) return false;
  out.assign(it->second);
  return true;
}

}  // namespace

std::string_view Language() { return *current.load(std::memory_order_acquire); }

void SetLanguage(std::string_view code) {
  current.store(code == kChinese ? &kChinese : &kEnglish, std::memory_order_release);
}

std::string Resolve(std::string_view setting, std::span<const std::string> preferred) {
  if (setting == kEnglish || setting == kChinese) return std::string(setting);
  for (const std::string& tag : preferred) {
    // Only the part before the first "-" or "_" counts: "zh-Hant-TW" gives "zh". A tag with
    // neither is taken whole.
    const std::string lang = asciiLower(std::string_view(tag).substr(0, tag.find_first_of("-_")));
    if (lang == "en") return std::string(kEnglish);
    // Every Chinese variant, traditional ones included, gets Simplified Chinese.
    if (lang == "zh") return std::string(kChinese);
  }
  return std::string(kEnglish);
}

std::string T(std::string_view key) {
  std::string out;
  if (Language() == kChinese && lookup(key, out)) return out;
  return std::string(key);
}

std::string TC(std::string_view key, std::string_view context) {
  if (Language() != kChinese) return std::string(key);
  std::string full;
  full.reserve(key.size() + 1 + context.size());
  // Forms the table's context key, such as "Save|library".
  full.append(key).append("|").append(context);
  std::string out;
  if (lookup(full, out)) return out;
  return std::string(key);
}

}  // namespace vozo::i18n
