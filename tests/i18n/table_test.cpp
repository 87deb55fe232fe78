/*
 * Guards the Chinese translation table: its size and order, unique keys, matching placeholders,
 * valid UTF-8 and a set of agreed texts. The tests read the table directly, without setting a
 * language, so a bad row is reported by its key.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "i18n/zh_cn.h"
#include "music/utf8.h"

namespace vozo::i18n {
namespace {

// The printf verbs of a text in order, flags and precision included ("%.1f").
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Skips flags, width and precision up to the verb. In "%.1f GB used" j passes '.' and '1' and
    // stops at 'f'.
    size_t j = i + 1;
    while (j < text.size() && (text[j] == '-' || text[j] == '.' || (text[j] >= '0' && text[j] <= '9'))) ++j;
    // Takes the verb, whatever character it is, so "%%" is one entry and its second sign starts no
    // new one. A lone '%' at the end is kept as it stands.
    if (j < text.size()) ++j;
    out.emplace_back(text.substr(i, j - i));
    // The loop's own ++i then goes on right after the placeholder.
    i = j - 1;
  }
  return out;
}

TEST(ChineseTable, HasEveryKeyOnceInItsOrder) {
  const auto rows = ChineseTable();
  // Adding or removing a row means changing this number, and also the index 47 below if the row
  // comes before it.
  ASSERT_EQ(rows.size(), 435u);
  EXPECT_EQ(rows.front().key, "%.1f GB used");
  EXPECT_EQ(rows[47].key, "Dismiss");
  EXPECT_EQ(rows.back().key, "A link asked to install this plugin. Nothing is downloaded until you choose Install.");
  std::set<std::string_view> seen;
  for (const Pair& p : rows) EXPECT_TRUE(seen.insert(p.key).second) << "repeated key " << p.key;
}

TEST(ChineseTable, EveryTextKeepsItsPlaceholdersInOrder) {
  for (const Pair& p : ChineseTable()) {
    // Arguments are passed in one order for both languages, so a translation that swapped "%s" and
    // "%d" would format the wrong values.
    EXPECT_EQ(placeholders(p.text), placeholders(p.key)) << p.key << " -> " << p.text;
    EXPECT_FALSE(p.text.empty()) << p.key;
    EXPECT_TRUE(utf8::Valid(p.text)) << p.key;
  }
}

TEST(ChineseTable, OnlyTheTwoContextKeys) {
  std::vector<std::string_view> context;
  for (const Pair& p : ChineseTable()) {
    // '|' parts a key from its context, as in "Save|library".
    if (p.key.find('|') != std::string_view::npos) context.push_back(p.key);
  }
  EXPECT_EQ(context, (std::vector<std::string_view>{"Save|library", "Saved|playlists"}));
}

TEST(ChineseTable, FixedRows) {
  const std::pair<std::string_view, std::string_view> fixed[] = {
      {"Save|library", "收藏"},
      {"Saved|playlists", "收藏"},
      {"Save", "保存"},
      {"Saved", "已收藏"},
      {"just now", "刚刚"},
      {"a minute ago", "1 分钟前"},
      {"%d minutes ago", "%d 分钟前"},
      {"an hour ago", "1 小时前"},
      {"%d hours ago", "%d 小时前"},
      {"yesterday", "昨天"},
      {"%d days ago", "%d 天前"},
      {"1 song", "1 首"},
      {"%d songs", "%d 首"},
      {"1 album", "1 张专辑"},
      {"%d albums", "%d 张专辑"},
      {"%s, %s", "%s，%s"},
      {"%s Mini Player", "%s迷你播放器"},
      {"%s and more · %s", "%s 等 · %s"},
      {"Various Artists", "群星"},
      {"Local Files", "本地文件"},
      {"The plugin needs setting up", "插件需要先进行设置"},
      {"%s needs Vozo Music %s or later. Update Vozo Music first.",
       "%s 需要 Vozo Music %s 或更高版本，请先更新 Vozo Music。"},
      {"1 GB", "1 GB"},
      {"2 GB", "2 GB"},
      {"5 GB", "5 GB"},
      {"10 GB", "10 GB"},
      {"GitHub", "GitHub"},
  };
  for (const auto& [key, text] : fixed) {
    // Without this flag a key missing from the table would pass unnoticed, as the comparison would
    // never run.
    bool found = false;
    for (const Pair& p : ChineseTable()) {
      if (p.key != key) continue;
      found = true;
      EXPECT_EQ(p.text, text) << key;
    }
    EXPECT_TRUE(found) << key;
  }
}

}  // namespace
}  // namespace vozo::i18n
