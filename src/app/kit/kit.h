// The kit's switches and shared values for QML: the effective appearance and
// the reduce-motion preference (set by the application as they change), the
// themed palette resolved for the appearance, and the helpers the kit's
// components call.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPalette>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/kit/tables.h"

// Declared outside the namespace on purpose: inside it, these would name new types of
// vozo::app::kit and create() would no longer match what Qt expects.
class QQmlEngine;
class QJSEngine;

namespace vozo::app::kit {

// The themed palette for QML: every colour resolves for the current
// appearance and notifies when it changes, so bindings recolour in place.
class Pal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the palette belongs to Kit")
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(QColor bg READ bg NOTIFY changed)
  Q_PROPERTY(QColor sidebar READ sidebar NOTIFY changed)
  Q_PROPERTY(QColor chip READ chip NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor muted READ muted NOTIFY changed)
  Q_PROPERTY(QColor faint READ faint NOTIFY changed)
  Q_PROPERTY(QColor line READ line NOTIFY changed)
  Q_PROPERTY(QColor barLine READ barLine NOTIFY changed)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
  Q_PROPERTY(QColor hover READ hover NOTIFY changed)
  Q_PROPERTY(QColor press READ press NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
  Q_PROPERTY(QColor button READ button NOTIFY changed)
  Q_PROPERTY(QColor onButton READ onButton NOTIFY changed)
  Q_PROPERTY(QColor cardShade READ cardShade NOTIFY changed)
  Q_PROPERTY(QColor subtle READ subtle NOTIFY changed)
  // The package colours, by the names of the tables.
  Q_PROPERTY(QColor popoverSurface READ popoverSurface NOTIFY changed)
  Q_PROPERTY(QColor popoverShadow READ popoverShadow NOTIFY changed)
  Q_PROPERTY(QColor accentHover READ accentHover NOTIFY changed)
  Q_PROPERTY(QColor buttonHover READ buttonHover NOTIFY changed)
  Q_PROPERTY(QColor subtleHover READ subtleHover NOTIFY changed)
  Q_PROPERTY(QColor rowGlass READ rowGlass NOTIFY changed)
  Q_PROPERTY(QColor headerGlass READ headerGlass NOTIFY changed)
  Q_PROPERTY(QColor headerGlassHover READ headerGlassHover NOTIFY changed)
  Q_PROPERTY(QColor closeFill READ closeFill NOTIFY changed)
  Q_PROPERTY(QColor closeFillHover READ closeFillHover NOTIFY changed)
  Q_PROPERTY(QColor closeBorder READ closeBorder NOTIFY changed)
  Q_PROPERTY(QColor closeGlyph READ closeGlyph NOTIFY changed)
  Q_PROPERTY(QColor cardTitle READ cardTitle NOTIFY changed)
  Q_PROPERTY(QColor cardSubtitle READ cardSubtitle NOTIFY changed)
  Q_PROPERTY(QColor coverPlayFill READ coverPlayFill NOTIFY changed)
  Q_PROPERTY(QColor coverPlayGlyph READ coverPlayGlyph NOTIFY changed)
  Q_PROPERTY(QColor coverRim READ coverRim NOTIFY changed)
  Q_PROPERTY(QColor marketCardSurface READ marketCardSurface NOTIFY changed)
  Q_PROPERTY(QColor marketCardEdge READ marketCardEdge NOTIFY changed)
  Q_PROPERTY(QColor pluginIconBack READ pluginIconBack NOTIFY changed)
  Q_PROPERTY(QColor pluginMeta READ pluginMeta NOTIFY changed)
  Q_PROPERTY(QColor successGreen READ successGreen NOTIFY changed)
  Q_PROPERTY(QColor indigo READ indigo NOTIFY changed)
  Q_PROPERTY(QColor dangerText READ dangerText NOTIFY changed)
  Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY changed)
  Q_PROPERTY(QColor dialogShadow READ dialogShadow NOTIFY changed)
  Q_PROPERTY(QColor dialogScrim READ dialogScrim NOTIFY changed)
  Q_PROPERTY(QColor likeRed READ likeRed NOTIFY changed)
  Q_PROPERTY(QColor likeRedBright READ likeRedBright NOTIFY changed)
  Q_PROPERTY(QColor canvasPaper READ canvasPaper NOTIFY changed)
  Q_PROPERTY(QColor canvasCard READ canvasCard NOTIFY changed)
  Q_PROPERTY(QColor peekScrim READ peekScrim NOTIFY changed)
  Q_PROPERTY(QColor peekShadow READ peekShadow NOTIFY changed)
  Q_PROPERTY(QColor waveformGold READ waveformGold NOTIFY changed)
  Q_PROPERTY(QColor waveformLight READ waveformLight NOTIFY changed)
  Q_PROPERTY(QColor waveformMid READ waveformMid NOTIFY changed)
  Q_PROPERTY(QColor waveformDark READ waveformDark NOTIFY changed)
  Q_PROPERTY(QColor barGlass READ barGlass NOTIFY changed)
  Q_PROPERTY(QColor barHighlight READ barHighlight NOTIFY changed)
  Q_PROPERTY(QColor barShadow READ barShadow NOTIFY changed)
  Q_PROPERTY(QColor frostFill READ frostFill NOTIFY changed)
  Q_PROPERTY(QColor frostEdge READ frostEdge NOTIFY changed)
  Q_PROPERTY(QColor pageRule READ pageRule NOTIFY changed)
  Q_PROPERTY(QColor pageRuleFaint READ pageRuleFaint NOTIFY changed)
  Q_PROPERTY(QColor spotlightSurface READ spotlightSurface NOTIFY changed)
  Q_PROPERTY(QColor spotlightField READ spotlightField NOTIFY changed)
  Q_PROPERTY(QColor spotlightShadow READ spotlightShadow NOTIFY changed)
  Q_PROPERTY(QColor circleHover READ circleHover NOTIFY changed)
  Q_PROPERTY(QColor coverPlayShadow READ coverPlayShadow NOTIFY changed)
  Q_PROPERTY(QColor searchScrim READ searchScrim NOTIFY changed)
  Q_PROPERTY(QColor clear READ clear NOTIFY changed)
  Q_PROPERTY(QColor emptyDiscRim READ emptyDiscRim NOTIFY changed)
  Q_PROPERTY(QColor emptyDiscStart READ emptyDiscStart NOTIFY changed)
  Q_PROPERTY(QColor emptyDiscEnd READ emptyDiscEnd NOTIFY changed)
  Q_PROPERTY(QColor emptySleeveStart READ emptySleeveStart NOTIFY changed)
  Q_PROPERTY(QColor emptySleeveEnd READ emptySleeveEnd NOTIFY changed)
  Q_PROPERTY(QColor menuTitleHover READ menuTitleHover NOTIFY changed)
  Q_PROPERTY(QColor menuText READ menuText NOTIFY changed)
  Q_PROPERTY(QColor menuSurface READ menuSurface NOTIFY changed)
  Q_PROPERTY(QColor menuBorder READ menuBorder NOTIFY changed)
  Q_PROPERTY(QColor menuRule READ menuRule NOTIFY changed)
  Q_PROPERTY(QColor menuHighlight READ menuHighlight NOTIFY changed)
  Q_PROPERTY(QColor menuHighlightText READ menuHighlightText NOTIFY changed)
  Q_PROPERTY(QColor menuShortcut READ menuShortcut NOTIFY changed)
  Q_PROPERTY(QColor windowClose READ windowClose NOTIFY changed)
  Q_PROPERTY(QColor windowMinimize READ windowMinimize NOTIFY changed)
  Q_PROPERTY(QColor windowZoom READ windowZoom NOTIFY changed)
  Q_PROPERTY(QColor nowPlayingGround READ nowPlayingGround NOTIFY changed)
  Q_PROPERTY(QColor qualityGold READ qualityGold NOTIFY changed)
  Q_PROPERTY(QColor darkTextBright READ darkTextBright NOTIFY changed)
  Q_PROPERTY(QColor darkTextStrong READ darkTextStrong NOTIFY changed)
  Q_PROPERTY(QColor darkText READ darkText NOTIFY changed)
  Q_PROPERTY(QColor likeGlyph READ likeGlyph NOTIFY changed)
  Q_PROPERTY(QColor darkTextSoft READ darkTextSoft NOTIFY changed)
  Q_PROPERTY(QColor darkTextMuted READ darkTextMuted NOTIFY changed)
  Q_PROPERTY(QColor darkTextFaint READ darkTextFaint NOTIFY changed)
  Q_PROPERTY(QColor darkTextDim READ darkTextDim NOTIFY changed)
  Q_PROPERTY(QColor darkTextQuiet READ darkTextQuiet NOTIFY changed)
  Q_PROPERTY(QColor darkTextHint READ darkTextHint NOTIFY changed)
  Q_PROPERTY(QColor darkTextGhost READ darkTextGhost NOTIFY changed)
  Q_PROPERTY(QColor darkFillFaint READ darkFillFaint NOTIFY changed)
  Q_PROPERTY(QColor darkHover READ darkHover NOTIFY changed)
  Q_PROPERTY(QColor darkFill READ darkFill NOTIFY changed)
  Q_PROPERTY(QColor darkHoverStrong READ darkHoverStrong NOTIFY changed)
  Q_PROPERTY(QColor darkFillStrong READ darkFillStrong NOTIFY changed)
  Q_PROPERTY(QColor darkSelected READ darkSelected NOTIFY changed)
  Q_PROPERTY(QColor darkTrack READ darkTrack NOTIFY changed)
  Q_PROPERTY(QColor darkFillBright READ darkFillBright NOTIFY changed)
  Q_PROPERTY(QColor popupShadow READ popupShadow NOTIFY changed)
  Q_PROPERTY(QColor tileGlow READ tileGlow NOTIFY changed)
  Q_PROPERTY(QColor tileShade READ tileShade NOTIFY changed)
  Q_PROPERTY(QColor coverGlow READ coverGlow NOTIFY changed)
  Q_PROPERTY(QColor barGlyph READ barGlyph NOTIFY changed)
  Q_PROPERTY(QColor barGlyphSoft READ barGlyphSoft NOTIFY changed)
  Q_PROPERTY(QColor barGlyphOff READ barGlyphOff NOTIFY changed)
  Q_PROPERTY(QColor barGlyphDisabled READ barGlyphDisabled NOTIFY changed)
  Q_PROPERTY(QColor barSubtext READ barSubtext NOTIFY changed)
  Q_PROPERTY(QColor barError READ barError NOTIFY changed)
  Q_PROPERTY(QColor waveformTip READ waveformTip NOTIFY changed)
  Q_PROPERTY(QColor waveformTipText READ waveformTipText NOTIFY changed)
  Q_PROPERTY(QColor darkTextActive READ darkTextActive NOTIFY changed)
  Q_PROPERTY(QColor chipInk READ chipInk NOTIFY changed)
  Q_PROPERTY(QColor deckTitle READ deckTitle NOTIFY changed)
  Q_PROPERTY(QColor deckSubtitle READ deckSubtitle NOTIFY changed)
  Q_PROPERTY(QColor darkGlyph READ darkGlyph NOTIFY changed)
  Q_PROPERTY(QColor darkTextBody READ darkTextBody NOTIFY changed)
  Q_PROPERTY(QColor darkTextSecondary READ darkTextSecondary NOTIFY changed)
  Q_PROPERTY(QColor darkTextLabel READ darkTextLabel NOTIFY changed)
  Q_PROPERTY(QColor darkTextAside READ darkTextAside NOTIFY changed)
  Q_PROPERTY(QColor darkTextTag READ darkTextTag NOTIFY changed)
  Q_PROPERTY(QColor darkGlyphIdle READ darkGlyphIdle NOTIFY changed)
  Q_PROPERTY(QColor darkTextNote READ darkTextNote NOTIFY changed)
  Q_PROPERTY(QColor darkGlyphFaint READ darkGlyphFaint NOTIFY changed)
  Q_PROPERTY(QColor darkTextError READ darkTextError NOTIFY changed)
  Q_PROPERTY(QColor whiteClear READ whiteClear NOTIFY changed)
  Q_PROPERTY(QColor pickHover READ pickHover NOTIFY changed)
  Q_PROPERTY(QColor glassFaint READ glassFaint NOTIFY changed)
  Q_PROPERTY(QColor glass READ glass NOTIFY changed)
  Q_PROPERTY(QColor glassEdge READ glassEdge NOTIFY changed)
  Q_PROPERTY(QColor glassRaised READ glassRaised NOTIFY changed)
  Q_PROPERTY(QColor glassStroke READ glassStroke NOTIFY changed)
  Q_PROPERTY(QColor glassStrong READ glassStrong NOTIFY changed)
  Q_PROPERTY(QColor glassHover READ glassHover NOTIFY changed)
  Q_PROPERTY(QColor glassHoverStrong READ glassHoverStrong NOTIFY changed)
  Q_PROPERTY(QColor white READ white NOTIFY changed)
  Q_PROPERTY(QColor dailyText READ dailyText NOTIFY changed)
  Q_PROPERTY(QColor dailyDate READ dailyDate NOTIFY changed)
  Q_PROPERTY(QColor dailyPickLinks READ dailyPickLinks NOTIFY changed)
  Q_PROPERTY(QColor dailyPickIndex READ dailyPickIndex NOTIFY changed)
  Q_PROPERTY(QColor sleeveEdge READ sleeveEdge NOTIFY changed)
  Q_PROPERTY(QColor sleeveShine READ sleeveShine NOTIFY changed)
  Q_PROPERTY(QColor sleeveShade READ sleeveShade NOTIFY changed)
  Q_PROPERTY(QColor coverShadow READ coverShadow NOTIFY changed)
  Q_PROPERTY(QColor recordShadow READ recordShadow NOTIFY changed)
  Q_PROPERTY(QColor playShadow READ playShadow NOTIFY changed)
  Q_PROPERTY(QColor canvasShadeMid READ canvasShadeMid NOTIFY changed)
  Q_PROPERTY(QColor inkClear READ inkClear NOTIFY changed)
  Q_PROPERTY(QColor linkShadeTop READ linkShadeTop NOTIFY changed)
  Q_PROPERTY(QColor linkShadeMid READ linkShadeMid NOTIFY changed)
  Q_PROPERTY(QColor linkShadeBottom READ linkShadeBottom NOTIFY changed)
  Q_PROPERTY(QColor panelShadeMid READ panelShadeMid NOTIFY changed)
  Q_PROPERTY(QColor panelShadeBottom READ panelShadeBottom NOTIFY changed)
  Q_PROPERTY(QColor expandShadeMid READ expandShadeMid NOTIFY changed)
  Q_PROPERTY(QColor expandShadeBottom READ expandShadeBottom NOTIFY changed)
  Q_PROPERTY(QColor lightButtonHover READ lightButtonHover NOTIFY changed)
  Q_PROPERTY(QColor lightButtonInk READ lightButtonInk NOTIFY changed)
  Q_PROPERTY(QColor heroInk READ heroInk NOTIFY changed)
  Q_PROPERTY(QColor modelButtonInk READ modelButtonInk NOTIFY changed)
  Q_PROPERTY(QColor darkPill READ darkPill NOTIFY changed)
  Q_PROPERTY(QColor radioCard READ radioCard NOTIFY changed)
  Q_PROPERTY(QColor radioCardStart READ radioCardStart NOTIFY changed)
  Q_PROPERTY(QColor radioCardEnd READ radioCardEnd NOTIFY changed)
  Q_PROPERTY(QColor radioShadeStart READ radioShadeStart NOTIFY changed)
  Q_PROPERTY(QColor radioShadeEnd READ radioShadeEnd NOTIFY changed)
  Q_PROPERTY(QColor retroTint READ retroTint NOTIFY changed)
  Q_PROPERTY(QColor retroLabelInk READ retroLabelInk NOTIFY changed)
  Q_PROPERTY(QColor retroLabelInkSoft READ retroLabelInkSoft NOTIFY changed)
  Q_PROPERTY(QColor retroBadgeInk READ retroBadgeInk NOTIFY changed)
  Q_PROPERTY(QColor stageGlow READ stageGlow NOTIFY changed)
  Q_PROPERTY(QColor windowButtonOff READ windowButtonOff NOTIFY changed)

