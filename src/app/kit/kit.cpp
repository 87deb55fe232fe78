/*
 * Keeps the appearance, reduced motion and language in one process-wide object and notifies QML
 * when they change. The setters update the state first and signal afterwards, so a binding that
 * runs on the signal already reads the new values. Colours are looked up by name in the shared
 * tables and resolved to the light or dark side as late as possible. Most of the other methods
 * convert between Qt and standard types around free functions.
 */
#include "app/kit/kit.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>

#include "app/icon/hex_color.h"
#include "app/kit/small_pieces.h"
#include "app/kit/themes.h"
#include "i18n/i18n.h"

namespace vozo::app::kit {

void Pal::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  Q_EMIT changed();
}

// The second palette is switched to dark once here; setDark() on Kit touches only pal_.
Kit::Kit() { darkPal_.setDark(true); }

Kit* Kit::instance() {
  static Kit kit;  // lives as long as the process, like the tables it reads
  return &kit;
}

Kit* Kit::create(QQmlEngine*, QJSEngine*) {
  Kit* kit = instance();
  // The instance is a static, so the QML engine must not take it over and delete it.
  QJSEngine::setObjectOwnership(kit, QJSEngine::CppOwnership);
  return kit;
}

void Kit::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  // The palette switches before darkChanged, so a handler of that signal finds Kit and its palette
  // in the same appearance.
  pal_.setDark(dark);
  Q_EMIT darkChanged();
}

void Kit::setReduceMotion(bool reduce) {
  if (reduceMotion_ == reduce) return;
  reduceMotion_ = reduce;
  Q_EMIT reduceMotionChanged();
}

QPalette Kit::theme() const {
  // Both themes are built on the first call and kept; later calls only choose between them.
  static const std::pair<QPalette, QPalette> themes = appThemes();
  return dark_ ? themes.second : themes.first;
}

QVariantMap Kit::themeRoles() const {
  QPalette p = theme();
  const std::pair<const char*, QPalette::ColorRole> roles[] = {
      {"window", QPalette::Window},       {"windowText", QPalette::WindowText},
      {"base", QPalette::Base},           {"alternateBase", QPalette::AlternateBase},
      {"text", QPalette::Text},           {"button", QPalette::Button},
      {"buttonText", QPalette::ButtonText}, {"placeholderText", QPalette::PlaceholderText},
      {"mid", QPalette::Mid},             {"highlight", QPalette::Highlight},
      {"highlightedText", QPalette::HighlightedText}, {"link", QPalette::Link},
      {"brightText", QPalette::BrightText}, {"toolTipBase", QPalette::ToolTipBase},
      {"toolTipText", QPalette::ToolTipText},
  };
  QVariantMap out;
  // Only the colours of the active group are passed on, not those for disabled or inactive
  // controls.
  for (const auto& [name, role] : roles) out.insert(name, p.color(QPalette::Active, role));
  return out;
}

QColor Kit::accentHover() const {
  return accentHoverOf(dark_ ? packageTables().darkPalette : packageTables().lightPalette);
}

QColor Kit::accentPressed() const {
  return accentPressedOf(dark_ ? packageTables().darkPalette : packageTables().lightPalette);
}

// Tries the palette fields first, then the package colours, then reads the key as hex. A palette
// field therefore wins over a package colour of the same name.
std::optional<lightDark> Kit::pairOf(const QString& key) {
  const tables& t = packageTables();
  std::string k = key.toStdString();
  for (const paletteField& f : paletteFields()) {
    if (k == f.name) return t.themedPalette.*(f.member);
  }
  for (const packageColorField& f : packageColorFields()) {
    if (k == f.name) return t.colors.*(f.member);
  }
  // split() gives at least one part. "#336699" has a single part that serves as both first and
  // last, so both sides are equal; "#ffffff/#000000" gives white for light and black for dark.
  QStringList sides = key.split('/');
  if (sides.size() > 2) return std::nullopt;
  Result<QColor> light = icon::parseHexColor(sides[0].trimmed().toStdString());
  Result<QColor> dark = icon::parseHexColor(sides.back().trimmed().toStdString());
  // One unreadable side makes the whole key unknown; there is no falling back to the other side.
  if (!light || !dark) return std::nullopt;
  return lightDark{*light, *dark};
}

