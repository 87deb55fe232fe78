/*
 * Runs small scripts inside a plug-in against an HTTP server in the same process, and checks what
 * fetch and the other web globals do and what they refuse. In most tests routes go on the
 * LoopbackServer first, then load writes and loads a plug-in with the script and its permissions,
 * and run calls one export with a JSON argument and parses the JSON it answers. The expectations
 * then compare that answer, often together with the requests the server counted, because a refused
 * fetch must also leave no trace there. The later tests look at the process around the script:
 * closing with a fetch in flight, the number of threads, and the memory limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "music/json.h"
#include "plugin/plugin.h"
#include "plugin/web.h"
#include "plugin_fixture.h"
#include "support/loopback_server.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
using testkit::LoopbackServer;

// Runs the script's exports in a plug-in whose manifest has `network`.
class WebTest : public testing::PluginFolder {
 protected:
  // `permissions` is pasted into the manifest as it is, so it must be the text of a JSON object.
  // The default `{}` asks for nothing, which is how a test gets a plug-in without network access.
  // The limits are set after Load has returned, so they cover the calls a test makes, not the
  // loading itself.
  std::shared_ptr<Plugin> load(const std::string& script, const std::string& permissions = "{}") {
    auto p = Plugin::Load(make("p", R"({"id":"x","permissions":)" + permissions + "}", script), data);
    // What follows << is evaluated when the check fails and not otherwise, so error() is not asked
    // of a successful result.
    EXPECT_TRUE(p.ok()) << p.error().Message();
    if (!p) return nullptr;
    Limits l;
    // No test here is about the time limit: it only ends a test that hangs.
    // Thousands of fetches take seconds in a sanitizer build.
    l.call = 60s;
    l.ping = 1s;
    (*p)->SetLimitsForTest(l);
    return *p;
  }
  // The answer of export `name` called with `arg`, parsed.
  static json::Value run(Plugin& p, const std::string& name, const json::Value& arg = nullptr) {
    // Without an argument the export receives JSON null, since the default Value dumps as "null".
    // The 60s match the call limit that load sets. The answer is dereferenced right after parsing,
    // so an export run through here has to return something that JSON can hold.
    auto r = p.callJSON(60s, name, arg.dump());
    EXPECT_TRUE(r.ok()) << name << ": " << r.error().Message();
    if (!r) return nullptr;
    return *json::Parse(*r);
  }
};

// Every fetch answers what happened: the text, or the error's name and
// message.
constexpr std::string_view kGet = R"(
  export async function get(a) {
    try {
      const r = await fetch(a.url, a.init);
      return { status: r.status, text: await r.text(), redirected: r.redirected, url: r.url };
    } catch (e) {
      return { error: e.name, message: e.message };
    }
  }
)";

// The rules of the list without a script or server. Case does not matter and a port in the host is
// ignored. "*.a.test" covers names at any depth below a.test but not a.test itself, and "xa.test"
// fails because the match includes the dot. An empty list or an empty host allows nothing.
TEST(WebAllowList, Entries) {
  struct Case {
    std::vector<std::string> entries;
    std::string host;
    bool allowed;
  } cases[] = {
      {{"api.example.com"}, "api.example.com", true},
      {{"API.Example.com"}, "api.example.COM", true},
      {{"api.example.com"}, "api.example.com:8443", true},
      {{"api.example.com"}, "example.com", false},
      {{"*.a.test"}, "x.a.test", true},
      {{"*.a.test"}, "y.x.a.test", true},
      {{"*.a.test"}, "a.test", false},
      {{"*.a.test"}, "xa.test", false},
      {{"*"}, "anything.test", true},
      {{}, "a.test", false},
      {{"a.test"}, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(web::Allowed(c.entries, c.host), c.allowed) << c.host;
  // With no entries there is no client at all. A list with names gets a filter, and a single "*"
  // among the entries makes the filter needless, even beside other names.
  EXPECT_FALSE(web::OptionsFor({}).client);
  EXPECT_TRUE(web::OptionsFor({"a.test"}).filter);
  EXPECT_FALSE(web::OptionsFor({"a.test", "*"}).filter);
  EXPECT_EQ(web::OptionsFor({"*"}).client->timeout, std::chrono::milliseconds(web::kRequestLimit));
}

// The list must hold for where a request ends up, not just for the URL the script wrote. The
// server answers to four names, of which "*.a.test" covers x.a.test and y.a.test.
TEST_F(WebTest, AllowListInsideTheScript) {
  LoopbackServer server(LoopbackServer::Scheme::Http, {"x.a.test", "y.a.test", "a.test", "b.test"});
  server.Serve("/ok", "hello", "text/plain");
  server.Serve("/b-only", "should not be reached", "text/plain");
  // One redirect leaves the allowed hosts and the other moves between two of them, so the test can
  // tell a refused hop from redirects being refused altogether.
  server.Redirect("/away", server.Url("/b-only", "b.test"));
  server.Redirect("/stay", server.Url("/ok", "y.a.test"));
  auto p = load(std::string(kGet), R"({"network":["*.a.test"]})");

  json::Value ok = run(*p, "get", {{"url", server.Url("/ok", "x.a.test")}});
  EXPECT_EQ(ok["text"], "hello") << ok.dump();
  EXPECT_EQ(ok["redirected"], false);

  // Three ways off the list: the bare domain, which the wildcard leaves out; an allowed host that
  // redirects to b.test; and an allowed URL whose Host header names b.test. The script sees the
  // same TypeError for each.
  for (const json::Value& arg : {
           json::Value{{"url", server.Url("/ok", "a.test")}},
           json::Value{{"url", server.Url("/away", "x.a.test")}},
           json::Value{{"url", server.Url("/ok", "x.a.test")}, {"init", {{"headers", {{"Host", "b.test"}}}}}},
       }) {
    json::Value got = run(*p, "get", arg);
    EXPECT_EQ(got["error"], "TypeError") << arg.dump() << " " << got.dump();
  }
  // The error alone could also come after the request was sent. No hit on the target and no
  // request seen for a.test show that the refusal comes before the server is asked.
  EXPECT_EQ(server.Hits("/b-only"), 0);
  for (const auto& seen : server.Requests()) EXPECT_NE(seen.host, "a.test") << seen.path;

  // Starts at x.a.test and ends at y.a.test, both on the list. The response reports the final URL,
  // not the one that was asked for.
  json::Value followed = run(*p, "get", {{"url", server.Url("/stay", "x.a.test")}});
  EXPECT_EQ(followed["text"], "hello") << followed.dump();
  EXPECT_EQ(followed["redirected"], true);
  EXPECT_EQ(followed["url"], server.Url("/ok", "y.a.test"));
}

// fetch still exists without the permission, but it rejects with a TypeError. The script passes a
// plain URL and then a Request with a body, since both forms must meet the same check.
TEST_F(WebTest, NoNetworkWithoutPermission) {
  LoopbackServer server;
  server.Serve("/ok", "hello");
  auto p = load(std::string(kGet) + R"(
    export async function many(u) {
      const out = [];
      for (const input of [u, new Request(u, { method: "POST", body: "x" })]) {
        try { await fetch(input); out.push("fetched"); } catch (e) { out.push(e instanceof TypeError); }
      }
      return out;
    }
  )");
  EXPECT_EQ(run(*p, "many", server.Url("/ok")), json::Value::parse("[true,true]"));
  // Zero hits prove that the rejected calls sent nothing, not even the POST.
  EXPECT_EQ(server.Hits("/ok"), 0);
}

// The network list names a.test alone, so loopback is refused at first. After Grant(true) the same
// loaded plug-in reaches it, both under the server's default address and as localhost.
TEST_F(WebTest, ProgramPermissionReachesLoopbackOnlyWhenGranted) {
  LoopbackServer server;
  server.Serve("/ok", "hello");
  auto p = load(std::string(kGet), R"({"network":["a.test"],"process":["tool"]})");
  EXPECT_EQ(run(*p, "get", {{"url", server.Url("/ok")}})["error"], "TypeError");
  // Grant returns an error that converts to true on failure, so false here means that it worked.
  ASSERT_FALSE(p->Grant(true));
  EXPECT_EQ(run(*p, "get", {{"url", server.Url("/ok")}})["text"], "hello");
  EXPECT_EQ(run(*p, "get", {{"url", server.Url("/ok", "localhost")}})["text"], "hello");
}

// One export walks through responses, headers, request bodies and hand-made Response and Request
// objects, and collects the findings in one object. The expectations below take that object apart
// field by field.
TEST_F(WebTest, JsonHeadersAndBodies) {
  LoopbackServer server;
  server.Serve("/data", R"({"n":1,"s":"\u00e9"})", "application/json; charset=utf-8");
  server.Fail("/missing", 404, "gone");
  // Echoes the content type, the method and the body joined with "|", so one string comparison
  // checks how the client encoded all three. X-Seen sends back a request header, and Set-Cookie is
  // there for getSetCookie.
  server.Handle("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Set-Cookie", "a=1");
    res.set_header("X-Seen", req.get_header_value("X-One"));
    std::string body = req.body;
    // The server takes multipart bodies apart itself.
    for (const auto& [name, file] : req.files) body += name + "=" + file.filename + ":" + file.content_type + ":" + file.content + ";";
    res.set_content(req.get_header_value("Content-Type") + "|" + req.method + "|" + body, "text/plain");
  });
  // Some steps in the script depend on their order. arrayBuffer() has to use up the body before
  // bodyUsed and the second read are checked, and clone() has to come before json() reads the
  // original. The multipart boundary differs from run to run, so it is replaced by "B" before the
  // comparison.
  auto p = load(R"(
    export async function check(base) {
      const out = {};
      out.json = await (await fetch(base + "/data")).json();
      const r = await fetch(base + "/data");
      out.type = r.headers.get("CONTENT-TYPE");
      out.hasType = r.headers.has("content-type");
      out.ok = r.ok;
      out.status = r.status;
      await r.arrayBuffer();
      out.used = r.bodyUsed;
      try { await r.text(); out.twice = "read"; } catch (e) { out.twice = e.name; }
      const missing = await fetch(base + "/missing");
      out.missing = [missing.ok, missing.status, missing.statusText, await missing.text()];

      const h = new Headers({ "X-One": "1" });
      h.append("x-ONE", "2");
      out.joined = h.get("X-ONE");
      out.keys = [...h.keys()];
      const echo = await fetch(base + "/echo", { method: "post", headers: h, body: JSON.stringify({ a: 1 }) });
      out.echo = await echo.text();
      out.seen = echo.headers.get("x-seen");
      out.cookies = echo.headers.getSetCookie();
      try { echo.headers.set("x", "y"); out.frozen = false; } catch (e) { out.frozen = e instanceof TypeError; }

      const form = new FormData();
      form.append("name", "value");
      form.append("file", new Blob(["abc"], { type: "text/plain" }), "f.txt");
      const posted = await (await fetch(base + "/echo", { method: "PUT", body: form })).text();
      out.multipart = posted.replace(/boundary=[-\w]+/, "boundary=B");
      const params = await (await fetch(base + "/echo", { method: "POST", body: new URLSearchParams({ q: "a b" }) })).text();
      out.params = params;

      const made = new Response('{"x":[1]}', { status: 201, headers: { "content-type": "application/json" } });
      const copy = made.clone();
      out.made = [(await made.json()).x[0], await copy.text(), made.status];
      out.responseJson = await Response.json({ k: 1 }).json();
      const req = new Request("https://h.test/p?q", { method: "DELETE" });
      out.request = [req.url, req.method, req.redirect];
      return out;
    }
  )", R"({"network":["127.0.0.1"]})");
  // The base URL has an empty path, and the script appends "/data", "/missing" and "/echo" to it.
  json::Value got = run(*p, "check", server.Url(""));
  EXPECT_EQ(got["json"], json::Value::parse(R"({"n":1,"s":"é"})"));
  EXPECT_EQ(got["type"], "application/json; charset=utf-8");
  EXPECT_EQ(got["hasType"], true);
  EXPECT_EQ(got["ok"], true);
  EXPECT_EQ(got["used"], true);
  // A body can be read once. After arrayBuffer() took it, text() rejects instead of giving an
  // empty string.
  EXPECT_EQ(got["twice"], "TypeError");
  EXPECT_EQ(got["missing"], json::Value::parse(R"([false,404,"Not Found","gone"])"));
  // Header names are compared without regard to case, so "X-One" and "x-ONE" are one entry whose
  // values are joined with a comma. keys() lists it once, in lower case.
  EXPECT_EQ(got["joined"], "1, 2");
  EXPECT_EQ(got["keys"], json::Value::parse(R"(["x-one"])"));
  // The script asked for "post" in lower case, and the method arrives as POST. A string body
  // without a type of its own gets text/plain.
  EXPECT_EQ(got["echo"], R"(text/plain;charset=UTF-8|POST|{"a":1})");
  EXPECT_EQ(got["seen"], "1");  // the server reads the first of the two fields
  EXPECT_EQ(got["cookies"], json::Value::parse(R"(["a=1"])"));
  // The headers of a fetched response cannot be changed: set() throws a TypeError.
  EXPECT_EQ(got["frozen"], true);
  // httplib keeps the parts in a map sorted by name, so "file" comes before "name" although the
  // script appended it second. The plain field has neither a file name nor a type, which leaves
  // "name=" followed by two bare colons.
  EXPECT_EQ(got["multipart"], "multipart/form-data; boundary=B|PUT|file=f.txt:text/plain:abc;name=::value;")
      << got.dump();
  EXPECT_EQ(got["params"], "application/x-www-form-urlencoded;charset=UTF-8|POST|q=a+b");
  // The original was read as JSON first, and the copy still gives the whole text: a clone has a
  // body of its own.
  EXPECT_EQ(got["made"], json::Value::parse(R"([1,"{\"x\":[1]}",201])"));
  EXPECT_EQ(got["responseJson"], json::Value::parse(R"({"k":1})"));
  EXPECT_EQ(got["request"], json::Value::parse(R"(["https://h.test/p?q","DELETE","follow"])"));
}

// Covers four moments at which a fetch can be cut off: while waiting for the answer, before it
// starts, by a timeout signal, and in the middle of the body.
TEST_F(WebTest, AbortRejects) {
  LoopbackServer server;
  // Answers only when the server stops: an aborted fetch that still waited
  // for it would keep the call far past the bound below, whatever the
  // machine's speed.
  server.Handle("/slow", [&server](const httplib::Request&, httplib::Response& res) {
    server.Pause(120s);
    res.set_content("late", "text/plain");
  });
  // 64 bytes in pieces of 8 make eight pieces, 100ms apart. The body therefore takes over half a
  // second, and the abort after the first read finds it unfinished.
  server.Trickle("/trickle", std::string(64, 't'), 8, 100ms);
  auto p = load(R"(
    async function outcome(promise) {
      try { await promise; return "settled"; } catch (e) { return e.name; }
    }
    export async function abort(base) {
      const out = {};
      const c = new AbortController();
      const pending = fetch(base + "/slow", { signal: c.signal });
      setTimeout(() => c.abort(), 30);
      out.aborted = await outcome(pending);
      out.before = await outcome(fetch(base + "/slow", { signal: AbortSignal.abort() }));
      out.timeout = await outcome(fetch(base + "/slow", { signal: AbortSignal.timeout(30) }));
      const c2 = new AbortController();
      const r = await fetch(base + "/trickle", { signal: c2.signal });
      const reader = r.body.getReader();
      await reader.read();
      c2.abort();
      out.body = await outcome(reader.read());
      return out;
    }
  )", R"({"network":["127.0.0.1"]})");
  const auto start = std::chrono::steady_clock::now();
  json::Value got = run(*p, "abort", server.Url(""));
  // 30s lies well under both the 120s pause of the handler and the 60s limit of the call, so a
  // fetch that ignored its signal cannot pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // A timeout signal rejects with its own name, TimeoutError, so a script can tell it from an
  // abort it asked for. The last field shows that a reader already in use is rejected as well, not
  // just the promise of fetch.
  EXPECT_EQ(got, json::Value::parse(R"({"aborted":"AbortError","before":"AbortError","timeout":"TimeoutError","body":"AbortError"})"));
}

// The body must reach the script while it is still arriving, in order and without loss, through a
// reader as well as through for await.
TEST_F(WebTest, StreamedBodyChunkByChunk) {
  LoopbackServer server;
  std::string body;
  // Ten times "a", then ten times "b" and so on up to "f", 60 bytes in all. A lost or swapped
  // piece would change the joined text.
  for (int i = 0; i < 6; i++) body += std::string(10, static_cast<char>('a' + i));
  server.Trickle("/t", body, 10, 30ms);
  // "é" and "😀" split over the chunks: 2 and 4 bytes.
  server.Trickle("/utf8", "ab\xC3\xA9\xF0\x9F\x98\x80z", 3, 20ms);
  // The second text has 9 bytes and goes out in threes: "ab" with the first byte of é, then its
  // second byte with the first two of the emoji, then the last two with "z". With stream set, the
  // decoder holds back an unfinished character until the next chunk. The last decode() without
  // arguments flushes it.
  auto p = load(R"(
    export async function read(base) {
      const r = await fetch(base + "/t");
      const reader = r.body.getReader();
      const chunks = [];
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        chunks.push(new TextDecoder().decode(value));
      }
      const d = new TextDecoder();
      let text = "";
      for await (const chunk of (await fetch(base + "/utf8")).body) text += d.decode(chunk, { stream: true });
      text += d.decode();
      return { chunks, used: r.bodyUsed, text };
    }
  )", R"({"network":["127.0.0.1"]})");
  json::Value got = run(*p, "read", server.Url(""));
  ASSERT_TRUE(got["chunks"].is_array()) << got.dump();
  // Asks for more than one chunk, not exactly six, because pieces that arrive close together may
  // be handed over in one read.
  EXPECT_GT(got["chunks"].size(), 1u) << got.dump();
  std::string joined;
  for (const auto& c : got["chunks"]) joined += c.get<std::string>();
  EXPECT_EQ(joined, body);
  EXPECT_EQ(got["used"], true);
  EXPECT_EQ(got["text"], "ab\xC3\xA9\xF0\x9F\x98\x80z");
}

// Close must neither wait for a response that has no end nor leave its connection open.
TEST_F(WebTest, ClosingCancelsAFetchInFlight) {
  LoopbackServer server;
  // Set on a server thread and polled by the test, hence atomic.
  std::atomic<bool> started{false}, gone{false};
  server.Handle("/endless", [&](const httplib::Request&, httplib::Response& res) {
    // Called again and again while it returns true, so it sends one byte about every 20ms. When
    // the pause is cut short or the client has gone, it notes that in `gone` and returns false,
    // which ends the response.
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      started = true;
      if (!server.Pause(20ms) || !sink.write("x", 1) || !sink.is_writable()) {
        gone = true;
        return false;
      }
      return true;
    });
  });
  // The export returns without awaiting the fetch. The call is over while the request still runs,
  // and the promise stays reachable through globalThis.
  auto p = load(R"(
    export function start(u) {
      globalThis.pending = fetch(u).then((r) => r.text());
      return true;
    }
  )", R"({"network":["127.0.0.1"]})");
  EXPECT_EQ(run(*p, "start", server.Url("/endless")), true);
  // Waits up to two seconds for the handler to run. Closing earlier would test a fetch that had
  // not reached the server yet.
  for (int i = 0; i < 200 && !started; i++) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(started);
  const auto begin = std::chrono::steady_clock::now();
  // Two things are checked apart: Close itself returns within 2s, and within about 3s more the
  // server notices that the connection is gone.
  p->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  for (int i = 0; i < 300 && !gone; i++) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone);
}

// The threads of this process.
int threadCount() {
  // Linux gives the count on a line of this file that starts with "Threads:". The label is 8
  // characters long, so substr(8) starts behind the colon, and stoi skips the blanks before the
  // number.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  // Without that file both readings are -1, and the bounds in the tests below hold by themselves.
  return -1;
}

// 2000 fetches to a host that does not answer must queue up instead of taking a thread each, and
// another plug-in must not have to wait behind them.
TEST_F(WebTest, FetchesToASilentHostWaitInLineOnAFewThreads) {
  LoopbackServer server;
  server.Handle("/silent", [&](const httplib::Request&, httplib::Response& res) {
    server.Pause(60s);
    res.set_content("late", "text/plain");
  });
  server.Serve("/ok", "hello", "text/plain");
  auto p = load(std::string(kGet) + R"(
    export function flood(u) {
      for (let i = 0; i < 2000; i++) fetch(u).catch(() => {});
      return true;
    }
  )", R"({"network":["127.0.0.1"]})");
  auto other = Plugin::Load(make("other", R"({"id":"other","permissions":{"network":["127.0.0.1"]}})",
                                 std::string(kGet)), data);
  ASSERT_TRUE(other.ok()) << other.error().Message();
  // Each plug-in fetches once before the threads are counted, so whatever a first request starts
  // is already part of `before`.
  EXPECT_EQ(run(**other, "get", {{"url", server.Url("/ok")}})["text"], "hello");
  EXPECT_EQ(run(*p, "get", {{"url", server.Url("/ok")}})["text"], "hello");

  const int before = threadCount();
  EXPECT_EQ(run(*p, "flood", server.Url("/silent")), true);
  // Waits up to a second for six requests to arrive, then 200ms longer, so that any requests
  // beyond the limit would have time to show up.
  for (int i = 0; i < 50 && server.Hits("/silent") < 6; i++) std::this_thread::sleep_for(20ms);
  std::this_thread::sleep_for(200ms);
  // The server runs in this process too, so the 16 extra threads have to cover its side as well as
  // the client's.
  EXPECT_LE(threadCount(), before + 16) << "threads before the fetches: " << before;
  EXPECT_LE(server.Hits("/silent"), 16);
  // The waiting fetches hold up nobody else.
  EXPECT_EQ(run(**other, "get", {{"url", server.Url("/ok")}})["text"], "hello");
  p->Close();
  (*other)->Close();
}

// Bodies that a script receives but does not read must count towards its memory limit. Going over
// it costs the script its runtime, not the process.
TEST_F(WebTest, UnreadBodiesPastTheMemoryLimitRestartTheScript) {
  LoopbackServer server;
  // Each body fits the window a request may hold, so every request ends
  // and keeps its whole body unread.
  server.ServeGenerated("/big", int64_t{768} << 10);
  auto p = load(R"(
    const kept = [];
    export function hoard(u) {
      for (let i = 0; i < 120; i++) fetch(u).then((r) => kept.push(r), () => {});
      return true;
    }
    export function held() { return kept.length; }
  )", R"({"network":["127.0.0.1"]})");
  // Starts from the limits that load set, so the long call time stays and just the memory changes.
  Limits l = p->limits();
  l.memory = size_t{48} << 20;
  p->SetLimitsForTest(l);
  // Capturing has to start before the flood, or the message that the loop below waits for could be
  // missed.
  captureLog();
  const int before = threadCount();
  // On a busy machine the bodies can arrive before the export returns, and
  // the call then ends with the memory error itself: either is right.
  auto hoarded = p->callJSON(60s, "hoard", json::Value(server.Url("/big")).dump());
  if (!hoarded) {
    EXPECT_NE(hoarded.error().Message().find("more than its 48 MiB"), std::string::npos);
  }
  // The bodies arrive after the export has returned, so the log is polled, for up to 20 seconds.
  for (int i = 0; i < 1000 && log().find("more than its 48 MiB") == std::string::npos; i++) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(log().find("plugin x: the script used more than its 48 MiB of memory"), std::string::npos) << log();
  // A fresh runtime answers, holding nothing.
  EXPECT_EQ(run(*p, "held"), 0);
  // The threads of the dropped requests end a little later than the runtime. They get two seconds
  // to go, and four extra are tolerated.
  for (int i = 0; i < 100 && threadCount() > before + 4; i++) std::this_thread::sleep_for(20ms);
  EXPECT_LE(threadCount(), before + 4);
}

// A header value has no encoding of its own, so each byte becomes one character with that code.
// The lone E9 arrives as 233, and the UTF-8 pair C3 A9 arrives as 195 and 169, not joined into a
// single é.
TEST_F(WebTest, HeaderBytesReachTheScriptOneByOne) {
  LoopbackServer server;
  server.Handle("/latin", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Name", "caf\xE9");
    res.set_header("X-Utf8", "caf\xC3\xA9");
    res.set_content("body", "text/plain");
  });
  auto p = load(R"(
    export async function get(u) {
      const r = await fetch(u);
      const codes = (s) => Array.from(s, (c) => c.charCodeAt(0));
      return [codes(r.headers.get("x-name")), codes(r.headers.get("x-utf8")), await r.text()];
    }
  )", R"({"network":["127.0.0.1"]})");
  EXPECT_EQ(run(*p, "get", server.Url("/latin")),
            json::Value::parse(R"([[99,97,102,233],[99,97,102,195,169],"body"])"));
}

// Needs no server and no permission: everything here is computed inside the script. Each field of
// the answer covers one rule of the web standards, and the expectations follow the order of the
// script.
TEST_F(WebTest, UrlEncodingEventsAndClones) {
  auto p = load(R"(
    export function check() {
      const out = {};
      out.resolved = new URL("../x?q=1", "https://h/a/b").href;
      const u = new URL("HTTPS://Example.COM:443/a/./b/../c?x=1&y=two words#frag");
      out.parts = [u.protocol, u.host, u.pathname, u.search, u.hash, u.searchParams.get("y")];
      out.idn = new URL("http://bücher.example/").host;
      try { new URL("nope"); out.invalid = false; } catch (e) { out.invalid = e instanceof TypeError; }
      const params = new URLSearchParams("a=1&b=2&a=3");
      params.append("c", "ü &");
      params.sort();
      out.params = [params.getAll("a"), params.toString()];

      const bytes = new TextEncoder().encode("é€😀");
      const split = [];
      for (let i = 0; i <= bytes.length; i++) {
        const d = new TextDecoder();
        split.push(d.decode(bytes.subarray(0, i), { stream: true }) + d.decode(bytes.subarray(i)));
      }
      out.split = split.every((s) => s === "é€😀");
      out.replaced = new TextDecoder().decode(new Uint8Array([0x61, 0xf0, 0x9f, 0x62, 0xff]));
      try { new TextDecoder("utf-8", { fatal: true }).decode(new Uint8Array([0xc3])); out.fatal = false; } catch (e) { out.fatal = e instanceof TypeError; }
      out.bom = new TextDecoder().decode(new Uint8Array([0xef, 0xbb, 0xbf, 0x41]));
      out.utf16 = new TextDecoder("utf-16le").decode(new Uint8Array([0x41, 0, 0x3d, 0xd8, 0, 0xde]));
      const target = new Uint8Array(4);
      out.into = new TextEncoder().encodeInto("aé€", target);
      out.lone = Array.from(new TextEncoder().encode("\ud800"));
      try { new TextDecoder("klingon"); out.label = false; } catch (e) { out.label = e instanceof RangeError; }

      out.b64 = [btoa("hi\xff"), atob(" aGk/\n"), atob("aGk")];
      try { btoa("€"); out.btoaWide = false; } catch (e) { out.btoaWide = e.name; }
      try { atob("a"); out.atobBad = false; } catch (e) { out.atobBad = e.name; }

      const t = new EventTarget();
      const seen = [];
      t.addEventListener("ping", (e) => seen.push("a:" + e.type), { once: true });
      t.addEventListener("ping", { handleEvent: (e) => { seen.push("b"); e.preventDefault(); } });
      out.dispatch = [t.dispatchEvent(new Event("ping", { cancelable: true })), t.dispatchEvent(new Event("ping"))];
      out.seen = seen;

      const m = new Map([[1, { d: new Date(0) }]]);
      const c = structuredClone(m);
      out.clone = [c !== m, c.get(1).d instanceof Date, c.get(1).d.getTime()];
      try { structuredClone(() => 1); out.cloneFn = false; } catch (e) { out.cloneFn = e.name; }

      const blob = new Blob(["ab", new Uint8Array([0x63])], { type: "Text/Plain" });
      out.blob = [blob.size, blob.type, blob.slice(1, -0 || undefined).size];
      out.globals = ["fetch", "Request", "Response", "Headers", "URL", "URLSearchParams", "FormData", "Blob", "File",
        "AbortController", "AbortSignal", "TextEncoder", "TextDecoder", "ReadableStream", "WritableStream",
        "TransformStream", "Event", "EventTarget", "DOMException", "atob", "btoa", "structuredClone"]
        .filter((n) => typeof globalThis[n] !== "function");
      out.hidden = typeof native;
      out.enumerable = Object.keys(globalThis).filter((k) => k !== "console" && k !== "host");
      return out;
    }
  )");
  json::Value got = run(*p, "check");
  // The folder of the base is /a/, and ".." leads from there to the root.
  EXPECT_EQ(got["resolved"], "https://h/x?q=1");
  // The default port is dropped, scheme and host turn to lower case, and the dot segments are
  // resolved. The space is %20 in `search`, while searchParams gives it back decoded.
  EXPECT_EQ(got["parts"], json::Value::parse(R"(["https:","example.com","/a/c","?x=1&y=two%20words","#frag","two words"])"));
  EXPECT_EQ(got["idn"], "xn--bcher-kva.example");
  EXPECT_EQ(got["invalid"], true);
  // sort() orders by name and keeps equal names in their order, so a=1 stays before a=3. This form
  // writes a space as "+", unlike the URL above.
  EXPECT_EQ(got["params"], json::Value::parse(R"([["1","3"],"a=1&a=3&b=2&c=%C3%BC+%26"])"));
  // The text has 2 + 3 + 4 = 9 bytes and is cut at all ten positions, 0 and 9 included. Wherever
  // the cut falls, the two decoded halves must join to the same text.
  EXPECT_EQ(got["split"], true);
  // F0 9F is broken off by "b" and gives one replacement character for both bytes; the "b"
  // survives, and FF gives another. The literal is written in two parts because "b" is a hex digit
  // and would otherwise join the escape before it.
  EXPECT_EQ(got["replaced"], "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(got["fatal"], true);
  EXPECT_EQ(got["bom"], "A");
  // 3D D8 00 DE is the surrogate pair D83D DE00 in little-endian order, which is one emoji and
  // four bytes in UTF-8.
  EXPECT_EQ(got["utf16"], "A\xF0\x9F\x98\x80");
  // "a" takes one byte and é two. The € needs three but one is left, so it is not started, and the
  // fourth byte stays unused.
  EXPECT_EQ(got["into"], json::Value::parse(R"({"read":2,"written":3})"));
  // Half a surrogate pair has no UTF-8 form and is encoded as the replacement character.
  EXPECT_EQ(got["lone"], json::Value::parse("[239,191,189]"));
  EXPECT_EQ(got["label"], true);
  // atob skips the white space around its input and accepts missing padding. Below, btoa refuses
  // characters above 255, and atob refuses a single character, which holds too few bits for a
  // byte.
  EXPECT_EQ(got["b64"], json::Value::parse(R"(["aGn/","hi?","hi"])"));
  EXPECT_EQ(got["btoaWide"], "InvalidCharacterError");
  EXPECT_EQ(got["atobBad"], "InvalidCharacterError");
  // preventDefault() has an effect on the cancelable event alone, so the first dispatch answers
  // false and the second true. The listener added with `once` is gone by the second, which leaves
  // a single "b" for it in `seen`.
  EXPECT_EQ(got["dispatch"], json::Value::parse("[false,true]"));
  EXPECT_EQ(got["seen"], json::Value::parse(R"(["a:ping","b","b"])"));
  EXPECT_EQ(got["clone"], json::Value::parse("[true,true,0]"));
  EXPECT_EQ(got["cloneFn"], "DataCloneError");
  // Two characters and one byte make three, and the type is put in lower case. In the slice, -0 is
  // falsy, so the end is undefined and the slice runs from 1 to the end.
  EXPECT_EQ(got["blob"], json::Value::parse(R"([3,"text/plain",2])"));
  // The script lists the names that are not functions, so an empty array means all are there, and
  // a failure names the missing ones.
  EXPECT_EQ(got["globals"], json::Value::array());
  EXPECT_EQ(got["hidden"], "undefined");
  // Apart from console and host, nothing the runtime adds may turn up when a script enumerates
  // globalThis.
  EXPECT_EQ(got["enumerable"], json::Value::array());
}

// The web globals are made on first use; a script that puts its own value
// in one first keeps it, and the bundled packages keep using ours.
TEST_F(WebTest, GlobalsMadeOnFirstUse) {
  // The two replacements run while the script is being loaded, before check touches any of the
  // globals. Module code is strict, so the bare assignment to fetch works just because the global
  // already exists.
  auto p = load(R"(
    globalThis.TextEncoder = class { encode() { return "mine"; } };
    fetch = "replaced";
    export function check() {
      const out = {};
      out.replaced = [fetch, new TextEncoder().encode("x")];
      out.path = new URL("http://h/\u00e4 b").pathname;
      out.percent = new URLSearchParams({ k: "\u00e4" }).toString();
      const d = Object.getOwnPropertyDescriptor(globalThis, "URL");
      out.descriptor = [typeof d.value, d.writable, d.configurable, d.enumerable];
      out.missing = ["DOMException", "TextDecoder", "atob", "btoa", "Event", "CustomEvent", "EventTarget",
        "AbortController", "AbortSignal", "ReadableStream", "ReadableStreamDefaultReader", "ReadableStreamBYOBReader",
        "ReadableStreamDefaultController", "ReadableByteStreamController", "ReadableStreamBYOBRequest",
        "WritableStream", "WritableStreamDefaultWriter", "WritableStreamDefaultController", "TransformStream",
        "TransformStreamDefaultController", "ByteLengthQueuingStrategy", "CountQueuingStrategy", "URL",
        "URLSearchParams", "Blob", "File", "FormData", "Headers", "Request", "Response", "structuredClone"]
        .filter((n) => typeof globalThis[n] !== "function");
      out.same = new Request("http://h/").headers instanceof Headers && new Response("").body instanceof ReadableStream;
      return out;
    }
  )");
  json::Value got = run(*p, "check");
  EXPECT_EQ(got["replaced"], json::Value::parse(R"(["replaced","mine"])"));
  // Encoding ä as C3 A4 takes a UTF-8 encoder. The result stays right although the script's own
  // TextEncoder answers "mine", so URL and URLSearchParams do not go through the global.
  EXPECT_EQ(got["path"], "/%C3%A4%20b");
  EXPECT_EQ(got["percent"], "k=%C3%A4");
  // The script sees an ordinary writable property that holds the class. With an accessor, `value`
  // would be undefined.
  EXPECT_EQ(got["descriptor"], json::Value::parse(R"(["function",true,true,false])"));
  EXPECT_EQ(got["missing"], json::Value::array());
  // Objects made inside Request and Response must be instances of the same classes that the
  // globals give out, or instanceof would fail in scripts.
  EXPECT_EQ(got["same"], true);
}

}  // namespace
}  // namespace vozo::plugin
