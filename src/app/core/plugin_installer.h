// The plug-in installer: turns a plug-in found on GitHub, on disk or in the
// community registry into a running source, and updates and removes
// installed ones. It owns the install dialog's state (the step shown, the
// fetched plug-in waiting for the user's yes, the error line) and the
// per-plug-in marks that keep two operations on one plug-in apart. Owned
// by the App, reached from QML as `App.pluginInstaller`.
//
// Every decision runs on the UI thread. Downloads, unpacking, installs,
// loads and removals run on the App's worker tasks, which read only what
// they were handed and come back with one post. Nothing downloaded runs
// before the engine checked it (unpacking limits, trial load, registry
// digests) and the user confirmed what it may do.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "music/error.h"
#include "music/result.h"
#include "plugin/install.h"
#include "plugin/manifest.h"
#include "plugin/registry.h"
#include "plugin/release.h"

namespace vozo::plugin {
class Plugin;
}

namespace vozo::app {

class App;
class Library;

// The engine calls the installer makes, each replaceable by tests. All run
// on worker tasks.
struct installerEngine {
  std::function<Result<plugin::Release>(const std::string& repo)> latest;
  std::function<Result<plugin::Pending>(const std::string& repo, const std::filesystem::path& pluginsDir)> fetch;
  std::function<Result<plugin::Pending>(const plugin::Release&, const std::filesystem::path& pluginsDir)> fetchRelease;
  std::function<Result<plugin::Pending>(const std::filesystem::path& path, const std::filesystem::path& pluginsDir)> open;
  std::function<Result<plugin::Pending>(const std::filesystem::path& pluginsDir, const plugin::RegistryEntry&)>
      fetchRegistryPlugin;
  std::function<Error(plugin::Pending&, const std::filesystem::path& pluginsDir, const std::filesystem::path& dataRoot)>
      install;
  std::function<Error(plugin::Pending&, const std::filesystem::path& pluginsDir, const std::filesystem::path& dataRoot,
                      const plugin::Plugin& installed)>
      installRegistryUpdate;
  std::function<Result<std::shared_ptr<plugin::Plugin>>(const std::filesystem::path& dir,
                                                        const std::filesystem::path& dataRoot)>
      load;
  // Moves a removed plug-in's folder to the Trash; an error means it did not.
  std::function<Error(const std::filesystem::path&)> trash;
  // The wall clock of the daily check.
  std::function<std::chrono::system_clock::time_point()> now;
  // Runs the next daily check after the delay; none for the installer's
  // own timer.
  std::function<void(std::chrono::milliseconds, std::function<void()>)> later;

