/*
 * Runs HTTP exchanges over libcurl, following redirects here rather than inside curl. A request
 * borrows a pooled session, and an Exchange drives it hop by hop: each hop configures the easy
 * handle, then polls the multi handle until the transfer ends, a cancel arrives or the deadline
 * passes. Curl's callbacks run on that same thread; they parse the head, ask the redirect policy,
 * deliver the body and leave their verdict in the hop's state, which is read once curl has
 * stopped. A session must leave the cancel token's list before it returns to the pool.
 */
#include "music/http_client.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include <curl/curl.h>

#include "music/format.h"

namespace vozo::http {

const Error& ErrTimeout() {
  static const Error err = Error::New("request timed out");
  return err;
}

const Error& ErrCancelled() {
  static const Error err = Error::New("request cancelled");
  return err;
}

const Error& ErrTooManyRedirects() {
  static const Error err = Error::New("stopped after 10 redirects");
  return err;
}

const Error& ErrUseLastResponse() {
  static const Error err = Error::New("use last response");
  return err;
}

Error DefaultRedirectPolicy(const Redirect& next) {
  // `via` already counts the request that was just answered. On the tenth response it holds 10
  // addresses and the redirect is refused, so nine redirects are followed at most.
  if (next.via.size() >= static_cast<size_t>(kMaxRequests)) return ErrTooManyRedirects();
  return {};
}

int64_t Response::ContentLength() const {
  const std::string v = headers.Get("Content-Length");
  int64_t n = -1;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole value must be a non-negative number: "", "12abc", "-5" and a number too large for 64
  // bits all give -1.
  if (ec != std::errc() || end != v.data() + v.size() || n < 0) return -1;
  return n;
}

// ---- cancellation -------------------------------------------------------

struct CancelToken::State {
  // Atomic so that the transfer loop and the progress callback can read it without taking the
  // lock.
  std::atomic<bool> cancelled{false};
  std::mutex mu;
  std::vector<CURLM*> waiting;  // guarded by mu: multi handles of requests running now
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::Cancel() const {
  std::lock_guard lock(state_->mu);
  // The flag is set under the same lock that RunHop holds while it checks the flag and registers
  // its handle. A request therefore either sees the flag or is in the list and gets woken. The
  // lock also keeps each listed handle alive during the wakeup, since a request must take it to
  // leave the list.
  state_->cancelled = true;
  for (CURLM* m : state_->waiting) curl_multi_wakeup(m);
}

bool CancelToken::Cancelled() const { return state_->cancelled; }

namespace {

// ---- owners of curl resources --------------------------------------------

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Error Append(Slist& list, const std::string& line) {
  // On failure curl leaves the old list as it was, and `list` still owns it.
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) return Error::New("out of memory");
  (void)list.release();
  // For a non-empty list curl returns the same head pointer it was given. Without the release
  // before it, this reset would free the very list it is taking over.
  list.reset(next);
  return {};
}

// Curl's global setup has to be done once before handles are made, and several threads may make
// their first request together.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ---- the test network -----------------------------------------------------

std::mutex testMu;
std::shared_ptr<const TestNetwork> testNetwork;  // guarded by testMu

// Hands out a shared copy, so an exchange keeps the network it started with even if another one is
// installed meanwhile.
std::shared_ptr<const TestNetwork> CurrentTestNetwork() {
  std::lock_guard lock(testMu);
  return testNetwork;
}

// Hosts are compared exactly and without the port; loopback names pass without being listed.
bool Routed(const TestNetwork& net, const std::string& host) {
  if (host == "127.0.0.1" || host == "localhost" || host == "::1") return true;
  return std::find(net.hosts.begin(), net.hosts.end(), host) != net.hosts.end();
}

// ---- request checks -------------------------------------------------------

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    // The loop variable is unsigned because isalnum is undefined for negative character values.
    const bool ok = std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A line break would start a new header line, and a zero byte would end the C string handed to
// curl too early.
bool IsFieldValue(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Fills in the reason for status lines that carry just a number, as in HTTP/2. An unknown status
// gives an empty text, and the number then stands alone.
std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 416: return "Requested Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// A redirect body is read only to keep the connection; past this much the
// connection is dropped instead.
constexpr int64_t kRedirectBodyLimit = 1 << 20;
// Caps the sessions kept for reuse, not the requests running at once: when the pool is empty
// Acquire makes a new session, and Release drops it if eight are already idle.
constexpr size_t kIdleSessions = 8;

}  // namespace

// ---- the connection pool --------------------------------------------------

// Connections live in a multi handle's cache, so a pooled session keeps a
// multi handle together with its easy handle.
class Client::Transport {
 public:
  struct Session {
    MultiHandle multi;
    // Declared after the multi handle so that it is destroyed first.
    EasyHandle easy;
  };

