#include "app/core/app.h"
#include "app/core/router.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include "app/core/now_playing.h"
#include "app/core/browses.h"
#include "app/core/captions.h"
#include "app/core/library_pages.h"
#include "app/core/likes.h"
#include "app/core/playlist_edits.h"
#include "app/core/page_loads.h"
#include "app/core/peek.h"
#include "app/core/podcasts.h"
#include "app/core/radio.h"
#include "app/core/playlists.h"
#include "app/core/plugin_page.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_installer.h"
#include "app/core/search.h"
#include "app/core/session.h"
#include "app/core/song_cache_use.h"
#include "app/core/song_menu.h"
#include "app/core/sources.h"
#include "app/core/shell.h"
#include "app/core/source_settings.h"
#include "app/core/settings_window.h"
#include "app/artwork/art_cache.h"
#include "app/kit/art_image.h"
#include "app/core/app_track_host.h"
#include "app/core/startup_timeline.h"
#include "app/core/workers.h"
#include "app/artwork/backdrop_item.h"
#include "local/local.h"
#include "player/player.h"
#include "plugin/plugin.h"

namespace vozo::app {

namespace {
App* theApp = nullptr;
}

App::App(options opts)
    : opts_(std::move(opts)), router_(new Router(*this)) {
  theApp = this;
  sources_ = std::make_unique<Sources>(*this);
  trackHost_ = std::make_unique<AppTrackHost>(*this);
  workers_ = std::make_unique<workers>();
  runLater_ = [this](std::chrono::nanoseconds delay, std::function<void()> f) {
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(delay), Qt::PreciseTimer, this, std::move(f));
  };
  nowPlaying_ = std::make_unique<NowPlaying>(ps_, this);
  pageLoads_ = std::make_unique<PageLoads>(
      PageLoads::hooks{
          .runWorker = [this](std::function<void()> task) { runWorker(std::move(task)); },
          .post = [this](std::function<void()> f) { post(std::move(f)); },
          .problem = [this](Library* lib, const Error& err, const std::string& message) { return sources_->problem(lib, err, message); },
          .current = [this] { return sources_->current(); },
          .libs = [this]() -> const std::vector<Library*>& { return sources_->libs(); },
          .player = [this] { return pl_.get(); },
          .clock = [this] { return clock(); },
      },
      *router_, this);
  playlists_ = std::make_unique<Playlists>([this] { return sources_->current(); }, this);
  pluginPage_ = std::make_unique<PluginPage>(*this);
  pluginInstaller_ = std::make_unique<PluginInstaller>(*this);
  pluginDetail_ = std::make_unique<PluginDetail>(*this);
  search_ = std::make_unique<Search>(*this);
  songCache_ = std::make_unique<SongCacheUse>(
      SongCacheUse::hooks{
          .cache = [this] { return pl_ ? pl_->Cache : nullptr; },
          .limitMB = [this] { return settings_.cacheMB; },
          .runWorker = [this](std::function<void()> task) { runWorker(std::move(task)); },
          .post = [this](std::function<void()> f) { post(std::move(f)); },
      },
      this);
  session_ = std::make_unique<SessionFile>(
      opts_.folders, SessionFile::hooks{
                         .player = [this] { return pl_.get(); },
                         .runLater = [this](std::chrono::nanoseconds d, std::function<void()> f) { runLater(d, std::move(f)); },
                         .runWorker = [this](std::function<void()> task) { runWorker(std::move(task)); },
                         .post = [this](std::function<void()> f) { post(std::move(f)); },
                         .radioFeed = [this](const std::string& key) { return radioFeedOf(*this, key); },
                     });
  peek_ = std::make_unique<Peek>(*this);
  shell_ = std::make_unique<Shell>(*this);
  // The install dialog and the removal question cover the window.
  shell_->addDialog([this] { return pluginInstaller_->open() || pluginInstaller_->removeAsking(); });
  connect(pluginInstaller_.get(), &PluginInstaller::revChanged, shell_.get(), [this] { shell_->overlaysMoved(); });
  shell_->addDialog([this] { return pluginDetail_->open(); });
  connect(pluginDetail_.get(), &PluginDetail::openChanged, shell_.get(), [this] { shell_->overlaysMoved(); });
  settingsWindow_ = std::make_unique<SettingsWindow>(*this, opts_.systemLanguages);
  captions_ = std::make_unique<Captions>(
      Captions::hooks{
          .post = [this](std::function<void()> f) { post(std::move(f)); },
          .player = [this] { return pl_.get(); },
          .data = [this] { return opts_.folders.data; },
          .cache = [this] { return opts_.folders.cache; },
          .setting = [this] { return settings_.captions; },
          .setSetting =
              [this](bool on) {
                settings_.captions = on;
                changed();
              },
      },
      this);
  // The pane's state and the settings switch follow the setting too.
  connect(this, &App::settingsChanged, captions_.get(), &Captions::settingsMoved);
  if (opts_.tuneCaptions) opts_.tuneCaptions(*captions_);
  settingsWindow_->setCaptions(captions_.get());
  libraryPages_ = std::make_unique<LibraryPages>(*this);
  // Children of the record: made here, so their state is there before any page.
  Radio::of(*this);
  Podcasts::of(*this);
  likes_ = std::make_unique<Likes>(*this);
  connect(pageLoads_.get(), &PageLoads::likesAsked, likes_.get(), &Likes::askLiked);
  playlistEdits_ = std::make_unique<PlaylistEdits>(*this);
  songMenu_ = std::make_unique<SongMenu>(*this);
  connect(playlists_.get(), &Playlists::saveToggleAsked, playlistEdits_.get(), &PlaylistEdits::toggleSaved);
  connect(playlists_.get(), &Playlists::renameAsked, playlistEdits_.get(),
          [this](Library*, const music::Playlist& p) { playlistEdits_->startRename(p); });
  connect(playlists_.get(), &Playlists::deleteAsked, playlistEdits_.get(),
          [this](Library*, const music::Playlist& p) { playlistEdits_->confirmDelete(p); });
  shell_->addDialog([this] { return playlistEdits_->namingOpen(); });
  shell_->addDialog([this] { return playlistEdits_->deletingOpen(); });
  browses_ = std::make_unique<Browses>(*this);
  // The view shrinks back into the player bar as it stops covering the window.
  connect(nowPlaying_.get(), &NowPlaying::shownChanged, this, [this] {
    if (!nowPlaying_->shown()) shell_->snapPlaybar();
  });
  if (auto* core = QCoreApplication::instance()) {
    connect(core, &QCoreApplication::aboutToQuit, this, [this] { loopStopped_.store(true); });
  }
  // The pages and layers the views bring; the other kinds show nothing
  // until theirs land.
  if (opts_.views) opts_.views(*router_);
}

