// A restartable one-shot timer of the views, on the App's `runLater`, so
// that tests drive the views' delayed work on their own clock. Without an
// App it runs on Qt's timers. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vozo::app {

class ViewTimer {
 public:
  explicit ViewTimer(std::function<void()> fire) : fire_(std::move(fire)) {}
  // A timer still pending never fires once its owner is gone.
  ~ViewTimer() = default;
  ViewTimer(const ViewTimer&) = delete;
  ViewTimer& operator=(const ViewTimer&) = delete;

  // Fires once after d; a second start replaces the first.
  void start(std::chrono::nanoseconds d);
  void stop() { pending_.reset(); }
  bool active() const { return pending_ != nullptr; }

 private:
  std::function<void()> fire_;
  // Held only here: a task whose token has gone was stopped or replaced.
  std::shared_ptr<int> pending_;
};

}  // namespace vozo::app
