// SIGTERM and SIGINT (a session ending, Ctrl+C) quit through the main loop,
// so the settings and the session are saved as on any other quit.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace vozo::app {

class QuitSignals : public QObject {
 public:
  explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vozo::app