QColor Kit::colour(const QString& key, bool dark) const {
  std::optional<lightDark> pair = pairOf(key);
  // An unknown key gives an invalid QColor, as in pillHover() and stopColour().
  return pair ? pair->resolve(dark) : QColor();
}

const gradientStop* Kit::stopOf(const QString& gradientName, int index) {
  const gradientTable& g = packageTables().gradients;
  const std::pair<const char*, const gradient*> named[] = {{"collectionFade", &g.collectionFade},
                                                            {"headerFade", &g.headerFade}};
  for (const auto& [name, grad] : named) {
    // The index is checked against the named gradient's own number of stops; a wrong name or index
    // ends in null.
    if (gradientName == QLatin1String(name) && index >= 0 && index < static_cast<int>(grad->stops.size())) {
      return &grad->stops[static_cast<size_t>(index)];
    }
  }
  return nullptr;
}

QColor Kit::stopColour(const QString& gradientName, int index, bool dark) const {
  const gradientStop* s = stopOf(gradientName, index);
  return s ? s->colour.resolve(dark) : QColor();
}

qreal Kit::stopAt(const QString& gradientName, int index) const {
  const gradientStop* s = stopOf(gradientName, index);
  return s ? s->at : 0;
}

QColor Kit::pillHover(const QString& fill, bool dark) const {
  std::optional<lightDark> pair = pairOf(fill);
  return pair ? pillHoverColor(*pair).resolve(dark) : QColor();
}

QString Kit::playlistLine(const QVariantMap& playlist) const {
  music::Playlist p;
  // A missing trackCount reads as 0 and a missing owner as empty text.
  p.TrackCount = playlist.value("trackCount").toLongLong();
  p.Owner = playlist.value("owner").toString().toStdString();
  return QString::fromStdString(kit::playlistLine(p));
}

QString Kit::clock(double seconds) const {
  return QString::fromStdString(kit::clock(std::chrono::duration<double>(seconds)));
}

QString Kit::greeting(const QDateTime& t) const { return QString::fromStdString(kit::greeting(t)); }

QString Kit::T(const QString& text) const { return QString::fromStdString(i18n::T(text.toStdString())); }

QString Kit::TC(const QString& text, const QString& context) const {
  return QString::fromStdString(i18n::TC(text.toStdString(), context.toStdString()));
}

// The language argument is not used: reading it in the binding is what makes the binding run
// again.
QString Kit::T(const QString& text, const QString&) const { return T(text); }

QString Kit::TC(const QString& text, const QString& context, const QString&) const { return TC(text, context); }

QString Kit::language() const { return QString::fromUtf8(i18n::Language().data(), i18n::Language().size()); }

void Kit::setLanguage(const std::string& code) {
  // The language changes before the signal, because the bindings it wakes call T() and TC() at
  // once.
  i18n::SetLanguage(code);
  Q_EMIT languageChanged();
}

void useFonts() {
  QFont text(QStringLiteral("Inter"));
  // The hint steers the choice towards a sans-serif face where Inter is not installed.
  text.setStyleHint(QFont::SansSerif);
  QGuiApplication::setFont(text);
  // JetBrains Mono's digits are all one width, so clocks do not jiggle.
  for (const char* mono : {"SF Mono", "Menlo", "monospace"}) {
    // A substitution applies when the family asked for is not available.
    QFont::insertSubstitution(QString::fromLatin1(mono), QStringLiteral("JetBrains Mono"));
  }
  QFont::insertSubstitution(QStringLiteral("Georgia"), QStringLiteral("DejaVu Serif"));
}

}  // namespace vozo::app::kit

#include "moc_kit.cpp"
