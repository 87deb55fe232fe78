// Choosing music folders: the desktop's chooser for one folder, opened from
// the event loop, and adding what was chosen to the local library.
#include "app/core/music_folders.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "i18n/i18n.h"
#include "local/local.h"

namespace vozo::app {

std::string chooseFolder(const folderAsk& ask, const App& app) {
  QFileDialog dialog(nullptr, QString::fromStdString(ask.title), QString::fromStdString(ask.start));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(ask.accept));
  dialog.setWindowModality(Qt::ApplicationModal);
  // Qt's own dialog stands over the main window; a desktop chooser places
  // itself.
  dialog.winId();
  if (QWindow* own = dialog.windowHandle(); own && app.win()) own->setTransientParent(app.win());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QList<QUrl> chosen = dialog.selectedUrls();
  if (chosen.isEmpty() || !chosen.front().isLocalFile()) return {};
  return QDir::cleanPath(chosen.front().toLocalFile()).toStdString();
}

std::function<std::string(const folderAsk&, const App&)> askFolder = chooseFolder;

namespace {

std::string startFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty() && QDir(music).exists()) return music.toStdString();
  return QDir::homePath().toStdString();
}

void pickWithChooser(App& app, std::function<void(std::vector<std::string>)> done) {
  // The chooser's own event loop must not run inside the click's handler,
  // whose item may go while it waits.
  QTimer::singleShot(0, &app, [&app, done = std::move(done)] {
    const std::string folder = askFolder({i18n::T("Add a Music Folder"), i18n::T("Add"), startFolder()}, app);
    if (!folder.empty()) done({folder});
  });
}

}  // namespace

std::function<void(App&, std::function<void(std::vector<std::string>)>)> pickFolders = pickWithChooser;

void addMusicFolder(App& app) {
  pickFolders(app, [&app](std::vector<std::string> folders) {
    const auto& local = app.sources()->local();
    if (!local) return;
    // A failed save is logged by the library and leaves its folders as they were.
    (void)local->AddFolders(folders);
    Q_EMIT app.sources()->localMusicChanged();
  });
}

void Sources::addMusicFolder() { app::addMusicFolder(app_); }

}  // namespace vozo::app
