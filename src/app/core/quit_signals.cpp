/*
 * Turns a signal into an ordinary event: the handler writes one byte into a socket pair, the
 * notifier on the other end wakes the event loop, and the quit callback runs there, free to do
 * what a signal handler may not.
 */
#include "app/core/quit_signals.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vozo::app {

namespace {

int writeEnd = -1;

void onSignal(int) {
  const char c = 1;
  // Only the write is safe in a signal handler; the loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(writeEnd, &c, 1);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
  writeEnd = fds_[0];
  notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this, quit = std::move(quit)] {
    char c;
    [[maybe_unused]] ssize_t n = ::read(fds_[1], &c, 1);
    quit();
  });
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

// The default actions come back before the descriptors close, so a later signal does not run the
// handler against a closed one.
QuitSignals::~QuitSignals() {
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  notifier_.reset();
  writeEnd = -1;
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace vozo::app
