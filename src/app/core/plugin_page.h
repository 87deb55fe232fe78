// The plug-ins page's state: its two tabs' lists (the installed sources and
// the community registry's index, each filtered by its own search text),
// the registry index with its freshness and its one fetch at a time, and
// the card facts the page draws (status words, origins, version labels,
// letter tiles). Also what the rest of the window asks of the page: the
// plug-in it points out. Owned
// by the App, reached from QML as `App.pluginPage`.
//
// Threads: UI thread only; the registry fetch runs on a worker task and
// comes back by post.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/kit/keyed_list.h"
#include "music/music.h"
#include "music/result.h"
#include "plugin/registry.h"

namespace vozo::app {

class App;
class Library;

// A version as cards and the detail show it: "v" put in front unless the
// text starts with a lower-case "v"; empty stays empty.
std::string versionLabel(std::string_view version);
// The letter tile's hue in degrees: the 32-bit FNV-1a hash of the id's
// bytes, modulo 360.
int monogramHue(std::string_view id);
// The letter tile's letter: the trimmed name's first character in upper
// case, or "?" for a blank name.
QString monogramLetter(const QString& name);
// The letter tile's gradient, top then bottom: Oklch(0.66, 0.12, hue) to
// Oklch(0.52, 0.14, hue + 20), in sRGB.
std::pair<QColor, QColor> monogramStops(int hue);
// The address of a GitHub owner's avatar image. Replaceable by tests.
extern std::function<std::string(std::string_view owner)> githubAvatarURL;
// A source's icon address: the plug-in's own icon file, else its
// repository owner's avatar, else empty (always for the local library).
std::string pluginIcon(const Library* lib);
// The shown label of a registry category.
std::string categoryLabel(std::string_view category);
// The one-line hint of a source that needs setting up: its reason, else the
// declared settings left empty, else its name.
std::string setupNotice(const Library* lib, const music::Info& info);

class PluginPage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The id of the plug-in the page points out; empty for none.
  Q_PROPERTY(QString marked READ marked NOTIFY markedChanged)
  // The tabs' search texts and the chosen registry category; they live as
  // long as the application.
  Q_PROPERTY(QString installedQuery READ installedQuery WRITE setInstalledQuery NOTIFY installedQueryChanged)
  Q_PROPERTY(QString communityQuery READ communityQuery WRITE setCommunityQuery NOTIFY communityQueryChanged)
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
  // The Installed tab's cards (role item: {lib}), keyed by library record,
  // and the Community tab's (role item: the entry's texts), keyed by id.
  Q_PROPERTY(vozo::app::kit::KeyedList* installed READ installed CONSTANT)
  Q_PROPERTY(vozo::app::kit::KeyedList* listings READ listings CONSTANT)
  // The tabs' counts: the Community one is empty until an index loaded.
  Q_PROPERTY(QString installedCount READ installedCount NOTIFY libsRevChanged)
  Q_PROPERTY(QString communityCount READ communityCount NOTIFY communityRevChanged)
  // The registry listing's state.
  Q_PROPERTY(bool loading READ loading NOTIFY communityRevChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY communityRevChanged)
  Q_PROPERTY(bool hasIndex READ hasIndex NOTIFY communityRevChanged)
  Q_PROPERTY(int indexSize READ indexSize NOTIFY communityRevChanged)
  Q_PROPERTY(int communityRev READ communityRev NOTIFY communityRevChanged)
  // Moves whenever sources, settings or the local library change; the
  // cards' facts read it.
  Q_PROPERTY(int libsRev READ libsRev NOTIFY libsRevChanged)
  // The local card's line and folder count.
  Q_PROPERTY(QString localText READ localText NOTIFY libsRevChanged)
  Q_PROPERTY(int folderCount READ folderCount NOTIFY libsRevChanged)

 public:
  explicit PluginPage(App& app);

  QString marked() const { return QString::fromStdString(marked_); }
  void setMarked(std::string id);
  // Whether the route shown is the Community tab.
  Q_INVOKABLE bool communityShown() const;

  QString installedQuery() const { return installedQuery_; }
  void setInstalledQuery(const QString& q);
  QString communityQuery() const { return communityQuery_; }
  void setCommunityQuery(const QString& q);
  QString category() const { return category_; }
  void setCategory(const QString& c);
  kit::KeyedList* installed() const { return installed_; }
  kit::KeyedList* listings() const { return listings_; }
  QString installedCount() const;
  QString communityCount() const;
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool hasIndex() const { return index_ != nullptr; }
  int indexSize() const { return index_ ? static_cast<int>(index_->Plugins.size()) : 0; }
  int communityRev() const { return communityRev_; }
  int libsRev() const { return libsRev_; }
  // A source's state changed in place (a setting kept, a grant): the views
  // that read libsRev look again.
  void bumpLibs();
  const plugin::Registry* index() const { return index_.get(); }