 public:
  // Kit holds its palettes as plain members without a parent, so they live exactly as long as Kit
  // does.
  explicit Pal(QObject* parent = nullptr) : QObject(parent) {}
  // For Kit's own palette this follows the current appearance; for its dark palette it stays true.
  bool dark() const { return dark_; }
  // Switches every colour at once and emits a single changed(); setting the value it already has
  // does nothing. The property has no WRITE, so QML can read the side but not set it, and the
  // change comes through Kit::setDark().
  void setDark(bool dark);

// Writes one getter for a field of the themed palette. The argument serves as both the method's
// name and the table member's name, so the two have to be the same: accent becomes accent(), which
// returns themedPalette.accent resolved for dark_. Nothing is cached; each call reads the table
// again, which is why setDark() only has to flip the flag and notify. A new colour needs the table
// field, a line here and a Q_PROPERTY above, and a property without its getter does not compile.
#define VOZO_PAL_COLOUR(field) \
  QColor field() const { return packageTables().themedPalette.field.resolve(dark_); }
  // The names in this first group are members of themedPalette, those in the second group members
  // of colors. A name put in the wrong group fails to compile unless the other table happens to
  // have it as well. Kit::pairOf() searches the two tables in the same order, but through lists of
  // named fields, not through these getters.
  VOZO_PAL_COLOUR(bg)
  VOZO_PAL_COLOUR(sidebar)
  VOZO_PAL_COLOUR(chip)
  VOZO_PAL_COLOUR(text)
  VOZO_PAL_COLOUR(muted)
  VOZO_PAL_COLOUR(faint)
  VOZO_PAL_COLOUR(line)
  VOZO_PAL_COLOUR(barLine)
  VOZO_PAL_COLOUR(hairline)
  VOZO_PAL_COLOUR(hover)
  VOZO_PAL_COLOUR(press)
  VOZO_PAL_COLOUR(accent)
  VOZO_PAL_COLOUR(onAccent)
  VOZO_PAL_COLOUR(button)
  VOZO_PAL_COLOUR(onButton)
  VOZO_PAL_COLOUR(cardShade)
  VOZO_PAL_COLOUR(subtle)
#undef VOZO_PAL_COLOUR

#define VOZO_PACKAGE_COLOUR(field) \
  QColor field() const { return packageTables().colors.field.resolve(dark_); }
  VOZO_PACKAGE_COLOUR(popoverSurface)
  VOZO_PACKAGE_COLOUR(popoverShadow)
  VOZO_PACKAGE_COLOUR(accentHover)
  VOZO_PACKAGE_COLOUR(buttonHover)
  VOZO_PACKAGE_COLOUR(subtleHover)
  VOZO_PACKAGE_COLOUR(rowGlass)
  VOZO_PACKAGE_COLOUR(headerGlass)
  VOZO_PACKAGE_COLOUR(headerGlassHover)
  VOZO_PACKAGE_COLOUR(closeFill)
  VOZO_PACKAGE_COLOUR(closeFillHover)
  VOZO_PACKAGE_COLOUR(closeBorder)
  VOZO_PACKAGE_COLOUR(closeGlyph)
  VOZO_PACKAGE_COLOUR(cardTitle)
  VOZO_PACKAGE_COLOUR(cardSubtitle)
  VOZO_PACKAGE_COLOUR(coverPlayFill)
  VOZO_PACKAGE_COLOUR(coverPlayGlyph)
  VOZO_PACKAGE_COLOUR(coverRim)
  VOZO_PACKAGE_COLOUR(marketCardSurface)
  VOZO_PACKAGE_COLOUR(marketCardEdge)
  VOZO_PACKAGE_COLOUR(pluginIconBack)
  VOZO_PACKAGE_COLOUR(pluginMeta)
  VOZO_PACKAGE_COLOUR(successGreen)
  VOZO_PACKAGE_COLOUR(indigo)
  VOZO_PACKAGE_COLOUR(dangerText)
  VOZO_PACKAGE_COLOUR(dangerTint)
  VOZO_PACKAGE_COLOUR(dialogShadow)
  VOZO_PACKAGE_COLOUR(dialogScrim)
  VOZO_PACKAGE_COLOUR(likeRed)
  VOZO_PACKAGE_COLOUR(likeRedBright)
  VOZO_PACKAGE_COLOUR(canvasPaper)
  VOZO_PACKAGE_COLOUR(canvasCard)
  VOZO_PACKAGE_COLOUR(peekScrim)
  VOZO_PACKAGE_COLOUR(peekShadow)
  VOZO_PACKAGE_COLOUR(waveformGold)
  VOZO_PACKAGE_COLOUR(waveformLight)
  VOZO_PACKAGE_COLOUR(waveformMid)
  VOZO_PACKAGE_COLOUR(waveformDark)
  VOZO_PACKAGE_COLOUR(barGlass)
  VOZO_PACKAGE_COLOUR(barHighlight)
  VOZO_PACKAGE_COLOUR(barShadow)
  VOZO_PACKAGE_COLOUR(frostFill)
  VOZO_PACKAGE_COLOUR(frostEdge)
  VOZO_PACKAGE_COLOUR(pageRule)
  VOZO_PACKAGE_COLOUR(pageRuleFaint)
  VOZO_PACKAGE_COLOUR(spotlightSurface)
  VOZO_PACKAGE_COLOUR(spotlightField)
  VOZO_PACKAGE_COLOUR(spotlightShadow)
  VOZO_PACKAGE_COLOUR(circleHover)
  VOZO_PACKAGE_COLOUR(coverPlayShadow)
  VOZO_PACKAGE_COLOUR(searchScrim)
  VOZO_PACKAGE_COLOUR(clear)
  VOZO_PACKAGE_COLOUR(emptyDiscRim)
  VOZO_PACKAGE_COLOUR(emptyDiscStart)
  VOZO_PACKAGE_COLOUR(emptyDiscEnd)
  VOZO_PACKAGE_COLOUR(emptySleeveStart)
  VOZO_PACKAGE_COLOUR(emptySleeveEnd)
  VOZO_PACKAGE_COLOUR(menuTitleHover)
  VOZO_PACKAGE_COLOUR(menuText)
  VOZO_PACKAGE_COLOUR(menuSurface)
  VOZO_PACKAGE_COLOUR(menuBorder)
  VOZO_PACKAGE_COLOUR(menuRule)
  VOZO_PACKAGE_COLOUR(menuHighlight)
  VOZO_PACKAGE_COLOUR(menuHighlightText)
  VOZO_PACKAGE_COLOUR(menuShortcut)
  VOZO_PACKAGE_COLOUR(windowClose)
  VOZO_PACKAGE_COLOUR(windowMinimize)
  VOZO_PACKAGE_COLOUR(windowZoom)
  VOZO_PACKAGE_COLOUR(nowPlayingGround)
  VOZO_PACKAGE_COLOUR(qualityGold)
  VOZO_PACKAGE_COLOUR(darkTextBright)
  VOZO_PACKAGE_COLOUR(darkTextStrong)
  VOZO_PACKAGE_COLOUR(darkText)
  VOZO_PACKAGE_COLOUR(likeGlyph)
  VOZO_PACKAGE_COLOUR(darkTextSoft)
  VOZO_PACKAGE_COLOUR(darkTextMuted)
  VOZO_PACKAGE_COLOUR(darkTextFaint)
  VOZO_PACKAGE_COLOUR(darkTextDim)
  VOZO_PACKAGE_COLOUR(darkTextQuiet)
  VOZO_PACKAGE_COLOUR(darkTextHint)
  VOZO_PACKAGE_COLOUR(darkTextGhost)
  VOZO_PACKAGE_COLOUR(darkFillFaint)
  VOZO_PACKAGE_COLOUR(darkHover)
  VOZO_PACKAGE_COLOUR(darkFill)
  VOZO_PACKAGE_COLOUR(darkHoverStrong)
  VOZO_PACKAGE_COLOUR(darkFillStrong)
  VOZO_PACKAGE_COLOUR(darkSelected)
  VOZO_PACKAGE_COLOUR(darkTrack)
  VOZO_PACKAGE_COLOUR(darkFillBright)
  VOZO_PACKAGE_COLOUR(popupShadow)
  VOZO_PACKAGE_COLOUR(tileGlow)
  VOZO_PACKAGE_COLOUR(tileShade)
  VOZO_PACKAGE_COLOUR(coverGlow)
  VOZO_PACKAGE_COLOUR(barGlyph)
  VOZO_PACKAGE_COLOUR(barGlyphSoft)
  VOZO_PACKAGE_COLOUR(barGlyphOff)
  VOZO_PACKAGE_COLOUR(barGlyphDisabled)
  VOZO_PACKAGE_COLOUR(barSubtext)
  VOZO_PACKAGE_COLOUR(barError)
  VOZO_PACKAGE_COLOUR(waveformTip)
  VOZO_PACKAGE_COLOUR(waveformTipText)
  VOZO_PACKAGE_COLOUR(darkTextActive)
  VOZO_PACKAGE_COLOUR(chipInk)
  VOZO_PACKAGE_COLOUR(deckTitle)
  VOZO_PACKAGE_COLOUR(deckSubtitle)
  VOZO_PACKAGE_COLOUR(darkGlyph)
  VOZO_PACKAGE_COLOUR(darkTextBody)
  VOZO_PACKAGE_COLOUR(darkTextSecondary)
  VOZO_PACKAGE_COLOUR(darkTextLabel)
  VOZO_PACKAGE_COLOUR(darkTextAside)
  VOZO_PACKAGE_COLOUR(darkTextTag)
  VOZO_PACKAGE_COLOUR(darkGlyphIdle)
  VOZO_PACKAGE_COLOUR(darkTextNote)
  VOZO_PACKAGE_COLOUR(darkGlyphFaint)
  VOZO_PACKAGE_COLOUR(darkTextError)
  VOZO_PACKAGE_COLOUR(whiteClear)
  VOZO_PACKAGE_COLOUR(pickHover)
  VOZO_PACKAGE_COLOUR(glassFaint)
  VOZO_PACKAGE_COLOUR(glass)
  VOZO_PACKAGE_COLOUR(glassEdge)
  VOZO_PACKAGE_COLOUR(glassRaised)
  VOZO_PACKAGE_COLOUR(glassStroke)
  VOZO_PACKAGE_COLOUR(glassStrong)
  VOZO_PACKAGE_COLOUR(glassHover)
  VOZO_PACKAGE_COLOUR(glassHoverStrong)
  VOZO_PACKAGE_COLOUR(white)
  VOZO_PACKAGE_COLOUR(dailyText)
  VOZO_PACKAGE_COLOUR(dailyDate)
  VOZO_PACKAGE_COLOUR(dailyPickLinks)
  VOZO_PACKAGE_COLOUR(dailyPickIndex)
  VOZO_PACKAGE_COLOUR(sleeveEdge)
  VOZO_PACKAGE_COLOUR(sleeveShine)
  VOZO_PACKAGE_COLOUR(sleeveShade)
  VOZO_PACKAGE_COLOUR(coverShadow)
  VOZO_PACKAGE_COLOUR(recordShadow)
  VOZO_PACKAGE_COLOUR(playShadow)
  VOZO_PACKAGE_COLOUR(canvasShadeMid)
  VOZO_PACKAGE_COLOUR(inkClear)
  VOZO_PACKAGE_COLOUR(linkShadeTop)
  VOZO_PACKAGE_COLOUR(linkShadeMid)
  VOZO_PACKAGE_COLOUR(linkShadeBottom)
  VOZO_PACKAGE_COLOUR(panelShadeMid)
  VOZO_PACKAGE_COLOUR(panelShadeBottom)
  VOZO_PACKAGE_COLOUR(expandShadeMid)
  VOZO_PACKAGE_COLOUR(expandShadeBottom)
  VOZO_PACKAGE_COLOUR(lightButtonHover)
  VOZO_PACKAGE_COLOUR(lightButtonInk)
  VOZO_PACKAGE_COLOUR(heroInk)
  VOZO_PACKAGE_COLOUR(modelButtonInk)
  VOZO_PACKAGE_COLOUR(darkPill)
  VOZO_PACKAGE_COLOUR(radioCard)
  VOZO_PACKAGE_COLOUR(radioCardStart)
  VOZO_PACKAGE_COLOUR(radioCardEnd)
  VOZO_PACKAGE_COLOUR(radioShadeStart)
  VOZO_PACKAGE_COLOUR(radioShadeEnd)
  VOZO_PACKAGE_COLOUR(retroTint)
  VOZO_PACKAGE_COLOUR(retroLabelInk)
  VOZO_PACKAGE_COLOUR(retroLabelInkSoft)
  VOZO_PACKAGE_COLOUR(retroBadgeInk)
  VOZO_PACKAGE_COLOUR(stageGlow)
  VOZO_PACKAGE_COLOUR(windowButtonOff)
#undef VOZO_PACKAGE_COLOUR

