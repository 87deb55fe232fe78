// The package-wide tables every view reads: palettes, package colours and
// gradients, the icons, the animation settings and transitions, the built-in
// pages, the deep-link scheme and the retro lighting. They are built once by
// initTables(), on the thread that starts the program, before any window;
// afterwards they never change and may be read from any thread.
#pragma once

#include <QColor>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/icon/svg.h"
#include "app/retro/shading.h"

namespace vozo::app::kit {

// A colour for the light and one for the dark appearance, resolved when it
// is painted. A plain colour has the same value on both sides. Two pairs are
// equal when both sides are.
struct lightDark {
  QColor light;
  QColor dark;

  static lightDark plain(QColor c) { return {c, c}; }
  QColor resolve(bool darkAppearance) const { return darkAppearance ? dark : light; }
  friend bool operator==(const lightDark& a, const lightDark& b) {
    return a.light.rgba() == b.light.rgba() && a.dark.rgba() == b.dark.rgba();
  }
};

// Parses a #RRGGBB or #RRGGBBAA literal of the tables; a literal that does
// not parse stops the program, since the tables are fixed.
QColor hex(std::string_view text);

struct palette {
  bool dark = false;
  lightDark bg, sidebar, chip, text, muted, faint, line, barLine, hairline, hover, press, accent, onAccent,
      button, onButton, cardShade, subtle;
};

// The seventeen colour fields of a palette in their order, by name.
struct paletteField {
  const char* name;
  lightDark palette::*member;
};
const std::vector<paletteField>& paletteFields();

struct packageColors {
  lightDark popoverSurface, popoverShadow, accentHover, buttonHover, subtleHover, rowGlass, headerGlass,
      headerGlassHover, closeFill, closeFillHover, closeBorder, closeGlyph, cardTitle, cardSubtitle, coverPlayFill,
      coverPlayGlyph, coverRim, marketCardSurface, marketCardEdge, pluginIconBack, pluginMeta, successGreen, indigo,
      dangerText, dangerTint, dialogShadow, dialogScrim, likeRed, likeRedBright, canvasPaper, canvasCard, peekScrim,
      peekShadow, waveformGold, waveformLight, waveformMid, waveformDark, barGlass, barHighlight, barShadow,
      frostFill, frostEdge, pageRule, pageRuleFaint, spotlightSurface, spotlightField, spotlightShadow;
  // The kit's buttons and the search.
  lightDark circleHover, coverPlayShadow, searchScrim, clear;
  // The empty home's picture: a disc over a sleeve.
  lightDark emptyDiscRim, emptyDiscStart, emptyDiscEnd, emptySleeveStart, emptySleeveEnd;
  // The menu bar and its menus; menuTitleHover is laid at 8 % opacity.
  lightDark menuTitleHover, menuText, menuSurface, menuBorder, menuRule, menuHighlight, menuHighlightText, menuShortcut;
  // The window buttons.
  lightDark windowClose, windowMinimize, windowZoom;
  // Now playing's ground (its alpha follows the opening) and the quality badge.
  lightDark nowPlayingGround, qualityGold;
  // White text and glyphs over the dark surfaces (now playing, the player
  // bar), strongest first.
  lightDark darkTextBright, darkTextStrong, darkText, likeGlyph, darkTextSoft, darkTextMuted, darkTextFaint,
      darkTextDim, darkTextQuiet, darkTextHint, darkTextGhost;
  // White fills over the dark surfaces, faintest first.
  lightDark darkFillFaint, darkHover, darkFill, darkHoverStrong, darkFillStrong, darkSelected, darkTrack,
      darkFillBright;
  // Shadows and shades over the dark surfaces.
  lightDark popupShadow, tileGlow, tileShade, coverGlow;
  // The player bar's glyphs and texts.
  lightDark barGlyph, barGlyphSoft, barGlyphOff, barGlyphDisabled, barSubtext, barError, waveformTip, waveformTipText;
  // Text and glyphs over artwork and the dark cards, between the steps above.
  lightDark darkTextActive, chipInk, deckTitle, deckSubtitle, darkGlyph, darkTextBody, darkTextSecondary,
      darkTextLabel, darkTextAside, darkTextTag, darkGlyphIdle, darkTextNote, darkGlyphFaint, darkTextError;
  // White glass over artwork, faintest first, up to plain white. whiteClear
  // is what white fades out to: a clear black would grey the fade on its way.
  lightDark whiteClear, pickHover, glassFaint, glass, glassEdge, glassRaised, glassStroke, glassStrong, glassHover,
      glassHoverStrong, white;
  // The home cards: the daily card's texts, its record sleeve, and the shadows
  // under covers, records and buttons.
  lightDark dailyText, dailyDate, dailyPickLinks, dailyPickIndex, sleeveEdge, sleeveShine, sleeveShade, coverShadow,
      recordShadow, playShadow, canvasShadeMid;
  // The ink that darkens the foot of an artwork card under its text, by card.
  lightDark inkClear, linkShadeTop, linkShadeMid, linkShadeBottom, panelShadeMid, panelShadeBottom, expandShadeMid,
      expandShadeBottom;
  // Buttons over dark cards and their ink.
  lightDark lightButtonHover, lightButtonInk, heroInk, modelButtonInk, darkPill;
  // The radio card's ground and shade, the retro deck's labels, the stage's
  // glow before a cover tints it, and a window button that cannot act.
  lightDark radioCard, radioCardStart, radioCardEnd, radioShadeStart, radioShadeEnd, retroTint, retroLabelInk,
      retroLabelInkSoft, retroBadgeInk, stageGlow, windowButtonOff;
};

// Every package colour by its name, for QML and lookups by name.
struct packageColorField {
  const char* name;
  lightDark packageColors::*member;
};
const std::vector<packageColorField>& packageColorFields();

// The type scale: every text size the views use, in pixels. A size with a
// half pixel is set as points (× 0.75 at 96 dpi), pixel sizes being whole.
struct typeScale {
  double badge = 8, tag = 9.5, tip = 10.5, caption = 11, meta = 11.5, small = 12, label = 12.5, body = 13,
         songTitle = 13.5, bodyLarge = 14, songTitleLarge = 14.5, lead = 15, leadLarge = 16, subtitle = 17,
         subheading = 18, section = 19, sectionLarge = 20, heading = 22, headline = 24, display = 26, title = 28,
         hero = 30, banner = 32, numeral = 112;
};

struct gradientStop {
  lightDark colour;
  double at = 0;
};
struct gradient {
  double angle = 0;
  std::vector<gradientStop> stops;
};
struct gradientTable {
  gradient deckShadeA, deckShadeB, deckShadeC, collectionFade, canvasFadeA, canvasFadeB, headerFade, barFade,
      edgeMaskA, edgeMaskB;
};

// A cubic Bézier ease with control points (x1, y1) and (x2, y2).
struct cubicEase {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  friend bool operator==(const cubicEase&, const cubicEase&) = default;
};
inline constexpr cubicEase defaultEase{0.25, 0.1, 0.25, 1};
inline constexpr cubicEase EaseIn{0.42, 0, 1, 1};
inline constexpr cubicEase EaseOut{0, 0, 0.58, 1};
inline constexpr cubicEase EaseInOut{0.42, 0, 0.58, 1};

// An animation: a tween (duration, ease) when duration is not zero, else a
// spring (its response duration and bounce). NonMotion animations still run
// when the user asks for reduced motion; Oklab ones mix colours in Oklab.
struct motionSpec {
  std::chrono::milliseconds duration{0};
  std::optional<cubicEase> ease;  // none: the default ease
  struct springSpec {
    std::chrono::milliseconds duration{0};
    double bounce = 0;
  } spring;
  std::chrono::milliseconds delay{0};
  bool nonMotion = false;
  bool oklab = false;

