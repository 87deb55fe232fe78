// The application record: the one object every view reads. It holds the
// sources, the player and its mirror, the settings and the UI state the
// core owns, and offers the two ways onto the UI thread (post and
// runOnMain). Exposed to QML as the singleton `App`.
//
// Threads: everything here runs on the UI thread, except post and
// runOnMain, which any thread may call, and the image-header list, which
// the image fetcher reads from its tasks.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/small_pieces.h"
#include "app/core/folders.h"
#include "app/core/header_plugins.h"
#include "app/core/library.h"
#include "app/core/player_state.h"
#include "app/core/search_state.h"
#include "app/core/settings.h"
#include "app/core/router.h"
#include "music/error.h"
#include "music/result.h"

class QQmlEngine;
class QQuickItem;

namespace vozo::app {
class ArtCache;
class AppTrackHost;
}
class QJSEngine;

namespace vozo::local {
class Source;
}
namespace vozo::plugin {
class Plugin;
struct WebSignIn;
}
namespace vozo::player {
class Player;
class audio;
class NowPlaying;
}  // namespace vozo::player

namespace vozo::app {

class Menus;
class NowPlaying;
class PageLoads;
class Search;
class Shell;
class SignIn;
class Tray;
class Updates;
using kit::playlistLine;
// A playlist as the views read it: id, name, imageUrl, owner, trackCount,
// mine, saved, fixed, description.
QVariantMap playlistRecord(const music::Playlist& p);

class App : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("app/core/now_playing.h")
  Q_MOC_INCLUDE("app/core/menus.h")
  Q_MOC_INCLUDE("app/core/page_loads.h")
  Q_MOC_INCLUDE("app/core/search.h")
  Q_MOC_INCLUDE("app/core/shell.h")
  Q_MOC_INCLUDE("app/core/updates.h")
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
  Q_PROPERTY(vozo::app::Library* library READ library NOTIFY librarySwitched)
  Q_PROPERTY(vozo::app::PlayerState* ps READ ps CONSTANT)
  Q_PROPERTY(qint64 cacheUsed READ cacheUsed NOTIFY cacheUsedChanged)
  Q_PROPERTY(QString cacheUsage READ cacheUsage NOTIFY cacheUsedChanged)
  // The now-playing view's state (now_playing.h).
  Q_PROPERTY(vozo::app::NowPlaying* nowPlaying READ nowPlaying CONSTANT)
  // The artwork cache, for the painters that draw from it.
  Q_PROPERTY(QObject* artCache READ artCacheObject CONSTANT)
  // Where the window is and has been (router.h).
  Q_PROPERTY(vozo::app::Router* router READ routerObject CONSTANT)
  Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
  // The page loaders and the playlist cards' actions (page_loads.h).
  Q_PROPERTY(vozo::app::PageLoads* pageLoads READ pageLoads CONSTANT)
  // The search dialog and page (search.h).
  Q_PROPERTY(vozo::app::Search* search READ search CONSTANT)
  // The toast, overlays and dialogs, the player bar's shown state (shell.h).
  Q_PROPERTY(vozo::app::Shell* shell READ shell CONSTANT)
  // The menu bar of the title bar (menus.h).
  Q_PROPERTY(vozo::app::Menus* menus READ menus CONSTANT)
  // The updater, when the platform has one (updates.h).
  Q_PROPERTY(vozo::app::Updates* updates READ updates CONSTANT)
  // The playlists page: its tab (0 own, 1 saved) and each tab's carousel
  // position, any integer, mapped onto the playlists with wrap-around.
  Q_PROPERTY(int playlistsTab READ playlistsTab WRITE setPlaylistsTab NOTIFY playlistsTabChanged)
  Q_PROPERTY(int mineCarouselAt READ mineCarouselAt WRITE setMineCarouselAt NOTIFY carouselAtChanged)
  Q_PROPERTY(int savedCarouselAt READ savedCarouselAt WRITE setSavedCarouselAt NOTIFY carouselAtChanged)

