// The application's worker tasks: slow work off the UI thread, each task on
// a thread owned here and joined when the application record goes.
#pragma once

#include <functional>

#include "player/timers.h"

namespace vozo::app {

class workers {
 public:
  void go(std::function<void()> task) { tasks_.go(std::move(task)); }

 private:
  player::tasks tasks_;
};

}  // namespace vozo::app
