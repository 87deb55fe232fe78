#include "support/loopback_server.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

#include "music/http_client.h"
#include "support/test_ca.h"

namespace vozo::testkit {

struct LoopbackServer::State {
  mutable std::mutex mu;
  mutable std::condition_variable cv;  // signalled when `stopping` is set
  bool stopping = false;               // guarded by mu
  std::map<std::string, Handler> routes;  // guarded by mu; key "host path" or " path"
  std::vector<Seen> seen;                 // guarded by mu
};

namespace {

// Every live server's routes, merged into the clients' test network.
struct Registry {
  std::mutex mu;
  // `first` holds the connect-to entries, `second` the host names.
  std::map<const LoopbackServer*, std::pair<std::vector<std::string>, std::vector<std::string>>> servers;  // guarded by mu

  // The caller holds mu. The network is rebuilt whole from the servers still registered, so one
  // leaving does not disturb the entries of the others.
  void Update() {
    if (servers.empty()) {
      http::SetTestNetworkForTest(std::nullopt);
      return;
    }
    http::TestNetwork net;
    net.caPem = TestCaPem();
    for (const auto& [server, routes] : servers) {
      net.connectTo.insert(net.connectTo.end(), routes.first.begin(), routes.first.end());
      net.hosts.insert(net.hosts.end(), routes.second.begin(), routes.second.end());
    }
    http::SetTestNetworkForTest(std::move(net));
  }
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Drops the port and an IPv6 literal's brackets: "[::1]:8080" has ']' at 4, so substr(1, 3) gives
// "::1". Without a colon, find returns npos and the whole value stays.
std::string HostOf(const httplib::Request& req) {
  std::string host = req.get_header_value("Host");
  if (!host.empty() && host.front() == '[') return host.substr(1, host.find(']') - 1);
  return host.substr(0, host.find(':'));
}

std::string QueryOf(const httplib::Request& req) {
  const size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

}  // namespace

// A missing header and an empty one both give ""; HasHeader tells them apart.
std::string LoopbackServer::Seen::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

bool LoopbackServer::Seen::HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }

LoopbackServer::LoopbackServer(Scheme scheme, std::vector<std::string> hosts)
    : scheme_(scheme), hosts_(std::move(hosts)), state_(std::make_shared<State>()) {
  if (scheme == Scheme::Https) {
    ServerIdentity id = IssueServerIdentity(hosts_);
    server_ = std::make_unique<httplib::SSLServer>(id.cert.get(), id.key.get());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Without keep-alive a stopping server never waits for idle connections.
  server_->set_keep_alive_max_count(1);
  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
  server_->Get(".*", dispatch);
  server_->Post(".*", dispatch);
  server_->Put(".*", dispatch);
  server_->Patch(".*", dispatch);
  server_->Delete(".*", dispatch);
  server_->Options(".*", dispatch);
  // Binding comes before the thread starts, so port_ is known to everything after it and a failed
  // bind can throw with no thread to join.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is ignored until the accept loop runs, so wait for it.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::vector<std::string> connectTo;
  const int defaultPort = scheme == Scheme::Https ? 443 : 80;
  for (const std::string& h : hosts_) {
    connectTo.push_back(h + ":" + std::to_string(defaultPort) + ":127.0.0.1:" + std::to_string(port_));
    connectTo.push_back(h + ":" + std::to_string(port_) + ":127.0.0.1:" + std::to_string(port_));
  }
  // Registering comes last, once the server accepts, so clients are not steered to a port that is
  // not yet served.
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mu);
  reg.servers[this] = {std::move(connectTo), hosts_};
  reg.Update();
}

// Unregisters first so that clients stop being steered here, then wakes stalled handlers, then
// stops and joins. The join must finish before the members go, because handlers and the accept
// thread use `this`.
LoopbackServer::~LoopbackServer() {
  {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mu);
    reg.servers.erase(this);
    reg.Update();
  }
  {
    // Set under the mutex: otherwise the change and its notify could fall between Pause's check
    // and its wait, and the wake-up would be lost.
    std::lock_guard lock(state_->mu);
    state_->stopping = true;
  }
  state_->cv.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::Url(std::string_view path, std::string_view host) const {
  return std::string(scheme_ == Scheme::Https ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(port_) + std::string(path);
}

std::string LoopbackServer::DefaultPortUrl(std::string_view path, std::string_view host) const {
  return std::string(scheme_ == Scheme::Https ? "https://" : "http://") + std::string(host) + std::string(path);
}

// An empty host gives a key such as " /a", the form Dispatch falls back to. Registering the same
// key again replaces the handler.
void LoopbackServer::Handle(const std::string& path, Handler handler, const std::string& host) {
  std::lock_guard lock(state_->mu);
  state_->routes[host + " " + path] = std::move(handler);
}

void LoopbackServer::Serve(const std::string& path, std::string body, std::string contentType) {
  Handle(path, [body = std::move(body), contentType = std::move(contentType)](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(body, contentType.c_str());
  });
}

void LoopbackServer::ServeGenerated(const std::string& path, int64_t size, char fill) {
  Handle(path, [size, fill](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                             [fill](size_t offset, size_t length, httplib::DataSink& sink) {
                               (void)offset;
                               // Each call sends at most 65536 bytes, and httplib calls again for
                               // the rest: a size of 100000 goes out as 65536, then 34464.
                               const std::string block(std::min<size_t>(length, 1 << 16), fill);
                               return sink.write(block.data(), block.size());
                             });
  });
}

void LoopbackServer::Trickle(const std::string& path, std::string body, size_t chunk, std::chrono::milliseconds every) {
  // Shared because Dispatch copies the handler for each request, and the provider runs after the
  // handler has returned, so it must keep the body alive itself.
  auto shared = std::make_shared<const std::string>(std::move(body));
  Handle(path, [this, shared, chunk, every](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(shared->size(), "application/octet-stream",
                             [this, shared, chunk, every](size_t offset, size_t length, httplib::DataSink& sink) {
                               // The first chunk goes out at once. A body of 10 with chunk 4 sends
                               // 4, 4 and 2 bytes at offsets 0, 4 and 8, pausing before the last
                               // two; false ends the answer early on teardown.
                               if (offset > 0 && !Pause(every)) return false;
                               const size_t n = std::min({chunk, length, shared->size() - offset});
                               return sink.write(shared->data() + offset, n);
                             });
  });
}

void LoopbackServer::ServeBroken(const std::string& path, std::string body, size_t declared) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Handle(path, [shared, declared](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(declared, "application/octet-stream",
                             [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                               // With a body of 10 bytes and 100 declared, the first call sends
                               // 10; the next has offset 10 and returns false, which makes httplib
                               // give up the connection short of the announced length.
                               if (offset >= shared->size()) return false;
                               const size_t n = std::min(length, shared->size() - offset);
                               return sink.write(shared->data() + offset, n);
                             });
  });
}

