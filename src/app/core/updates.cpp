#include "app/core/updates.h"

#include "app/core/updater.h"
#include "music/log.h"

namespace vozo::app {

Updates::Updates(QObject* parent) : QObject(parent) {}

Updates::~Updates() {
  // The updater may outlive this object in a caller's hands; it must not
  // call back into it.
  if (updater_) updater_->onChange = nullptr;
}

void Updates::use(const std::string& language) {
  if (updater_ || !registerUpdater_) return;
  Result<std::shared_ptr<updater>> made = registerUpdater_(language == "zh-CN" ? "zh-Hans" : "en");
  if (!made) {
    // The program is worth running without updates.
    log::Printf("updater: %v", made.error());
    return;
  }
  if (!*made) return;
  updater_ = *made;
  updater_->onChange = [this] { Q_EMIT changed(); };
  Q_EMIT availableChanged();
}

void Updates::check() {
  if (updater_) updater_->checkForUpdates();
}

}  // namespace vozo::app

#include "moc_updates.cpp"
