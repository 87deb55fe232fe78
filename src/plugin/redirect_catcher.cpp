#include "plugin/redirect_catcher.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>

#include "music/format.h"

namespace vozo::plugin {

redirectCatcher::redirectCatcher() : server_(std::make_unique<httplib::Server>()) {}

Result<std::unique_ptr<redirectCatcher>> redirectCatcher::Listen(int port, std::string path, std::string page) {
  std::unique_ptr<redirectCatcher> c(new redirectCatcher());
  c->path_ = std::move(path);
  c->page_ = std::move(page);
  httplib::Server& s = *c->server_;
  // Browsers keep connections open; the server must not wait on them long
  // once it stops.
  s.set_keep_alive_timeout(1);
  // Address reuse only: the library's default also shares the port with
  // any other listener, and a taken port must be an error.
  s.set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  s.set_read_timeout(std::chrono::seconds(1));
  s.set_write_timeout(std::chrono::seconds(1));
  // The raw pointer stays valid when the unique_ptr moves to the caller, and the destructor joins
  // the thread before the members go.
  redirectCatcher* self = c.get();
  auto handle = [self](const httplib::Request& req, httplib::Response& res) {
    // An empty path_ accepts every path; a 404 leaves the wait running.
    if (!self->path_.empty() && req.path != self->path_) {
      res.status = 404;
      res.set_content("404 page not found", "text/plain; charset=utf-8");
      return;
    }
    std::map<std::string, std::string> params;
    // emplace keeps the first value of a repeated name: "a=1&a=2" gives a=1.
    for (const auto& [name, value] : req.params) params.emplace(name, value);
    res.set_content(self->page_, "text/plain; charset=utf-8");
    {
      std::lock_guard lock(self->mu_);
      if (self->result_) return;  // the first request wins
      self->result_ = std::move(params);
    }
    self->cv_.notify_all();
  };
  s.Get(".*", handle);
  s.Post(".*", handle);
  // Cleared so that a failed bind does not report an older error; the fallbacks below cover a bind
  // that leaves it zero.
  errno = 0;
  if (port == 0) {
    c->port_ = s.bind_to_any_port("127.0.0.1");
    if (c->port_ <= 0) return Errorf("listen tcp 127.0.0.1:0: %s", std::strerror(errno ? errno : EADDRNOTAVAIL));
  } else {
    if (port < 0 || port > 65535) return Errorf("listen tcp 127.0.0.1:%d: invalid port", port);
    if (!s.bind_to_port("127.0.0.1", port)) {
      return Errorf("listen tcp 127.0.0.1:%d: %s", port, std::strerror(errno ? errno : EADDRINUSE));
    }
    c->port_ = port;
  }
  c->thread_ = std::thread([self] {
    self->server_->listen_after_bind();
    // Lets stop() leave its polling loop when serving ended before it saw the server running.
    self->served_ = true;
  });
  return c;
}

redirectCatcher::~redirectCatcher() { stop(); }

void redirectCatcher::stop() {
  {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    stopped_ = true;
  }
  // The server counts as running only once its thread is inside its accept
  // loop; a stop before that would be lost.
  if (!thread_.joinable()) return;
  while (!served_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  thread_.join();
}

// Only wakes Wait, which stops the server; a cancel made before Wait makes it return at once.
void redirectCatcher::Cancel() {
  {
    std::lock_guard lock(mu_);
    cancelled_ = true;
  }
  cv_.notify_all();
}

Result<std::map<std::string, std::string>> redirectCatcher::Wait(std::chrono::milliseconds limit) {
  std::optional<std::map<std::string, std::string>> got;
  bool cancelled = false;
  {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [&] { return result_.has_value() || cancelled_; });
    got = result_;
    cancelled = cancelled_;
  }
  // Called with mu_ released, since stop() and the handler both lock it.
  stop();
  // A redirect that arrived wins over a cancel.
  if (got) return std::move(*got);
  if (cancelled) return Error::New("the sign-in wait was cancelled");
  return Error::New("timed out waiting for the sign-in to come back");
}

Result<std::map<std::string, std::string>> awaitRedirect(int port, std::string path, std::string page,
                                                         std::chrono::milliseconds limit) {
  auto catcher = redirectCatcher::Listen(port, std::move(path), std::move(page));
  if (!catcher) return catcher.error();
  return (*catcher)->Wait(limit);
}

}  // namespace vozo::plugin
