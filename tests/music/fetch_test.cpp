/*
 * Drives Fetch from an address to the image bytes or an error, over local files and loopback HTTP
 * servers. The address helpers come first: SizedImage fills in the wanted size, and FileURL and
 * PathOf convert between paths and file addresses. The network tests then cover the size cap,
 * status errors, redirects and the time limit. They steer Fetch through two process-wide settings,
 * the ImageHeaders hook and the test time limit, which the fixture resets after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "music/fetch.h"
#include "music/files.h"
#include "music/hash.h"
#include "support/loopback_server.h"

namespace vozo::music {
namespace {

namespace fs = std::filesystem;
using testkit::LoopbackServer;
using namespace std::chrono_literals;

class FetchTest : public ::testing::Test {
 protected:
  // The hook and the time limit outlive a single test, so without this reset a header or a 200 ms
  // limit would carry over into whichever test runs next.
  void TearDown() override {
    ImageHeaders = nullptr;
    SetFetchTimeoutForTest(0ms);
  }
};

TEST(SizedImage, FillsEveryPlaceholder) {
  struct Case {
    std::string in;
    int size;
    std::string want;
  };
  // A size of zero or below falls back to 600. The percent-encoded braces are recognised with hex
  // digits of either case, but the word itself must be lower case, so {Size} stays. An unclosed
  // brace is left alone.
  const std::vector<Case> cases = {
      {"http://i.test/{size}/a_{size}.jpg", 300, "http://i.test/300/a_300.jpg"},
      {"http://i.test/a.jpg?w={size}", 0, "http://i.test/a.jpg?w=600"},
      {"http://i.test/a.jpg?w={size}", -5, "http://i.test/a.jpg?w=600"},
      {"http://i.test/%7bsize%7D/%7Bsize%7d", 64, "http://i.test/64/64"},
      {"http://i.test/Size/{Size}.jpg", 300, "http://i.test/Size/{Size}.jpg"},
      {"http://i.test/{siz", 300, "http://i.test/{siz"},
      {"http://i.test/plain.jpg", 300, "http://i.test/plain.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizedImage(c.in, c.size), c.want) << c.in;
}

TEST(FileUrl, RoundTripsPosixPaths) {
  struct Case {
    std::string path;
    std::string url;
  };
  // Non-ASCII text is escaped byte by byte, so one three-byte character becomes %E6%98%9F. The #
  // and ? must be escaped because PathOf would otherwise cut the path there, and a bare % would
  // read as the start of an escape.
  const std::vector<Case> cases = {
      {"/home/me/My Music/a.jpg", "file:///home/me/My%20Music/a.jpg"},
      {"/music/100%/b&c=d;e@f.png", "file:///music/100%25/b&c=d;e@f.png"},
      {"/m/\xe6\x98\x9f.jpg", "file:///m/%E6%98%9F.jpg"},
      {"/odd\\name #?.jpg", "file:///odd%5Cname%20%23%3F.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileURL(c.path), c.url);
    auto back = PathOf(c.url);
    ASSERT_TRUE(back.has_value()) << c.url;
    EXPECT_EQ(back->string(), c.path);
  }
  // A relative path gains a leading slash, so it does not come back from PathOf as it went in.
  EXPECT_EQ(FileURL("relative/x.jpg"), "file:///relative/x.jpg");
}

TEST(FileUrl, PathOfRefusesOtherAddresses) {
  // The scheme must be lower case and the path absolute. A host is refused, even localhost, and so
  // are a malformed escape and an encoded NUL, which would end the path early in C calls.
  for (const char* address : {"FILE:///a.jpg", "File:///a.jpg", "http://h/a.jpg", "file:", "file://", "file:relative",
                              "file://server/share/a.jpg", "file://localhost/a.jpg", "file:///a%zz.jpg", "file:///a%00b"}) {
    EXPECT_FALSE(PathOf(address).has_value()) << address;
  }
  // A single slash after the scheme is enough, and a query or fragment is dropped from the path.
  EXPECT_EQ(PathOf("file:/a/b.jpg")->string(), "/a/b.jpg");
  EXPECT_EQ(PathOf("file:///a/b.jpg?x#y")->string(), "/a/b.jpg");
}

TEST_F(FetchTest, ReadsRegularFilesOnly) {
  const fs::path dir = fs::temp_directory_path() / ("vozo-fetch-" + randomHex(6));
  fs::create_directories(dir);
  ASSERT_FALSE(writeAtomic(dir / "a cover.jpg", "JPEGDATA"));
  auto got = Fetch(FileURL(dir / "a cover.jpg"));
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(*got, "JPEGDATA");

  auto missing = Fetch(FileURL(dir / "none.jpg"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().Message().find("No such file"), std::string::npos) << missing.error().Message();

  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // Reading /dev/zero would never end, and opening a pipe without a writer would normally block.
  // The time bound therefore checks that each of these, like the folder, is refused without
  // waiting on it.
  for (const fs::path& p : {fs::path("/dev/zero"), dir / "pipe", dir}) {
    const auto start = std::chrono::steady_clock::now();
    auto r = Fetch(FileURL(p));
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_NE(r.error().Message().find("not a regular file"), std::string::npos) << r.error().Message();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  }
  fs::remove_all(dir);
}

TEST_F(FetchTest, CutsLongBodiesAtTheCap) {
  LoopbackServer server;
  // The body is 70 MiB, or 73400320 bytes, and the cap is 64 MiB, or 67108864. Passing the cap is
  // no error: the caller gets the first 64 MiB.
  server.ServeGenerated("/huge.jpg", 70LL << 20, 'j');
  auto got = Fetch(server.Url("/huge.jpg"));
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(got->size(), 67108864u);
}

TEST_F(FetchTest, StatusOtherThan200IsTheStatusLine) {
  LoopbackServer server;
  server.Fail("/gone.jpg", 404, "not here");
  server.Handle("/teapot.jpg", [](const httplib::Request&, httplib::Response& res) {
    res.status = 418;
    res.set_content("short and stout", "text/plain");
  });
  auto gone = Fetch(server.Url("/gone.jpg"));
  ASSERT_FALSE(gone.ok());
  // The message is the status line alone; the body "not here" does not get into it.
  EXPECT_EQ(gone.error().Message(), "404 Not Found");
  auto teapot = Fetch(server.Url("/teapot.jpg"));
  ASSERT_FALSE(teapot.ok());
  EXPECT_EQ(teapot.error().Message(), "418 I'm a teapot");
}

TEST_F(FetchTest, SendsTheUserAgentAndHookHeaders) {
  LoopbackServer server;
  server.Serve("/a.jpg", "img");
  ASSERT_TRUE(Fetch(server.Url("/a.jpg")).ok());
  EXPECT_EQ(server.Requests().back().Header("User-Agent"), "VozoMusic/1.0");

  // The hook is asked with the image address and may return no headers at all. Its lower-case
  // "user-agent" must replace the default agent, which shows that names are matched without regard
  // to case.
  ImageHeaders = [](const http::Url& url) -> std::optional<std::map<std::string, std::string>> {
    if (url.path != "/a.jpg") return std::nullopt;
    return std::map<std::string, std::string>{{"user-agent", "PluginAgent"}, {"referer", "https://app.test/"}};
  };
  ASSERT_TRUE(Fetch(server.Url("/a.jpg")).ok());
  const auto seen = server.Requests().back();
  EXPECT_EQ(seen.Header("User-Agent"), "PluginAgent");
  EXPECT_EQ(seen.Header("Referer"), "https://app.test/");
}

// The hook here answers for every address, so whether X-Token reaches /end depends on the redirect
// rules alone.
TEST_F(FetchTest, PluginHeadersStayOnTheirHostAndItsSubdomains) {
  LoopbackServer server(LoopbackServer::Scheme::Http, {"img.test", "cdn.img.test", "other.test"});
  server.Redirect("/to-sub", server.Url("/end", "cdn.img.test"));
  server.Redirect("/to-other", server.Url("/end", "other.test"));
  server.Redirect("/sub-to-parent", server.Url("/end", "img.test"));
  server.Redirect("/away-and-back", server.Url("/to-sub", "other.test"));
  server.Serve("/end", "img");
  ImageHeaders = [](const http::Url&) -> std::optional<std::map<std::string, std::string>> {
    return std::map<std::string, std::string>{{"X-Token", "t0ken"}};
  };
  struct Case {
    std::string host;
    std::string path;
    bool kept;
  };
  // Headers may go from a host down to its subdomain but not up to the parent. In the last case
  // the chain runs from img.test through other.test to cdn.img.test, and the token is there at the
  // end, so a foreign hop in between does not drop it for good.
  const std::vector<Case> cases = {
      {"img.test", "/to-sub", true},
      {"img.test", "/to-other", false},
      {"cdn.img.test", "/sub-to-parent", false},
      {"img.test", "/away-and-back", true},
  };
  for (const Case& c : cases) {
    auto got = Fetch(server.Url(c.path, c.host));
    ASSERT_TRUE(got.ok()) << c.path << ": " << got.error().Message();
    const auto seen = server.Requests().back();
    EXPECT_EQ(seen.path, "/end");
    EXPECT_EQ(seen.Header("X-Token"), c.kept ? "t0ken" : "") << c.host << c.path;
    EXPECT_EQ(seen.Header("User-Agent"), "VozoMusic/1.0");
  }
}

TEST_F(FetchTest, PluginHeadersNeverLeaveHttpsForHttp) {
  LoopbackServer secure(LoopbackServer::Scheme::Https, {"img.test"});
  LoopbackServer plain(LoopbackServer::Scheme::Http, {"img.test"});
  // Both addresses use the same host name, so a host comparison alone would keep the token. The
  // change from HTTPS to HTTP is what must remove it.
  secure.Redirect("/a.jpg", plain.DefaultPortUrl("/b.jpg", "img.test"));
  plain.Serve("/b.jpg", "img");
  ImageHeaders = [](const http::Url&) -> std::optional<std::map<std::string, std::string>> {
    return std::map<std::string, std::string>{{"X-Token", "t0ken"}};
  };
  auto got = Fetch(secure.DefaultPortUrl("/a.jpg", "img.test"));
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(secure.Requests().back().Header("X-Token"), "t0ken");
  EXPECT_FALSE(plain.Requests().back().HasHeader("X-Token"));
}

TEST_F(FetchTest, FollowsAtMostTenRequestsWithOrWithoutHeaders) {
  LoopbackServer server;
  // Each /r/N leads to /r/N-1, so /r/9 takes ten requests counting the first, which is allowed,
  // and /r/10 would need an eleventh.
  for (int i = 1; i <= 10; ++i) server.Redirect("/r/" + std::to_string(i), "/r/" + std::to_string(i - 1));
  server.Serve("/r/0", "img");
  // Both passes are needed because header handling also acts on redirects and must not lift the
  // request limit.
  for (bool withHeaders : {false, true}) {
    ImageHeaders = nullptr;
    if (withHeaders) {
      ImageHeaders = [](const http::Url&) -> std::optional<std::map<std::string, std::string>> {
        return std::map<std::string, std::string>{{"X-Token", "t"}};
      };
    }
    EXPECT_TRUE(Fetch(server.Url("/r/9")).ok());
    auto over = Fetch(server.Url("/r/10"));
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error().Message().find("stopped after 10 redirects"), std::string::npos) << over.error().Message();
  }
}

TEST_F(FetchTest, TimeLimitEndsASlowImage) {
  LoopbackServer server;
  server.Trickle("/slow.jpg", std::string(50, 's'), 5, 100ms);
  // The body takes longer than this to arrive, so the limit has to end a transfer that is already
  // making progress. The error must still be recognisable as ErrTimeout.
  SetFetchTimeoutForTest(200ms);
  auto got = Fetch(server.Url("/slow.jpg"));
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(Is(got.error(), http::ErrTimeout()));
}

TEST_F(FetchTest, BadAddressesFail) {
  for (const char* address : {"", "not a url", "ftp://x.test/a.jpg"}) {
    auto got = Fetch(address);
    EXPECT_FALSE(got.ok()) << address;
  }
}

}  // namespace
}  // namespace vozo::music