  // The real engine.
  static installerEngine real();
};

// Asks the user for a plug-in folder (folder) or zip archive, and calls
// `chosen` on the UI thread with the path when one was picked; nothing
// happens otherwise. Replaceable by tests.
extern std::function<void(App&, bool folder, std::function<void(const std::string& path)> chosen)> choosePluginPath;
// Asks whether to remove the plug-in called `name` and calls `remove` on the
// UI thread only when the user chose Remove. Replaceable by tests.
extern std::function<void(App&, const std::string& name, std::function<void()> remove)> confirmRemove;

// The web address repositories' pages start with.
inline constexpr std::string_view kGitHubWeb = "https://github.com/";

// The state of the last manual update check of a plug-in.
enum class checkResult { none = 0, checking = 1, upToDate = 2, failed = 3 };

// Whether the update from `old` to `next` may do more: start a program the
// old list did not name (unless it named "*"), or reach a host the old list
// did not name (unless it named "*"). Lists compare entry by entry as text.
bool asksForMore(const plugin::Permissions& old, const plugin::Permissions& next);
// The warning shown before a plug-in may start `programs`.
std::string programsWarning(const std::vector<std::string>& programs);
// The user's text for a failed install, update or removal.
std::string installError(const Error& err);
// The plug-in behind a library, or none for the local library.
std::shared_ptr<plugin::Plugin> pluginOf(const Library* lib);
// The plug-in's origin when it came from a GitHub repository.
std::optional<plugin::Origin> githubOrigin(const Library* lib);
// Where the plug-in came from, as a label and a web address (may be empty).
std::pair<std::string, std::string> pluginFrom(const Library* lib);

class PluginInstaller : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The install dialog is shown while true; closing it discards a fetched
  // plug-in and, when no step runs, the error line.
  Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY revChanged)
  // The text of the repository field.
  Q_PROPERTY(QString repo READ repo WRITE setRepo NOTIFY repoChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY revChanged)
  Q_PROPERTY(QString err READ err NOTIFY revChanged)
  // The dialog's step: 1 the confirmation of a fetched plug-in, 2 the
  // repository form, 3 the plain view of a folder or zip being opened.
  Q_PROPERTY(int kind READ kind NOTIFY revChanged)
  // The form was filled in by a link: nothing is fetched before Install.
  Q_PROPERTY(bool fromLink READ fromLink NOTIFY revChanged)
  // The confirmation's lines; empty without a fetched plug-in.
  Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY revChanged)
  Q_PROPERTY(QString pendingName READ pendingName NOTIFY revChanged)
  Q_PROPERTY(QString pendingFrom READ pendingFrom NOTIFY revChanged)
  Q_PROPERTY(QString networkLine READ networkLine NOTIFY revChanged)
  Q_PROPERTY(QString programsLine READ programsLine NOTIFY revChanged)
  Q_PROPERTY(QString signInLine READ signInLine NOTIFY revChanged)
  // The fetched plug-in's id is being updated or removed: wait.
  Q_PROPERTY(bool pendingChanging READ pendingChanging NOTIFY revChanged)
  // The removal question: shown while asking, about `removeName`.
  Q_PROPERTY(bool removeAsking READ removeAsking NOTIFY revChanged)
  Q_PROPERTY(QString removeName READ removeName NOTIFY revChanged)
  // Moves with every change of the record; views of a plug-in's marks read it.
  Q_PROPERTY(int rev READ rev NOTIFY revChanged)

 public:
  explicit PluginInstaller(App& app);
  ~PluginInstaller() override;

  // The engine calls, for tests to replace.
  installerEngine& engine() { return engine_; }
  std::filesystem::path pluginsDir() const;
  std::filesystem::path dataRoot() const;

  bool open() const { return open_; }
  void setOpen(bool on);
  QString repo() const { return QString::fromStdString(repo_); }
  void setRepo(const QString& text);
  bool busy() const { return busy_; }
  QString err() const { return QString::fromStdString(err_); }
  int kind() const;
  bool fromLink() const { return fromLink_; }
  QString pendingTitle() const;
  QString pendingName() const;
  QString pendingFrom() const;
  QString networkLine() const;
  QString programsLine() const;
  QString signInLine() const;
  bool pendingChanging() const;
  bool removeAsking() const { return removeAsking_; }
  QString removeName() const { return QString::fromStdString(removeName_); }
  int rev() const { return rev_; }
  const plugin::Pending* pending() const { return pending_.get(); }
  bool reveal() const { return reveal_; }
  void takeReveal() { reveal_ = false; }

  // The install flows.
  Q_INVOKABLE void askForRepo();
  void installRepo(const std::string& repo);
  Q_INVOKABLE void installFromRepo();
  Q_INVOKABLE void installFromDisk(bool folder);
  Q_INVOKABLE void confirmInstall();
  Q_INVOKABLE void cancelInstall();
  // One deep link from outside.
  void openLink(const std::string& link);
  // The registry status of an entry: 0 not installed, 1 installed at its
  // version or newer, 2 installed and the entry is newer.
  std::pair<Library*, int> registryPlugin(const plugin::RegistryEntry& entry) const;
  void installRegistryPlugin(const plugin::RegistryEntry& entry);
  void showInstalled(const std::string& id);
  void registerPlugin(std::shared_ptr<plugin::Plugin> p);

  // Updates and removal.
  void keepCheckingPlugins();
  void checkPluginUpdates();
  Q_INVOKABLE void checkPluginUpdate(vozo::app::Library* lib);
  Q_INVOKABLE void updatePlugin(vozo::app::Library* lib);
  void removePlugin(Library* lib);
  // Asks first, then removes.
  Q_INVOKABLE void askRemove(vozo::app::Library* lib);
  // Shows the removal question in the window; `remove` runs on Remove.
  void askRemoval(const std::string& name, std::function<void()> remove);
  // The answer of the removal question.
  Q_INVOKABLE void answerRemove(bool remove);
  // Opens the plug-ins folder, or lib's own folder, in the file browser.
  Q_INVOKABLE void showPluginsFolder();
  Q_INVOKABLE void showFolder(vozo::app::Library* lib);

  // A plug-in's marks, for its controls.
  bool changing(const std::string& id) const { return updating_.contains(id) || removing_.contains(id); }
  bool updatingID(const std::string& id) const { return updating_.contains(id); }
  bool removingID(const std::string& id) const { return removing_.contains(id); }
  Q_INVOKABLE bool changingLib(vozo::app::Library* lib) const;
  Q_INVOKABLE bool canRemove(vozo::app::Library* lib) const;
  Q_INVOKABLE bool hasGitHubOrigin(vozo::app::Library* lib) const;
  // The newer version recorded for lib's update pill, or empty.
  Q_INVOKABLE QString availableUpdate(vozo::app::Library* lib) const;
  // lib's status line: the last failure, else the manual check's state.
  Q_INVOKABLE QString statusText(vozo::app::Library* lib) const;
  Q_INVOKABLE bool statusIsError(vozo::app::Library* lib) const;
  Q_INVOKABLE int checkedOf(vozo::app::Library* lib) const;
  std::string updateErr(const std::string& id) const;
  checkResult checked(const std::string& id) const;
  const std::map<std::string, plugin::Release>& found() const { return found_; }

 Q_SIGNALS:
  void revChanged();
  void repoChanged();

 private:
  void bump();
  // Runs `work` on a worker and `done` with its result on the UI thread.
  template <class T>
  void background(std::function<T()> work, std::function<void(T)> done);
  void holdPending(plugin::Pending p, std::shared_ptr<plugin::Plugin> updates);
  void finishUpdate(const std::string& id, const Error& err, std::optional<plugin::Pending> ask,
                    std::shared_ptr<plugin::Plugin> loaded, std::shared_ptr<plugin::Plugin> updates);
  void finishFetch(Result<plugin::Pending> r);
  Library* libByID(const std::string& id) const;
  void saveSettings();

  App& app_;
  installerEngine engine_;
  bool open_ = false;
  bool github_ = true;
  std::string repo_;
  bool busy_ = false;
  std::string err_;
  bool fromLink_ = false;
  // The fetched plug-in waiting for the user; it owns its staging folder.
  std::unique_ptr<plugin::Pending> pending_;
  // The installed plug-in the pending one updates in place (a registry
  // update that asked again), else none.
  std::shared_ptr<plugin::Plugin> pendingUpdates_;
  std::set<std::string> updating_, removing_;
  std::map<std::string, std::string> updateErr_;
  std::map<std::string, checkResult> checked_;
  std::map<std::string, plugin::Release> found_;
  bool reveal_ = false;
  bool removeAsking_ = false;
  std::string removeName_;
  std::function<void()> removeAnswer_;
  int rev_ = 0;
  // Re-arms the daily check for as long as the program runs.
  QTimer day_;
};

}  // namespace vozo::app