 public:
  // What the record is made over; tests give fakes.
  struct options {
    app::folders folders;
    // The sound device; none for the system's.
    std::shared_ptr<player::audio> audio;
    // The desktop's now-playing service; none for nothing.
    std::shared_ptr<player::NowPlaying> nowPlaying;
    // The operating system's preferred languages.
    std::function<std::vector<std::string>()> systemLanguages;
    // Whether the main window is shown at the end of the ready step.
    bool show = true;
    // Runs on the player as soon as it is made, before the session is
    // restored: tests give it their clock and song opener.
    std::function<void(player::Player&)> tunePlayer;
    // The views the window is made of: each registers its pages and layers
    // with the router (views/views.h). None: the window shows no pages.
    std::function<void(Router&)> views;
  };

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

  // Sources.
  void makeSources();
  void enabledChanged();
  void setPluginEnabled(Library* lib, bool on);
  Library* libOf(const std::string& id) const;
  Library* trackLib(const music::Track& t) const;
  std::shared_ptr<music::Source> sourceByID(const std::string& id) const;
  void boot();
  void startLibrary(Library* lib);
  void activate(Library* lib);
  void switchSource(const std::string& id);
  void leaveSource();
  // The text a page shows for a failed load, after logging it and, the
  // first time for the source, prompting for sign-in or setup.
  std::string problem(Library* lib, const Error& err, const std::string& message);
  // Reacts to a failed user action: sign-in or setup every time, else a toast.
  void actionFailed(Library* lib, const Error& err, const std::string& message);
  // The player's Failed hook.
  void sourceFailed(const std::string& id, const Error& err);
  void libraryChanged(Library* lib);
  void reload(const route& r);

  // Song downloads and the song-cache controls. The cache operations run
  // on worker tasks and post what they measured into cacheUsed; without a
  // song cache they do nothing.
  bool canDownload(const music::Track& t) const;
  // Finds the song, asks where to save it and saves it on a worker task;
  // returns at once.
  void download(const music::Track& t);
  Q_INVOKABLE void applyCacheLimit();
  Q_INVOKABLE void measureCache();
  Q_INVOKABLE void clearCache();
  QString cacheUsage() const;
  void setCacheUsed(qint64 bytes);

  // Photographs the main window in a few scripted scenes into `dir`, then
  // quits; settings are not saved from now on. Returns at once.
  void takeShots(const std::filesystem::path& dir, std::chrono::milliseconds settle,
                 std::chrono::milliseconds queueSettle);

  // The benchmark's scripted walk (use_walk.h); returns at once.
  void walkForBenchmark();

  // Settings and session.
  // Saves the settings, applies them and tells the views.
  void changed();
  void applyAppearance();
  void saveSession();
  void keepSession();
  void restoreSession();
  // Runs f on the UI thread after the delay; replaceable for tests. The
  // views' delayed repaints (`ViewTimer`) go through it too.
  std::function<void(std::chrono::nanoseconds, std::function<void()>)> runLater;
  // The feed of a saved or chosen station.
  std::function<void(std::function<void(std::vector<music::Track>)>)> radioFeed(const std::string& key);

  // The router: the place shown and the history (router.h).
  Router& router() const { return *router_; }
  Router* routerObject() const { return router_; }
  // Saving another's playlist and the own playlist's menu (rename, delete),
  // until the library actions land.
  std::function<void(Library*, const music::Playlist&)> toggleSaved = [](Library*, const music::Playlist&) {};
  std::function<void(Library*, const music::Playlist&)> playlistMenu = [](Library*, const music::Playlist&) {};
  // The playlist menu's "Rename…" and "Delete Playlist…", until the name and
  // delete dialogs land.
  std::function<void(Library*, const music::Playlist&)> startRename = [](Library*, const music::Playlist&) {};
  std::function<void(Library*, const music::Playlist&)> confirmDelete = [](Library*, const music::Playlist&) {};
  // The plug-in the plug-ins page points out, and its revision.
  std::string installMarked;
  int installRev = 0;

