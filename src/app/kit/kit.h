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

 public:
  explicit Pal(QObject* parent = nullptr) : QObject(parent) {}
  bool dark() const { return dark_; }
  void setDark(bool dark);

#define VOZO_PAL_COLOUR(field) \
  QColor field() const { return packageTables().themedPalette.field.resolve(dark_); }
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
#undef VOZO_PACKAGE_COLOUR

 Q_SIGNALS:
  void changed();

 private:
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
  Q_PROPERTY(qreal subtitle READ subtitle CONSTANT)
  Q_PROPERTY(qreal section READ section CONSTANT)
  Q_PROPERTY(qreal heading READ heading CONSTANT)
  Q_PROPERTY(qreal headline READ headline CONSTANT)
  Q_PROPERTY(qreal display READ display CONSTANT)
  Q_PROPERTY(qreal title READ title CONSTANT)
  Q_PROPERTY(qreal hero READ hero CONSTANT)
  Q_PROPERTY(qreal banner READ banner CONSTANT)

 public:
  explicit TypeScale(QObject* parent = nullptr) : QObject(parent) {}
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
  qreal subtitle() const { return packageTables().type.subtitle; }
  qreal section() const { return packageTables().type.section; }
  qreal heading() const { return packageTables().type.heading; }
  qreal headline() const { return packageTables().type.headline; }
  qreal display() const { return packageTables().type.display; }
  qreal title() const { return packageTables().type.title; }
  qreal hero() const { return packageTables().type.hero; }
  qreal banner() const { return packageTables().type.banner; }
};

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
  static Kit* create(QQmlEngine*, QJSEngine*);

  bool dark() const { return dark_; }
  void setDark(bool dark);
  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  QString language() const;
  // Sets the texts' language (a code the tables know) and tells the views.
  void setLanguage(const std::string& code);
  Pal* pal() { return &pal_; }
  Pal* darkPal() { return &darkPal_; }
  TypeScale* type() { return &type_; }
  QColor accentHover() const;
  QColor accentPressed() const;
  QPalette theme() const;
  QVariantMap themeRoles() const;

  // A colour pair by name: a palette field ("subtle"), a package colour
  // ("headerGlass"), "#rrggbb[aa]" or "#light/#dark"; none when unknown.
  static std::optional<lightDark> pairOf(const QString& key);
  static const gradientStop* stopOf(const QString& gradientName, int index);

  // The appearance is an argument so that a binding reads `Kit.dark` and
  // follows it.
  Q_INVOKABLE QColor colour(const QString& key, bool dark) const;
  Q_INVOKABLE QColor pillHover(const QString& fill, bool dark) const;
  // Stop `index` of a package gradient ("collectionFade"): its colour for
  // the appearance and its place.
  Q_INVOKABLE QColor stopColour(const QString& gradientName, int index, bool dark) const;
  Q_INVOKABLE qreal stopAt(const QString& gradientName, int index) const;
  Q_INVOKABLE QString clock(double seconds) const;
  // A playlist record's subtitle (trackCount, owner): see playlistLine.
  Q_INVOKABLE QString playlistLine(const QVariantMap& playlist) const;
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
  Q_INVOKABLE QString TC(const QString& text, const QString& context, const QString& language) const;

 Q_SIGNALS:
  void darkChanged();
  void reduceMotionChanged();
  void languageChanged();

 private:
  Kit();
  bool dark_ = false;
  bool reduceMotion_ = false;
  Pal pal_;
  Pal darkPal_;
  TypeScale type_;
};

// The application's typefaces: Inter for text (Chinese falls back to the
// system's CJK sans), and the fonts other systems name mapped to installed
// ones. Call once, after the application object exists.
void useFonts();

}  // namespace vozo::app::kit