  Result<std::unique_ptr<Session>> Acquire() {
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        // Takes the session returned last, whose connections are the likeliest to be still open.
        auto s = std::move(idle_.back());
        idle_.pop_back();
        return s;
      }
    }
    GlobalInit();
    auto s = std::make_unique<Session>();
    s->multi.reset(curl_multi_init());
    s->easy.reset(curl_easy_init());
    if (!s->multi || !s->easy) return Error::New("http: cannot make a curl handle");
    return s;
  }

  void Release(std::unique_ptr<Session> s) {
    // Clears every option, including the pointers into the Exchange that has just ended. Open
    // connections survive, because they belong to the multi handle.
    curl_easy_reset(s->easy.get());
    std::lock_guard lock(mu_);
    if (idle_.size() < kIdleSessions) idle_.push_back(std::move(s));
  }

 private:
  std::mutex mu_;
  std::vector<std::unique_ptr<Session>> idle_;  // guarded by mu_
};

namespace {

// One exchange: the first request and the redirects it leads to. Lives on
// the calling thread; curl calls back into it from curl_multi_perform.
class Exchange {
 public:
  Exchange(const Client& client, const Request& req, Client::Transport::Session& session)
      : client_(client), req_(req), s_(session), net_(CurrentTestNetwork()) {
    // Set once for the whole exchange, so all redirects share one time limit instead of each
    // getting its own.
    if (client.timeout.count() > 0) deadline_ = std::chrono::steady_clock::now() + client.timeout;
  }

  Result<Response> Run() {
    auto first = ParseUrl(req_.url);
    if (!first.ok()) return Errorf("%s %q: %w", req_.method, req_.url, first.error());
    if (!IsToken(req_.method)) return Errorf("invalid method %q", req_.method);
    url_ = std::move(*first);
    method_ = req_.method;
    body_ = req_.body;
    headers_ = req_.headers;
    while (true) {
      // Each hop starts with clean state; what must last across hops, such as the stripped
      // credentials and the visited addresses, lives in the Exchange itself.
      hop_ = Hop{};
      if (Error err = RunHop()) return err;
      if (!hop_.next) break;
      // The address is recorded before the next one is moved over it.
      via_.push_back(url_);
      method_ = hop_.next->method;
      url_ = std::move(hop_.next->url);
      headers_ = std::move(hop_.next->headers);
      // The body is not restored afterwards: a 307 that follows a 302 is sent without one.
      if (hop_.dropBody) body_.clear();
    }
    response_.truncated = hop_.cut;
    return std::move(response_);
  }

 private:
  struct Hop {
    Response head;
    bool headDone = false;
    bool discard = false;       // a redirect that is being followed
    bool discardCut = false;    // its body was too long and the transfer dropped
    int64_t discarded = 0;
    bool cut = false;           // the body reached the cap
    bool dropBody = false;
    std::optional<Redirect> next;
    Error stop;                 // why a callback stopped the transfer
  };

  // Names the current hop's method and address, so after a redirect the message points at the
  // request that failed, not at the first one.
  Error Fail(const Error& cause) const { return Errorf("%s %q: %w", method_, url_.text, cause); }

