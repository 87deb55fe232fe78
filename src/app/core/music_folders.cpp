// Choosing music folders: the system's chooser for folders, shown on the UI
// thread while a worker task waits for the answer, and adding what was
// chosen to the local library.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/music_folders.h"

#include <QThreadPool>

#include "core/app.h"
#include "core/folder_answer.h"
#include "core/window_dialog.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/log.h"

namespace vozo::app {

Result<std::vector<std::string>> openFolderChooser(App& app) {
  std::promise<std::vector<std::string>> promise;
  std::future<std::vector<std::string>> answer = promise.get_future();
  Error failed;
  bool opened = false;
  app.runOnMain([&] {
    Result<QObject*> made = makeWindowDialog(app, "folder chooser", "import QtQuick.Dialogs\nFolderDialog {}",
                                             i18n::T("Add a Music Folder"), i18n::T("Add"));
    if (!made) {
      failed = made.error();
      return;
    }
    QObject* dialog = *made;
    auto* reply = new folderAnswer(dialog, std::move(promise));
    QObject::connect(dialog, SIGNAL(accepted()), reply, SLOT(accepted()));
    QObject::connect(dialog, SIGNAL(rejected()), reply, SLOT(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
    opened = true;
  });
  if (!opened) return failed;
  return answer.get();
}

namespace {

void pickWithChooser(App& app, std::function<void(std::vector<std::string>)> done) {
  // The wait for the user blocks its thread, so it runs on a pool thread,
  // which the pool joins at exit.
  QThreadPool::globalInstance()->start([&app, done = std::move(done)] {
    Result<std::vector<std::string>> got = openFolderChooser(app);
    if (!got) {
      log::Printf("app: %v", got.error());
      return;
    }
    if (got->empty()) return;
    app.post([done, folders = std::move(*got)] { done(folders); });
  });
}

}  // namespace

std::function<void(App&, std::function<void(std::vector<std::string>)>)> pickFolders = pickWithChooser;

void addMusicFolder(App& app) {
  pickFolders(app, [&app](std::vector<std::string> folders) {
    const auto& local = app.localSource();
    if (!local) return;
    // A failed save is logged by the library and leaves its folders as they were.
    (void)local->AddFolders(folders);
    app.bumpLocal();
  });
}

void App::addMusicFolder() { app::addMusicFolder(*this); }

}  // namespace vozo::app