  // The root view's ties to the record. A moment of start-up's timeline, from a view (see startup_timeline.h).
  Q_INVOKABLE void timelineMark(const QString& name) const;

  // The root view's watches and the window's keys (root_view.cpp).
  // Hands every library's queue of songs whose like is unknown to askLiked
  // in one batch, and empties the queues.
  Q_INVOKABLE void askLikes();
  bool likesQueued = false;
  std::function<void(Library*, std::vector<std::string> ids)> askLiked = [](Library*, std::vector<std::string>) {};
  // Whether the item takes typed text, so window keys must leave it alone.
  Q_INVOKABLE bool takesText(QQuickItem* item) const;
  Q_INVOKABLE void togglePlay();
  // Left and Right on the playlists page: moves the chosen tab's carousel
  // by delta, without bounds; nothing with no library or when the tab holds
  // fewer than three playlists (no carousel then).
  Q_INVOKABLE void stepPlaylistsCarousel(int delta);
  // Asks for music folders and adds them to the local library.
  Q_INVOKABLE void addMusicFolder();
  // Does what lib's remedy offers: the sign-in, or the plug-in's setup.
  Q_INVOKABLE void applyRemedy(vozo::app::Library* lib);
  std::function<void(Library*)> openPluginDetail = [](Library*) {};

  // The time loads and the views are stamped with; tests give their own clock.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
  // Adds a source as an enabled library; for sources made outside start-up.
  Library* addSource(std::shared_ptr<music::Source> src);

  // Services of the views, in their least form until the views exist.
  void loadAccount(Library* lib);
  void loadBrowse(Library* lib, const std::string& pageId, bool forced);
  void promptSignIn(Library* lib);
  void openPlugins();
  void openLink(const std::string& link);
  void keepCheckingPlugins();
  void syncCaptions() {}
  void syncPlayer();
  // Keeps `sig` current: stores the player's signature when it changed.
  // Secondary windows would be told here; this platform has none.
  Q_INVOKABLE void syncWindows();

  // The now-playing view's state.
  NowPlaying* nowPlaying() const { return nowPlaying_.get(); }
  // The page loaders.
  PageLoads* pageLoads() const { return pageLoads_.get(); }
  // The search dialog and page.
  Search* search() const { return search_.get(); }
  // The toast, overlays and dialogs, the player bar's shown state.
  Shell* shell() const { return shell_.get(); }
  // Runs task on a worker; the record waits for it before it goes.
  void runWorker(std::function<void()> task);
  // The wording problem gives a failure, without logging or prompting.
  static std::string problemText(const Library* lib, const Error& err, const std::string& message);

  // The menu bar, the tray, the updater and web sign-in.
  Menus* menus() const { return menus_.get(); }
  Tray& tray() const { return *tray_; }
  Updates* updates() const { return updates_.get(); }
  SignIn& signIn() const { return *signIn_; }
  // Nothing to do here: every posted function already redraws.
  void redraw() {}
  // What the menus ask of the views, in its least form until they exist
  // (menu_bar.cpp).
  void openSettings();
  void newPlaylist(std::optional<music::Track> add);
  // The track the new-playlist dialog adds once the playlist is made.
  std::optional<music::Track> addToNewPlaylist;
  void likeCurrent();

  // Property reads and writes.
  double volume() const { return volume_; }
  void setVolume(double v);
  Library* library() const { return current_; }
  PlayerState* ps() { return &ps_; }
  qint64 cacheUsed() const { return cacheUsed_; }
  ArtCache* artCache() const { return art_.get(); }
  QObject* artCacheObject() const;
  bool dark() const { return dark_; }
  int playlistsTab() const { return playlistsTab_; }
  void setPlaylistsTab(int tab);
  int mineCarouselAt() const { return mineCarouselAt_; }
  void setMineCarouselAt(int at);
  int savedCarouselAt() const { return savedCarouselAt_; }
  void setSavedCarouselAt(int at);

