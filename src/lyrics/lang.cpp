#include "lyrics/lyrics.h"
#include "lyrics/text.h"
#include "music/utf8.h"

namespace vozo::lyrics {

std::string Lang(std::span<const Line> lines) {
  for (const Line& l : lines) {
    for (size_t pos = 0; pos < l.Text.size();) {
      const char32_t cp = utf8::Next(l.Text, pos);
      // The prolonged sound mark and the middle dot turn up in Chinese and
      // Korean lyrics too; only other kana tell Japanese apart.
      if (cp == U'\u30FC' || cp == U'\u30FB') continue;
      if (isKana(cp)) return "ja";
    }
  }
  return {};
}

}  // namespace vozo::lyrics