 Q_SIGNALS:
  // Shared by all the properties above, because the appearance changes every colour together. One
  // emission makes each binding that reads any of them run again.
  void changed();

 private:
  // Which side the getters resolve to. It starts as light, like Kit's own dark_, so Kit and its
  // palette agree before the first setDark().
  bool dark_ = false;
};

// The type scale for QML: each text size the views use, in pixels, by what
// it sets (Kit.type.body). A size with a half pixel goes to font.pointSize
// times 0.75, pixel sizes being whole.
class TypeScale : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the type scale belongs to Kit")
  Q_PROPERTY(qreal badge READ badge CONSTANT)
  Q_PROPERTY(qreal tag READ tag CONSTANT)
  Q_PROPERTY(qreal tip READ tip CONSTANT)
  Q_PROPERTY(qreal caption READ caption CONSTANT)
  Q_PROPERTY(qreal meta READ meta CONSTANT)
  Q_PROPERTY(qreal small READ small CONSTANT)
  Q_PROPERTY(qreal label READ label CONSTANT)
  Q_PROPERTY(qreal body READ body CONSTANT)
  Q_PROPERTY(qreal songTitle READ songTitle CONSTANT)
  Q_PROPERTY(qreal bodyLarge READ bodyLarge CONSTANT)
  Q_PROPERTY(qreal songTitleLarge READ songTitleLarge CONSTANT)
  Q_PROPERTY(qreal lead READ lead CONSTANT)
  Q_PROPERTY(qreal leadLarge READ leadLarge CONSTANT)
  Q_PROPERTY(qreal subtitle READ subtitle CONSTANT)
  Q_PROPERTY(qreal subheading READ subheading CONSTANT)
  Q_PROPERTY(qreal section READ section CONSTANT)
  Q_PROPERTY(qreal sectionLarge READ sectionLarge CONSTANT)
  Q_PROPERTY(qreal heading READ heading CONSTANT)
  Q_PROPERTY(qreal headline READ headline CONSTANT)
  Q_PROPERTY(qreal display READ display CONSTANT)
  Q_PROPERTY(qreal title READ title CONSTANT)
  Q_PROPERTY(qreal hero READ hero CONSTANT)
  Q_PROPERTY(qreal banner READ banner CONSTANT)
  Q_PROPERTY(qreal numeral READ numeral CONSTANT)

 public:
  // Holds no state of its own: the sizes live in the shared tables. The properties are CONSTANT,
  // so QML reads them without listening for changes, and a size altered in the tables while the
  // program runs would not reach bindings already evaluated.
  explicit TypeScale(QObject* parent = nullptr) : QObject(parent) {}
  // Each getter forwards to the table member of the same name, so renaming a size means changing
  // the table, the getter, the property and the views that use it. The values may be fractional,
  // hence qreal: a size of 12.5 pixels would go to font.pointSize as 12.5 × 0.75 = 9.375.
  qreal badge() const { return packageTables().type.badge; }
  qreal tag() const { return packageTables().type.tag; }
  qreal tip() const { return packageTables().type.tip; }
  qreal caption() const { return packageTables().type.caption; }
  qreal meta() const { return packageTables().type.meta; }
  qreal small() const { return packageTables().type.small; }
  qreal label() const { return packageTables().type.label; }
  qreal body() const { return packageTables().type.body; }
  qreal songTitle() const { return packageTables().type.songTitle; }
  qreal bodyLarge() const { return packageTables().type.bodyLarge; }
  qreal songTitleLarge() const { return packageTables().type.songTitleLarge; }
  qreal lead() const { return packageTables().type.lead; }
  qreal leadLarge() const { return packageTables().type.leadLarge; }
  qreal subtitle() const { return packageTables().type.subtitle; }
  qreal subheading() const { return packageTables().type.subheading; }
  qreal section() const { return packageTables().type.section; }
  qreal sectionLarge() const { return packageTables().type.sectionLarge; }
  qreal heading() const { return packageTables().type.heading; }
  qreal headline() const { return packageTables().type.headline; }
  qreal display() const { return packageTables().type.display; }
  qreal title() const { return packageTables().type.title; }
  qreal hero() const { return packageTables().type.hero; }
  qreal banner() const { return packageTables().type.banner; }
  qreal numeral() const { return packageTables().type.numeral; }
};

