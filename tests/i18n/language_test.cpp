/*
 * Checks text lookup in the current language, then two functions tested without the language
 * fixture: one picks a language from a setting and the preferred list, the other finds an English
 * name for a source. Lookup tests share the process-wide language, which the fixture sets back to
 * English after each.
 */
#include <string>
#include <vector>

#include "language_fixture.h"

namespace vozo::i18n {
namespace {

using Lookup = InLanguage;

TEST_F(Lookup, EnglishUntilSetAndOnlyTwoCodes) {
  EXPECT_EQ(Language(), "en");
  SetLanguage("zh-CN");
  EXPECT_EQ(Language(), "zh-CN");
  for (const char* other : {"zh", "zh-TW", "zh-cn", "fr", ""}) {
    // Chinese is set again before each code, so English afterwards proves that the unknown code
    // switched it rather than left it alone.
    SetLanguage("zh-CN");
    SetLanguage(other);
    EXPECT_EQ(Language(), "en") << other;
  }
}

TEST_F(Lookup, EnglishReturnsKeysAsWritten) {
  EXPECT_EQ(T("Save"), "Save");
  EXPECT_EQ(T("No such key anywhere"), "No such key anywhere");
  EXPECT_EQ(TC("Save", "library"), "Save");
  EXPECT_EQ(Tf("%d songs", 3), "3 songs");
}

TEST_F(Lookup, ChineseTextsAndMissingKeys) {
  Use(kChinese);
  EXPECT_EQ(T("Save"), "保存");
  EXPECT_EQ(T("Saved"), "已收藏");
  EXPECT_EQ(T("Various Artists"), "群星");
  // A key without a translation comes back as it is, so a gap shows English text instead of
  // nothing.
  EXPECT_EQ(T("No such key anywhere"), "No such key anywhere");
  // The format itself is looked up before the arguments go in, hence the full-width comma.
  EXPECT_EQ(Tf("%s, %s", "a", "b"), "a，b");
  EXPECT_EQ(Tf("%s Mini Player", "Vozo"), "Vozo迷你播放器");
  EXPECT_EQ(Tf("%s needs Vozo Music %s or later. Update Vozo Music first.", "Radio", "2.0"),
            "Radio 需要 Vozo Music 2.0 或更高版本，请先更新 Vozo Music。");
}

TEST_F(Lookup, ContextFormsNeverFallBackToThePlainKey) {
  Use(kChinese);
  // The context picks its own row: plain "Save" is 保存, but under "library" it is 收藏.
  EXPECT_EQ(TC("Save", "library"), "收藏");
  EXPECT_EQ(TC("Saved", "playlists"), "收藏");
  // "Save" alone has Chinese, but not under this context: English it is.
  EXPECT_EQ(TC("Save", "dialog"), "Save");
  EXPECT_EQ(TC("Nothing", "library"), "Nothing");
}

TEST(Resolve, SettingThenPreferredLanguages) {
  struct Case {
    std::string setting;
    std::vector<std::string> preferred;
    std::string want;
  };
  // The first preferred language that is English or Chinese wins: with de-DE, en-GB, zh-CN the
  // German is passed over and en-GB decides before zh-CN is reached. Any Chinese region gives
  // zh-CN, and with no match the answer is English.
  const Case cases[] = {
      {"en", {"zh-CN"}, "en"},
      {"zh-CN", {"en-US"}, "zh-CN"},
      {"", {"de-DE", "zh_TW"}, "zh-CN"},
      {"", {"de-DE", "en-GB", "zh-CN"}, "en"},
      {"", {"fr-FR"}, "en"},
      {"", {}, "en"},
      {"system", {"de-DE", "zh_TW"}, "zh-CN"},
      {"zh", {"en"}, "en"},            // only the exact codes are kept as set
      {"", {"ZH-Hant-HK"}, "zh-CN"},   // case and script do not matter
      {"", {"EN_us"}, "en"},
      {"", {"zho", "eng"}, "en"},      // three-letter codes are other languages
      {"", {"z", "zh"}, "zh-CN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.setting, c.preferred), c.want) << "setting " << Quote(c.setting);
  }
}

TEST(EnglishSourceAlias, FirstServiceNamedAnywhere) {
  EXPECT_EQ(EnglishSourceAlias("QQ 音乐"), "QQ Music");
  // The service name is found inside a longer name, and with or without the space of the row
  // above.
  EXPECT_EQ(EnglishSourceAlias("我的QQ音乐插件"), "QQ Music");
  EXPECT_EQ(EnglishSourceAlias("网易云音乐"), "NetEase Cloud Music");
  EXPECT_EQ(EnglishSourceAlias("B站音频"), "Bilibili");
  EXPECT_EQ(EnglishSourceAlias("豆瓣FM"), "Douban FM");
  // Several named: the row order decides, not the position in the name.
  EXPECT_EQ(EnglishSourceAlias("酷狗 + 网易云"), "NetEase Cloud Music");
  EXPECT_EQ(EnglishSourceAlias("Local Files"), "");
  EXPECT_EQ(EnglishSourceAlias(""), "");
}

}  // namespace
}  // namespace vozo::i18n
