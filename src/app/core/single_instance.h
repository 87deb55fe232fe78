// One running program per user and user-data folder. The first launch takes
// a lock file and listens on a local socket only its user may reach; a later
// launch hands its arguments and working folder to the first over that
// socket and ends.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vozo::app {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using handler = std::function<void(std::vector<std::string> args, std::string cwd)>;

  // `key` names the instance (one per user-data folder).
  explicit SingleInstance(const std::string& key, QObject* parent = nullptr);

  // True when this is the first launch, which now listens and hands each
  // later launch's arguments to `onSecond` on the UI thread. False when
  // another launch runs: the arguments were handed to it when `sent` is set.
  bool acquire(const std::vector<std::string>& args, const std::string& cwd, handler onSecond, bool* sent = nullptr);

  // The socket's path.
  const QString& socketPath() const { return socket_; }

 private:
  void accept();

  QString socket_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  handler onSecond_;
};

// The instance key for a user-data folder.
std::string instanceKey(const std::string& dataDir);

}  // namespace vozo::app
