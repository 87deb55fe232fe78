// Hands freed memory back to the system once the window has gone quiet.
// Pages, layers and their textures are freed into the allocator's arenas,
// which keep them resident: a closed now-playing view or a page left behind
// stayed in the process's memory for the rest of the run. Trimming while the
// window draws would make the allocator's locks cost frames, so it waits for
// a pause after drawing. UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QQuickWindow;

namespace vozo::app {

class IdleTrim : public QObject {
 public:
  // Calls `trim` once the window has drawn and then stayed `quiet` without
  // drawing; again only after it draws again.
  IdleTrim(QQuickWindow* win, std::chrono::milliseconds quiet, std::function<void()> trim);

 private:
  QPointer<QQuickWindow> win_;
  QTimer quiet_;
  std::function<void()> trim_;
};

// Returns the allocator's free pages to the system (glibc's `malloc_trim`).
// Any thread; takes each arena's lock in turn.
void releaseFreeMemory();

}  // namespace vozo::app
