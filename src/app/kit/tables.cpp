/*
 * Builds the kit's fixed design data once: icons, palettes, colours, gradients, motions and
 * transitions, together with the built-in pages and the deep-link scheme. initTables() runs
 * build() on its first call and hands out the same constant tables from then on. Colours are
 * written as text and pass through hex(), which ends the program on a text it cannot parse, so a
 * typing mistake shows up as soon as the tables are built. The two field lists pair names with
 * member pointers; the palette list also fixes the order in which makePalette reads its texts.
 */
#include "app/kit/tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "app/icon/hex_color.h"
#include "app/icon/icon_set.h"

#ifndef VOZO_PRODUCTION_FLAG
// Lets the build set the flag on the command line; without it, build() still has a string to hand
// to deepLinkSchemeFor.
#define VOZO_PRODUCTION_FLAG ""
#endif

namespace vozo::app::kit {
namespace {

// For mistakes in the built-in data, which no caller could recover from. Being noreturn, it lets
// hex() and build() read their results right after the check. The flush comes first because
// abort() need not write out buffered streams.
[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// A colour with its own value for each theme, the light text first. Swapped arguments would still
// compile.
lightDark ld(std::string_view light, std::string_view dark) { return {hex(light), hex(dark)}; }
// The same colour in both themes, for things that look alike on light and dark.
lightDark one(std::string_view c) { return lightDark::plain(hex(c)); }

// Works on its own copy, so the caller's colour keeps its alpha. The alpha is a byte value, 0 to
// 255, not a fraction.
QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// The texts are matched to fields by position alone. More than 17 do not compile, but a shorter
// list does and is filled up with null pointers, which one() cannot take. A new palette field
// therefore needs the new size here, an entry in paletteFields() and a text in both palettes at
// the same place.
palette makePalette(bool dark, const char* const (&c)[17]) {
  palette p;
  p.dark = dark;
  const std::vector<paletteField>& fields = paletteFields();
  // Text 0 goes to bg, text 3 to text, and so on down the list. Both halves of each pair get the
  // same colour, so a palette made here reads alike through light or dark.
  for (size_t i = 0; i < fields.size(); ++i) p.*(fields[i].member) = one(c[i]);
  return p;
}

// A three-stop gradient whose stops share one pair at three alphas.
gradient fade(double angle, lightDark c, double at1, int a1) {
  auto alpha = [&c](int a) { return lightDark{withAlpha(c.light, a), withAlpha(c.dark, a)}; };
  // The first stop keeps the alpha written in the pair, the middle one takes a1, and the last is
  // the same colour at alpha 0, so only the opacity changes along the way. canvasFadeA, for one,
  // runs from 224 at the start through 173 at 0.6 to 0 at the end.
  return {angle, {{c, 0}, {alpha(a1), at1}, {alpha(0), 1}}};
}

// Arguments come as alpha then position, three times over. The alphas are byte values although
// they are doubles, and the cast cuts off a fraction, while positions run from 0 to 1. Both themes
// get the same ink.
gradient inkShade(double a0, double at0, double a1, double at1, double a2, double at2) {
  QColor ink = hex("#0a0a0e");
  // This local name hides the stop() that ends the program for the rest of the function.
  auto stop = [&ink](double a, double at) { return gradientStop{lightDark::plain(withAlpha(ink, static_cast<int>(a))), at}; };
  return {180, {stop(a0, at0), stop(a1, at1), stop(a2, at2)}};
}

// The order of the sections matters. Palettes come before the colours that borrow from them, icons
// before the page list that reuses the compass, and motions before the transitions that copy
// softSpring. Moving a reader above its source would copy a value not yet filled in, without any
// error.
tables build() {
  tables t;
  using icon::Must;
  iconTable& i = t.icons;
  i.play = Must("play");
  i.pause = Must("pause");
  i.skipForward = Must("skip-forward");
  i.skipBack = Must("skip-back");
  i.shuffle = Must("shuffle");
  i.repeat = Must("repeat");
  i.repeat1 = Must("repeat-1");
  i.volume = Must("volume");
  i.volume2 = Must("volume-2");
  i.volume1 = Must("volume-1");
  i.volumeX = Must("volume-x");
  i.search = Must("search");
  i.calendar = Must("calendar");
  i.disc = Must("disc");
  i.playlist = Must("playlist");
  i.star = Must("star");
  i.chartBar = Must("chart-bar");
  i.folder = Must("folder");
  i.rows = Must("rows");
  i.minimize = Must("minimize");
  i.maximize = Must("maximize");
  i.messageSquareText = Must("message-square-text");
  i.chevronDown = Must("chevron-down");
  i.chevronLeft = Must("chevron-left");
  i.music2 = Must("music-2");
  // An outline drawing has a name of its own under "outline/", so the outlined and the plain heart
  // are two separate lookups and both are kept.
  i.heartOutline = Must("outline/heart");
  i.heart = Must("heart");
  i.user = Must("user");
  i.podcast = Must("podcast");
  i.radioTower = Must("radio-tower");
  i.thumbsUpOutline = Must("outline/thumbs-up");
  i.thumbsUp = Must("thumbs-up");
  i.messageCircle = Must("message-circle");
  i.plus = Must("plus");
  i.check = Must("check");
  i.x = Must("x");
  i.moreHorizontal = Must("more-horizontal");
  i.compass = Must("compass");
  i.bookmark = Must("bookmark");
  i.store = Must("store");
  i.clock = Must("clock");
  i.laptop = Must("laptop");
  i.database = Must("database");
  i.flask = Must("flask");
  i.rotateCw = Must("rotate-cw");
  i.settings = Must("settings");
  i.globe = Must("globe");
  i.terminal = Must("terminal");
  i.logOut = Must("log-out");
  i.shuffleOutline = Must("outline/shuffle");
  i.repeatOutline = Must("outline/repeat");
  i.rowsOutline = Must("outline/rows");
  i.messageSquareTextOutline = Must("outline/message-square-text");
  i.arrowRight = Must("arrow-right");
  // Holds the same drawing as arrowRight; a change to one lookup does not reach the other.
  i.arrowRight2 = Must("arrow-right");
  i.puzzle = Must("puzzle");

  // This icon is parsed from a drawing held in the code instead of being looked up by name, so its
  // failure is handled here: the parser's message is printed and the program ends.
  Result<icon::SvgRef> trash = icon::Svg::parse(icon::trashDrawing);
  if (!trash) stop("trash icon: " + trash.error().Message());
  t.trashIcon = *trash;

  // Read once, while the tables are built. A change to VOZO_RUN_MODE after the first initTables()
  // call has no effect on the scheme.
  t.deepLinkScheme = deepLinkSchemeFor(VOZO_PRODUCTION_FLAG, std::getenv("VOZO_RUN_MODE"));

  t.retroLights = retro::retroLights;
  // The direction of the key light in the x-y plane, in radians from -pi to pi. atan2 takes y
  // first and keeps the quadrant, which a plain y / x would lose. It reads the copy made just
  // above, so that line has to stay first.
  t.keyLightAzimuth = std::atan2(t.retroLights.key.y, t.retroLights.key.x);
  // A point 0.42 away from (0.835, 0.185), at an angle 0.08 rad short of a quarter turn. The
  // cosine is about 0.080 and the sine about 0.997, which puts the point near (0.869, 0.604).
  double arm = std::numbers::pi / 2 - 0.08;
  t.deckArmPoint = {0.835 + 0.42 * std::cos(arm), 0.185 + 0.42 * std::sin(arm)};

  // Seventeen texts in the order of paletteFields(): the fourth, #09090b, is text, and the last,
  // #f5f5f7, is subtle. Inserting one in the middle would shift every colour after it.
  t.lightPalette = makePalette(false, {"#ffffff", "#f5f5f7", "#fafaf9", "#09090b", "#71717a", "#86868b", "#e4e4e7",
                                       "#ebebeb", "#e4e4e7", "#09090b0a", "#09090b14", "#1d1d1f", "#ffffff",
                                       "#27272a", "#ffffff", "#00000024", "#f5f5f7"});
  t.darkPalette = makePalette(true, {"#151517", "#1c1c20", "#242427", "#f4f4f5", "#b0b0b9", "#71717a", "#343438",
                                     "#27272a", "#343438", "#ffffff0f", "#ffffff1c", "#f5f5f7", "#18181b",
                                     "#ededf0", "#18181b", "#00000073", "#242427"});
  // The themed palette carries both themes in its pairs, so this flag does not say which one is
  // showing.
  t.themedPalette.dark = false;
  for (const paletteField& f : paletteFields()) {
    // Takes the light half from the light palette and the dark half from the dark one: bg becomes
    // #ffffff with #151517. Going through the field list means a new palette field is merged
    // without a change here.
    t.themedPalette.*(f.member) = {(t.lightPalette.*(f.member)).light, (t.darkPalette.*(f.member)).dark};
  }

  // Short names for the pairs below that borrow a palette colour. Borrowing instead of repeating
  // the text keeps those colours in step when the palette changes.
  const palette& L = t.lightPalette;
  const palette& D = t.darkPalette;
  packageColors& c = t.colors;
  c.popoverSurface = {L.bg.light, D.sidebar.dark};
  // Where a text has eight digits the last two are the alpha: 1c is 28 of 255, about 11 %, and 6b
  // is 107, about 42 %. The shadow is thus much denser on the dark theme.
  c.popoverShadow = ld("#0000001c", "#0000006b");
  c.accentHover = ld("#27272a", "#ffffff");
  c.buttonHover = ld("#3f3f46", "#ffffff");
  c.subtleHover = ld("#ebebee", "#2e2e33");
  c.rowGlass = ld("#ffffff94", "#ffffff1a");
  c.headerGlass = ld("#ffffff9e", "#ffffff1a");
  c.headerGlassHover = ld("#ffffffc7", "#ffffff29");
  c.closeFill = ld("#ffffffb8", "#242428ad");
  c.closeFillHover = ld("#ffffffe0", "#34343ad1");
  c.closeBorder = ld("#09090b14", "#ffffff24");
  c.closeGlyph = ld("#27272a", "#e4e4e7");
  // Only the dark half follows the palette here, giving #f4f4f5. The light half is a grey of its
  // own, so changing the light palette's text leaves card titles as they are.
  c.cardTitle = {hex("#191919"), D.text.dark};
  c.cardSubtitle = {hex("#a6a6a6"), D.muted.dark};
  c.coverPlayFill = ld("#191919", "#f4f4f5");
  c.coverPlayGlyph = ld("#ffffff", "#141416");
  c.coverRim = ld("#09090b0f", "#ffffff1a");
  c.marketCardSurface = ld("#ffffff", "#1c1c20");
  c.marketCardEdge = ld("#c7c7d1", "#4a4a55");
  c.pluginIconBack = ld("#f2f2f5", "#26262c");
  c.pluginMeta = ld("#3f3f46", "#c4c4cc");
  c.successGreen = ld("#17734a", "#76d4a2");
  c.indigo = ld("#4f46e5", "#818cf8");
  c.dangerText = ld("#e56b6f", "#f28b8d");
  c.dangerTint = ld("#ef44441a", "#f8717124");
  c.dialogShadow = ld("#0000003d", "#00000080");
  c.dialogScrim = one("#1110155c");
  c.likeRed = ld("#e5484d", "#ff4d6d");
  c.likeRedBright = one("#ff4d6d");
  c.canvasPaper = ld("#f5f4f3", "#111114");
  c.canvasCard = ld("#fffffff0", "#1c1c22eb");
  c.peekScrim = ld("#00000024", "#00000070");
  c.peekShadow = ld("#0000002e", "#00000094");
  c.waveformGold = one("#f5d033");
  c.waveformLight = one("#e5e5ea");
  c.waveformMid = one("#9e9ea6");
  c.waveformDark = one("#636369");
  c.barGlass = ld("#18181bcc", "#202024c2");
  c.barHighlight = ld("#ffffff24", "#ffffff29");
  c.barShadow = ld("#0000003d", "#0000007a");
  c.frostFill = one("#38383ed6");
  c.frostEdge = one("#ffffff29");
  // White at 0.07 and 0.13 of full alpha, to the nearest byte.
  c.pageRule = {hex("#0000000f"), withAlpha(Qt::white, static_cast<int>(std::lround(255 * 0.07)))};
  // Rounded to the nearest, because a plain cast would turn 255 × 0.07 = 17.85 into 17 instead of
  // 18; 255 × 0.13 = 33.15 gives 33. With light alphas of 15 and 6, the two rules have the same
  // values as the resting and band colours of pageShimmer().
  c.pageRuleFaint = {hex("#00000006"), withAlpha(Qt::white, static_cast<int>(std::lround(255 * 0.13)))};
  // The same pair as popoverSurface, so both surfaces move together with the palette.
  c.spotlightSurface = {L.bg.light, D.sidebar.dark};
  c.spotlightField = {L.sidebar.light, D.chip.dark};
  c.spotlightShadow = ld("#00000024", "#0000007a");

  // White and black at the alphas the views lay over dark surfaces, made as
  // QML's Qt.rgba makes them, so that they paint the same.
  auto white = [](double a) { return lightDark::plain(QColor::fromRgbF(1, 1, 1, static_cast<float>(a))); };
  // The alpha is a fraction here, and QColor keeps it finer than a byte. Writing such a colour as
  // eight hex digits would round it: 0.07 would become 18 of 255, or 0.0706.
  auto black = [](double a) { return lightDark::plain(QColor::fromRgbF(0, 0, 0, static_cast<float>(a))); };
  c.circleHover = one("#80808024");
  c.coverPlayShadow = one("#0000003d");
  // Alphas given as n / 255.0 are byte values turned into fractions. 61 is 3d in hex, so this is
  // the same strength as the #0000003d just above. The .0 is needed, since 61 / 255 in whole
  // numbers is 0.
  c.searchScrim = black(61 / 255.0);
  c.clear = black(0);
  c.emptyDiscRim = one("#ffffff59");
  c.emptyDiscStart = one("#f3d4fa");
  c.emptyDiscEnd = one("#9a55d8");
  c.emptySleeveStart = one("#ffa3ee");
  c.emptySleeveEnd = one("#e544d8");
  c.menuTitleHover = ld("#000000", "#ffffff");
  c.menuText = ld("#1d1d1f", "#e8e8ea");
  c.menuSurface = ld("#ffffff", "#2a2a2d");
  c.menuBorder = ld("#d8d8dc", "#3a3a3e");
  c.menuRule = ld("#e4e4e8", "#3a3a3e");
  c.menuHighlight = one("#7a5cff");
  c.menuHighlightText = one("#ffffff");
  c.menuShortcut = one("#8e8e93");
  c.windowClose = one("#ff5f57");
  c.windowMinimize = one("#febc2e");
  c.windowZoom = one("#28c840");
  // Lets channels be written as hex bytes: 0x0b becomes 11 / 255, about 0.043. The alpha is not
  // given, so the colour is opaque.
  const auto byte = [](int v) { return static_cast<float>(v / 255.0); };
  c.nowPlayingGround = lightDark::plain(QColor::fromRgbF(byte(0x0b), byte(0x0b), byte(0x0d)));
  c.qualityGold = one("#f5d58a");
  // The text colours from here to darkTextGhost go down in opacity, from 0.92 to 0.32. All are
  // white in both themes, as the surfaces under them stay dark whatever the theme.
  c.darkTextBright = white(0.92);
  c.darkTextStrong = white(0.85);
  c.darkText = white(0.7);
  c.likeGlyph = white(0.68);
  c.darkTextSoft = white(0.6);
  c.darkTextMuted = white(0.55);
  c.darkTextFaint = white(0.5);
  c.darkTextDim = white(0.45);
  c.darkTextQuiet = white(0.4);
  c.darkTextHint = white(0.38);
  c.darkTextGhost = white(0.32);
  // The fills start again from the faint end and rise from 0.04 to 0.18; darkFillBright, at 0.9,
  // stands apart from them as a nearly solid white.
  c.darkFillFaint = white(0.04);
  c.darkHover = white(0.06);
  c.darkFill = white(0.08);
  c.darkHoverStrong = white(0.1);
  c.darkFillStrong = white(0.12);
  c.darkSelected = white(0.14);
  c.darkTrack = white(0.18);
  c.darkFillBright = white(0.9);
  c.popupShadow = black(82 / 255.0);
  c.tileGlow = black(153 / 255.0);
  c.tileShade = black(199 / 255.0);
  c.coverGlow = black(140 / 255.0);
  c.barGlyph = one("#d4d4d8");
  c.barGlyphSoft = one("#b4b4ba");
  c.barGlyphOff = one("#8e8e93");
  c.barGlyphDisabled = one("#7a7a80");
  c.barSubtext = one("#98989d");
  c.barError = one("#ff6b6b");
  c.waveformTip = one("#1c1c1e");
  c.waveformTipText = one("#f4f4f5");
  // Colours by their channels, made as QML's Qt.rgba makes them, as white()
  // and black() are.
  auto rgba = [](double r, double g, double b, double a) {
    // Takes fractions from 0 to 1, so channels known as bytes have to be divided by 255.0 by the
    // caller. The casts are there because fromRgbF takes floats.
    return lightDark::plain(QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                             static_cast<float>(a)));
  };
  // The near-black that inkShade() writes as #0a0a0e, that is 10, 10 and 14. The alpha is a byte
  // value here, unlike the fractions of white() and black().
  auto ink = [&rgba](int a) { return rgba(10 / 255.0, 10 / 255.0, 14 / 255.0, a / 255.0); };
  c.darkTextActive = white(0.94);
  c.chipInk = white(0.86);
  c.deckTitle = white(0.84);
  c.deckSubtitle = white(0.82);
  c.darkGlyph = white(0.8);
  c.darkTextBody = white(0.78);
  c.darkTextSecondary = white(0.76);
  c.darkTextLabel = white(0.75);
  c.darkTextAside = white(0.72);
  c.darkTextTag = white(0.65);
  c.darkGlyphIdle = white(0.42);
  c.darkTextNote = white(0.35);
  c.darkGlyphFaint = white(0.3);
  c.darkTextError = one("#f28b8d");
  // Paints nothing, just like clear, but its channels are white. When colours are blended channel
  // by channel, going from here to white changes only the alpha, while going from clear would pass
  // through greys.
  c.whiteClear = white(0);
  c.pickHover = white(26 / 255.0);
  c.glassFaint = white(0.16);
  c.glass = white(0.2);
  c.glassEdge = white(0.22);
  c.glassRaised = white(0.24);
  c.glassStroke = white(0.28);
  c.glassStrong = white(0.3);
  c.glassHover = white(0.34);
  c.glassHoverStrong = white(0.38);
  c.white = one("#ffffff");
  c.dailyText = white(204 / 255.0);
  c.dailyDate = white(168 / 255.0);
  c.dailyPickLinks = white(153 / 255.0);
  c.dailyPickIndex = white(115 / 255.0);
  c.sleeveEdge = white(36 / 255.0);
  c.sleeveShine = white(56 / 255.0);
  c.sleeveShade = black(46 / 255.0);
  c.coverShadow = black(115 / 255.0);
  c.recordShadow = black(128 / 255.0);
  c.playShadow = black(89 / 255.0);
  c.canvasShadeMid = black(64 / 255.0);
  c.inkClear = ink(0);
  // The three link shades have the alphas of deckShadeB's stops: 36, 56 and 194. Likewise the
  // panel shades share 87 and 199 with deckShadeA, and the expand shades 82 and 189 with
  // deckShadeC. The numbers are written in both places, so a change to one set has to be made in
  // the other as well.
  c.linkShadeTop = ink(36);
  c.linkShadeMid = ink(56);
  c.linkShadeBottom = ink(194);
  c.panelShadeMid = ink(87);
  c.panelShadeBottom = ink(199);
  c.expandShadeMid = ink(82);
  c.expandShadeBottom = ink(189);
  c.lightButtonHover = one("#f2f2f4");
  c.lightButtonInk = one("#1d1d1f");
  c.heroInk = one("#18181b");
  c.modelButtonInk = one("#141416");
  // The now-playing pills' fill: 14 % white over the dark page, as the
  // other glass controls there.
  c.darkPill = one("#ffffff24");
  c.radioCard = one("#232328");
  c.radioCardStart = one("#2c2c34");
  c.radioCardEnd = one("#18181c");
  c.radioShadeStart = one("#00000059");
  c.radioShadeEnd = one("#0000001a");
  c.retroTint = rgba(120 / 255.0, 120 / 255.0, 130 / 255.0, 1);
  c.retroLabelInk = one("#1d2a6b");
  // The channels of retroLabelInk, #1d2a6b, at 80 % opacity. They are repeated here, not read from
  // that colour, so the two have to be edited together.
  c.retroLabelInkSoft = rgba(0x1d / 255.0, 0x2a / 255.0, 0x6b / 255.0, 0.8);
  c.retroBadgeInk = one("#2a2420");
  c.stageGlow = rgba(0.8, 0.8, 0.82, 1);
  c.windowButtonOff = rgba(0.5, 0.5, 0.5, 0.35);

  // Naming std::pair in the first entry gives the list its element type; the bare braces after it
  // could not be deduced alone. The pairs are stored in the order written.
  for (auto [a, b] : {std::pair{"#fa2cd1", "#802be4"}, {"#1b2838", "#c9a27c"}, {"#2d3a3a", "#6b8f71"},
                      {"#2b1d19", "#8c4a32"}, {"#1e3c72", "#f6b93b"}, {"#4a3f55", "#9b72aa"}}) {
    t.coverFallbackPairs.emplace_back(hex(a), hex(b));
  }
  for (const char* b : {"#ff4d6d", "#ff9f1c", "#ffd166", "#c77dff", "#4cc9f0", "#ff70a6"}) t.burstColors.push_back(hex(b));

  gradientTable& g = t.gradients;
  g.deckShadeA = inkShade(0, 0.24, 87, 0.62, 199, 1);
  // Replaces the ink at alpha 0 with black at alpha 0. The stop is invisible either way, but the
  // colour the gradient starts from is now pure black. The position, 0.24, is kept. deckShadeB is
  // left alone, since its first stop has alpha 36 and does show.
  g.deckShadeA.stops[0].colour = one("#00000000");
  g.deckShadeB = inkShade(36, 0, 56, 0.45, 194, 1);
  g.deckShadeC = inkShade(0, 0.42, 82, 0.72, 189, 1);
  g.deckShadeC.stops[0].colour = one("#00000000");
  // Written out because its alphas differ by theme: 168, 224 and 250 on light, 158, 214 and 245 on
  // dark. fade() gives both halves the same alpha at its second and third stops.
  g.collectionFade = {180, {{ld("#ffffffa8", "#1515179e"), 0}, {ld("#ffffffe0", "#151517d6"), 0.72},
                            {ld("#fffffffa", "#151517f5"), 1}}};
  g.canvasFadeA = fade(180, ld("#f5f4f3e0", "#111114e0"), 0.6, 173);
  g.canvasFadeB = fade(0, ld("#f5f4f3db", "#111114db"), 0.56, 117);
  // White and #151517 are the two bg colours of the palettes, repeated as text with an alpha
  // added. A new page background has to be carried over here, to barFade and to collectionFade by
  // hand.
  g.headerFade = fade(180, ld("#ffffffe0", "#151517e0"), 0.66, 189);
  g.barFade = fade(0, ld("#ffffffb8", "#151517b8"), 0.55, 82);
  // Only the alpha varies in the two masks. This one is fully opaque up to 0.68 and falls to
  // nothing at 1, while edgeMaskB falls over its whole length and has the opposite angle.
  g.edgeMaskA = {180, {{one("#000000"), 0.68}, {one("#00000000"), 1}}};
  g.edgeMaskB = {0, {{one("#000000"), 0}, {one("#00000000"), 1}}};

  motionTable& m = t.motions;
  using ms = motionSpec;
  // One curve for both canvasGlide and canvasStep, so the long and the short move have the same
  // character and differ only in time, 1050 ms against 520 ms.
  const cubicEase glide{0.16, 1, 0.3, 1};
  m.carouselSpring = ms::springOf(460, 0.14);
  m.npCoverSpringA = ms::springOf(480, 0.18);
  m.npCoverSpringB = ms::springOf(520, 0.12);
  m.accordionSpring = ms::springOf(420, 0.08);
  m.deckSpring = ms::springOf(460, 0.12);
  m.modeCardFade = ms::tween(200, EaseOut);
  m.modeCardSpring = ms::springOf(260, 0.05);
  m.expandTween = ms::tween(300, EaseInOut);
  m.expandFade = ms::tween(220, EaseOut);
  // With only a time given, the curve and the delay are the defaults from the declaration of
  // tween().
  m.imageFadeIn = ms::tween(320);
  m.canvasGlide = ms::tween(1050, glide);
  m.canvasStep = ms::tween(520, glide);
  m.canvasIntro = ms::tween(1450, cubicEase{0.12, 0.9, 0.18, 1});
  m.canvasCardSpring = ms::springOf(320, 0.12);
  m.nowPlayingFade = ms::tween(200);
  // Set afterwards because tween() has no argument for it. Assigning nowPlayingFade anew below
  // this line would lose the mark.
  m.nowPlayingFade.nonMotion = true;
  m.barShowSpring = ms::springOf(360, 0.24);
  // The last argument is a delay in milliseconds. The content's spring starts 85 ms in, and its
  // fade starts at 155 ms and ends at 355 ms, when 200 ms more have passed.
  m.barContentSpring = ms::springOf(420, 0.2, 85);
  m.barContentFade = ms::tween(200, EaseOut, 155);
  m.barQuickFade = ms::tween(100, EaseIn);
  m.barSlide = ms::tween(210, cubicEase{0.4, 0, 0.2, 1});
  // Waits 120 ms before it moves, so leaving takes 400 ms in all.
  m.barLeave = ms::tween(280, cubicEase{0.45, 0, 0.85, 0.35}, 120);
  m.wallSpring = ms::springOf(800);
  // A bounce of 0 is written out here, whereas wallSpring above leaves its bounce to the declared
  // default.
  m.calmSpring = ms::springOf(500, 0);
  // Copied into the transitions for dialogs, round buttons, pills and radio cards below, so tuning
  // it here changes all of those at once.
  m.softSpring = ms::springOf(500, 0.15);

  // The key is what builtinPageOf() looks up. For home the first field of the entry is empty and
  // differs from its key; in the other entries the two are the same. The icon and its name are
  // stored side by side, so a new icon means changing both.
  t.builtinPages = {
      {"home", {"", "Home", i.compass, "compass"}},
      {"playlists", {"playlists", "Playlists", Must("playlist"), "playlist"}},
      {"liked", {"liked", "Liked Songs", Must("heart"), "heart"}},
      {"savedAlbums", {"savedAlbums", "Saved Albums", Must("bookmark"), "bookmark"}},
      {"stations", {"stations", "Radio", Must("radio-tower"), "radio-tower"}},
      {"shows", {"shows", "Podcasts", Must("podcast"), "podcast"}},
  };

  transitionTable& tr = t.transitions;
  // Shared by the carousel, card, cover and peek tweens below, which differ in time and in what
  // they cover.
  const cubicEase swift{0.22, 1, 0.36, 1};
  // The second field is a set of flags joined with |, naming the kinds of change the motion is
  // for. This one lists colours, opacity and pose, but neither shadow nor radius.
  tr.dialogTransition = {m.softSpring, Colors | Opacity | Pose};
  tr.carouselItemTransition = {ms::tween(220, swift), Colors | Pose};
  tr.stackTransition = {ms::springOf(600, 0.3), Pose};
  tr.roundButtonTransition = {m.softSpring, Colors | Pose};
  tr.pillTransition = {m.softSpring, Colors | Pose};
  tr.hoverTintSlow = {ms::tween(120), Colors};
  tr.hoverTintFast = {ms::tween(100), Colors};
  tr.iconButtonTransition = {ms::tween(150), Colors | Pose};
  tr.cardLiftTransition = {ms::tween(240, swift), Shadow | Pose};
  tr.coverPlayTransition = {ms::tween(220, swift), Opacity | Pose};
  tr.overlayFade = {ms::tween(150, EaseOut), Opacity};
  tr.rootLayerTransition = {ms::tween(280, EaseOut), Opacity | Radius | Pose};
  tr.peekPanelTransition = {ms::tween(280, swift), Opacity | Pose};
  // Same curve as the panel but 60 ms shorter, so if both start together the scrim is done first.
  tr.peekScrimTransition = {ms::tween(220, swift), Opacity};
  tr.barButtonTransition = {ms::tween(140), Colors | Pose};
  tr.barPoseTransition = {ms::tween(180, EaseOut), Pose};
  tr.radioCardTransition = {m.softSpring, Pose};
  tr.radioCoverSpringA = {ms::springOf(500, 0.2), Pose};
  tr.radioCoverSpringB = {ms::springOf(600, 0.25), Pose};
  tr.radioCoverFade = {m.softSpring, Opacity | Pose};
  return t;
}

}  // namespace

// Meant for texts written in the code: a bad one prints the parser's message and aborts. Text that
// comes from outside would need icon::parseHexColor and its error instead.
QColor hex(std::string_view text) {
  Result<QColor> c = icon::parseHexColor(text);
  if (!c) stop(c.error().Message());
  return *c;
}

// The order is part of the contract, since makePalette() reads its texts by index along this list.
// Sorting the entries would give the palettes wrong colours without an error. The list is made on
// first use and shared after that.
const std::vector<paletteField>& paletteFields() {
  static const std::vector<paletteField> fields = {
      {"bg", &palette::bg},           {"sidebar", &palette::sidebar},   {"chip", &palette::chip},
      {"text", &palette::text},       {"muted", &palette::muted},       {"faint", &palette::faint},
      {"line", &palette::line},       {"barLine", &palette::barLine},   {"hairline", &palette::hairline},
      {"hover", &palette::hover},     {"press", &palette::press},       {"accent", &palette::accent},
      {"onAccent", &palette::onAccent}, {"button", &palette::button},   {"onButton", &palette::onButton},
      {"cardShade", &palette::cardShade}, {"subtle", &palette::subtle},
  };
  return fields;
}

// Lets code go through the colours by name without knowing the struct. Order plays no part in
// build(), which assigns the members directly. A colour added there but not here still works as a
// member, but a loop over this list will not meet it.
const std::vector<packageColorField>& packageColorFields() {
  static const std::vector<packageColorField> fields = {
      {"popoverSurface", &packageColors::popoverSurface},
      {"popoverShadow", &packageColors::popoverShadow},
      {"accentHover", &packageColors::accentHover},
      {"buttonHover", &packageColors::buttonHover},
      {"subtleHover", &packageColors::subtleHover},
      {"rowGlass", &packageColors::rowGlass},
      {"headerGlass", &packageColors::headerGlass},
      {"headerGlassHover", &packageColors::headerGlassHover},
      {"closeFill", &packageColors::closeFill},
      {"closeFillHover", &packageColors::closeFillHover},
      {"closeBorder", &packageColors::closeBorder},
      {"closeGlyph", &packageColors::closeGlyph},
      {"cardTitle", &packageColors::cardTitle},
      {"cardSubtitle", &packageColors::cardSubtitle},
      {"coverPlayFill", &packageColors::coverPlayFill},
      {"coverPlayGlyph", &packageColors::coverPlayGlyph},
      {"coverRim", &packageColors::coverRim},
      {"marketCardSurface", &packageColors::marketCardSurface},
      {"marketCardEdge", &packageColors::marketCardEdge},
      {"pluginIconBack", &packageColors::pluginIconBack},
      {"pluginMeta", &packageColors::pluginMeta},
      {"successGreen", &packageColors::successGreen},
      {"indigo", &packageColors::indigo},
      {"dangerText", &packageColors::dangerText},
      {"dangerTint", &packageColors::dangerTint},
      {"dialogShadow", &packageColors::dialogShadow},
      {"dialogScrim", &packageColors::dialogScrim},
      {"likeRed", &packageColors::likeRed},
      {"likeRedBright", &packageColors::likeRedBright},
      {"canvasPaper", &packageColors::canvasPaper},
      {"canvasCard", &packageColors::canvasCard},
      {"peekScrim", &packageColors::peekScrim},
      {"peekShadow", &packageColors::peekShadow},
      {"waveformGold", &packageColors::waveformGold},
      {"waveformLight", &packageColors::waveformLight},
      {"waveformMid", &packageColors::waveformMid},
      {"waveformDark", &packageColors::waveformDark},
      {"barGlass", &packageColors::barGlass},
      {"barHighlight", &packageColors::barHighlight},
      {"barShadow", &packageColors::barShadow},
      {"frostFill", &packageColors::frostFill},
      {"frostEdge", &packageColors::frostEdge},
      {"pageRule", &packageColors::pageRule},
      {"pageRuleFaint", &packageColors::pageRuleFaint},
      {"spotlightSurface", &packageColors::spotlightSurface},
      {"spotlightField", &packageColors::spotlightField},
      {"spotlightShadow", &packageColors::spotlightShadow},
      {"circleHover", &packageColors::circleHover},
      {"coverPlayShadow", &packageColors::coverPlayShadow},
      {"searchScrim", &packageColors::searchScrim},
      {"clear", &packageColors::clear},
      {"emptyDiscRim", &packageColors::emptyDiscRim},
      {"emptyDiscStart", &packageColors::emptyDiscStart},
      {"emptyDiscEnd", &packageColors::emptyDiscEnd},
      {"emptySleeveStart", &packageColors::emptySleeveStart},
      {"emptySleeveEnd", &packageColors::emptySleeveEnd},
      {"menuTitleHover", &packageColors::menuTitleHover},
      {"menuText", &packageColors::menuText},
      {"menuSurface", &packageColors::menuSurface},
      {"menuBorder", &packageColors::menuBorder},
      {"menuRule", &packageColors::menuRule},
      {"menuHighlight", &packageColors::menuHighlight},
      {"menuHighlightText", &packageColors::menuHighlightText},
      {"menuShortcut", &packageColors::menuShortcut},
      {"windowClose", &packageColors::windowClose},
      {"windowMinimize", &packageColors::windowMinimize},
      {"windowZoom", &packageColors::windowZoom},
      {"nowPlayingGround", &packageColors::nowPlayingGround},
      {"qualityGold", &packageColors::qualityGold},
      {"darkTextBright", &packageColors::darkTextBright},
      {"darkTextStrong", &packageColors::darkTextStrong},
      {"darkText", &packageColors::darkText},
      {"likeGlyph", &packageColors::likeGlyph},
      {"darkTextSoft", &packageColors::darkTextSoft},
      {"darkTextMuted", &packageColors::darkTextMuted},
      {"darkTextFaint", &packageColors::darkTextFaint},
      {"darkTextDim", &packageColors::darkTextDim},
      {"darkTextQuiet", &packageColors::darkTextQuiet},
      {"darkTextHint", &packageColors::darkTextHint},
      {"darkTextGhost", &packageColors::darkTextGhost},
      {"darkFillFaint", &packageColors::darkFillFaint},
      {"darkHover", &packageColors::darkHover},
      {"darkFill", &packageColors::darkFill},
      {"darkHoverStrong", &packageColors::darkHoverStrong},
      {"darkFillStrong", &packageColors::darkFillStrong},
      {"darkSelected", &packageColors::darkSelected},
      {"darkTrack", &packageColors::darkTrack},
      {"darkFillBright", &packageColors::darkFillBright},
      {"popupShadow", &packageColors::popupShadow},
      {"tileGlow", &packageColors::tileGlow},
      {"tileShade", &packageColors::tileShade},
      {"coverGlow", &packageColors::coverGlow},
      {"barGlyph", &packageColors::barGlyph},
      {"barGlyphSoft", &packageColors::barGlyphSoft},
      {"barGlyphOff", &packageColors::barGlyphOff},
      {"barGlyphDisabled", &packageColors::barGlyphDisabled},
      {"barSubtext", &packageColors::barSubtext},
      {"barError", &packageColors::barError},
      {"waveformTip", &packageColors::waveformTip},
      {"waveformTipText", &packageColors::waveformTipText},
      {"darkTextActive", &packageColors::darkTextActive},
      {"chipInk", &packageColors::chipInk},
      {"deckTitle", &packageColors::deckTitle},
      {"deckSubtitle", &packageColors::deckSubtitle},
      {"darkGlyph", &packageColors::darkGlyph},
      {"darkTextBody", &packageColors::darkTextBody},
      {"darkTextSecondary", &packageColors::darkTextSecondary},
      {"darkTextLabel", &packageColors::darkTextLabel},
      {"darkTextAside", &packageColors::darkTextAside},
      {"darkTextTag", &packageColors::darkTextTag},
      {"darkGlyphIdle", &packageColors::darkGlyphIdle},
      {"darkTextNote", &packageColors::darkTextNote},
      {"darkGlyphFaint", &packageColors::darkGlyphFaint},
      {"darkTextError", &packageColors::darkTextError},
      {"whiteClear", &packageColors::whiteClear},
      {"pickHover", &packageColors::pickHover},
      {"glassFaint", &packageColors::glassFaint},
      {"glass", &packageColors::glass},
      {"glassEdge", &packageColors::glassEdge},
      {"glassRaised", &packageColors::glassRaised},
      {"glassStroke", &packageColors::glassStroke},
      {"glassStrong", &packageColors::glassStrong},
      {"glassHover", &packageColors::glassHover},
      {"glassHoverStrong", &packageColors::glassHoverStrong},
      {"white", &packageColors::white},
      {"dailyText", &packageColors::dailyText},
      {"dailyDate", &packageColors::dailyDate},
      {"dailyPickLinks", &packageColors::dailyPickLinks},
      {"dailyPickIndex", &packageColors::dailyPickIndex},
      {"sleeveEdge", &packageColors::sleeveEdge},
      {"sleeveShine", &packageColors::sleeveShine},
      {"sleeveShade", &packageColors::sleeveShade},
      {"coverShadow", &packageColors::coverShadow},
      {"recordShadow", &packageColors::recordShadow},
      {"playShadow", &packageColors::playShadow},
      {"canvasShadeMid", &packageColors::canvasShadeMid},
      {"inkClear", &packageColors::inkClear},
      {"linkShadeTop", &packageColors::linkShadeTop},
      {"linkShadeMid", &packageColors::linkShadeMid},
      {"linkShadeBottom", &packageColors::linkShadeBottom},
      {"panelShadeMid", &packageColors::panelShadeMid},
      {"panelShadeBottom", &packageColors::panelShadeBottom},
      {"expandShadeMid", &packageColors::expandShadeMid},
      {"expandShadeBottom", &packageColors::expandShadeBottom},
      {"lightButtonHover", &packageColors::lightButtonHover},
      {"lightButtonInk", &packageColors::lightButtonInk},
      {"heroInk", &packageColors::heroInk},
      {"modelButtonInk", &packageColors::modelButtonInk},
      {"darkPill", &packageColors::darkPill},
      {"radioCard", &packageColors::radioCard},
      {"radioCardStart", &packageColors::radioCardStart},
      {"radioCardEnd", &packageColors::radioCardEnd},
      {"radioShadeStart", &packageColors::radioShadeStart},
      {"radioShadeEnd", &packageColors::radioShadeEnd},
      {"retroTint", &packageColors::retroTint},
      {"retroLabelInk", &packageColors::retroLabelInk},
      {"retroLabelInkSoft", &packageColors::retroLabelInkSoft},
      {"retroBadgeInk", &packageColors::retroBadgeInk},
      {"stageGlow", &packageColors::stageGlow},
      {"windowButtonOff", &packageColors::windowButtonOff},
  };
  return fields;
}

// Fills in the timed fields and leaves the spring at its default. An empty ease is stored as it
// is, so whoever plays the motion can tell that no curve was chosen.
motionSpec motionSpec::tween(int ms, std::optional<cubicEase> ease, int delayMs) {
  motionSpec s;
  s.duration = std::chrono::milliseconds(ms);
  s.ease = ease;
  s.delay = std::chrono::milliseconds(delayMs);
  return s;
}

// The time goes into the spring itself, not into duration, which stays at its default along with
// ease. Code that wants the length of a motion therefore has to look in a different place for
// springs than for tweens.
motionSpec motionSpec::springOf(int ms, double bounce, int delayMs) {
  motionSpec s;
  s.spring = {std::chrono::milliseconds(ms), bounce};
  s.delay = std::chrono::milliseconds(delayMs);
  return s;
}

// The language makes sure that only one thread runs build() while others wait for it, and the
// reference stays good until exit. build() must not come back here, directly or through
// builtinPageOf(), as the static would still be under construction.
const tables& initTables() {
  static const tables built = build();
  return built;
}

// Gives null for an unknown name, so callers have to check. Otherwise the pointer leads into the
// shared tables and is not the caller's to free. Home is found as "home", not by its empty first
// field.
const builtinPage* builtinPageOf(std::string_view name) {
  const auto& pages = initTables().builtinPages;
  auto it = pages.find(name);
  return it == pages.end() ? nullptr : &it->second;
}

std::string deepLinkSchemeFor(std::string_view productionFlag, const char* runMode) {
  // Either sign is enough: a flag of "0" with the run mode "production" still gives vozo-music.
  // Both comparisons are exact, so "Production" counts as development. The null test has to come
  // first, because getenv returns null for an unset variable and a string_view cannot be made from
  // that.
  bool production = productionFlag == "1" || (runMode != nullptr && std::string_view(runMode) == "production");
  return production ? "vozo-music" : "vozo-music-dev";
}

}  // namespace vozo::app::kit
