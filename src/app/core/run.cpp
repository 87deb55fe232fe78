#include "app/core/run.h"

#include <QDBusConnection>
#include <QDir>
#include <QApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/core/app.h"
#include "app/core/shell.h"
#include "app/core/browser.h"
#include "app/core/deep_link.h"
#include "app/core/idle_trim.h"
#include "app/core/mpris.h"
#include "app/core/quit_signals.h"
#include "app/core/sign_in_window.h"
#include "app/core/single_instance.h"
#include "app/core/startup_timeline.h"
#include "app/kit/kit.h"
#include "music/format.h"
#include "music/log.h"
#include "plugin/plugin.h"
#include "plugin/secrets.h"
#include "plugin/sign_in.h"
#include "speech/speech.h"

#ifndef VOZO_VERSION
#define VOZO_VERSION "0.0.0"
#endif

namespace vozo::app {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> systemLanguages() {
  std::vector<std::string> out;
  for (const QString& l : QLocale::system().uiLanguages()) out.push_back(l.toStdString());
  return out;
}

fs::path applicationsFolder() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  return fs::path(dir.toStdString());
}

}  // namespace

Error Run(int argc, char** argv, std::function<void(Router&)> views) {
  QGuiApplication::setApplicationName("vozo-music");
  QGuiApplication::setApplicationDisplayName("Vozo Music");
  QGuiApplication::setApplicationVersion(VOZO_VERSION);
  QGuiApplication::setDesktopFileName("vozo-music");
  // The sign-in window's web engine needs a shared GL context; it is made
  // when that window is first asked for (sign_in_window.cpp), not here.
  app::folders dirs = systemFolders();
  // Mesa keeps the shaders llvmpipe compiles on disk, with our other caches
  // where the user keeps caches: a second start skips most of that compile.
  // Mesa makes only the last folder of that path and keeps no cache at all
  // when its parent is missing, as it is in a fresh profile.
  if (!dirs.cache.empty() && std::getenv("MESA_SHADER_CACHE_DIR") == nullptr) {
    const fs::path shaders = dirs.cache / "shaders";
    std::error_code err;
    fs::create_directories(shaders, err);
    if (!err) ::setenv("MESA_SHADER_CACHE_DIR", shaders.c_str(), 1);
  }
  // Qt sizes its texture atlas for small pictures after the screen (2048 by
  // 1024 here, 4096 by 2048 on a 4K screen) and allocates it whole, while our
  // icons and small covers fill a fraction of it; under a software GL driver
  // that allocation is resident memory.
  if (std::getenv("QSG_ATLAS_WIDTH") == nullptr && std::getenv("QSG_ATLAS_HEIGHT") == nullptr) {
    ::setenv("QSG_ATLAS_WIDTH", "1024", 1);
    ::setenv("QSG_ATLAS_HEIGHT", "1024", 1);
  }
  // A full application: the tray's menu and the sign-in window are widgets.
  QApplication qt(argc, argv);
  timeline::mark("application");
  kit::useFonts();
  timeline::mark("fonts");

  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
  const std::string cwd = QDir::currentPath().toStdString();

  SingleInstance single(instanceKey(dirs.data ? dirs.data->string() : std::string("none")));
  App* record = nullptr;
  const bool first = single.acquire(args, cwd, [&record](std::vector<std::string> a, std::string c) {
    if (record) record->secondInstance(a, c);
  });
  if (!first) return {};
  timeline::mark("single-instance");

  plugin::SetAppVersion(VOZO_VERSION);
  plugin::SetSecretStore(plugin::NewKeychainSecretStore("vozo-music"));
  plugin::SetOpenURL(openInBrowser);
  // Tells once, in the log, whether captions can be offered and from where.
  speech::Available();

  std::unique_ptr<Mpris> mpris;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    mpris = std::make_unique<Mpris>(
        bus, dirs.cache / "now-playing", [&record] { if (record) record->showMain(); },
        [&record] { if (record) QMetaObject::invokeMethod(record, &App::quit, Qt::QueuedConnection); });
  }

  App::options opts;
  opts.folders = dirs;
  opts.systemLanguages = systemLanguages;
  opts.views = std::move(views);
  if (mpris && mpris->registered()) opts.nowPlaying = std::shared_ptr<player::NowPlaying>(mpris.get(), [](auto*) {});
  App app(std::move(opts));
  timeline::mark("record");
  record = &app;
  plugin::SetWebSignIn([&app](const plugin::WebSignIn& request) { return app.shell()->signIn().signIn(request); });

  // A link given to the first launch waits for the window like any other.
  app.secondInstance(args, cwd);

  QObject::connect(&qt, &QCoreApplication::aboutToQuit, &app, [&app] {
    if (!app.quitting()) app.beforeQuit();
    app.willQuit();
  });

  QuitSignals signals([&app] { app.quit(); });
  app.ready();
  timeline::mark("ready");
  if (app.win()) new IdleTrim(app.win(), std::chrono::milliseconds(1500), [&app] { app.runWorker(releaseFreeMemory); });
  // Telling the desktop about our links starts a child process; nothing on
  // screen needs it, so it waits for the first frame and runs on a thread
  // of its own, joined before Run returns.
  std::jthread registering;
  if (!productionRun() && app.win()) {
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(app.win(), &QQuickWindow::frameSwapped, &app, [&registering, once] {
      QObject::disconnect(*once);
      registering = std::jthread([scheme = deepLinkScheme(), program = fs::read_symlink("/proc/self/exe"),
                                  apps = applicationsFolder()] {
        if (Error err = registerScheme(scheme, program, apps)) log::Printf("registering %s links: %v", scheme, err);
      });
    }, Qt::QueuedConnection);
  }

  const int code = qt.exec();
  record = nullptr;
  plugin::SetWebSignIn(nullptr);
  if (code != 0) return Error::New(Sprintf("main loop ended with status %d", code));
  return {};
}

}  // namespace vozo::app
