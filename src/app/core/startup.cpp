// The ready step and the order of shutdown.
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <malloc.h>

#include <algorithm>

#include "app/core/menus.h"
#include "app/core/shell.h"
#include "app/core/sign_in_window.h"
#include "app/core/tray.h"
#include "app/core/updates.h"
#include "app/artwork/art_cache.h"
#include "app/artwork/art_image_provider.h"
#include "app/kit/art_image.h"
#include "app/kit/kit_pictures.h"
#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/captions.h"
#include "app/core/plugin_installer.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/session.h"
#include "app/core/sources.h"
#include "app/core/deep_link.h"
#include "app/core/downloads.h"
#include "app/core/shots.h"
#include "app/core/startup_timeline.h"
#include "app/core/use_walk.h"
#include "app/artwork/backdrop_item.h"
#include "app/core/frame_clock.h"
#include "music/ascii.h"
#include "music/url.h"
#include "app/core/window_placement.h"
#include "app/core/workers.h"
#include "app/kit/kit.h"
#include "app/kit/retro_pictures.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/fetch.h"
#include "music/log.h"
#include "player/player.h"
#include "player/song_cache.h"
#include "plugin/plugin.h"
#include "plugin/sign_in.h"

namespace vozo::app {

namespace {

std::vector<std::string> languagesOf(const App::options& opts) {
  if (opts.systemLanguages) return opts.systemLanguages();
  return {};
}

}  // namespace

void App::ready() {
  // 1-3: settings, appearance, language, the now-playing pane.
  settings_ = loadSettings(opts_.folders.dataFile("settings.json").ok()
                              ? std::optional(*opts_.folders.dataFile("settings.json"))
                              : std::nullopt);
  applyAppearance();
  // The chosen retro player's art takes a while to render: start it now so
  // that now playing finds it ready. Nothing waits for it here.
  kit::warmRetroArt(settings_.playerStyle, [this](std::function<void()> task) { runWorker(std::move(task)); });
  const std::vector<std::string> langs = languagesOf(opts_);
  i18n::SetLanguage(i18n::Resolve(settings_.language, langs));
  shell_->updates()->use(std::string(i18n::Language()));
  nowPlaying_->setPane(settings_.lyricsStage ? 2 : 0);
  timeline::mark("settings");
  // 5: sources; 7-8: the player with the saved volume.
  sources_->make();
  timeline::mark("sources");
  makePlayer();
  timeline::mark("player");
  volume_ = -1;
  setVolume(settings_.volume);
  // 9: the main window.
  createWindow();
  shell_->menus()->rebuild();
  // 11: first loads, session, rescan.
  boot();
  timeline::mark("boot");
  shell_->tray().apply();
  // 14: links that came before the window.
  std::vector<std::string> queued;
  queued.swap(links_);
  for (const std::string& link : queued) pluginInstaller_->openLink(link);
  if (screenshotHook) screenshotHook(*this);
  planUseWalk(*this);
}

void App::boot() {
  if (booted_) return;
  booted_ = true;
  pluginInstaller_->keepCheckingPlugins();
  sources_->startLibrary(sources_->current());
  session_->restore();
  if (sources_->local()) sources_->local()->Rescan();
}

void App::makePlayer() {
  std::weak_ptr<bool> alive;
  pl_ = player::Player::New(
      [this](player::Task t) {
        post([this, t = std::move(t)] {
          t();
          syncPlayer();
        });
      },
      {opts_.audio, opts_.nowPlaying});
  pl_->Quiet = [this](player::Task t) { runOnMain(t); };
  pl_->OnState = [this] { syncPlayer(); };
  pl_->Source = [this](const std::string& id) { return sources_->byID(id); };
  pl_->Failed = [this](const std::string& id, const Error& err) { sources_->playFailed(id, err); };
  pl_->Quality = [this] { return settings_.quality; };
  pl_->Normalize = [this] { return settings_.normalize; };
  pl_->Cache = newSongCache(opts_.folders.cache, settings_.cacheMB);
  pl_->Changed = [this] {
    session_->keep();
    if (captions_) captions_->syncCaptions();
  };
  // A seek while paused is only read back once the output has moved: the
  // captions look at the position again when the mirror sees it land.
  QObject::connect(&ps_, &PlayerState::seeked, this, [this] { captions_->syncCaptions(); });
  if (opts_.tunePlayer) opts_.tunePlayer(*pl_);
}

void App::createWindow() {
  engine_ = std::make_unique<QQmlEngine>();
  timeline::mark("qml-engine");
  if (!art_) art_ = std::make_unique<ArtCache>([this](std::function<void()> f) { post(std::move(f)); }, nullptr);
  kit::ArtImage::setSharedCache(art_.get());
  engine_->addImageProvider(ArtImageProvider::kName, new ArtImageProvider(art_.get()));
  engine_->addImageProvider(kit::KitPictures::kName, new kit::KitPictures);
  Backdrop::setPacer([this](const void* key, std::chrono::nanoseconds after, std::function<void()> fire) {
    FrameClock::of(*this).want(key, after, std::move(fire));
  });
  QQmlComponent component(engine_.get());
  component.setData("import Vozo\nMainWindow {}", QUrl());
  timeline::mark("qml-module");
  QObject* made = component.create();
  auto* window = qobject_cast<QQuickWindow*>(made);
  if (!window) {
    log::Fatalf("app: main window: %s", component.errorString().toStdString());
  }
  timeline::mark("window-built");
  timeline::watchFirstFrame(window);
  win_ = window;
  placement::restore(*window, opts_.folders.userDataDir("window-state.json"), "main");
  connect(window, &QWindow::visibleChanged, this, [this](bool shown) {
    if (shown) return;
    // The heap keeps what the views let go; the system can have it back.
    runWorker([] { ::malloc_trim(0); });
  });
  // A closed view lets go of its items at once; the script engine's garbage,
  // the components nothing uses any more and the heap's free pages go back a
  // few seconds later, once however many views closed meanwhile.
  auto* tidy = new QTimer(this);
  tidy->setSingleShot(true);
  tidy->setInterval(3000);
  connect(tidy, &QTimer::timeout, this, [this] {
    if (!engine_) return;
    engine_->collectGarbage();
    engine_->trimComponentCache();
    runWorker([] { ::malloc_trim(0); });
  });
  connect(router_, &Router::routeChanged, tidy, qOverload<>(&QTimer::start));
  connect(nowPlaying_.get(), &NowPlaying::openChanged, tidy, qOverload<>(&QTimer::start));
  connect(shell_.get(), &Shell::searchOpenChanged, tidy, qOverload<>(&QTimer::start));
  // Start-up's own garbage (the index read, the first page's building)
  // goes back once the window shows and again once the local library has
  // loaded, usually after it.
  connect(window, &QQuickWindow::frameSwapped, tidy, qOverload<>(&QTimer::start), Qt::SingleShotConnection);
  connect(sources_.get(), &Sources::localMusicChanged, tidy, qOverload<>(&QTimer::start));
  connect(window, &QWindow::activeChanged, this, [this] {
    if (win_ && win_->isActive()) pageLoads_->freshenHome();
  });
  if (opts_.show) window->show();
  timeline::mark("window-shown");
}

bool App::closeRequested() {
  if (quitting_) return true;
  if (shell_->tray().icon()) {
    win_->hide();
    return false;
  }
  QMetaObject::invokeMethod(this, &App::quit, Qt::QueuedConnection);
  return false;
}

void App::quit() {
  if (!quitting_) beforeQuit();
  // The windows may close now; the loop asks them before it ends.
  QCoreApplication::quit();
}

void App::beforeQuit() {
  quitting_ = true;
  if (win_) placement::save(*win_, opts_.folders.userDataDir("window-state.json"), "main");
  settings_.volume = volume_;
  if (Error err = settings_.save()) log::Printf("app: saving settings: %v", err);
  session_->save();
}

void App::willQuit() {
  // A transcription reads the player's audio: it ends before the player goes.
  captions_->quit();
  // A plug-in waiting on its sign-in window lets go before it is closed.
  shell_->signIn().closeAll();
  shell_->tray().remove();
  for (const auto& p : sources_->plugins()) p->Close();
}

void App::openURL(const std::string& link) {
  if (win_) {
    pluginInstaller_->openLink(link);
    return;
  }
  links_.push_back(link);
}

void App::secondInstance(const std::vector<std::string>& args, const std::string&) {
  showMain();
  for (const std::string& a : args) {
    // Only links of our scheme are handed on; file names and options are not links.
    const std::string prefix = deepLinkScheme() + ":";
    if (a.size() > prefix.size() && asciiEqualFold(std::string_view(a).substr(0, prefix.size()), prefix)) openURL(a);
  }
}

void App::changed() {
  if (Error err = settings_.save()) log::Printf("app: saving settings: %v", err);
  applyAppearance();
  Q_EMIT settingsChanged();
}

void App::applyAppearance() {
  bool dark = false;
  if (settings_.appearance == "dark") {
    dark = true;
  } else if (settings_.appearance != "light") {
    // Follow the system: its palette tells light from dark.
    dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  }
  // The kit paints every view from its own switch; keep it with the App's.
  kit::Kit::instance()->setDark(dark);
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT appearanceChanged();
}

}  // namespace vozo::app
