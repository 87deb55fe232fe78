#include "i18n/i18n.h"

namespace vozo::i18n {

namespace {

struct Alias {
  std::string_view chinese;
  std::string_view english;
};

// Tried in order; the first word found in a name decides.
constexpr Alias kAliases[] = {
    {"网易云", "NetEase Cloud Music"},
    {"QQ音乐", "QQ Music"},
    {"QQ 音乐", "QQ Music"},
    {"酷狗", "KuGou Music"},
    {"酷我", "KuWo Music"},
    {"哔哩哔哩", "Bilibili"},
    {"B站", "Bilibili"},
    {"咪咕", "Migu Music"},
    {"苹果音乐", "Apple Music"},
    {"豆瓣", "Douban FM"},
    {"虾米", "Xiami Music"},
};

}  // namespace

std::string EnglishSourceAlias(std::string_view name) {
  for (const Alias& a : kAliases) {
    if (name.find(a.chinese) != std::string_view::npos) return std::string(a.english);
  }
  return {};
}

}  // namespace vozo::i18n
