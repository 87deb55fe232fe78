/*
 * Drives the app through its scenes from a worker: each step runs on the UI thread through
 * runOnMain, and the worker sleeps in between so the window can go on drawing. The functions
 * handed over refer to the worker's locals, so all of this relies on runOnMain returning only
 * after its function has run. Pictures are grabbed and encoded on the UI thread, then written to
 * disk on the worker.
 */
#include "app/core/shots.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QQuickWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/sources.h"
#include "app/core/now_playing.h"
#include "music/file_handle.h"
#include "player/player.h"

namespace vozo::app {

namespace fs = std::filesystem;

// The returned function is callable, not empty, so a caller may call it without a check.
std::function<void()> watchPointer(const std::function<void(double, double)>&) {
  return [] {};
}

namespace {

// The picture is for people to look at; one that cannot be written is
// simply missing.
void writePicture(const fs::path& file, const QByteArray& png) {
  // The mode given to open is narrowed by the umask and ignored for an existing file, hence the
  // fchmod after it.
  fileHandle out(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return;
  ::fchmod(out.get(), 0644);
  // One write may take only part of the data: if 65536 of 100000 bytes go first, the next call
  // asks for the other 34464.
  for (qsizetype done = 0; done < png.size();) {
    const ssize_t n = ::write(out.get(), png.constData() + done, static_cast<size_t>(png.size() - done));
    if (n <= 0) return;
    done += n;
  }
}

// Photographs the main window in a few scripted scenes into `dir`, then
// quits; settings are not saved from now on. Returns at once.
void takeShots(App& app, const fs::path& dir, std::chrono::milliseconds settle, std::chrono::milliseconds queueSettle) {
  // What the script changes must not reach settings.json; the session is
  // saved as usual.
  app.editSettings().path.clear();
  // The folder and the pauses are copied, as takeShots has returned by the time the worker uses
  // them.
  app.runWorker([&app, dir, settle, queueSettle] {
    auto step = [&app](const std::function<void()>& f) {
      app.runOnMain([&app, &f] {
        f();
        if (app.win()) app.win()->update();
      });
    };
    // A missing window, a null grab or a failed encoding leaves png empty, and then no file is
    // written for that scene.
    auto capture = [&app, &dir](const char* name) {
      QByteArray png;
      app.runOnMain([&app, &png] {
        if (!app.win()) return;
        const QImage shot = app.win()->grabWindow();
        if (shot.isNull()) return;
        QBuffer buf(&png);
        if (!buf.open(QIODevice::WriteOnly) || !shot.save(&buf, "PNG")) png.clear();
      });
      if (!png.isEmpty()) writePicture(dir / (std::string(name) + ".png"), png);
    };

    app.showMain();
    // An empty step changes nothing but still asks the window for a new frame.
    step([] {});
    std::this_thread::sleep_for(settle);
    capture("1-home");

    step([&app] {
      app.setVolume(0.15);
      // With no current source, no player or nothing recent, no playback starts; the second
      // picture is taken all the same.
      if (app.sources()->current() && app.pl() && !app.sources()->current()->recent.empty()) app.pl()->PlayQueue(app.sources()->current()->recent, 0);
    });
    std::this_thread::sleep_for(settle);
    capture("2-playing");

    // The last two scenes need a track, so without one the script goes straight to quitting.
    bool playing = false;
    app.runOnMain([&app, &playing] { playing = app.pl() && app.pl()->Current().has_value(); });
    if (playing) {
      step([&app] { app.nowPlaying()->setOpen(true); });
      std::this_thread::sleep_for(settle);
      capture("3-now-playing");
      step([&app] { app.nowPlaying()->setPane(1); });
      std::this_thread::sleep_for(queueSettle);
      capture("4-queue");
    }
    // Queued, so quit runs later from the UI thread's event loop and the worker can finish without
    // waiting for it.
    QMetaObject::invokeMethod(&app, &App::quit, Qt::QueuedConnection);
  });
}

}  // namespace

std::function<void(App&)> screenshotHook = shotsHook(std::getenv("QV_SHOTS"));

// The path is copied out of `folder`, so the hook does not depend on the caller's string.
std::function<void(App&)> shotsHook(const char* folder, shotPacing pacing) {
  if (!folder || !*folder) return nullptr;
  return [dir = fs::path(folder), pacing](App& app) { takeShots(app, dir, pacing.settle, pacing.queue); };
}

}  // namespace vozo::app
