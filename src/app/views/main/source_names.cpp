/*
 * Works out the source name and subtitle shown in the header. A name is sought in a fixed order:
 * the local library's, the table by id, an English alias of the source's own name, and then the
 * own name if it is Latin or else words made from the id. The subtitle is that name, with a song
 * count added for a local library that has songs.
 */
#include "app/views/main/source_names.h"

#include <QChar>
#include <QString>

#include <array>
#include <utility>

#include "app/core/library.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/format.h"
#include "plugin/plugin.h"

namespace vozo::app {

namespace {

// Keys are in lower case because the lookup lowers the id before comparing; a key with a capital
// would not match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kNames = {{
    {"netease", "NetEase Cloud Music"},
    {"vozo-netease", "NetEase Cloud Music"},
    {"netease-cloud-music", "NetEase Cloud Music"},
    {"ncm", "NetEase Cloud Music"},
    {"qq", "QQ Music"},
    {"qqmusic", "QQ Music"},
    {"qq-music", "QQ Music"},
    {"vozo-qq", "QQ Music"},
    {"kugou", "KuGou Music"},
    {"vozo-kugou", "KuGou Music"},
    {"kuwo", "KuWo Music"},
    {"vozo-kuwo", "KuWo Music"},
    {"bilibili", "Bilibili"},
    {"bili", "Bilibili"},
    {"vozo-bilibili", "Bilibili"},
    {"migu", "Migu Music"},
    {"vozo-migu", "Migu Music"},
    {"apple", "Apple Music"},
    {"apple-music", "Apple Music"},
    {"vozo-apple", "Apple Music"},
    {"spotify", "Spotify"},
    {"vozo-spotify", "Spotify"},
    {"youtube", "YouTube Music"},
    {"youtube-music", "YouTube Music"},
    {"ytmusic", "YouTube Music"},
    {"vozo-youtube", "YouTube Music"},
    {"tidal", "TIDAL"},
    {"vozo-tidal", "TIDAL"},
    {"qobuz", "Qobuz"},
    {"vozo-qobuz", "Qobuz"},
    {"soundcloud", "SoundCloud"},
    {"vozo-soundcloud", "SoundCloud"},
    {"navidrome", "Navidrome"},
    {"vozo-navidrome", "Navidrome"},
    {"subsonic", "Subsonic"},
    {"vozo-subsonic", "Subsonic"},
    {"jellyfin", "Jellyfin"},
    {"vozo-jellyfin", "Jellyfin"},
    {"plex", "Plex"},
    {"vozo-plex", "Plex"},
    {"douban", "Douban FM"},
    {"xiami", "Xiami Music"},
}};

// Passes the length along, since a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Symbols are left out on purpose of the test: a middle dot counts as punctuation, a trademark
// sign does not.
bool isPunctuation(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
      return true;
    default:
      return false;
  }
}

std::string trimmed(const std::string& s) { return qs(s).trimmed().toStdString(); }

}  // namespace

std::string tableSourceName(std::string_view id) {
  // Only case is evened out, so "QQMusic" is found as "qqmusic", while an id with spaces around it
  // is not.
  const std::string key = qs(id).toLower().toStdString();
  for (const auto& [known, name] : kNames) {
    if (known == key) return std::string(name);
  }
  return {};
}

bool isLatinSourceName(std::string_view name) {
  if (name.empty()) return false;
  // Bytes that are not UTF-8 read as U+FFFD, a symbol, so such a name is not Latin.
  for (char32_t c : qs(name).toUcs4()) {
    // ASCII passes whole, digits and symbols included, so "Radio 24+" is Latin; beyond it a letter
    // must be of the Latin script, and one other character fails the name.
    if (c < 0x80 || QChar::script(c) == QChar::Script_Latin || isPunctuation(c) || QChar::isSpace(c)) continue;
    return false;
  }
  return true;
}

std::string humanizeSourceID(std::string_view id) {
  QString s = qs(id).trimmed();
  for (QLatin1StringView prefix : {QLatin1StringView("vozo-"), QLatin1StringView("plugin-")}) {
    // Each prefix is tried once, in this order: "vozo-plugin-jazz" loses both, but
    // "plugin-vozo-jazz" loses only the second and gives "Vozo Jazz".
    if (s.startsWith(prefix)) s.remove(0, prefix.size());
  }
  QStringList words;
  QList<char32_t> word;
  auto flush = [&] {
    // Separators in a row or at the ends add no empty word: "my--radio_fm" gives "My Radio Fm".
    if (word.isEmpty()) return;
    word[0] = QChar::toUpper(word[0]);
    words.push_back(QString::fromUcs4(word.constData(), word.size()));
    word.clear();
  };
  for (char32_t c : s.toUcs4()) {
    if (c == '-' || c == '.' || c == '_' || QChar::isSpace(c)) flush();
    else word.push_back(c);
  }
  // The last word has no separator after it and would be lost without this call.
  flush();
  return words.join(' ').toStdString();
}

std::string headerSourceName(std::string_view id, std::string_view ownName) {
  if (id == "local") return "Local Music";
  if (std::string name = tableSourceName(id); !name.empty()) return name;
  if (std::string alias = i18n::EnglishSourceAlias(ownName); !alias.empty()) return alias;
  if (!isLatinSourceName(ownName)) {
    // An id made of separators alone yields nothing, and the own name is then used although it is
    // not Latin.
    if (std::string made = humanizeSourceID(id); !made.empty()) return made;
  }
  return std::string(ownName);
}

std::string headerSourceName(Library* lib) {
  if (!lib) return {};
  std::string own;
  // Plug-ins have an English name; the local library does not.
  if (auto* p = dynamic_cast<plugin::Plugin*>(lib->src.get())) own = trimmed(p->EnglishName());
  // Trimming comes before the test, so an English name of blanks also falls back to the general
  // one.
  if (own.empty()) own = trimmed(lib->src->Info().Name);
  return headerSourceName(lib->id, own);
}

std::string sourceSubtitle(const std::string& name, bool local, size_t songs) {
  // The count appears only for a local library with at least one song: "Local Music · 1 song", or
  // "Local Music · 12 songs".
  if (name.empty() || !local || songs == 0) return name;
  return Sprintf("%s · %d %s", name, static_cast<int64_t>(songs), songs == 1 ? "song" : "songs");
}

std::string headerSourceSubtitle(Library* lib, local::Source* localSource) {
  if (!lib) return {};
  // Needs the source object as well as the id, so the track count is not asked of a null pointer.
  const bool local = lib->id == "local" && localSource;
  return sourceSubtitle(headerSourceName(lib), local, local ? localSource->TrackCount() : 0);
}

}  // namespace vozo::app
