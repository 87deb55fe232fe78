#include <array>

#include "lyrics/lyrics.h"
#include "lyrics/text.h"
#include "music/utf8.h"

namespace vozo::lyrics {

namespace {

constexpr std::array<std::string_view, 25> kCreditWords = {
    "作词", "作曲", "编曲", "制作", "监制", "混音", "录音", "母带", "和声", "吉他", "贝斯", "鼓", "键盘",
    "弦乐", "出品", "发行", "OP",   "SP",   "词",   "曲",   "Lyrics", "Music", "Composer", "Arranger", "Producer",
};

// Longer labels are lyrics that happen to hold a colon.
constexpr size_t kLongestLabel = 12;

}  // namespace

bool IsCredit(std::string_view text) {
  size_t colon = std::string_view::npos;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const char32_t cp = utf8::Next(text, pos);
    if (cp == U':' || cp == U'\uFF1A') {
      colon = at;
      break;
    }
  }
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view before = text.substr(0, colon);
  if (charCount(before) > kLongestLabel) return false;
  const std::string_view label = trimSpace(before);
  for (const std::string_view word : kCreditWords) {
    if (label == word) return true;
    // A one-character word ("曲") only counts as the whole label.
    if (charCount(word) >= 2 && label.starts_with(word)) return true;
  }
  return false;
}

}  // namespace vozo::lyrics
