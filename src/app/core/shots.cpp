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
#include "app/core/now_playing.h"
#include "music/file_handle.h"
#include "player/player.h"

namespace vozo::app {

namespace fs = std::filesystem;

std::function<void(App&)> screenshotHook = shotsHook(std::getenv("QV_SHOTS"));

std::function<void(App&)> shotsHook(const char* folder, shotPacing pacing) {
  if (!folder || !*folder) return nullptr;
  return [dir = fs::path(folder), pacing](App& app) { app.takeShots(dir, pacing.settle, pacing.queue); };
}

std::function<void()> watchPointer(const std::function<void(double, double)>&) {
  return [] {};
}

namespace {

// The picture is for people to look at; one that cannot be written is
// simply missing.
void writePicture(const fs::path& file, const QByteArray& png) {
  fileHandle out(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return;
  ::fchmod(out.get(), 0644);
  for (qsizetype done = 0; done < png.size();) {
    const ssize_t n = ::write(out.get(), png.constData() + done, static_cast<size_t>(png.size() - done));
    if (n <= 0) return;
    done += n;
  }
}

}  // namespace

void App::takeShots(const fs::path& dir, std::chrono::milliseconds settle, std::chrono::milliseconds queueSettle) {
  // What the script changes must not reach settings.json; the session is
  // saved as usual.
  settings.path.clear();
  runWorker([this, dir, settle, queueSettle] {
    auto step = [this](const std::function<void()>& f) {
      runOnMain([this, &f] {
        f();
        if (win_) win_->update();
      });
    };
    auto capture = [this, &dir](const char* name) {
      QByteArray png;
      runOnMain([this, &png] {
        if (!win_) return;
        const QImage shot = win_->grabWindow();
        if (shot.isNull()) return;
        QBuffer buf(&png);
        if (!buf.open(QIODevice::WriteOnly) || !shot.save(&buf, "PNG")) png.clear();
      });
      if (!png.isEmpty()) writePicture(dir / (std::string(name) + ".png"), png);
    };

    showMain();
    step([] {});
    std::this_thread::sleep_for(settle);
    capture("1-home");

    step([this] {
      setVolume(0.15);
      if (current_ && pl_ && !current_->recent.empty()) pl_->PlayQueue(current_->recent, 0);
    });
    std::this_thread::sleep_for(settle);
    capture("2-playing");

    bool playing = false;
    runOnMain([this, &playing] { playing = pl_ && pl_->Current().has_value(); });
    if (playing) {
      step([this] { nowPlaying_->setOpen(true); });
      std::this_thread::sleep_for(settle);
      capture("3-now-playing");
      step([this] { nowPlaying_->setPane(1); });
      std::this_thread::sleep_for(queueSettle);
      capture("4-queue");
    }
    QMetaObject::invokeMethod(this, &App::quit, Qt::QueuedConnection);
  });
}

}  // namespace vozo::app