  // The registry fetch, for tests to replace; runs on a worker task.
  void setFetchRegistry(std::function<Result<plugin::Registry>()> fetch) { fetchRegistry_ = std::move(fetch); }
  // Fetches the index unless the last load that gave entries is younger
  // than an hour.
  void loadCommunity();
  // Fetches the index now, unless a fetch runs.
  Q_INVOKABLE void refreshCommunity();
  // Shows the Community tab, or the Installed one: the route's id changes
  // in place, with no history entry, and the pointed-out card is let go.
  Q_INVOKABLE void chooseTab(bool community);

  // A card's facts.
  Q_INVOKABLE bool isLocal(vozo::app::Library* lib) const;
  Q_INVOKABLE bool enabled(vozo::app::Library* lib) const;
  // Off while lib is the only enabled source.
  Q_INVOKABLE bool canSwitch(vozo::app::Library* lib) const;
  Q_INVOKABLE void setEnabled(vozo::app::Library* lib, bool on);
  // 0 off, 1 signed in, 2 signed out, 3 installed.
  Q_INVOKABLE int status(vozo::app::Library* lib) const;
  // Asks an enabled source that can report an account for it, once.
  Q_INVOKABLE void watchAccount(vozo::app::Library* lib);
  Q_INVOKABLE QString accountName(vozo::app::Library* lib) const;
  // "GitHub" or "From this computer"; the origin's label and address.
  Q_INVOKABLE QString originWord(vozo::app::Library* lib);
  Q_INVOKABLE QString originLabel(vozo::app::Library* lib);
  Q_INVOKABLE QString originLink(vozo::app::Library* lib);
  Q_INVOKABLE QString description(vozo::app::Library* lib);
  Q_INVOKABLE QString version(vozo::app::Library* lib) const;
  // The setup hint while lib is enabled and needs setting up, else empty.
  Q_INVOKABLE QString setupHint(vozo::app::Library* lib) const;
  // It asks for permissions or declares a setting.
  Q_INVOKABLE bool configurable(vozo::app::Library* lib) const;
  Q_INVOKABLE QString iconAddress(vozo::app::Library* lib) const;
  // The local card's line and folder count.
  QString localText() const;
  int folderCount() const;
  // The index of the installed card of id, or -1.
  Q_INVOKABLE int installedIndexOf(const QString& id) const;
  // True once, when id is the marked card still to be scrolled into view.
  Q_INVOKABLE bool takeReveal(const QString& id);

  // Letter tiles.
  Q_INVOKABLE QString letter(const QString& name) const { return monogramLetter(name); }
  Q_INVOKABLE QColor tileTop(const QString& id) const;
  Q_INVOKABLE QColor tileBottom(const QString& id) const;
  Q_INVOKABLE QString categoryText(const QString& category) const;

  // A registry entry's controls, by id.
  // 0 not installed, 1 installed, 2 a newer version listed.
  Q_INVOKABLE int entryStatus(const QString& id) const;
  Q_INVOKABLE bool entryBusy(const QString& id) const;
  Q_INVOKABLE QString entryCaption(const QString& id) const;
  Q_INVOKABLE bool entryInstalled(const QString& id) const;
  Q_INVOKABLE bool entryRemovable(const QString& id) const;
  Q_INVOKABLE QString entryError(const QString& id) const;
  Q_INVOKABLE void installEntry(const QString& id);
  // Asks first, then removes the installed plug-in of that id.
  Q_INVOKABLE void removeEntry(const QString& id);

 Q_SIGNALS:
  void markedChanged();
  void installedQueryChanged();
  void communityQueryChanged();
  void categoryChanged();
  void communityRevChanged();
  void libsRevChanged();

 private:
  std::function<Result<plugin::Registry>()> fetchRegistry_ = plugin::FetchRegistry;
  struct origin {
    std::string word, label, link;
  };
  const origin& originOf(Library* lib);
  const plugin::RegistryEntry* entryOf(const QString& id) const;
  Library* libOfAll(const std::string& id) const;
  void sourcesMoved();
  void refilterInstalled();
  void refilterListings();
  void bumpCommunity();

  App& app_;
  std::string marked_;
  QString installedQuery_, communityQuery_, category_;
  kit::KeyedList* installed_;
  kit::KeyedList* listings_;
  // The last index that loaded; a failed fetch keeps it.
  std::shared_ptr<const plugin::Registry> index_;
  // The index's rows, made once per index: a keystroke copies the ones that
  // match, and a kept row compares equal to the one shown by its shared data.
  std::vector<kit::KeyedList::entry> rows_;
  // When the last load that gave entries ended; zero after a failed or
  // empty one, and before any.
  std::chrono::steady_clock::time_point at_{};
  bool loading_ = false;
  bool failed_ = false;
  int communityRev_ = 0;
  int libsRev_ = 0;
  // Origins read from disk once per record, until sources change.
  std::map<const Library*, origin> origins_;
};

}  // namespace vozo::app
