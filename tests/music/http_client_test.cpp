/*
 * Exercises the HTTP client against loopback servers that record the requests they receive. A
 * request passes through validation, a redirect policy before each further hop, and then delivery
 * of the final body, either collected in the response or streamed to callbacks. Many tests check
 * both ends: what the caller gets back, and what the server saw or was never sent. Time limits,
 * cancellation, use from several threads and the Headers container are covered as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "music/format.h"
#include "music/http_client.h"
#include "support/loopback_server.h"

namespace vozo::http {
namespace {

using testkit::LoopbackServer;
using namespace std::chrono_literals;

// A chain /r/N -> /r/N-1 -> ... -> /r/0, which answers "end".
void ServeChain(LoopbackServer& server, int length) {
  for (int i = 1; i <= length; ++i) server.Redirect("/r/" + std::to_string(i), "/r/" + std::to_string(i - 1));
  server.Serve("/r/0", "end", "text/plain");
}

// An error status is still a successful exchange here, unlike in Fetch, so callers must check the
// status themselves. A failed result means that the exchange itself did not complete.
TEST(HttpClient, ReturnsStatusHeadersAndBodyAndTreatsErrorStatusAsResponse) {
  LoopbackServer server;
  server.Serve("/a", "hello", "text/plain");
  server.Fail("/missing", 404, "nope");
  Client client;
  auto ok = client.Get(server.Url("/a"));
  ASSERT_TRUE(ok.ok()) << ok.error().Message();
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->statusText, "200 OK");
  EXPECT_EQ(ok->body, "hello");
  EXPECT_EQ(ok->headers.Get("content-type"), "text/plain");
  EXPECT_EQ(ok->ContentLength(), 5);
  EXPECT_FALSE(ok->truncated);

  auto missing = client.Get(server.Url("/missing"));
  ASSERT_TRUE(missing.ok()) << missing.error().Message();
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->statusText, "404 Not Found");
  EXPECT_EQ(missing->body, "nope");
}

TEST(HttpClient, DefaultPolicyAllowsTenRequestsAndStopsAtTheEleventh) {
  LoopbackServer server;
  ServeChain(server, 10);
  Client client;
  // The default limit counts requests, not redirects, so the first request uses up one of the ten.
  auto ten = client.Get(server.Url("/r/9"));  // the first request and nine redirects
  ASSERT_TRUE(ten.ok()) << ten.error().Message();
  EXPECT_EQ(ten->body, "end");
  EXPECT_EQ(ten->url, server.Url("/r/0"));

  auto eleven = client.Get(server.Url("/r/10"));
  ASSERT_FALSE(eleven.ok());
  EXPECT_TRUE(Is(eleven.error(), ErrTooManyRedirects()));
  EXPECT_NE(eleven.error().Message().find("stopped after 10 redirects"), std::string::npos);
  EXPECT_EQ(server.Hits("/r/0"), 1);  // the refused hop was never requested
}

TEST(HttpClient, PolicyDecidesEachHop) {
  LoopbackServer server;
  ServeChain(server, 3);
  Client client;
  std::vector<std::string> seen;
  const Error refusal = Error::New("no thanks");
  // The policy runs before a hop is sent. It sees the requests already made in via, can change the
  // headers of the next one, and ends the chain by returning an error, which the caller can still
  // match with Is.
  client.checkRedirect = [&](Redirect& next) -> Error {
    seen.push_back(next.url.path + " via " + std::to_string(next.via.size()));
    next.headers.Set("X-Hop", std::to_string(next.via.size()));
    if (next.url.path == "/r/0") return refusal;
    return {};
  };
  auto r = client.Get(server.Url("/r/3"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(Is(r.error(), refusal));
  EXPECT_EQ(seen, (std::vector<std::string>{"/r/2 via 1", "/r/1 via 2", "/r/0 via 3"}));
  const auto requests = server.Requests();
  // The chain has four addresses, but /r/0 was refused by the policy, so just three requests
  // reached the server.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].Header("X-Hop"), "1");
  EXPECT_EQ(requests[2].Header("X-Hop"), "2");

  // This error is a signal and not a failure: the client stops following and hands back the
  // redirect response itself, with its 302 status and Location header.
  client.checkRedirect = [](Redirect&) { return ErrUseLastResponse(); };
  auto last = client.Get(server.Url("/r/3"));
  ASSERT_TRUE(last.ok()) << last.error().Message();
  EXPECT_EQ(last->status, 302);
  EXPECT_EQ(last->headers.Get("Location"), "/r/2");
}

TEST(HttpClient, CredentialsStayWithTheirHostAcrossRedirects) {
  LoopbackServer server(LoopbackServer::Scheme::Http, {"example.test", "cdn.example.test", "other.test"});
  server.Redirect("/to-sub", server.Url("/end", "cdn.example.test"));
  // This chain leaves example.test and then returns to it. Authorization must still be missing at
  // /end, because once dropped on a foreign host it is not restored. X-Plain is not a credential
  // and travels all the way.
  server.Redirect("/to-other", server.Url("/hop", "other.test"));
  server.Redirect("/hop", server.Url("/end", "example.test"));
  server.Serve("/end", "ok");
  Client client;
  for (const auto& [path, kept] : std::vector<std::pair<std::string, bool>>{{"/to-sub", true}, {"/to-other", false}}) {
    Request req;
    req.url = server.Url(path, "example.test");
    req.headers.Set("Authorization", "Bearer secret");
    req.headers.Set("X-Plain", "stays");
    auto r = client.Do(req);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    const auto seen = server.Requests().back();
    EXPECT_EQ(seen.path, "/end");
    EXPECT_EQ(seen.HasHeader("Authorization"), kept) << path;
    EXPECT_EQ(seen.Header("X-Plain"), "stays");
  }
}

// A 303 turns the POST into a GET without a body, while a 307 repeats the method and the body
// unchanged.
TEST(HttpClient, RedirectMethodRules) {
  LoopbackServer server;
  server.Redirect("/see-other", "/echo", 303);
  server.Redirect("/temporary", "/echo", 307);
  server.Handle("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + ":" + req.body, "text/plain");
  });
  Client client;
  for (const auto& [path, want] : std::vector<std::pair<std::string, std::string>>{
           {"/see-other", "GET:"}, {"/temporary", "POST:payload"}}) {
    Request req;
    req.method = "POST";
    req.url = server.Url(path);
    req.body = "payload";
    auto r = client.Do(req);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->body, want) << path;
  }
}

// The truncated flag means that more data existed beyond the cap. A body of exactly 1000 bytes
// with a cap of 1000 is complete and must not be flagged, so the client has to look past the cap
// to tell the two apart.
TEST(HttpClient, CapCutsTheBodyAndMarksIt) {
  LoopbackServer server;
  server.ServeGenerated("/big", 300000, 'b');
  server.Serve("/exact", std::string(1000, 'e'));
  Client client;
  Request req;
  req.url = server.Url("/big");
  req.maxBody = 1000;
  auto cut = client.Do(req);
  ASSERT_TRUE(cut.ok()) << cut.error().Message();
  EXPECT_EQ(cut->body, std::string(1000, 'b'));
  EXPECT_TRUE(cut->truncated);

  req.url = server.Url("/exact");
  auto exact = client.Do(req);
  ASSERT_TRUE(exact.ok()) << exact.error().Message();
  EXPECT_EQ(exact->body.size(), 1000u);
  EXPECT_FALSE(exact->truncated);
}

TEST(HttpClient, StreamsTheBodyAfterTheHead) {
  LoopbackServer server;
  std::string body;
  // The repeating alphabet makes a lost, doubled or reordered chunk visible when the pieces are
  // joined.
  for (int i = 0; i < 20000; ++i) body += static_cast<char>('a' + i % 26);
  server.Serve("/s", body);
  server.Redirect("/via", "/s");
  Client client;
  Request req;
  req.url = server.Url("/via");
  std::vector<std::string> events;
  std::string got;
  // This is expected once, for the final response: the redirect at /via must not produce a head
  // event of its own.
  req.onResponse = [&](const Response& head) -> Error {
    events.push_back("head " + std::to_string(head.status) + " " + std::to_string(head.ContentLength()));
    return {};
  };
  req.onBody = [&](std::string_view chunk) -> Error {
    // The event is recorded for the first chunk only, since the number of chunks depends on the
    // transport.
    if (got.empty()) events.push_back("body");
    got.append(chunk);
    return {};
  };
  auto r = client.Do(req);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(got, body);
  // With a body callback set, the chunks go to it alone and the response keeps no copy.
  EXPECT_TRUE(r->body.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"head 200 20000", "body"}));

  // A sink's own error ends the exchange and comes back as it is.
  const Error full = Error::New("disk full");
  req.onResponse = nullptr;
  req.onBody = [&](std::string_view) { return full; };
  auto stopped = client.Do(req);
  ASSERT_FALSE(stopped.ok());
  // Equality is stricter than Is: the callback's error must come back without the method and
  // address that are put in front of transport errors.
  EXPECT_EQ(stopped.error(), full);
}

// One time limit runs from the first request through the redirect and the body. It must not start
// again at a new hop or when more data arrives.
TEST(HttpClient, TimeLimitCoversTheWholeExchange) {
  LoopbackServer server;
  server.Trickle("/slow", std::string(100, 's'), 10, 100ms);
  server.Redirect("/start", "/slow");
  Client client;
  client.timeout = 250ms;
  const auto start = std::chrono::steady_clock::now();
  auto r = client.Get(server.Url("/start"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(Is(r.error(), ErrTimeout()));
  EXPECT_LT(took, 900ms);
  // The lower bound sits 10 ms under the limit to allow for timer precision, and shows that the
  // call did not fail early for another reason.
  EXPECT_GE(took, 240ms);
}

TEST(HttpClient, CancelsFromAnotherThread) {
  LoopbackServer server;
  server.Trickle("/slow", std::string(100, 's'), 1, 100ms);
  Client client;
  Request req;
  req.url = server.Url("/slow");
  // The thread captures a copy of the token, not the request that Do is using. Copies share their
  // state, so cancelling this one stops the request.
  std::thread canceller([token = req.cancel] {
    std::this_thread::sleep_for(150ms);
    token.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  auto r = client.Do(req);
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(Is(r.error(), ErrCancelled()));
  EXPECT_LT(took, 800ms);

  // A token cancelled beforehand stops the request before it is sent.
  const int before = server.Hits("/slow");
  // The token inside req stays cancelled after the first call, so a request cannot be reused once
  // its token has been cancelled.
  auto again = client.Do(req);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(Is(again.error(), ErrCancelled()));
  EXPECT_EQ(server.Hits("/slow"), before);
}

TEST(HttpClient, HttpsWithTheTestAuthorityOnTheDefaultPort) {
  LoopbackServer server(LoopbackServer::Scheme::Https, {"secure.test"});
  server.Serve("/x", "secret");
  Client client;
  auto r = client.Get(server.DefaultPortUrl("/x", "secure.test"));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(r->body, "secret");
  // The address carries no port, so the host recorded by the server is the bare name.
  EXPECT_EQ(server.Requests().back().host, "secure.test");
  auto other = client.Get(server.Url("/x", "127.0.0.1"));
  ASSERT_TRUE(other.ok()) << other.error().Message();
}

TEST(HttpClient, RefusesBadRequestsWithClearErrors) {
  LoopbackServer server;
  server.Serve("/a", "a");
  server.Redirect("/to-file", "file:///etc/passwd");
  server.ServeBroken("/broken", "partial", 100);
  Client client;
  struct Case {
    std::string url;
    std::string header;
    std::string want;
  };
  // The line break in the header value would otherwise start a second header. A redirect target
  // goes through the same scheme check as a first address. The broken reply is matched on its
  // method and address alone, leaving the rest of the message open.
  const std::vector<Case> cases = {
      {"ftp://127.0.0.1/x", "", "unsupported protocol scheme \"ftp\""},
      {"no-scheme/x", "", "unsupported protocol scheme"},
      {"http://unrouted.invalid/x", "", "host \"unrouted.invalid\" is not routed"},
      {server.Url("/a"), "a\r\nInjected: 1", "invalid header field"},
      {server.Url("/to-file"), "", "unsupported protocol scheme \"file\""},
      {server.Url("/broken"), "", "GET \"" + server.Url("/broken") + "\": "},
  };
  for (const Case& c : cases) {
    Request req;
    req.url = c.url;
    if (!c.header.empty()) req.headers.Set("X-Test", c.header);
    auto r = client.Do(req);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << c.url << ": " << r.error().Message();
  }
  // No request for /a may arrive, which proves that the bad header is caught before anything is
  // sent.
  EXPECT_EQ(server.Hits("/a"), 0);
}

TEST(HttpClient, RefusedConnectionIsATransportError) {
  int port = 0;
  {
    LoopbackServer gone;
    // The port is noted while the server lives. Leaving the scope shuts the server down, so
    // nothing should be listening there when the client connects.
    port = gone.Port();
  }
  LoopbackServer keepNetwork;  // keeps the loopback network in place
  Client client;
  auto r = client.Get("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().Message().find("GET \"http://127.0.0.1:"), std::string::npos) << r.error().Message();
}

TEST(HttpClient, OneClientServesManyThreads) {
  LoopbackServer server;
  server.Serve("/a", "alpha");
  server.Redirect("/b", "/a");
  // The client is const and shared without a lock, so sending a request must not depend on
  // changing its state.
  const Client client;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        // Adding the thread number makes neighbouring threads alternate in opposite phase, so
        // direct and redirected requests overlap. Six threads with 15 requests each give the 90
        // expected below.
        auto r = client.Get(server.Url((i + t) % 2 ? "/a" : "/b"));
        if (r.ok() && r->body == "alpha") ++good;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), 90);
}

TEST(HttpHeaders, CanonicalNamesAndCaseInsensitiveAccess) {
  EXPECT_EQ(CanonicalHeaderKey("user-agent"), "User-Agent");
  EXPECT_EQ(CanonicalHeaderKey("X-API-KEY"), "X-Api-Key");
  // A space is not allowed in a header name, so this one is returned unchanged instead of being
  // capitalised.
  EXPECT_EQ(CanonicalHeaderKey("bad name"), "bad name");
  // Building from a list replaces an earlier value of the same name, whatever its case, so one
  // entry with "b" remains. Add appends instead, which keeps repeated headers such as Set-Cookie
  // apart.
  Headers h{{"accept", "a"}, {"ACCEPT", "b"}};
  EXPECT_EQ(h.size(), 1u);
  EXPECT_EQ(h.Entries()[0].first, "Accept");
  EXPECT_EQ(h.Get("Accept"), "b");
  h.Add("set-cookie", "1");
  h.Add("Set-Cookie", "2");
  EXPECT_EQ(h.Values("SET-COOKIE"), (std::vector<std::string>{"1", "2"}));
  h.Del("set-cookie");
  EXPECT_FALSE(h.Has("Set-Cookie"));
}

}  // namespace
}  // namespace vozo::http