App::~App() {
  Backdrop::setPacer(nullptr);
  // The window goes first, so that hiding it as it goes starts no work.
  if (win_) {
    win_->disconnect(this);
    // Every item lets go of the focus while the window still stands. The
    // window's root drops its focus bookkeeping before its other children,
    // so an item still holding the focus in a dialog's scope (a field last
    // typed into in a popup) would reach for it as it goes and crash.
    std::function<void(QQuickItem*)> unfocus = [&](QQuickItem* at) {
      for (QQuickItem* child : at->childItems()) unfocus(child);
      if (at->hasFocus()) at->setFocus(false);
    };
    unfocus(win_->contentItem());
    delete win_.data();
  }
  // The settings window was made by the engine; it goes before it.
  settingsWindow_.reset();
  // Its runs read the player's audio.
  captions_.reset();
  // Worker tasks may still post; they finish before the record goes.
  workers_.reset();
  // The image fetcher's hook outlives the record; it must not keep plug-ins
  // alive past it, or they would close after the script engine shut down.
  sources_->headers()->store({});
  pl_.reset();
  engine_.reset();
  trackHost_.reset();
  kit::ArtImage::setSharedCache(nullptr);
  art_.reset();
  if (theApp == this) theApp = nullptr;
}

App* App::instance() { return theApp; }

App* App::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(theApp, QJSEngine::CppOwnership);
  return theApp;
}

void App::post(std::function<void()> f) {
  QMetaObject::invokeMethod(
      this,
      [this, f = std::move(f)] {
        if (!win_) return;
        f();
        win_->update();
      },
      Qt::QueuedConnection);
}

void App::runOnMain(const std::function<void()>& f) {
  if (QThread::currentThread() == thread()) {
    f();
    return;
  }
  if (loopStopped_.load()) return;
  QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

void App::runWorker(std::function<void()> task) { workers_->go(std::move(task)); }

void App::showMain() {
  runOnMain([this] {
    if (!win_) return;
    if (win_->windowStates() & Qt::WindowMinimized) win_->setWindowStates(win_->windowStates() & ~Qt::WindowMinimized);
    win_->show();
    win_->raise();
    win_->requestActivate();
  });
}

void App::setVolume(double v) {
  if (v == volume_) return;
  volume_ = v;
  if (pl_) pl_->SetVolume(v);
  Q_EMIT volumeChanged();
}

void App::togglePlay() {
  if (pl_) pl_->TogglePlay();
}

void App::syncPlayer() {
  // The desktop's media controls may set the player's volume.
  if (pl_ && volume_ >= 0 && pl_->Volume() != volume_) setVolume(pl_->Volume());
  ps_.sync(pl_.get());
}

void App::timelineMark(const QString& name) const {
  if (timeline::on()) timeline::mark(name.toUtf8().constData());
}

QObject* App::artCacheObject() const { return art_.get(); }

QQuickWindow* App::win() const { return win_; }

}  // namespace vozo::app

#include "moc_app.cpp"