  // The record's fields the rest of the application reads.
  const app::folders& folders() const { return opts_.folders; }
  app::settings settings;
  QQuickWindow* win() const { return win_; }
  const std::shared_ptr<player::Player>& pl() const { return pl_; }
  // The artwork cache; none before the main window is made.
  ArtCache* art() const { return art_.get(); }
  const std::vector<Library*>& libs() const { return libs_; }
  const std::vector<Library*>& allLibs() const { return allLibs_; }
  const std::vector<std::shared_ptr<plugin::Plugin>>& plugins() const { return plugins_; }
  const std::shared_ptr<local::Source>& localSource() const { return local_; }
  const std::vector<std::string>& queuedLinks() const { return links_; }
  // The player's state as secondary windows would see it.
  struct playerSig {
    std::string track;
    bool playing = false;
    bool loading = false;
    bool shuffle = false;
    int repeat = 0;
    double volume = 0;
    bool nowPlaying = false;
    std::string err;
    friend bool operator==(const playerSig&, const playerSig&) = default;
  };
  playerSig sig;
  // How many times syncWindows stored a new signature.
  int sigStores = 0;
  bool quitting() const { return quitting_; }
  // Deep links handed to the plug-in installer, in order (its flow comes
  // with the plug-in pages).
  std::vector<std::string> installRequests;
  std::shared_ptr<headerPlugins> headers() const { return headers_; }
  // The bytes of session.json last written or read.
  const std::string& savedSession() const { return savedSession_; }

 Q_SIGNALS:
  void volumeChanged();
  void librarySwitched();
  // The sources were made, enabled or disabled.
  void librariesChanged();
  // The settings record was edited (and saved).
  void settingsChanged();
  // The local library's folders or songs changed.
  void localMusicChanged();
  void cacheUsedChanged();
  void appearanceChanged();
  // The settings window should open (it measures the song cache first).
  void settingsRequested();
  // The new-playlist dialog should open, with the track to add.
  void newPlaylistRequested();
  // The current track's like should be toggled.
  void likeRequested();
  // A plug-in install deep link arrived for the repository.
  void installRequested(const QString& repo);
  // The sign-in dialog should open for the library.
  void signInRequested(vozo::app::Library* lib);
  void playlistsTabChanged();
  void carouselAtChanged();

 private:
  void createWindow();
  void makePlayer();
  Library* makeLibrary(std::shared_ptr<music::Source> src);

  options opts_;
  QPointer<QQuickWindow> win_;
  // Every cover the views show comes through this cache; declared before the
  // engine, whose image provider holds it, so that it outlives the engine.
  std::unique_ptr<ArtCache> art_;
  std::unique_ptr<QQmlEngine> engine_;
  std::shared_ptr<player::Player> pl_;
  PlayerState ps_;
  // The kit's song lists read the mirror, likes and player through it.
  std::unique_ptr<AppTrackHost> trackHost_;
  std::vector<Library*> libs_;
  std::vector<Library*> allLibs_;
  Library* current_ = nullptr;
  std::shared_ptr<local::Source> local_;
  std::vector<std::shared_ptr<plugin::Plugin>> plugins_;
  std::shared_ptr<headerPlugins> headers_;
  std::vector<std::string> links_;
  // A child of the record, gone with it.
  Router* router_;
  double volume_ = 0.8;
  qint64 cacheUsed_ = -1;
  bool dark_ = false;
  int playlistsTab_ = 0, mineCarouselAt_ = 0, savedCarouselAt_ = 0;
  bool quitting_ = false;
  bool booted_ = false;
  bool restored_ = false;
  std::string savedSession_;
  bool sessionDue_ = false;
  std::atomic<bool> loopStopped_{false};
  QTimer pluginCheck_;
  std::unique_ptr<class workers> workers_;
  std::unique_ptr<NowPlaying> nowPlaying_;
  std::unique_ptr<PageLoads> pageLoads_;
  std::unique_ptr<Search> search_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<Menus> menus_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<Updates> updates_;
  std::unique_ptr<SignIn> signIn_;
};

}  // namespace vozo::app
