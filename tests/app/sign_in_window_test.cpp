/*
 * Checks the sign-in window by running sign-ins against a web server on this machine, and the
 * cookie rules behind it with two plain tables. A request names the page to open, the address
 * whose cookies count and the cookies to wait for. The sign-in call blocks its own thread while
 * the test thread turns the event loop, and it ends with a cookie header or an error. pages() must
 * list the plug-in while its sign-in is open and be empty afterwards.
 */
#include <QApplication>
#include <QNetworkCookie>
#include <QWidget>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <future>

#include "app_fixture.h"
#include "app/core/shell.h"
#include "app/core/sign_in_window.h"
#include "support/loopback_server.h"
#include "plugin/sign_in.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

// The header takes each cookie that has a value, named or not, and keeps duplicates in order. The
// second result is true only if each wanted name has a value: an empty sid beside b=2 gives "b=2"
// and false.
TEST(CookieHeader, JoinsEveryCookieWithAValue) {
  struct {
    std::vector<cookie> cookies;
    std::vector<std::string> names;
    std::string header;
    bool complete;
  } const cases[] = {
      {{}, {}, "", true},
      {{{"a", "1"}}, {}, "a=1", true},
      {{{"a", "1"}, {"b", "2"}}, {"b"}, "a=1; b=2", true},
      {{{"sid", ""}, {"b", "2"}}, {"sid"}, "b=2", false},
      {{{"b", "2"}}, {"sid", "b"}, "b=2", false},
      {{{"sid", "x"}, {"sid", "y"}}, {"sid"}, "sid=x; sid=y", true},
  };
  for (const auto& c : cases) {
    const auto [header, complete] = cookieHeader(c.cookies, c.names);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(complete, c.complete) << c.header;
  }
}

// A domain without a leading dot matches that host alone; with the dot it also takes in
// subdomains, but only at a label boundary, so evilmusic.example is refused. Paths likewise match
// whole segments: /api covers /api/me, not /apix.
TEST(CookieFor, MatchesDomainPathAndSecurity) {
  const auto made = [](const char* domain, const char* path, bool secure) {
    QNetworkCookie c("n", "v");
    c.setDomain(domain);
    c.setPath(path);
    c.setSecure(secure);
    return c;
  };
  struct {
    QNetworkCookie c;
    const char* address;
    bool sent;
  } const cases[] = {
      {made("music.example", "/", false), "https://music.example/", true},
      {made("music.example", "/", false), "https://www.music.example/", false},
      {made(".music.example", "/", false), "https://www.music.example/", true},
      {made(".music.example", "/", false), "https://evilmusic.example/", false},
      {made("music.example", "/api", false), "https://music.example/api/me", true},
      {made("music.example", "/api", false), "https://music.example/apix", false},
      {made("music.example", "/", true), "http://music.example/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cookieFor(c.c, QUrl(c.address)), c.sent) << c.address;
}

namespace {

class SignInTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Of these three cookies only sid can come back for the root address: blank has no value, and
    // elsewhere belongs to another path.
    server.Handle("/login", [](const httplib::Request&, httplib::Response& res) {
      res.headers.emplace("Set-Cookie", "sid=abc; Path=/");
      res.headers.emplace("Set-Cookie", "blank=; Path=/");
      res.headers.emplace("Set-Cookie", "elsewhere=1; Path=/other");
      res.set_content("<html><body>signed in</body></html>", "text/html");
    });
    // Sets no cookie, so a sign-in waiting for sid here ends only by being closed or by running
    // out of time.
    server.Handle("/wait", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>type your password</body></html>", "text/html");
    });
  }

  plugin::WebSignIn request(const std::string& path, std::vector<std::string> until = {"sid"}) {
    plugin::WebSignIn r;
    r.Plugin = "radio";
    r.Name = "Radio";
    r.URL = server.Url(path);
    r.CookiesOf = server.Url("/");
    r.Until = std::move(until);
    return r;
  }
  // Runs the sign-in on a task, as the plug-in host does, and turns the
  // event loop until it ends.
  Result<std::string> signIn(const plugin::WebSignIn& r, const std::function<void()>& meanwhile = nullptr) {
    // The async policy matters: a deferred task would never report ready to wait_for. The request
    // is copied into the task, which runs on another thread.
    auto done = std::async(std::launch::async, [this, r] { return app->shell()->signIn().signIn(r); });
    // Runs on the test thread before the wait below, so it has to turn the event loop itself,
    // through until(), to see the window appear.
    if (meanwhile) meanwhile();
    const bool ended = until([&] { return done.wait_for(0ms) == std::future_status::ready; }, 60000);
    EXPECT_TRUE(ended);
    // Without this close, get() could block the test thread for good, with nothing turning the
    // event loop.
    if (!ended) {
      app->shell()->signIn().close(r.Plugin);
      until([&] { return done.wait_for(0ms) == std::future_status::ready; }, 10000);
    }
    return done.get();
  }

  // Each test gets a new fixture and so a new server, which starts with no recorded requests.
  testkit::LoopbackServer server;
};

}  // namespace

