#include "app/core/idle_trim.h"

#include <QQuickWindow>

#include <malloc.h>

namespace vozo::app {

IdleTrim::IdleTrim(QQuickWindow* win, std::chrono::milliseconds quiet, std::function<void()> trim)
    : QObject(win), win_(win), trim_(std::move(trim)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(quiet);
  // Emitted on the UI thread for every frame, before the scene is synced.
  connect(win, &QQuickWindow::afterAnimating, &quiet_, qOverload<>(&QTimer::start));
  connect(&quiet_, &QTimer::timeout, this, [this] {
    if (trim_) trim_();
  });
}

void releaseFreeMemory() { ::malloc_trim(0); }

}  // namespace vozo::app
