// The program's one HTTP client. Every request of the program (images,
// audio downloads, plug-in and registry fetches, model downloads) goes
// through `Client::Do`, which
//   - sends one request with its method, headers and body;
//   - follows redirects one hop at a time, asking the client's redirect
//     policy before each hop, so a caller can re-check every address and
//     change or drop headers per hop;
//   - delivers the body into the response or, in chunks, to a callback,
//     optionally cut at a size cap;
//   - keeps to a time limit for the whole exchange and can be cancelled
//     from another thread;
//   - reuses connections between requests of the same client.
// Status codes are not errors: a 404 is a response. Errors are transport
// failures, time-outs, cancellation and refusals of the redirect policy.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/http_headers.h"
#include "music/result.h"
#include "music/url.h"

namespace vozo::http {

// A request ran past its time limit.
const Error& ErrTimeout();
// A request was cancelled through its CancelToken.
const Error& ErrCancelled();
// The default redirect policy's refusal: "stopped after 10 redirects".
const Error& ErrTooManyRedirects();
// Returned by a redirect policy to stop following and hand the redirect
// response itself to the caller, with no error.
const Error& ErrUseLastResponse();

// The most requests one exchange makes under the default policy: the first
// and nine redirects.
inline constexpr int kMaxRequests = 10;

// Cancels requests from any thread. Copies share one state: cancelling one
// copy cancels every request that holds any copy. A default-made token is
// live and independent of every other.
class CancelToken {
 public:
  CancelToken();
  // Cancels now and for good; a request waiting on the network wakes at once
  // and returns ErrCancelled. Safe from any thread, any number of times.
  void Cancel() const;
  bool Cancelled() const;

  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// What a response carries. The head (everything but the body) is complete
// when `Request::onResponse` sees it.
struct Response {
  int status = 0;
  // The status line after the protocol, as received: "404 Not Found".
  std::string statusText;
  Headers headers;
  // The address of the request that got this response (after redirects).
  std::string url;
  // The body, unless the request streamed it to `onBody`.
  std::string body;
  // The body was longer than the request's cap and was cut there.
  bool truncated = false;

  // The Content-Length header as a number; -1 when absent or malformed.
  int64_t ContentLength() const;
};

struct Request {
  std::string method = "GET";
  // An absolute http or https address.
  std::string url;
  // Names and values must not hold line breaks; such a request fails.
  Headers headers;
  // Sent as the request body when not empty.
  std::string body;
  CancelToken cancel;
  // The most body bytes delivered; a longer body is cut at this size and the
  // response marked `truncated`, without an error. 0 means no cap.
  int64_t maxBody = 0;
  // Called once with the head of the final response, before any of its body.
  // An error stops the exchange and is returned by Do as it is.
  std::function<Error(const Response&)> onResponse;
  // When set, receives the body in chunks in order (instead of
  // Response::body). An error stops the exchange and is returned as it is.
  std::function<Error(std::string_view chunk)> onBody;
};

// One redirect about to be followed, as a redirect policy sees it.
struct Redirect {
  // The status of the redirect response (301, 302, 303, 307 or 308).
  int status = 0;
  // The request that would be sent next. The policy may change or remove
  // its headers; they start as the first request's headers, less
  // Authorization, Cookie and Www-Authenticate when the new host is neither
  // the first host nor one of its subdomains.
  std::string method;
  Url url;
  Headers headers;
  // The requests already made in this exchange, the first one first.
  std::vector<Url> via;
};

// Decides one redirect: no error follows it, ErrUseLastResponse stops and
// returns the redirect response, any other error stops the exchange with
// that error. Called on the thread that called Do.
using RedirectPolicy = std::function<Error(Redirect& next)>;

// The default policy: follows while fewer than kMaxRequests requests were
// made, then fails with ErrTooManyRedirects.
Error DefaultRedirectPolicy(const Redirect& next);

// Where test runs send addresses: the client then reaches hosts only
// through `connectTo` entries and loopback addresses, and also trusts the
// extra certificate authority. For tests only.
struct TestNetwork {
  // "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" entries; an empty PORT
  // matches any port.
  std::vector<std::string> connectTo;
  // Hosts the entries make reachable (besides 127.0.0.1 and localhost).
  std::vector<std::string> hosts;
  // PEM of a certificate authority trusted in place of the system's.
  std::string caPem;
};
// Installs (or with nullopt removes) the process-wide test network that
// every client applies to every request from then on.
void SetTestNetworkForTest(std::optional<TestNetwork> network);

// A client is a cheap handle: copies share the connection pool and each
// keeps its own time limit and redirect policy. `Do` is safe to call from
// many threads at once on one client; set the fields before sharing it.
class Client {
 public:
  Client();

  // The limit on a whole exchange: connecting, every redirect and reading
  // the body. Zero means no limit.
  std::chrono::milliseconds timeout{0};
  // Empty means DefaultRedirectPolicy.
  RedirectPolicy checkRedirect;

  // Sends the request and follows redirects; blocks the calling thread.
  // Transport errors read "<METHOD> \"<address>\": <reason>".
  Result<Response> Do(const Request& request) const;

  // A GET of the address with no headers.
  Result<Response> Get(std::string_view url) const;

  class Transport;

 private:
  std::shared_ptr<Transport> transport_;
};

}  // namespace vozo::http