  Error RunHop() {
    // Checked on every hop, because a redirect can lead to another host.
    if (net_ && !Routed(*net_, url_.host)) {
      return Fail(Errorf("test network: host %q is not routed", url_.host));
    }
    CURL* e = s_.easy.get();
    // Curl keeps just the pointer to this list, so it must live until the transfer is over. The
    // next hop's Configure sets a new list before the handle runs again.
    Slist headerList;
    if (Error err = Configure(e, headerList)) return err;

    CancelToken::State& cancel = *req_.cancel.state();
    {
      std::lock_guard lock(cancel.mu);
      // Leaves before the easy handle is added, so there is nothing to undo.
      if (cancel.cancelled) return Fail(ErrCancelled());
      cancel.waiting.push_back(s_.multi.get());
    }
    curl_multi_add_handle(s_.multi.get(), e);
    CURLcode code = CURLE_OK;
    Error interrupted;
    // Each round lets curl do what it can without blocking, looks for the end of the transfer,
    // then checks for a cancel and the deadline before it sleeps.
    while (true) {
      int running = 0;
      curl_multi_perform(s_.multi.get(), &running);
      int left = 0;
      bool finished = false;
      while (CURLMsg* msg = curl_multi_info_read(s_.multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished || running == 0) break;
      // Tested after `finished`, so a transfer that has already completed is kept even if a cancel
      // comes at the same moment.
      if (cancel.cancelled) {
        interrupted = ErrCancelled();
        break;
      }
      int waitMs = 1000;
      if (deadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          interrupted = ErrTimeout();
          break;
        }
        // The cast above drops fractions: with 40.6 ms left it gives 40, and the wait becomes 41.
        // The poll then ends past the deadline rather than just short of it.
        waitMs = static_cast<int>(std::min<int64_t>(waitMs, left.count() + 1));
      }
      // Curl remembers a wakeup sent while no poll is running, so a cancel that lands between the
      // check above and this call still ends the wait at once.
      curl_multi_poll(s_.multi.get(), nullptr, 0, waitMs, nullptr);
    }
    // Stops a transfer that was interrupted, and frees the easy handle to be configured and added
    // again for the next hop.
    curl_multi_remove_handle(s_.multi.get(), e);
    {
      std::lock_guard lock(cancel.mu);
      // Must happen before the session goes back to the pool; otherwise a later Cancel could wake
      // another request's handle or one already destroyed.
      std::erase(cancel.waiting, s_.multi.get());
    }

    // A callback's own error comes first, since curl reports such a stop merely as a failed write.
    if (hop_.stop) return hop_.stop;
    if (interrupted) return Fail(interrupted);
    // OnProgress aborts for two reasons, and the cancel flag tells which one it was.
    if (code == CURLE_ABORTED_BY_CALLBACK) return Fail(cancel.cancelled ? ErrCancelled() : ErrTimeout());
    // Curl has a connection time limit of its own, so this can occur even when the client sets
    // none.
    if (code == CURLE_OPERATION_TIMEDOUT) return Fail(ErrTimeout());
    // Write returns 0 on purpose at the body cap and at the redirect body limit. Curl calls that a
    // write error, but here the hop has succeeded.
    const bool cutShort = code == CURLE_WRITE_ERROR && (hop_.cut || hop_.discardCut);
    if (code != CURLE_OK && !cutShort) {
      const std::string detail = errorText_[0] != '\0' ? std::string(errorText_) : curl_easy_strerror(code);
      return Fail(Error::New(detail));
    }
    // Covers a transfer that ended without an error before a final head was complete; interim 1xx
    // heads do not count.
    if (!hop_.headDone) return Fail(Error::New("no response"));
    return {};
  }

