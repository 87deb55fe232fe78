/*
 * Decides which process is the first launch and carries later launches' arguments to it. acquire
 * tries the lock file: the winner clears a leftover socket and listens, while a loser connects,
 * writes one JSON object and disconnects. On the winner's side accept collects each connection's
 * bytes and calls the stored handler once the peer has disconnected. The lock, not the socket,
 * decides who is first.
 */
#include "app/core/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include "music/hash.h"
#include "music/json.h"
#include "music/log.h"

namespace vozo::app {

namespace {

struct handOver {
  std::vector<std::string> args;
  std::string cwd;
};

constexpr auto JsonFields(const handOver*) {
  return std::make_tuple(json::Field("args", &handOver::args), json::Field("cwd", &handOver::cwd));
}

// The largest hand-over read; a launch's arguments are far smaller.
constexpr qint64 kMaxMessage = 1 << 20;

}  // namespace

std::string instanceKey(const std::string& dataDir) {
  // The user id keeps users apart when the socket lands in the shared temporary folder. Twelve hex
  // digits of the hash give folders different names without putting a long path into the socket's
  // name.
  return "vozo-music-" + std::to_string(::getuid()) + "-" + sha256Hex(dataDir).substr(0, 12);
}

SingleInstance::SingleInstance(const std::string& key, QObject* parent) : QObject(parent) {
  // The runtime folder is the user's own (0700); the temporary folder is
  // shared, so there the socket itself is made private.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  socket_ = dir + "/" + QString::fromStdString(key) + ".sock";
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

bool SingleInstance::acquire(const std::vector<std::string>& args, const std::string& cwd, handler onSecond,
                             bool* sent) {
  lock_ = std::make_unique<QLockFile>(socket_ + ".lock");
  // Zero stops a lock from counting as stale by age, since the first launch holds it for as long
  // as it runs.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    // A socket file left by a crash would make listen fail. Only the lock's holder may remove it,
    // or a running launch would lose its socket.
    QLocalServer::removeServer(socket_);
    if (!server_.listen(socket_)) {
      log::Printf("app: listening for later launches: %s", server_.errorString().toStdString());
    }
    onSecond_ = std::move(onSecond);
    return true;
  }
  lock_.reset();
  QLocalSocket out;
  out.connectToServer(socket_);
  bool ok = out.waitForConnected(3000);
  if (ok) {
    out.write(QByteArray::fromStdString(json::Marshal(handOver{args, cwd})));
    ok = out.waitForBytesWritten(3000);
    // The disconnect ends the message: the receiver parses only then, so no length prefix is
    // needed.
    out.disconnectFromServer();
    if (out.state() != QLocalSocket::UnconnectedState) out.waitForDisconnected(3000);
  }
  if (sent) *sent = ok;
  return false;
}

void SingleInstance::accept() {
  while (QLocalSocket* in = server_.nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(in, &QLocalSocket::readyRead, in, [in, buffer] {
      buffer->append(in->readAll());
      if (buffer->size() > kMaxMessage) in->abort();
    });
    connect(in, &QLocalSocket::disconnected, this, [this, in, buffer] {
      buffer->append(in->readAll());
      in->deleteLater();
      handOver h;
      if (Error err = json::Unmarshal(buffer->toStdString(), h)) {
        log::Printf("app: a later launch sent %v", err);
        return;
      }
      if (onSecond_) onSecond_(std::move(h.args), std::move(h.cwd));
    });
  }
}

}  // namespace vozo::app

#include "moc_single_instance.cpp"