TEST_F(SignInTest, ASignInEndsWithTheSitesCookiesAndTheNextStartsWithNone) {
  start();
  Result<std::string> got = signIn(request("/login"));
  ASSERT_TRUE(got.ok()) << got.error().Message();
  // Every cookie of the address with a value; not the one of another path.
  EXPECT_EQ(*got, "sid=abc");
  EXPECT_TRUE(app->shell()->signIn().pages().empty());

  // A new sign-in of the same plug-in keeps nothing of the last one.
  Result<std::string> again = signIn(request("/wait"), [&] {
    // Closing before the page was requested would leave the loop below no /wait request to check.
    ASSERT_TRUE(until([&] { return server.Hits("/wait") > 0; }, 20000));
    app->shell()->signIn().close("radio");
  });
  ASSERT_FALSE(again.ok());
  for (const auto& seen : server.Requests()) {
    if (seen.path == "/wait") {
      EXPECT_FALSE(seen.HasHeader("Cookie")) << seen.Header("Cookie");
    }
  }
  EXPECT_TRUE(app->shell()->signIn().pages().empty());

  // One that is past its time limit gives up, however slowly the page came.
  app->shell()->signIn().setLimit(0ms);
  // The page never yields sid, so only the limit of zero can end this one.
  Result<std::string> late = signIn(request("/wait"));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().Message(), "Signing in took too long. Try again.");
  EXPECT_TRUE(app->shell()->signIn().pages().empty());
}

TEST_F(SignInTest, ClosingTheWindowEndsTheSignIn) {
  start();
  Result<std::string> got = signIn(request("/wait"), [&] {
    ASSERT_TRUE(until([&] { return !app->shell()->signIn().pages().empty(); }, 20000));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle().startsWith("Sign in to Radio")) window = w;
    }
    // A failed assertion leaves only this lambda and skips the close below; signIn() then closes
    // the window after its own wait.
    ASSERT_NE(window, nullptr);
    // The page's host sits beside the title.
    EXPECT_EQ(window->windowTitle(), "Sign in to Radio — 127.0.0.1");
    EXPECT_EQ(window->size(), QSize(480, 680));
    EXPECT_EQ(window->minimumSize(), QSize(360, 480));
    app->shell()->signIn().close("radio");
  });
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "The sign-in window was closed before you finished signing in");
  EXPECT_TRUE(app->shell()->signIn().pages().empty());
}

// Both sign-ins use the plug-in name "radio", so the end of the older must not remove the entry
// that now stands for the newer.
TEST_F(SignInTest, ANewerSignInOfThePluginKeepsItsPlaceWhenTheOlderEnds) {
  start();
  const auto windows = [] {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle().startsWith("Sign in to Radio")) out.push_back(w);
    }
    return out;
  };
  // Started directly because signIn() returns only when its sign-in has ended, and two must be
  // open at once.
  auto older = std::async(std::launch::async, [this] { return app->shell()->signIn().signIn(request("/wait")); });
  ASSERT_TRUE(until([&] { return windows().size() == 1; }, 20000));
  // Taken while there is only one window, since the order of topLevelWidgets() doesn't tell which
  // is older.
  QWidget* first = windows().front();
  auto newer = std::async(std::launch::async, [this] { return app->shell()->signIn().signIn(request("/wait")); });
  ASSERT_TRUE(until([&] { return windows().size() == 2; }, 20000));

  first->close();
  ASSERT_TRUE(until([&] { return older.wait_for(0ms) == std::future_status::ready; }, 10000));
  EXPECT_EQ(older.get().error().Message(), "The sign-in window was closed before you finished signing in");
  EXPECT_EQ(app->shell()->signIn().pages(), (std::vector<std::string>{"radio"}));
  // The dialog's cancel reaches the newer window.
  app->shell()->signIn().close("radio");
  ASSERT_TRUE(until([&] { return newer.wait_for(0ms) == std::future_status::ready; }, 10000));
  EXPECT_FALSE(newer.get().ok());
  EXPECT_TRUE(app->shell()->signIn().pages().empty());
}

TEST_F(SignInTest, OnlyWebAddressesOpen) {
  start();
  for (const std::string address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,hi", "https://"}) {
    plugin::WebSignIn r = request("/login");
    r.URL = address;
    // Called on the test thread with no event loop turning, so the refusal has to come before any
    // wait for a page. The last address has a web scheme but no host.
    Result<std::string> got = app->shell()->signIn().signIn(r);
    ASSERT_FALSE(got.ok()) << address;
    EXPECT_EQ(got.error().Message(), "not a web address to sign in on: " + address);
  }
  EXPECT_TRUE(app->shell()->signIn().pages().empty());
  EXPECT_EQ(server.Requests().size(), 0u);
}

}  // namespace vozo::app::testing
