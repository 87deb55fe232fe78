/*
 * Prints start-up moments with monotonic nanosecond stamps, and hooks a window's scene-graph
 * signals so that the first of each kind becomes one such moment. Both paths pass through on(),
 * which reads the environment once, so changing the variable later in the run has no effect.
 */
#include "app/core/startup_timeline.h"

#include <QQuickWindow>

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vozo::app::timeline {

bool on() {
  static const bool enabled = std::getenv("VOZO_REPORT_FIRST_FRAME") != nullptr;
  return enabled;
}

void mark(const char* name) {
  if (!on()) return;
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // One write per line, so lines from the render thread never interleave.
  std::fprintf(stderr, "timeline %s %lld\n", name,
               static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + static_cast<long long>(ts.tv_nsec));
  std::fflush(stderr);
}

void watchFirstFrame(QQuickWindow* window) {
  if (!on() || !window) return;
  struct seen {
    std::atomic<bool> sync{false}, render{false}, rendered{false}, swapped{false};
  };
  // Shared by the four handlers, so the flags live as long as the window's connections do.
  auto once = std::make_shared<seen>();
  auto first = [](std::atomic<bool>& flag, const char* name) {
    // exchange returns the old value, so only the first frame finds false and prints.
    if (!flag.exchange(true)) mark(name);
  };
  // A direct connection runs the handler on the emitting thread, so the stamp is not delayed by
  // the UI thread's event loop.
  QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                   [once, first] { first(once->sync, "first-sync"); }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::beforeRendering, window,
                   [once, first] { first(once->render, "first-render"); }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::afterRendering, window,
                   [once, first] { first(once->rendered, "first-rendered"); }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [once] {
    if (once->swapped.exchange(true)) return;
    mark("first-frame");
    std::fputs("first frame\n", stderr);
    std::fflush(stderr);
  }, Qt::DirectConnection);
}

}  // namespace vozo::app::timeline
