// The one-shot web server on the local machine that catches the redirect a
// sign-in page in the user's browser sends back once the user has signed
// in. It listens on 127.0.0.1 only and lives until its first good request,
// its time limit or its cancellation, never longer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "music/result.h"

namespace httplib {
class Server;
}

namespace vozo::plugin {

inline constexpr std::string_view kSignedInPage = "You're signed in. You can close this page.";
inline constexpr std::chrono::milliseconds kRedirectWait = std::chrono::seconds(300);

class redirectCatcher {
 public:
  // Listens on 127.0.0.1:`port` (0: any free port) and serves at once. With
  // a non-empty `path` every other path gets 404 "404 page not found";
  // otherwise the first request's query parameters (first value of each
  // name) are kept and every request gets `page` as plain text.
  static Result<std::unique_ptr<redirectCatcher>> Listen(int port, std::string path, std::string page);

  // Stops serving (open connections get at most a second) and joins the
  // server thread.
  ~redirectCatcher();
  redirectCatcher(const redirectCatcher&) = delete;
  redirectCatcher& operator=(const redirectCatcher&) = delete;

  // The port it listens on.
  int Port() const { return port_; }
  // Waits for the first good request, at most `limit`, then stops serving
  // either way. Fails when the time ran out or the catcher was cancelled.
  Result<std::map<std::string, std::string>> Wait(std::chrono::milliseconds limit);
  // Ends a Wait at once (any thread).
  void Cancel();

 private:
  redirectCatcher();
  void stop();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> served_{false};  // the server thread has returned
  int port_ = 0;
  std::string path_;
  std::string page_;

  std::mutex mu_;  // guards the fields below
  std::condition_variable cv_;
  std::optional<std::map<std::string, std::string>> result_;
  bool cancelled_ = false;
  bool stopped_ = false;
};

// Listens, waits at most `limit` and gives the redirect's query parameters.
Result<std::map<std::string, std::string>> awaitRedirect(int port, std::string path, std::string page,
                                                         std::chrono::milliseconds limit);

}  // namespace vozo::plugin
