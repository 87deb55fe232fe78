// The program's updater: what the settings window and the menus use to look
// for a newer version. On Linux the distribution's packages update the
// program, so none is registered there and "Check for Updates…" stays hidden.
#pragma once

#include <functional>

namespace vozo::app {

class updater {
 public:
  virtual ~updater() = default;
  // Asks the update feed now and shows what it found.
  virtual void checkForUpdates() = 0;
  // Called on the UI thread whenever the updater's state changes.
  std::function<void()> onChange;
};

}  // namespace vozo::app
