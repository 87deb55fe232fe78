#include "app/core/view_timer.h"

#include <QTimer>

#include "app/core/app.h"

namespace vozo::app {

void ViewTimer::start(std::chrono::nanoseconds d) {
  pending_ = std::make_shared<int>(0);
  auto task = [this, token = std::weak_ptr<int>(pending_)] {
    // The token lives only as long as this timer and its current start.
    if (token.expired()) return;
    pending_.reset();
    fire_();
  };
  if (App* a = App::instance()) {
    a->runLater(d, std::move(task));
    return;
  }
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(d), Qt::PreciseTimer, std::move(task));
}

}  // namespace vozo::app
