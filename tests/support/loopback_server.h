// A loopback HTTP or HTTPS server for tests. It listens on 127.0.0.1 on a
// free port, runs on its own threads, and can answer as several host names:
// while it lives, every http::Client of the process sends those names (on
// this server's port and on the scheme's default port, 80 or 443) to it and
// trusts the throwaway test authority that signed its certificate. While
// any server lives, clients refuse every other host, so a test can never
// reach a real address. A host name belongs to one live server per scheme.
//
// Routes are exact paths (no query); a route may be tied to one host name.
// Unknown paths answer 404. Routes may be added while the server runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace vozo::testkit {

class LoopbackServer {
 public:
  enum class Scheme { Http, Https };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // A request as the server saw it.
  struct Seen {
    std::string method;
    std::string host;  // from the Host header, without the port
    std::string path;
    std::string query;  // the raw query text, without "?"
    httplib::Headers headers;
    std::string body;
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
  };

  explicit LoopbackServer(Scheme scheme = Scheme::Http, std::vector<std::string> hosts = {});
  // Stops serving (waking any trickling answer) and joins the threads.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // "<scheme>://<host>:<port><path>".
  std::string Url(std::string_view path, std::string_view host = "127.0.0.1") const;
  // "<scheme>://<host><path>", reaching this server through the default port.
  std::string DefaultPortUrl(std::string_view path, std::string_view host) const;

  // A fixed body with status 200.
  void Serve(const std::string& path, std::string body, std::string contentType = "application/octet-stream");
  // `size` bytes of `fill`, made while sending (for large bodies).
  void ServeGenerated(const std::string& path, int64_t size, char fill = 'x');
  // The body in chunks of `chunk` bytes, one every `every`; the length is
  // announced up front.
  void Trickle(const std::string& path, std::string body, size_t chunk, std::chrono::milliseconds every);
  // Announces `declared` bytes, sends `body` (shorter), then drops the
  // connection.
  void ServeBroken(const std::string& path, std::string body, size_t declared);
  // A redirect to `location` (absolute or relative).
  void Redirect(const std::string& path, std::string location, int status = 302);
  // An error status with an optional body.
  void Fail(const std::string& path, int status, std::string body = "");
  // Any handler; it sees every method. With `host`, only requests for that
  // host name reach it (host routes win over plain ones).
  void Handle(const std::string& path, Handler handler, const std::string& host = "");

  // Every request seen so far, oldest first.
  std::vector<Seen> Requests() const;
  // How many requests reached `path`.
  int Hits(const std::string& path) const;

  // Waits up to `limit`, returning false early when the server is stopping.
  // Handlers that stall use it so that tearing down never hangs.
  bool Pause(std::chrono::milliseconds limit) const;

 private:
  struct State;
  void Dispatch(const httplib::Request& req, httplib::Response& res);

  Scheme scheme_;
  std::vector<std::string> hosts_;
  int port_ = 0;
  std::shared_ptr<State> state_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

// The PEM text of the test authority (also in test_ca.h).
const std::string& LoopbackCaPem();

}  // namespace vozo::testkit
