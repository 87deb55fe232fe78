/*
 * Pins the fixed tables of colours, pages, icons and motions to literal values, along with the hex
 * colour parser and the choice of link scheme. The colour tests walk lists that pair a name with a
 * pointer to member, then read the same name as a Qt property from a light and a dark Pal, so
 * table, list and palette must agree. Counts are checked as well, so adding or dropping an entry
 * means changing the number here.
 */
#include "app/kit/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/icon/hex_color.h"
#include "app/icon/icon_set.h"
#include "app/kit/kit.h"

namespace vozo::app::kit {
namespace {

TEST(Tables, HexColoursPutAlphaLast) {
  struct hexCase {
    const char* text;
    int r, g, b, a;
  };
  // Alpha is the last pair: "#09090b0a" is red 9, green 9, blue 11 and alpha 0x0a, which is 10.
  // With six digits alpha is 255.
  const hexCase cases[] = {
      {"#09090b0a", 9, 9, 11, 10}, {"#ffffff0f", 255, 255, 255, 15}, {"#1D1D1F", 29, 29, 31, 255},
      {"#00000000", 0, 0, 0, 0},
  };
  for (const hexCase& c : cases) {
    Result<QColor> colour = icon::parseHexColor(c.text);
    ASSERT_TRUE(colour) << c.text;
    EXPECT_EQ(*colour, QColor(c.r, c.g, c.b, c.a)) << c.text;
    // Writing the colour back gives the same text in lower case. An opaque colour given with six
    // digits comes back with six, so "#1D1D1F" returns as "#1d1d1f".
    EXPECT_EQ(icon::hexOf(*colour), QString(c.text).toLower().toStdString());
  }
  // In turn: empty, the three-digit short form, no hash, seven digits, a letter that is not
  // hexadecimal, and nine digits. The message must quote the input unchanged.
  for (const char* bad : {"", "#fff", "09090b0a", "#09090b0", "#0909xb", "#09090b0a0"}) {
    Result<QColor> colour = icon::parseHexColor(bad);
    ASSERT_FALSE(colour) << bad;
    EXPECT_EQ(colour.error().Message(), std::string("invalid colour \"") + bad + "\"");
  }
}

TEST(Tables, ThemedPaletteIsTheLightAndDarkPairs) {
  const tables& t = packageTables();
  EXPECT_EQ(icon::hexOf(t.themedPalette.hover.resolve(false)), "#09090b0a");
  EXPECT_EQ(icon::hexOf(t.themedPalette.hover.resolve(true)), "#ffffff0f");
  EXPECT_EQ(t.themedPalette.hover.light.alpha(), 10);
  EXPECT_FALSE(t.themedPalette.dark);
  EXPECT_TRUE(t.darkPalette.dark);
  for (const paletteField& f : paletteFields()) {
    SCOPED_TRACE(f.name);
    // The themed palette takes the light half of each pair from the light palette and the dark
    // half from the dark one, so one object can serve both appearances.
    EXPECT_EQ((t.themedPalette.*(f.member)).light, (t.lightPalette.*(f.member)).light);
    EXPECT_EQ((t.themedPalette.*(f.member)).dark, (t.darkPalette.*(f.member)).dark);
  }
  EXPECT_EQ(paletteFields().size(), 17u);
  // Pairs made from other entries, and the rules computed from white.
  EXPECT_EQ(t.colors.popoverSurface, (lightDark{QColor("#ffffff"), QColor("#1c1c20")}));
  EXPECT_EQ(t.colors.pageRule.dark.alpha(), 18);
  EXPECT_EQ(t.colors.pageRuleFaint.dark.alpha(), 33);
  EXPECT_EQ(t.colors.dialogScrim.light, t.colors.dialogScrim.dark);
}

TEST(Tables, EveryPackageColourIsOnThePaletteByItsName) {
  const tables& t = packageTables();
  Pal light, dark;
  dark.setDark(true);
  std::set<std::string> names;
  for (const packageColorField& f : packageColorFields()) {
    SCOPED_TRACE(f.name);
    // insert reports false for a name already in the set, which catches two entries listed under
    // one name.
    EXPECT_TRUE(names.insert(f.name).second) << "named twice";
    // A name with no matching property yields an invalid colour, which cannot equal the table's,
    // so a misspelt entry fails here.
    EXPECT_EQ(light.property(f.name).value<QColor>(), (t.colors.*(f.member)).light);
    EXPECT_EQ(dark.property(f.name).value<QColor>(), (t.colors.*(f.member)).dark);
    EXPECT_EQ(Kit::pairOf(QString::fromLatin1(f.name)), t.colors.*(f.member));
  }
  // Made as QML's Qt.rgba makes them, so that moving them paints the same.
  EXPECT_EQ(t.colors.darkText.light, QColor::fromRgbF(1, 1, 1, 0.7f));
  // QColor keeps and compares 16 bits a channel. An alpha of 0.7 therefore differs from the nearby
  // 8-bit value 179, and these colours must be built from floats on both sides.
  EXPECT_EQ(t.colors.searchScrim.light, QColor::fromRgbF(0, 0, 0, static_cast<float>(61 / 255.0)));
  // Every field of the struct has its name.
  EXPECT_EQ(packageColorFields().size() * sizeof(lightDark), sizeof(packageColors));
}

// Views that painted a literal now read a palette role; the role must be the
// very colour the literal made in each appearance, whether QML built it with
// Qt.rgba, parsed it as #AARRGGBB, or picked it by the theme.
TEST(Tables, RolesPaintAsTheLiteralsTheyReplace) {
  const auto rgba = [](double r, double g, double b, double a) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
  };
  struct roleCase {
    const char* role;
    QColor light, dark;
  };
  // Fully transparent, yet red, green and blue still count in the comparison: transparent black
  // would not match.
  const QColor ink = rgba(10 / 255.0, 10 / 255.0, 14 / 255.0, 0);
  // QColor reads eight digits with alpha first, so "#59000000" is black with alpha 0x59, or 89.
  // parseHexColor would read the same text with alpha last.
  const roleCase cases[] = {
      {"rowGlass", rgba(1, 1, 1, 148 / 255.0), rgba(1, 1, 1, 26 / 255.0)},
      {"buttonHover", QColor("#3f3f46"), QColor("#ffffff")},
      {"likeRed", QColor("#e5484d"), QColor("#ff4d6d")},
      {"bg", QColor("#ffffff"), QColor("#151517")},
      {"cardSubtitle", QColor("#a6a6a6"), QColor("#b0b0b9")},
      {"whiteClear", rgba(1, 1, 1, 0), rgba(1, 1, 1, 0)},
      {"inkClear", ink, ink},
      {"linkShadeBottom", rgba(10 / 255.0, 10 / 255.0, 14 / 255.0, 194 / 255.0),
       rgba(10 / 255.0, 10 / 255.0, 14 / 255.0, 194 / 255.0)},
      {"radioShadeStart", QColor("#59000000"), QColor("#59000000")},
      {"retroLabelInkSoft", rgba(0x1d / 255.0, 0x2a / 255.0, 0x6b / 255.0, 0.8),
       rgba(0x1d / 255.0, 0x2a / 255.0, 0x6b / 255.0, 0.8)},
      {"white", rgba(1, 1, 1, 1), QColor("white")},
      // White text sits on it: a glass pill, never an opaque colour.
      {"darkPill", rgba(1, 1, 1, 0x24 / 255.0), rgba(1, 1, 1, 0x24 / 255.0)},
  };
  Pal light, dark;
  dark.setDark(true);
  for (const roleCase& c : cases) {
    SCOPED_TRACE(c.role);
    EXPECT_EQ(light.property(c.role).value<QColor>(), c.light);
    EXPECT_EQ(dark.property(c.role).value<QColor>(), c.dark);
  }
}

TEST(Tables, BuiltinPagesAndTheirNeeds) {
  struct pageCase {
    const char* key;
    const char* needs;
    const char* label;
    const char* icon;
  };
  // The key, label and icon are separate names: "stations" is shown as Radio with "radio-tower".
  // An empty need, as for "home", means that none is stated.
  const pageCase cases[] = {
      {"home", "", "Home", "compass"},
      {"playlists", "playlists", "Playlists", "playlist"},
      {"liked", "liked", "Liked Songs", "heart"},
      {"savedAlbums", "savedAlbums", "Saved Albums", "bookmark"},
      {"stations", "stations", "Radio", "radio-tower"},
      {"shows", "shows", "Podcasts", "podcast"},
  };
  for (const pageCase& c : cases) {
    const builtinPage* page = builtinPageOf(c.key);
    ASSERT_NE(page, nullptr) << c.key;
    EXPECT_EQ(page->needs, c.needs);
    EXPECT_EQ(page->label, c.label);
    EXPECT_EQ(page->icon, icon::Must(c.icon));
  }
  EXPECT_EQ(packageTables().builtinPages.size(), 6u);
  // An unknown key gives null, and the match is case-sensitive: "Home" is a label, while the key
  // is "home".
  EXPECT_EQ(builtinPageOf("search"), nullptr);
  EXPECT_EQ(builtinPageOf("Home"), nullptr);
}

TEST(Tables, DeepLinkSchemeOfARun) {
  // Either condition is enough: the first argument is exactly "1", or the second is exactly
  // "production". So "0" does not veto "production", while "true" and "Production" do not count.
  // The second argument may be null.
  EXPECT_EQ(deepLinkSchemeFor("1", nullptr), "vozo-music");
  EXPECT_EQ(deepLinkSchemeFor("1", "development"), "vozo-music");
  EXPECT_EQ(deepLinkSchemeFor("", "production"), "vozo-music");
  EXPECT_EQ(deepLinkSchemeFor("0", "production"), "vozo-music");
  EXPECT_EQ(deepLinkSchemeFor("", "Production"), "vozo-music-dev");
  EXPECT_EQ(deepLinkSchemeFor("", "dev"), "vozo-music-dev");
  EXPECT_EQ(deepLinkSchemeFor("", nullptr), "vozo-music-dev");
  EXPECT_EQ(deepLinkSchemeFor("true", nullptr), "vozo-music-dev");
}

TEST(Tables, IconsMotionsAndLights) {
  const tables& t = packageTables();
  EXPECT_EQ(t.icons.heart, icon::Must("heart"));
  // Two names, one icon: a change to either must keep them equal.
  EXPECT_EQ(t.icons.arrowRight, t.icons.arrowRight2);
  EXPECT_NE(t.icons.heart, t.icons.heartOutline);
  ASSERT_NE(t.trashIcon, nullptr);
  EXPECT_TRUE(t.motions.softSpring.isSpring());
  EXPECT_EQ(t.motions.softSpring.spring.duration.count(), 500);
  EXPECT_DOUBLE_EQ(t.motions.softSpring.spring.bounce, 0.15);
  EXPECT_TRUE(t.motions.nowPlayingFade.nonMotion);
  EXPECT_EQ(t.motions.barLeave.delay.count(), 120);
  EXPECT_EQ(t.motions.barLeave.ease, (cubicEase{0.45, 0, 0.85, 0.35}));
  // The properties are a set of bits compared as a whole, so an extra flag fails just as a missing
  // one does.
  EXPECT_EQ(t.transitions.pillTransition.properties, unsigned(Colors | Pose));
  // Doubles near 2.18 lie about 4.4e-16 apart, so this tolerance leaves room for two steps of
  // rounding and no more.
  EXPECT_NEAR(t.keyLightAzimuth, -2.1763409903998667, 1e-15);
  EXPECT_NEAR(t.deckArmPoint.x, 0.8685641714670524, 1e-15);
  EXPECT_NEAR(t.deckArmPoint.y, 0.6036567166471001, 1e-15);
  EXPECT_EQ(t.coverFallbackPairs.size(), 6u);
  EXPECT_EQ(t.gradients.canvasFadeA.stops[1].colour.dark.alpha(), 173);
}

}  // namespace
}  // namespace vozo::app::kit
