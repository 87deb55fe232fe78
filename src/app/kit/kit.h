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

 Q_SIGNALS:
  void changed();

 private:
  bool dark_ = false;
};

class Kit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(vozo::app::kit::Pal* pal READ pal CONSTANT)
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
  Pal* pal() { return &pal_; }
  QColor accentHover() const;
  QColor accentPressed() const;
  QPalette theme() const;
  QVariantMap themeRoles() const;

  // A colour pair by name: a palette field ("subtle"), a package colour
  // ("headerGlass"), "#rrggbb[aa]" or "#light/#dark"; none when unknown.
  static std::optional<lightDark> pairOf(const QString& key);
  static const gradientStop* stopOf(const QString& gradientName, int index);

  Q_INVOKABLE QColor colour(const QString& key) const;
  Q_INVOKABLE QColor pillHover(const QString& fill) const;
  // Stop `index` of a package gradient ("collectionFade"): its colour for
  // the appearance and its place.
  Q_INVOKABLE QColor stopColour(const QString& gradientName, int index) const;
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
  // The text as translated under a context ("Save" of "library").
  Q_INVOKABLE QString TC(const QString& text, const QString& context) const;

 Q_SIGNALS:
  void darkChanged();
  void reduceMotionChanged();

 private:
  Kit();
  bool dark_ = false;
  bool reduceMotion_ = false;
  Pal pal_;
};

// The application's typefaces: Inter for text (Chinese falls back to the
// system's CJK sans), and the fonts other systems name mapped to installed
// ones. Call once, after the application object exists.
void useFonts();

}  // namespace vozo::app::kit
