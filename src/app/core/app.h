// The application record: the one object every view reads. It makes and
// owns the feature objects (the sources among them), holds the player and
// its mirror and the settings, and offers the two ways onto the UI thread
// (post and runOnMain). Exposed to QML as the singleton `App`.
//
// Threads: everything here runs on the UI thread, except post and
// runOnMain, which any thread may call.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_options.h"
#include "app/core/player_state.h"
#include "app/core/settings.h"

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace vozo::player {
class Player;
}

namespace vozo::app {

class AppTrackHost;
class ArtCache;
class Captions;
class Browses;
class LibraryPages;
class Likes;
class NowPlaying;
class PageLoads;
class Peek;
class PlaylistEdits;
class Playlists;
class PluginDetail;
class PluginInstaller;
class PluginPage;
class Router;
class Search;
class SessionFile;
class Shell;
class Sources;
class SettingsWindow;
class SongCacheUse;
class SongMenu;

class App : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
  Q_PROPERTY(vozo::app::PlayerState* ps READ ps CONSTANT)
  Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
  // The artwork cache, for the painters that draw from it.
  Q_PROPERTY(QObject* artCache READ artCacheObject CONSTANT)
  // The feature objects, each told of in its own header (Sources in
  // sources.h, PluginPage in plugin_page.h, and so on).
  Q_PROPERTY(vozo::app::Sources* sources READ sources CONSTANT)
  Q_PROPERTY(vozo::app::Router* router MEMBER router_ CONSTANT)
  Q_PROPERTY(vozo::app::SongCacheUse* songCache READ songCache CONSTANT)
  Q_PROPERTY(vozo::app::NowPlaying* nowPlaying READ nowPlaying CONSTANT)
  Q_PROPERTY(vozo::app::PageLoads* pageLoads READ pageLoads CONSTANT)
  Q_PROPERTY(vozo::app::Search* search READ search CONSTANT)
  Q_PROPERTY(vozo::app::Shell* shell READ shell CONSTANT)
  Q_PROPERTY(vozo::app::SettingsWindow* settingsWindow READ settingsWindow CONSTANT)
  Q_PROPERTY(vozo::app::LibraryPages* libraryPages READ libraryPages CONSTANT)
  Q_PROPERTY(vozo::app::Browses* browses READ browses CONSTANT)
  Q_PROPERTY(vozo::app::Playlists* playlists READ playlists CONSTANT)
  Q_PROPERTY(vozo::app::PluginPage* pluginPage READ pluginPage CONSTANT)
  Q_PROPERTY(vozo::app::PluginInstaller* pluginInstaller READ pluginInstaller CONSTANT)
  Q_PROPERTY(vozo::app::PluginDetail* pluginDetail READ pluginDetail CONSTANT)
  Q_PROPERTY(vozo::app::Likes* likes READ likes CONSTANT)
  Q_PROPERTY(vozo::app::PlaylistEdits* playlistEdits READ playlistEdits CONSTANT)
  Q_PROPERTY(vozo::app::SongMenu* songMenu READ songMenu CONSTANT)
  Q_PROPERTY(vozo::app::Peek* peek READ peek CONSTANT)
  Q_PROPERTY(vozo::app::Captions* captions READ captions CONSTANT)

 public:
  // What the record is made over (app_options.h); tests give fakes.
  using options = appOptions;

  // newApp: the record with its starting values. At most one exists.
  explicit App(options opts);
  ~App() override;

  // The record, or null before it is made and after it is gone.
  static App* instance();
  // The QML singleton: the record itself, owned by C++.
  static App* create(QQmlEngine*, QJSEngine*);

  // Queues f on the UI thread after everything queued before it, then
  // redraws the main window. Dropped while no main window exists. Any thread.
  void post(std::function<void()> f);
  // Runs f on the UI thread: at once when called there, else queued and
  // waited for (not waited for once the main loop has stopped). Any thread.
  void runOnMain(const std::function<void()>& f);

  // The ready step: settings, language, sources, player, main window, boot,
  // queued links. UI thread; once.
  void ready();
  // Restores, shows and focuses the main window.
  Q_INVOKABLE void showMain();
  // The open-URL handler: queued until the main window exists.
  void openURL(const std::string& link);
  // A later launch handed over its arguments: show the window and open the
  // links among them.
  void secondInstance(const std::vector<std::string>& args, const std::string& cwd);

  // The close handler of the main window: whether the window may close.
  // Without a tray the application quits instead.
  Q_INVOKABLE bool closeRequested();
  // Quits the way every quit goes: before-quit (settings and session are
  // saved), then the windows close and the main loop ends.
  Q_INVOKABLE void quit();
  // Before-quit and will-quit.
  void beforeQuit();
  void willQuit();