// One object serves both C++ and QML: C++ reaches it through instance(), the QML engine through
// create(), and both get the same state. It owns two palettes, one that follows the appearance and
// one fixed to dark, together with the type scale. Application code changes the switches with the
// setters, the setters signal, and bindings and C++ listeners such as DashPainter and
// IconMotionPlayer react. The lookups by name are static or take the appearance as an argument, so
// they can be asked for either side at any time.
class Kit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  // The language the texts are in. Views pass it to T and TC: a binding
  // depends only on what it reads, so a text that reads it follows a change
  // of language made while the view stays built.
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)
  Q_PROPERTY(vozo::app::kit::Pal* pal READ pal CONSTANT)
  // The palette of the dark appearance, whatever the current one: for what
  // stays dark over a light window (the caption strip over now playing).
  Q_PROPERTY(vozo::app::kit::Pal* darkPal READ darkPal CONSTANT)
  Q_PROPERTY(vozo::app::kit::TypeScale* type READ type CONSTANT)
  Q_PROPERTY(QColor accentHover READ accentHover NOTIFY darkChanged)
  Q_PROPERTY(QColor accentPressed READ accentPressed NOTIFY darkChanged)
  // The stock controls' theme for the appearance, by palette role
  // ("highlight", "window", …); ThemeRoot hands it to the controls inside it.
  Q_PROPERTY(QVariantMap theme READ themeRoles NOTIFY darkChanged)

 public:
  // The one instance, shared by QML and C++; made on first use.
  static Kit* instance();
  // The QML engine looks for a static method with this name and these parameters when it needs the
  // singleton, and calls it instead of constructing one. It returns instance() marked as owned by
  // C++, so an engine that shuts down leaves the object alone.
  static Kit* create(QQmlEngine*, QJSEngine*);

  // A binding that passes this to colour(), pillHover() or stopColour() runs again on darkChanged.
  bool dark() const { return dark_; }
  // Does nothing when the value is unchanged. Otherwise it stores the value, switches pal_ and
  // then emits darkChanged, in that order; darkPal_ is not touched. The palette's changed() signal
  // is thus sent before darkChanged.
  void setDark(bool dark);
  // Code that starts an animation has to ask this at the start, as IconMotionPlayer::trigger()
  // does; the signal alone serves only to stop what is already playing.
  bool reduceMotion() const { return reduceMotion_; }
  // Emits only on a real change. An icon in motion hears the signal and jumps back to its still
  // picture when the preference turns on.
  void setReduceMotion(bool reduce);
  // Asked from the translation module on each call and not stored here. A change made without
  // going through setLanguage() would show in the value but would not notify any binding.
  QString language() const;
  // Sets the texts' language (a code the tables know) and tells the views.
  void setLanguage(const std::string& code);
  // The address of a member, so the pointer stays the same for life and the property can be
  // CONSTANT. A binding on Kit.pal.text follows the appearance through the palette's own changed()
  // signal, not through a signal of Kit.
  Pal* pal() { return &pal_; }
  // Switched to dark in the constructor and left there, so its colours stay the same when the
  // window turns light or dark.
  Pal* darkPal() { return &darkPal_; }
  // Also the address of a member; nothing behind it depends on the appearance.
  TypeScale* type() { return &type_; }
  // Worked out by accentHoverOf() from the light or dark palette of the tables. It is a different
  // source from Kit.pal.accentHover, which is a colour stored in the tables, so the two are not
  // interchangeable.
  QColor accentHover() const;
  // Derived in the same way as accentHover() and from the same palette, so both follow darkChanged
  // together.
  QColor accentPressed() const;
  // The complete QPalette, for C++ callers. The QML property called theme is not read from here
  // but from themeRoles().
  QPalette theme() const;
  // Flattens theme() into a map from role name to colour, because QML reads a map more easily than
  // a QPalette. A role that controls need in QML has to be listed in its table in kit.cpp; one
  // that is not listed is simply absent from the map.
  QVariantMap themeRoles() const;

  // A colour pair by name: a palette field ("subtle"), a package colour
  // ("headerGlass"), "#rrggbb[aa]" or "#light/#dark"; none when unknown.
  static std::optional<lightDark> pairOf(const QString& key);
  // The shared lookup behind stopColour() and stopAt(). The pointer leads into the tables and is
  // not owned by the caller; it is null for an unknown gradient name and for an index below zero
  // or past the last stop.
  static const gradientStop* stopOf(const QString& gradientName, int index);

  // The appearance is an argument so that a binding reads `Kit.dark` and
  // follows it.
  Q_INVOKABLE QColor colour(const QString& key, bool dark) const;
  // Takes the fill in any form that pairOf() reads. The hover colour is worked out for the
  // light/dark pair first and then resolved, so each side gets a hover that belongs to its own
  // fill. An unknown fill gives an invalid colour.
  Q_INVOKABLE QColor pillHover(const QString& fill, bool dark) const;
  // Stop `index` of a package gradient ("collectionFade"): its colour for
  // the appearance and its place.
  Q_INVOKABLE QColor stopColour(const QString& gradientName, int index, bool dark) const;
  // The place is the same in both appearances, so there is no dark argument. A missing stop gives
  // 0, which is also a valid place for a first stop; stopColour() tells the two apart, as it
  // returns an invalid colour for a missing one.
  Q_INVOKABLE qreal stopAt(const QString& gradientName, int index) const;
  // The seconds go on as a floating-point duration, so a fraction is not cut off here; rounding is
  // left to the free function that formats the text.
  Q_INVOKABLE QString clock(double seconds) const;
  // A playlist record's subtitle (trackCount, owner): see playlistLine.
  Q_INVOKABLE QString playlistLine(const QVariantMap& playlist) const;
  // The time is an argument and the clock is not read here, so a view that stays open has to pass
  // a new time for the text to change.
  Q_INVOKABLE QString greeting(const QDateTime& t) const;
  // The song list's padding (left, right, top, bottom) and whether its album
  // column fits, for the list and its placeholder alike.
  Q_INVOKABLE QVariantMap trackListPadding(bool glass, double width, double top, double bottom) const;
  Q_INVOKABLE bool albumColumn(double width, bool glass, bool albumPage) const;
  // The placeholder lines' percent widths.
  Q_INVOKABLE int boneWidth(int i) const;
  // A user-visible text in the current language.
  Q_INVOKABLE QString T(const QString& text) const;
  // The same, from a binding that passes `language` to follow its changes.
  Q_INVOKABLE QString T(const QString& text, const QString& language) const;
  // The text as translated under a context ("Save" of "library").
  Q_INVOKABLE QString TC(const QString& text, const QString& context) const;
  // The third argument only ties the binding to the language and is otherwise ignored. Mind the
  // overloads with two arguments: the second one is the language for T() but the context for TC(),
  // so a language passed to TC() in second place would be looked up as a context.
  Q_INVOKABLE QString TC(const QString& text, const QString& context, const QString& language) const;

 Q_SIGNALS:
  // Tells of every value on Kit that depends on the appearance: dark, both accent colours and the
  // theme map. It is also the signal for C++ painters that resolve a colour while painting and
  // need to be asked to repaint, as DashPainter does.
  void darkChanged();
  // Sent when the preference turns on and when it turns off, so a listener has to read
  // reduceMotion() to know which.
  void reduceMotionChanged();
  // Sent on each setLanguage() call, even when the code is the one already in use. Only texts
  // whose binding reads language are translated again.
  void languageChanged();

 private:
  // Private, so that instance() is the only way to come by a Kit from outside and no second object
  // with its own switches can arise. It also turns darkPal_ dark, which has to happen before
  // anyone reads that palette.
  Kit();
  // Kept equal to the flag inside pal_: both start as false, and setDark() changes them together.
  // Writing it anywhere else would leave the palette on the other side.
  bool dark_ = false;
  // Off until the application sets it, so motions play by default.
  bool reduceMotion_ = false;
  // Held by value, so the pointer that pal() hands to QML is valid for as long as Kit is.
  Pal pal_;
  // The same class with its flag fixed to true, so it gives the dark side of the same tables and
  // needs no colours of its own.
  Pal darkPal_;
  // Without state; it exists as an object so that QML can write Kit.type.body.
  TypeScale type_;
};

// The application's typefaces: Inter for text (Chinese falls back to the
// system's CJK sans), and the fonts other systems name mapped to installed
// ones. Call once, after the application object exists.
void useFonts();

}  // namespace vozo::app::kit