  bool isSpring() const { return duration.count() == 0; }
  static motionSpec tween(int ms, std::optional<cubicEase> ease = std::nullopt, int delayMs = 0);
  static motionSpec springOf(int ms, double bounce = 0, int delayMs = 0);
};

struct motionTable {
  motionSpec carouselSpring, npCoverSpringA, npCoverSpringB, accordionSpring, deckSpring, modeCardFade,
      modeCardSpring, expandTween, expandFade, imageFadeIn, canvasGlide, canvasStep, canvasIntro, canvasCardSpring,
      nowPlayingFade, barShowSpring, barContentSpring, barContentFade, barQuickFade, barSlide, barLeave, wallSpring,
      calmSpring, softSpring;
};

// What a transition animates.
enum transitionProperty : unsigned {
  Colors = 1u << 0,
  Opacity = 1u << 1,
  Radius = 1u << 2,
  Shadow = 1u << 3,
  Pose = 1u << 4,
  Position = 1u << 5,
  Size = 1u << 6,
  Width = 1u << 7,
  Height = 1u << 8,
  ClipInset = 1u << 9,
};
struct transition {
  motionSpec animation;
  unsigned properties = 0;
};
struct transitionTable {
  transition dialogTransition, carouselItemTransition, stackTransition, roundButtonTransition, pillTransition,
      hoverTintSlow, hoverTintFast, iconButtonTransition, cardLiftTransition, coverPlayTransition, overlayFade,
      rootLayerTransition, peekPanelTransition, peekScrimTransition, barButtonTransition, barPoseTransition,
      radioCardTransition, radioCoverSpringA, radioCoverSpringB, radioCoverFade;
};

// The icons the views use, loaded in this order.
struct iconTable {
  icon::SvgRef play, pause, skipForward, skipBack, shuffle, repeat, repeat1, volume, volume2, volume1, volumeX,
      search, calendar, disc, playlist, star, chartBar, folder, rows, minimize, maximize, messageSquareText,
      chevronDown, chevronLeft, music2, heartOutline, heart, user, podcast, radioTower, thumbsUpOutline, thumbsUp,
      messageCircle, plus, check, x, moreHorizontal, compass, bookmark, store, clock, laptop, database, flask,
      rotateCw, settings, globe, terminal, logOut, shuffleOutline, repeatOutline, rowsOutline,
      messageSquareTextOutline, arrowRight, arrowRight2, puzzle;
};

struct builtinPage {
  std::string needs;  // the capability a source must offer; empty: none
  std::string label;  // English; translated when shown
  icon::SvgRef icon;
  std::string iconName;  // the icon's name in the set, for the views
};

struct tables {
  iconTable icons;
  icon::SvgRef trashIcon;
  std::string deepLinkScheme;
  retro::lights retroLights;
  double keyLightAzimuth = 0;
  retro::point deckArmPoint;
  palette lightPalette, darkPalette, themedPalette;
  packageColors colors;
  typeScale type;
  std::vector<std::pair<QColor, QColor>> coverFallbackPairs;
  std::vector<QColor> burstColors;
  gradientTable gradients;
  motionTable motions;
  std::map<std::string, builtinPage, std::less<>> builtinPages;
  transitionTable transitions;
};

// Builds the tables on the first call; every later call returns the same.
const tables& initTables();
inline const tables& packageTables() { return initTables(); }

// The built-in page for a navigation entry's name, or none.
const builtinPage* builtinPageOf(std::string_view name);

// The scheme of a run: production when the build's production flag is "1",
// or else when the run mode is "production".
std::string deepLinkSchemeFor(std::string_view productionFlag, const char* runMode);

}  // namespace vozo::app::kit