  Error Configure(CURL* e, Slist& headerList) {
    for (const auto& [name, value] : headers_.Entries()) {
      if (!IsToken(name) || !IsFieldValue(value)) return Fail(Errorf("invalid header field %q", name));
      // curl reads "Name:" as "send no such header"; "Name;" sends it empty.
      if (Error err = Append(headerList, value.empty() ? name + ";" : name + ": " + value)) return err;
    }
    // A name with no value removes the header curl would add itself. With its own "Expect:
    // 100-continue", curl would hold back larger bodies while waiting for the server's go-ahead.
    if (Error err = Append(headerList, "Expect:")) return err;
    // The request carries the headers its caller set, not curl's own Accept.
    if (!headers_.Has("Accept")) {
      if (Error err = Append(headerList, "Accept:")) return err;
    }
    // Curl would otherwise label any body set through POSTFIELDS as a URL-encoded form.
    if (!body_.empty() && !headers_.Has("Content-Type")) {
      if (Error err = Append(headerList, "Content-Type:")) return err;
    }
    errorText_[0] = '\0';
    curl_easy_setopt(e, CURLOPT_URL, url_.text.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to HeadComplete and Run, so that the policy sees every hop.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals, which do not mix with requests on several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy's own answer to CONNECT is not the server's response.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // Progress reporting is off by default, and OnProgress would then not be called.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Exchange::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    if (method_ == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (!body_.empty()) {
      // Curl does not copy this data. `body_` must stay unchanged during the hop, and Run clears
      // it just between hops.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body_.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
      // POSTFIELDS makes the request a POST; this replaces the verb alone, so a PUT sends its body
      // the same way.
      if (method_ != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      if (method_ != "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (net_) {
      // Kept in a member because curl holds on to the list by pointer; it is rebuilt for each hop.
      connectTo_.reset();
      for (const std::string& entry : net_->connectTo) {
        if (Error err = Append(connectTo_, entry)) return err;
      }
      curl_easy_setopt(e, CURLOPT_CONNECT_TO, connectTo_.get());
      // Loopback servers are reached directly, whatever proxy the machine sets.
      curl_easy_setopt(e, CURLOPT_PROXY, "");
      if (!net_->caPem.empty()) {
        // With the copy flag curl takes its own copy of the bytes, so the blob can be a local. The
        // cast is needed because the blob's pointer is not const.
        curl_blob blob{const_cast<char*>(net_->caPem.data()), net_->caPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
      }
    }
    return {};
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* x = static_cast<Exchange*>(self);
    const std::string_view line(data, size * count);
    // Returning fewer bytes than were given makes curl stop the transfer.
    return x->Header(line) ? line.size() : 0;
  }

  bool Header(std::string_view line) {
    Response& head = hop_.head;
    if (line.starts_with("HTTP/")) {
      // A new status line starts a new head, so fields of an interim response do not leak into the
      // final one.
      head = Response{};
      const size_t sp = line.find(' ');
      const std::string_view rest = sp == std::string_view::npos ? std::string_view() : Trim(line.substr(sp + 1));
      int status = 0;
      // Reads three digits at most. "HTTP/1.1 404 Not Found" gives 404 and the text "404 Not
      // Found"; "HTTP/2 200" has no reason, so its text is completed to "200 OK".
      std::from_chars(rest.data(), rest.data() + std::min<size_t>(rest.size(), 3), status);
      head.status = status;
      head.statusText = std::string(rest);
      if (rest.size() <= 3 && !ReasonPhrase(status).empty()) head.statusText += " " + std::string(ReasonPhrase(status));
      return true;
    }
    if (Trim(line).empty()) {
      if (head.status >= 100 && head.status < 200) return true;  // an interim response; the real one follows
      return HeadComplete();
    }
    if ((line.front() == ' ' || line.front() == '\t') && !head.headers.empty()) {
      // An obsolete folded line continues the previous field.
      auto entries = head.headers.Entries();
      entries.back().second += " " + std::string(Trim(line));
      Headers rebuilt;
      for (auto& [n, v] : entries) rebuilt.Add(n, v);
      head.headers = std::move(rebuilt);
      return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    head.headers.Add(Trim(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    return true;
  }

  // Decides what becomes of the response before any of its body arrives: follow a redirect and
  // discard the body, stop with an error, or accept it as the final response. Returning false
  // stops curl, with the cause in `hop_.stop`.
  bool HeadComplete() {
    hop_.headDone = true;
    hop_.head.url = url_.text;
    const std::string location = hop_.head.headers.Get("Location");
    // A redirect status without a Location is handed to the caller as an ordinary final response.
    if (IsRedirectStatus(hop_.head.status) && !location.empty()) {
      auto target = ResolveUrl(url_, location);
      if (!target.ok()) {
        hop_.stop = Fail(Errorf("failed to parse Location header %q: %w", location, target.error()));
        return false;
      }
      Redirect next;
      next.status = hop_.head.status;
      next.method = method_;
      // After 301, 302 or 303 a POST or PUT goes on as GET without its body, while HEAD stays
      // HEAD. After 307 or 308 both method and body are kept.
      if (hop_.head.status <= 303 && method_ != "GET" && method_ != "HEAD") next.method = "GET";
      hop_.dropBody = hop_.head.status <= 303;
      // Credentials go no further than the host they were meant for; once
      // the chain has left it they stay dropped.
      if (!SameOrSubdomain(target->host, url_.host)) stripCredentials_ = true;
      // Starts again from the first request's headers on each hop, so headers a policy added or
      // removed for one hop do not carry over to the next.
      next.headers = req_.headers;
      if (stripCredentials_) {
        for (const char* name : {"Authorization", "Www-Authenticate", "Cookie", "Cookie2"}) next.headers.Del(name);
      }
      next.url = std::move(*target);
      next.via = via_;
      // Run adds this address to `via_` later, when the hop is over, so the policy's copy has to
      // include it here.
      next.via.push_back(url_);
      const Error verdict = client_.checkRedirect ? client_.checkRedirect(next) : DefaultRedirectPolicy(next);
      if (!verdict) {
        hop_.discard = true;
        hop_.next = std::move(next);
        return true;
      }
      // ErrUseLastResponse falls through, and the redirect is then treated like any final
      // response, with its body delivered.
      if (!Is(verdict, ErrUseLastResponse())) {
        // Names the address the policy refused, not the one that sent the redirect.
        hop_.stop = Errorf("%s %q: %w", method_, next.url.text, verdict);
        return false;
      }
    }
    // Just a final response gets here, so `response_` never holds the head of a redirect that is
    // followed. Write appends the body to it from now on.
    response_ = hop_.head;
    if (req_.onResponse) {
      if (Error err = req_.onResponse(response_)) {
        hop_.stop = err;
        return false;
      }
    }
    return true;
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* x = static_cast<Exchange*>(self);
    return x->Write(std::string_view(data, size * count));
  }

  // Returns the number of bytes accepted; less than the chunk's size stops the transfer. With a
  // cap of 10, 8 bytes delivered and a chunk of 5, it passes on 2, marks the body cut and returns
  // 0.
  size_t Write(std::string_view chunk) {
    if (hop_.discard) {
      hop_.discarded += static_cast<int64_t>(chunk.size());
      // The redirect is still followed after this; just the rest of its body is given up.
      if (hop_.discarded > kRedirectBodyLimit) {
        hop_.discardCut = true;
        return 0;
      }
      return chunk.size();
    }
    std::string_view take = chunk;
    if (req_.maxBody > 0) {
      const int64_t room = req_.maxBody - delivered_;
      // A body of exactly the cap's size is not cut; it takes at least one byte more.
      if (static_cast<int64_t>(chunk.size()) > room) {
        take = chunk.substr(0, static_cast<size_t>(std::max<int64_t>(room, 0)));
        hop_.cut = true;
      }
    }
    if (!take.empty()) {
      if (req_.onBody) {
        if (Error err = req_.onBody(take)) {
          hop_.stop = err;
          return 0;
        }
      } else {
        response_.body.append(take);
      }
      delivered_ += static_cast<int64_t>(take.size());
    }
    return hop_.cut ? 0 : chunk.size();
  }

  // Curl calls this while it works, so a cancel or the deadline also takes effect inside a long
  // curl_multi_perform, between the loop's own checks. A non-zero result aborts the transfer.
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* x = static_cast<Exchange*>(self);
    if (x->req_.cancel.Cancelled()) return 1;
    if (x->deadline_ && std::chrono::steady_clock::now() >= *x->deadline_) return 1;
    return 0;
  }

  const Client& client_;
  const Request& req_;
  Client::Transport::Session& s_;
  std::shared_ptr<const TestNetwork> net_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;

  Url url_;
  std::string method_;
  std::string body_;
  Headers headers_;
  std::vector<Url> via_;
  // Never cleared during an exchange. Each hop's headers start from the first request's, so
  // without this flag a chain that returned to the first host would send the credentials again.
  bool stripCredentials_ = false;
  Hop hop_;
  Response response_;
  // Body bytes passed on so far, counted against the cap; discarded redirect bodies do not count.
  int64_t delivered_ = 0;
  Slist connectTo_;
  char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

// Affects exchanges that start afterwards; those already running keep the network they hold.
void SetTestNetworkForTest(std::optional<TestNetwork> network) {
  std::lock_guard lock(testMu);
  if (network) testNetwork = std::make_shared<const TestNetwork>(std::move(*network));
  else testNetwork.reset();
}

Client::Client() : transport_(std::make_shared<Transport>()) {}

Result<Response> Client::Do(const Request& request) const {
  auto session = transport_->Acquire();
  if (!session.ok()) return session.error();
  // A placeholder, so that the result can outlive the block below; Run's result replaces it.
  Result<Response> out = Error::New("unreachable");
  {
    // The block ends the Exchange before its session is released, after which another thread may
    // use that session. The session goes back after a failed exchange too.
    Exchange exchange(*this, request, **session);
    out = exchange.Run();
  }
  transport_->Release(std::move(*session));
  return out;
}

Result<Response> Client::Get(std::string_view url) const {
  Request req;
  req.url = std::string(url);
  return Do(req);
}

}  // namespace vozo::http