void LoopbackServer::Redirect(const std::string& path, std::string location, int status) {
  Handle(path, [location = std::move(location), status](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_header("Location", location);
  });
}

void LoopbackServer::Fail(const std::string& path, int status, std::string body) {
  Handle(path, [status, body = std::move(body)](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    if (!body.empty()) res.set_content(body, "text/plain");
  });
}

void LoopbackServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
  Seen seen{req.method, HostOf(req), req.path, QueryOf(req), req.headers, req.body};
  Handler handler;
  {
    std::lock_guard lock(state_->mu);
    // Needs seen.host, so the lookup comes before `seen` is moved into the record. Requests that
    // end in 404 are recorded too.
    auto it = state_->routes.find(seen.host + " " + req.path);
    if (it == state_->routes.end()) it = state_->routes.find(" " + req.path);
    // Copied so that it can run after the lock is released: a handler that calls Pause locks the
    // same mutex, and a slow one would hold up other requests.
    if (it != state_->routes.end()) handler = it->second;
    state_->seen.push_back(std::move(seen));
  }
  if (!handler) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  handler(req, res);
}

std::vector<LoopbackServer::Seen> LoopbackServer::Requests() const {
  std::lock_guard lock(state_->mu);
  return state_->seen;
}

int LoopbackServer::Hits(const std::string& path) const {
  std::lock_guard lock(state_->mu);
  return static_cast<int>(std::count_if(state_->seen.begin(), state_->seen.end(), [&](const Seen& s) { return s.path == path; }));
}

// True means the full limit passed. The predicate absorbs spurious wake-ups and gives false at
// once if stopping is already set; the wait releases the mutex, so other requests go on.
bool LoopbackServer::Pause(std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mu);
  return !state_->cv.wait_for(lock, limit, [&] { return state_->stopping; });
}

const std::string& LoopbackCaPem() { return TestCaPem(); }

}  // namespace vozo::testkit
