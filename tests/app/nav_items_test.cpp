/*
 * Checks how a music source's capabilities and navigation entries become the header's buttons,
 * which button is lit, and how source names and ids become readable text. The navigation tests put
 * a Library over a FakeSource, pass it to navItemsOf and flatten the result to strings, so that a
 * whole row, order included, is compared at once. The icon and source name tests are tables of
 * plain strings and need no library. The language is global state: the one test that changes it
 * puts English back, because the other expectations are in English.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/library.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"
#include "app/views/main/nav_items.h"
#include "app/views/main/source_names.h"

namespace vozo::app {
namespace {

using vozo::testing::FakeSource;

// With all of these every built-in page can be opened. Home is not listed because it needs no
// capability: a source with an empty set still gets its Home button.
const std::set<std::string> kEvery = {"playlists", "liked", "savedAlbums", "stations", "shows", "browse", "search"};

// An empty title or icon leaves the choice to the built-in defaults, so "shows" with neither is
// labelled "Podcasts".
music::NavItem builtin(const std::string& name, const std::string& title = {}, const std::string& icon = {}) {
  music::NavItem e;
  e.Builtin = name;
  e.Title = title;
  e.Icon = icon;
  return e;
}
// Sets Page and leaves Builtin empty, which is what makes it a browse entry; its title is shown as
// given.
music::NavItem browse(const std::string& page, const std::string& title, const std::string& icon = {}) {
  music::NavItem e;
  e.Page = page;
  e.Title = title;
  e.Icon = icon;
  return e;
}

// Each button as "label|icon|Page" with ":id" for a browse page.
std::vector<std::string> shown(const std::vector<navItem>& items) {
  std::vector<std::string> out;
  for (const navItem& i : items) {
    // The enum's key is used instead of its number, so a failed comparison prints a page name.
    std::string s = i.label + "|" + i.icon + "|" + QMetaEnum::fromType<Page>().valueToKey(static_cast<int>(i.to.page));
    if (!i.to.id.empty()) s += ":" + i.to.id;
    out.push_back(s);
  }
  return out;
}

// The navigation is set before the Library is made, so it is in place from the start.
std::unique_ptr<Library> library(std::set<std::string> caps, std::vector<music::NavItem> nav) {
  auto src = std::make_shared<FakeSource>("fake", std::move(caps));
  src->navigation(std::move(nav));
  return std::make_unique<Library>(src);
}

// There are two sections either way and the stations sit in the second, so a search that stopped
// at the first section would be caught.
music::Browse feed(bool stations) {
  music::Browse b;
  b.Sections.resize(2);
  if (stations) b.Sections[1].Stations.resize(1);
  return b;
}

// The order is part of the expectation. Radio is at index 4, which the Radio test below relies on
// when it erases that element.
const std::vector<std::string> kSix = {"Home|compass|Home",     "Playlists|playlist|Playlists", "Liked Songs|heart|Liked",
                                       "Saved Albums|bookmark|SavedAlbums", "Radio|radio-tower|Stations", "Podcasts|podcast|Shows"};

TEST(NavItemsOf, BuildsTheButtonsOfASource) {
  struct test {
    const char* name;
    std::set<std::string> caps;
    std::vector<music::NavItem> nav;
    std::vector<std::string> want;
  };
  // Worked through for the browse pages "new" and "top" with every capability: both keep their
  // order, "chart" becomes the glyph "chart-bar", and as neither stands for Playlists, that button
  // is added at the end, making three. Without the "playlists" capability nothing is added.
  const std::vector<test> table = {
      {"no navigation and every capability: the six built-in pages", kEvery, {}, kSix},
      {"no navigation and no capability: Home alone", {}, {}, {"Home|compass|Home"}},
      {"browse pages only: Playlists appended last",
       kEvery,
       {browse("new", "New", "star"), browse("top", "Charts", "chart")},
       {"New|star|Browse:new", "Charts|chart-bar|Browse:top", "Playlists|playlist|Playlists"}},
      {"a browse page \"playlists-hub\" stands for Playlists",
       kEvery,
       {browse("playlists-hub", "Mixes", "playlists"), browse("top", "Charts")},
       {"Mixes|playlist|Browse:playlists-hub", "Charts|music-2|Browse:top"}},
      {"a browse page \"playlists\" stands for Playlists", kEvery, {browse("playlists", "Lists")}, {"Lists|music-2|Browse:playlists"}},
      {"nothing appended without the playlists capability", {"browse"}, {browse("top", "Charts")}, {"Charts|music-2|Browse:top"}},
      {"a built-in Playlists entry is not repeated",
       kEvery,
       {builtin("playlists"), browse("top", "Charts")},
       {"Playlists|playlist|Playlists", "Charts|music-2|Browse:top"}},
      {"browse entries need \"browse\"; built-in entries still show",
       {"liked", "playlists"},
       {builtin("home"), browse("top", "Charts"), builtin("liked")},
       {"Home|compass|Home", "Liked Songs|heart|Liked", "Playlists|playlist|Playlists"}},
      {"unknown built-in dropped, unknown and empty icons are music-2, a title and icon of its own kept",
       kEvery,
       {builtin("queue"), builtin("liked", "Hearts", "star"), builtin("shows", "", "Podcast"), browse("x", "X", "")},
       {"Hearts|star|Liked", "Podcasts|music-2|Shows", "X|music-2|Browse:x", "Playlists|playlist|Playlists"}},
      {"a built-in page the source cannot open is skipped",
       {"liked"},
       {builtin("savedAlbums"), builtin("stations"), builtin("liked")},
       {"Liked Songs|heart|Liked"}},
  };
  for (const test& t : table) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<Library> lib = library(t.caps, t.nav);
    EXPECT_EQ(shown(navItemsOf(lib.get())), t.want);
  }
  // Without a library there are no buttons, not even Home.
  EXPECT_TRUE(navItemsOf(nullptr).empty());
}

TEST(NavItemsOf, RadioHidesWhileTheHomeFeedHoldsStations) {
  std::unique_ptr<Library> lib = library(kEvery, {});
  // The feed is replaced directly on the library, and the buttons are worked out again from
  // whatever it holds at each call. That is why Radio returns once a feed without stations is in
  // place.
  lib->home = feed(true);
  std::vector<std::string> five = kSix;
  five.erase(five.begin() + 4);
  EXPECT_EQ(shown(navItemsOf(lib.get())), five);
  lib->home = feed(false);
  EXPECT_EQ(shown(navItemsOf(lib.get())), kSix);

  // The same for a source's own Radio entry.
  lib = library(kEvery, {builtin("stations", "Live")});
  // A title of its own does not keep the entry, so the row is left with only the appended
  // Playlists.
  lib->home = feed(true);
  EXPECT_EQ(shown(navItemsOf(lib.get())), std::vector<std::string>{"Playlists|playlist|Playlists"});
}

TEST(NavItemsOf, LabelsOfTheTableAreTranslatedAndTheSourcesTitlesAreNot) {
  std::unique_ptr<Library> lib = library(kEvery, {builtin("liked"), builtin("savedAlbums", "Crates")});
  std::unique_ptr<Library> titled = library(kEvery, {builtin("liked", "Loved"), builtin("liked", "Later")});
  // Everything that depends on the language is collected before English is restored, and the
  // checks come after. A failing ASSERT returns at once, and between the two calls it would leave
  // the later tests in Chinese.
  i18n::SetLanguage("zh-CN");
  const std::vector<navItem> zh = navItemsOf(lib.get());
  const std::string liked = builtinTitle(lib.get(), "liked");
  const std::string stations = builtinTitle(lib.get(), "stations");
  const std::string own = builtinTitle(titled.get(), "liked");
  i18n::SetLanguage("en");
  // The source's two entries and the appended Playlists.
  ASSERT_EQ(zh.size(), 3u);
  EXPECT_EQ(zh[0].label, "我喜欢的音乐");
  EXPECT_EQ(zh[1].label, "Crates");
  EXPECT_EQ(zh[2].label, "歌单");
  EXPECT_EQ(liked, "我喜欢的音乐");
  EXPECT_EQ(stations, "电台");
  // The source lists "liked" twice, and the first title is the one taken.
  EXPECT_EQ(own, "Loved");

  EXPECT_EQ(builtinTitle(lib.get(), "liked"), "Liked Songs");
  EXPECT_EQ(builtinTitle(lib.get(), "savedAlbums"), "Crates");
  // Without a library the default title is used, while a name that is no built-in page gives empty
  // text.
  EXPECT_EQ(builtinTitle(nullptr, "shows"), "Podcasts");
  EXPECT_EQ(builtinTitle(lib.get(), "queue"), "");
}

TEST(NavItemsOf, ActiveFollowsThePageTheBrowseIdAndTheNowPlayingView) {
  std::unique_ptr<Library> lib = library(kEvery, {browse("new", "New"), browse("top", "Top"), builtin("liked")});
  const std::vector<navItem> items = navItemsOf(lib.get());
  // The three entries of the source, then the appended Playlists at index 3.
  ASSERT_EQ(items.size(), 4u);
  route top;
  top.page = Page::Browse;
  top.id = "top";
  // Both browse buttons lead to the same page, so the id has to match as well. The last argument
  // stands for the now playing view: while it is true, even the matching button is not lit.
  EXPECT_FALSE(navActive(items[0], top, false));
  EXPECT_TRUE(navActive(items[1], top, false));
  EXPECT_FALSE(navActive(items[1], top, true));
  route liked;
  liked.page = Page::Liked;
  // Outside Browse the id plays no part, so Liked is lit whatever the route carries.
  liked.id = "whatever";
  EXPECT_TRUE(navActive(items[2], liked, false));
  EXPECT_FALSE(navActive(items[3], liked, false));
}

TEST(NavItemsOf, BuiltinNamesOpenTheirPages) {
  // A name that is not known falls back to Home. The comparison is exact, so "Liked" with a
  // capital counts as unknown.
  const std::vector<std::pair<std::string, Page>> table = {
      {"home", Page::Home},     {"playlists", Page::Playlists}, {"liked", Page::Liked},
      {"savedAlbums", Page::SavedAlbums}, {"stations", Page::Stations}, {"shows", Page::Shows},
      {"queue", Page::Home},    {"Liked", Page::Home},
  };
  for (const auto& [name, page] : table) EXPECT_EQ(builtinRoutePage(name), page) << name;
}

TEST(NavIcon, NamesAreComparedExactly) {
  // Several names share a glyph, as "history" and "recent" do with "clock". Anything else,
  // including "Home" with a capital and empty text, gets "music-2".
  const std::vector<std::pair<std::string, std::string>> table = {
      {"home", "compass"},     {"discover", "compass"}, {"star", "star"},         {"heart", "heart"},
      {"radio", "radio-tower"}, {"album", "disc"},      {"chart", "chart-bar"},   {"clock", "clock"},
      {"history", "clock"},    {"recent", "clock"},     {"search", "search"},     {"podcast", "podcast"},
      {"playlist", "playlist"}, {"playlists", "playlist"}, {"bookmark", "bookmark"}, {"calendar", "calendar"},
      {"artist", "user"},      {"Home", "music-2"},     {"", "music-2"},          {"note", "music-2"},
  };
  for (const auto& [name, glyph] : table) EXPECT_EQ(navIcon(name), glyph) << name;
}

TEST(SourceNames, HeaderNameOfASource) {
  struct test {
    const char* id;
    const char* own;
    const char* want;
  };
  // A source's own name is kept when it is Latin, as "Música Ñandú" is; otherwise the id is made
  // readable, so "vozo-cool_music" gives "Cool Music". An emoji or a note sign is enough to count
  // as not Latin. When the id leaves nothing, as "plugin-" does, the own name is used after all.
  // Some sources have a fixed name that wins over their own, as "local" does.
  const std::vector<test> table = {
      {"VOZO-Spotify", "Spotify Connector", "Spotify"},
      {"ncm", "", "NetEase Cloud Music"},
      {"my-cloud", "网易云音乐 Plus", "NetEase Cloud Music"},
      {"vozo-cool_music", "好听的音乐", "Cool Music"},
      {"vozo-cool_music", "Música Ñandú", "Música Ñandú"},
      {"vozo-lofi_beats", "Lofi 🎵", "Lofi Beats"},
      {"vozo-lofi_beats", "♪ Lofi", "Lofi Beats"},
      {"plugin-lofi", "", "Lofi"},
      {"plugin-", "", ""},
      {"plugin-", "好听的音乐", "好听的音乐"},
      {"local", "Local Files", "Local Music"},
      {"radio-x", "Radio X — «Live»", "Radio X — «Live»"},
  };
  for (const test& t : table) EXPECT_EQ(headerSourceName(t.id, t.own), t.want) << t.id << " / " << t.own;
  EXPECT_EQ(headerSourceName(nullptr), "");
}

TEST(SourceNames, LatinNamesAndHumanizedIDs) {
  // Accented letters, punctuation and white space pass. Empty text, other scripts, symbols and a
  // byte that is not valid UTF-8 do not.
  EXPECT_FALSE(isLatinSourceName(""));
  EXPECT_TRUE(isLatinSourceName("Café del Mar, vol. 2!"));
  EXPECT_TRUE(isLatinSourceName("Łódź — «Ẽ»\t"));
  EXPECT_FALSE(isLatinSourceName("QQ音乐"));
  EXPECT_FALSE(isLatinSourceName("Radio ♫"));
  EXPECT_FALSE(isLatinSourceName("Radio \xff"));

  // Outer spaces go first, then a leading "vozo-", then a leading "plugin-", in that order:
  // "vozo-plugin-zz" loses both, but "plugin-vozo-zz" keeps "Vozo". Runs of "-", "_", "." and
  // spaces separate words. Only the first letter of a word is raised, accented ones too, and the
  // rest stays, so "DJ" survives.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"vozo-my_radio.fm", "My Radio Fm"}, {"plugin-lofi", "Lofi"},     {"my-DJ.mix", "My DJ Mix"},
      {"a--b.._c", "A B C"},               {"  vozo-x y  ", "X Y"},     {"vozo-plugin-zz", "Zz"},
      {"plugin-vozo-zz", "Vozo Zz"},       {"plugin-", ""},             {"élan-vital", "Élan Vital"},
  };
  for (const auto& [id, want] : table) EXPECT_EQ(humanizeSourceID(id), want) << id;
}

TEST(SourceNames, LocalSubtitleCountsItsSongs) {
  // No count is shown for zero songs, one song takes the singular, and large counts carry no
  // thousands separator. A source that is not local shows its name alone.
  EXPECT_EQ(sourceSubtitle("Local Music", true, 0), "Local Music");
  EXPECT_EQ(sourceSubtitle("Local Music", true, 1), "Local Music · 1 song");
  EXPECT_EQ(sourceSubtitle("Local Music", true, 312), "Local Music · 312 songs");
  EXPECT_EQ(sourceSubtitle("Local Music", true, 1234), "Local Music · 1234 songs");
  EXPECT_EQ(sourceSubtitle("Spotify", false, 0), "Spotify");
  EXPECT_EQ(sourceSubtitle("", false, 0), "");
}

}  // namespace
}  // namespace vozo::app
