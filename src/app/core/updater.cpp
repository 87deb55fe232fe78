/*
 * Installs one updater for the App and turns its state changes into a growing revision number with
 * a signal; until useUpdater has succeeded, checkForUpdates does nothing.
 */
#include "app/core/updater.h"

#include "app/core/app.h"
#include "music/log.h"

namespace vozo::app {

void App::useUpdater(const std::string& language) {
  if (updater_) return;
  if (!registerUpdater) return;
  Result<std::shared_ptr<updater>> made = registerUpdater(language == "zh-CN" ? "zh-Hans" : "en");
  if (!made) {
    // The program is worth running without updates.
    log::Printf("updater: %v", made.error());
    return;
  }
  // Success may still carry a null pointer; updater_ then stays unset, so a later call can try
  // again.
  if (!*made) return;
  updater_ = *made;
  updates_ = true;
  updater_->onChange = [this] {
    ++updaterRev_;
    Q_EMIT updaterRevChanged();
  };
  ++updaterRev_;
  Q_EMIT updaterRevChanged();
}

void App::checkForUpdates() {
  if (updater_) updater_->checkForUpdates();
}

}  // namespace vozo::app
