// The set of sources: the local library and the plug-ins, which of them the
// user enabled, the current one, and where a failed source call ends (a
// sign-in prompt, the plug-ins page, or a message). Owned by the App,
// reached from QML as `App.sources`.
//
// Threads: UI thread only, except the image-header list, which the image
// fetcher reads from its tasks.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/header_plugins.h"
#include "music/error.h"

namespace vozo::local {
class Source;
}
namespace vozo::music {
class Source;
struct Track;
}  // namespace vozo::music

namespace vozo::app {

class App;
class Library;
class SourceSettings;
struct route;

class Sources : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("app/core/library.h")
  Q_MOC_INCLUDE("app/core/source_settings.h")
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The source the window shows.
  Q_PROPERTY(vozo::app::Library* current READ current NOTIFY librarySwitched)
  // The sources' settings as the user edits them (source_settings.h).
  Q_PROPERTY(vozo::app::SourceSettings* settings READ settings CONSTANT)

 public:
  explicit Sources(App& app);
  ~Sources() override;

  SourceSettings* settings() const { return settings_.get(); }

  // Makes the local library and a library for every plug-in found, enables
  // them as the settings say, and starts at the saved source's home.
  void make();
  // Rebuilds the enabled list from the settings; one library always stays.
  void enabledChanged();
  // Enables or disables a plug-in's library and saves the settings; the
  // last enabled library cannot go.
  void setPluginEnabled(Library* lib, bool on);
  // Adds a source as an enabled library; for sources made outside start-up.
  Library* add(std::shared_ptr<music::Source> src);
  // Puts the plug-in's library in the list: added when new, else in the
  // place of the library of the same id, whose plug-in closes.
  Library* install(std::shared_ptr<plugin::Plugin> p);
  // Takes the plug-in's library out of the list; the window leaves it when
  // it was current.
  void remove(Library* lib, const std::shared_ptr<plugin::Plugin>& p);

  // The enabled library of the id, or null.
  Library* libOf(const std::string& id) const;
  // The song's library, else the current one.
  Library* trackLib(const music::Track& t) const;
  // The enabled source of the id, or null.
  std::shared_ptr<music::Source> byID(const std::string& id) const;
  Library* current() const { return current_; }
  const std::vector<Library*>& libs() const { return libs_; }
  const std::vector<Library*>& allLibs() const { return allLibs_; }
  const std::vector<std::shared_ptr<plugin::Plugin>>& plugins() const { return plugins_; }
  const std::shared_ptr<local::Source>& local() const { return local_; }
  const std::shared_ptr<headerPlugins>& headers() const { return headers_; }

  // The first loads of a library: account, own playlists, home. Once.
  void startLibrary(Library* lib);
  // Makes lib the current source: remembered in the settings, the search
  // and the header's popups closed, its first loads started.
  void activate(Library* lib);
  // Opens the home of the source of the id.
  void switchTo(const std::string& id);
  // Moves off the current source to the first enabled one.
  void leaveCurrent();
  // A library's content changed under it: its caches go, except the shown
  // page's data, and what is shown loads again.
  void libraryChanged(Library* lib);
  void reload(const route& r);

  // The text a page shows for a failed load, after logging it and, the
  // first time for the source, prompting for sign-in or setup.
  std::string problem(Library* lib, const Error& err, const std::string& message);
  // The wording problem gives a failure, without logging or prompting.
  static std::string problemText(const Library* lib, const Error& err, const std::string& message);
  // Reacts to a failed user action: sign-in or setup every time, else a toast.
  void actionFailed(Library* lib, const Error& err, const std::string& message);
  // The player's Failed hook.
  void playFailed(const std::string& id, const Error& err);
  // Asks for the library's sign-in.
  void promptSignIn(Library* lib);
  // Does what lib's remedy offers: the sign-in, or the plug-in's setup.
  Q_INVOKABLE void applyRemedy(vozo::app::Library* lib);
  // Asks for music folders and adds them to the local library.
  Q_INVOKABLE void addMusicFolder();

 Q_SIGNALS:
  void librarySwitched();
  // The sources were made, enabled or disabled.
  void librariesChanged();
  // The local library's folders or songs changed.
  void localMusicChanged();
  // The sign-in dialog should open for the library.
  void signInRequested(vozo::app::Library* lib);

 private:
  Library* makeLibrary(std::shared_ptr<music::Source> src);

  App& app_;
  std::vector<Library*> libs_;
  std::vector<Library*> allLibs_;
  Library* current_ = nullptr;
  std::shared_ptr<local::Source> local_;
  std::vector<std::shared_ptr<plugin::Plugin>> plugins_;
  std::shared_ptr<headerPlugins> headers_ = std::make_shared<headerPlugins>();
  std::unique_ptr<SourceSettings> settings_;
};

}  // namespace vozo::app