  // Saves the settings, applies them and tells the views.
  void changed();
  void applyAppearance();
  // The player's queue and place kept across starts (session.h).
  SessionFile& session() const { return *session_; }
  // Runs f on the UI thread after the delay. The views' delayed repaints
  // (`ViewTimer`) go through it too.
  void runLater(std::chrono::nanoseconds delay, std::function<void()> f) const { runLater_(delay, std::move(f)); }
  // The time loads and the views are stamped with.
  std::chrono::steady_clock::time_point clock() const { return clock_(); }
  // For tests: delayed work the test runs itself, and a clock it moves.
  using laterFn = std::function<void(std::chrono::nanoseconds, std::function<void()>)>;
  void setRunLater(laterFn f) { runLater_ = std::move(f); }
  void setClock(std::function<std::chrono::steady_clock::time_point()> f) { clock_ = std::move(f); }

  // A moment of start-up's timeline, from a view (see startup_timeline.h).
  Q_INVOKABLE void timelineMark(const QString& name) const;

  // The window's Space and the radio card's play button.
  Q_INVOKABLE void togglePlay();
  // Brings the mirror and the volume in line with the player.
  void syncPlayer();
  // Runs task on a worker; the record waits for it before it goes.
  void runWorker(std::function<void()> task);

  // The feature objects.
  Sources* sources() const { return sources_.get(); }
  Router& router() const { return *router_; }
  NowPlaying* nowPlaying() const { return nowPlaying_.get(); }
  PageLoads* pageLoads() const { return pageLoads_.get(); }
  Playlists* playlists() const { return playlists_.get(); }
  PluginPage* pluginPage() const { return pluginPage_.get(); }
  PluginInstaller* pluginInstaller() const { return pluginInstaller_.get(); }
  PluginDetail* pluginDetail() const { return pluginDetail_.get(); }
  Search* search() const { return search_.get(); }
  Shell* shell() const { return shell_.get(); }
  SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
  SongCacheUse* songCache() const { return songCache_.get(); }
  LibraryPages* libraryPages() const { return libraryPages_.get(); }
  Browses* browses() const { return browses_.get(); }
  Likes* likes() const { return likes_.get(); }
  PlaylistEdits* playlistEdits() const { return playlistEdits_.get(); }
  SongMenu* songMenu() const { return songMenu_.get(); }
  Peek* peek() const { return peek_.get(); }
  Captions* captions() const { return captions_.get(); }

  double volume() const { return volume_; }
  void setVolume(double v);
  PlayerState* ps() { return &ps_; }
  // The artwork cache; none before the main window is made.
  ArtCache* artCache() const { return art_.get(); }
  QObject* artCacheObject() const;
  bool dark() const { return dark_; }

  // The record's fields the rest of the application reads.
  const app::folders& folders() const { return opts_.folders; }
  const app::settings& settings() const { return settings_; }
  // The settings to change; changed() saves and applies them.
  app::settings& editSettings() { return settings_; }
  QQuickWindow* win() const;
  const std::shared_ptr<player::Player>& pl() const { return pl_; }
  const std::vector<std::string>& queuedLinks() const { return links_; }
  bool quitting() const { return quitting_; }

 Q_SIGNALS:
  void volumeChanged();
  // The settings record was edited (and saved).
  void settingsChanged();
  void appearanceChanged();

 private:
  void createWindow();
  void makePlayer();
  // First loads, the saved session and the local rescan; once.
  void boot();

  options opts_;
  app::settings settings_;
  laterFn runLater_;
  std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
  QPointer<QQuickWindow> win_;
  // Every cover the views show comes through this cache; declared before the
  // engine, whose image provider holds it, so that it outlives the engine.
  std::unique_ptr<ArtCache> art_;
  std::unique_ptr<QQmlEngine> engine_;
  std::shared_ptr<player::Player> pl_;
  PlayerState ps_;
  // The kit's song lists read the mirror, likes and player through it.
  std::unique_ptr<AppTrackHost> trackHost_;
  std::unique_ptr<Sources> sources_;
  std::vector<std::string> links_;
  // A child of the record, gone with it.
  Router* router_;
  double volume_ = 0.8;
  bool dark_ = false;
  bool quitting_ = false;
  bool booted_ = false;
  std::atomic<bool> loopStopped_{false};
  std::unique_ptr<class workers> workers_;
  std::unique_ptr<NowPlaying> nowPlaying_;
  std::unique_ptr<PageLoads> pageLoads_;
  std::unique_ptr<Peek> peek_;
  std::unique_ptr<Playlists> playlists_;
  std::unique_ptr<PluginPage> pluginPage_;
  std::unique_ptr<PluginInstaller> pluginInstaller_;
  std::unique_ptr<PluginDetail> pluginDetail_;
  std::unique_ptr<Search> search_;
  std::unique_ptr<SongCacheUse> songCache_;
  std::unique_ptr<SessionFile> session_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  std::unique_ptr<LibraryPages> libraryPages_;
  std::unique_ptr<Likes> likes_;
  std::unique_ptr<PlaylistEdits> playlistEdits_;
  std::unique_ptr<SongMenu> songMenu_;
  std::unique_ptr<Browses> browses_;
  std::unique_ptr<Captions> captions_;
};

}  // namespace vozo::app
