// The plug-in detail dialog's state and facts: what it shows (an installed
// source by id, or a private copy of a registry entry), whether it is open,
// and what its two columns read of the source: origin, version, status,
// account, features, permissions and the local library's folders. Owned by
// the App, reached from QML as `App.pluginDetail`. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "plugin/registry.h"

namespace vozo::app {

class App;
class Library;

// What the dialog shows: at most one of the two is set; both empty shows
// nothing.
struct detailKey {
  std::string libID;
  std::string entryID;
  friend bool operator==(const detailKey&, const detailKey&) = default;
};

// The features a source can offer, in the order the grid shows them.
struct feature {
  const char* cap;
  const char* label;
};
inline constexpr feature kFeatures[] = {{"search", "Search"},     {"stream", "Playback"},   {"home", "Home"},
                                        {"lyrics", "Lyrics"},     {"playlists", "Playlists"}, {"shows", "Podcasts"},
                                        {"stations", "Stations"}, {"signIn", "Sign In"},    {"comments", "Comments"}};

// The origin word of an installed source: "Built-in", "GitHub", "Official
// Registry" or "From this computer".
std::string originWordOf(const Library* lib, bool local);

class PluginDetail : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The dialog is shown while true; the dialog's own dismissal sets it false.
  Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
  // Bumped each time the dialog is opened on something.
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)
  // The key shown, recomputed on rev and on every change of the sources.
  Q_PROPERTY(QString keyLib READ keyLib NOTIFY keyChanged)
  Q_PROPERTY(QString keyEntry READ keyEntry NOTIFY keyChanged)
  // The installed library of the key, or null.
  Q_PROPERTY(vozo::app::Library* library READ library NOTIFY keyChanged)
  // The registry entry of the key as texts, or empty.
  Q_PROPERTY(QVariantMap listing READ listingMap NOTIFY keyChanged)

 public:
  explicit PluginDetail(App& app);

  bool open() const { return open_; }
  void setOpen(bool on);
  int rev() const { return rev_; }
  const detailKey& key() const { return key_; }
  // The id of the library last opened on, shown or not.
  const std::string& target() const { return libID_; }
  QString keyLib() const { return QString::fromStdString(key_.libID); }
  QString keyEntry() const { return QString::fromStdString(key_.entryID); }
  Library* library() const;
  QVariantMap listingMap() const;

  Q_INVOKABLE void openPluginDetail(vozo::app::Library* lib);
  void openListingDetail(const plugin::RegistryEntry& entry);
  // The listing of that id in the page's registry index.
  Q_INVOKABLE void openListing(const QString& id);
  Q_INVOKABLE void closePluginDetail();

  // An installed source's facts.
  Q_INVOKABLE bool isLocal(vozo::app::Library* lib) const;
  Q_INVOKABLE bool isPlugin(vozo::app::Library* lib) const;
  Q_INVOKABLE QString originWord(vozo::app::Library* lib) const;
  Q_INVOKABLE QString originLabel(vozo::app::Library* lib) const;
  Q_INVOKABLE QString originLink(vozo::app::Library* lib) const;
  // "Version" fact's value, or empty for no row; "Built-in" for the local
  // library without a version.
  Q_INVOKABLE QString versionText(vozo::app::Library* lib) const;
  // 0 in use, 1 installed, 2 disabled.
  Q_INVOKABLE int status(vozo::app::Library* lib) const;
  Q_INVOKABLE QString statusText(vozo::app::Library* lib) const;
  // Whether the Account fact shows, and its text.
  Q_INVOKABLE bool hasAccountFact(vozo::app::Library* lib) const;
  Q_INVOKABLE QString accountText(vozo::app::Library* lib) const;
  // "signIn" when the Sign In button shows, else empty.
  Q_INVOKABLE QString accountAction(vozo::app::Library* lib) const;
  Q_INVOKABLE QString primaryLabel(vozo::app::Library* lib) const;
  Q_INVOKABLE void primary(vozo::app::Library* lib);
  Q_INVOKABLE void signIn(vozo::app::Library* lib);
  Q_INVOKABLE bool canCheck(vozo::app::Library* lib) const;
  Q_INVOKABLE bool canRemove(vozo::app::Library* lib) const;
  Q_INVOKABLE void remove(vozo::app::Library* lib);
  Q_INVOKABLE QString description(vozo::app::Library* lib) const;
  // The Features grid's labels, in table order; {cap, label} maps.
  Q_INVOKABLE QVariantList features(vozo::app::Library* lib) const;
  Q_INVOKABLE bool hasPermissions(vozo::app::Library* lib) const;
  // "Can reach …", or empty without hosts.
  Q_INVOKABLE QString networkLine(vozo::app::Library* lib) const;
  // The programs warning, or empty when no program is asked for.
  Q_INVOKABLE QString programsLine(vozo::app::Library* lib) const;
  Q_INVOKABLE QString setupLine(vozo::app::Library* lib) const;

  // The local library's folders, in its order, and their actions.
  Q_INVOKABLE QStringList folders() const;
  Q_INVOKABLE void removeFolder(const QString& path);
  Q_INVOKABLE void rescan();

  // Opens a plug-in's link in the browser: only http and https addresses.
  Q_INVOKABLE void openLink(const QString& address) const;
  // The official registry's page.
  Q_INVOKABLE QString registryLink() const;

 Q_SIGNALS:
  void openChanged();
  void revChanged();
  void keyChanged();

 private:
  void rekey();

  App& app_;
  bool open_ = false;
  int rev_ = 0;
  std::string libID_;
  std::optional<plugin::RegistryEntry> listing_;
  detailKey key_;
};

}  // namespace vozo::app
