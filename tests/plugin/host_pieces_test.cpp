#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "music/hash.h"
#include "music/log.h"
#include "plugin/host_crypto.h"
#include "plugin/host_object.h"
#include "plugin/log_writers.h"
#include "plugin/redirect_catcher.h"
#include "plugin/sign_in.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(HostCrypto, Md5AndAesMatchKnownValues) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");

  // The AES-128 example of the standard: one block, then a whole block of
  // padding.
  std::string key, block;
  for (int i = 0; i < 16; i++) key += static_cast<char>(i);
  for (int i = 0; i < 16; i++) block += static_cast<char>(i * 0x11);
  auto hex = aesEcbEncryptHex(key, block);
  ASSERT_TRUE(hex.ok());
  EXPECT_EQ(hex->size(), 64u);
  EXPECT_EQ(hex->substr(0, 32), "69c4e0d86a7b0430d8cdb78070b4c55a");

  EXPECT_EQ(*aesEcbEncryptHex("0123456789abcdef", "vozo music"), "ba18ffdc57e9e0bce385717c9f7f8165");
  EXPECT_EQ(*aesEcbEncryptHex("0123456789abcdef0123456789abcdef", "0123456789abcdef"),
            "f83c9a60dc0cdb98219f79d6d5db16358aa36241fde8df054dc325c6c695b89e");
  // A 24-byte key is accepted too. Empty text still gives one whole block of padding: 16 bytes, so
  // 32 hex digits.
  EXPECT_EQ(aesEcbEncryptHex("0123456789abcdef01234567", "")->size(), 32u);
  // Lengths on either side of 16 and 32, and an empty key, must give an error, not a padded or
  // shortened key.
  for (size_t bad : {0u, 5u, 15u, 17u, 33u}) {
    EXPECT_FALSE(aesEcbEncryptHex(std::string(bad, 'k'), "x").ok()) << bad;
  }
}

// Collects log lines for the tests below. The sink and logged() take the same mutex, and logged()
// returns a copy, so a test can go on writing while it looks at earlier lines.
class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetSinkForTest([this](std::string_view line) {
      std::lock_guard lock(mu);
      lines.emplace_back(line);
    });
  }
  // The sink captures this, so it has to go before the fixture is destroyed.
  void TearDown() override { log::SetSinkForTest(nullptr); }
  std::vector<std::string> logged() {
    std::lock_guard lock(mu);
    return lines;
  }
  std::mutex mu;
  std::vector<std::string> lines;
};

TEST_F(LogCapture, TailKeepsTheLastBytesAndLogsEveryWriteCapped) {
  tailWriter tail([w = logWriter{"p"}](std::string_view b) { return w.Write(b); });
  EXPECT_EQ(tail.String(), "");
  std::string all;
  for (int i = 0; i < 20; i++) {
    std::string chunk(1000, static_cast<char>('a' + i));
    chunk.back() = '\n';
    all += chunk;
    EXPECT_EQ(tail.Write(chunk), chunk.size());
  }
  // 20 chunks of 1000 bytes make 20000. The last 8192 are eight whole chunks and the final 192
  // bytes of the one before, so the tail may start in the middle of a line.
  EXPECT_EQ(tail.String(), all.substr(all.size() - 8192));
  auto lines = logged();
  ASSERT_EQ(lines.size(), 20u);
  // The chunk's closing newline isn't part of the logged line, which leaves 999 of its 1000 bytes.
  EXPECT_EQ(lines[0], "plugin p: " + std::string(999, 'a'));

  // One huge write: the tail keeps its end, the log line is cut.
  const std::string huge = std::string(30000, 'x') + "end";
  tail.Write(huge);
  EXPECT_EQ(tail.String(), huge.substr(huge.size() - 8192));
  const std::string last = logged().back();
  // The 100 bytes leave room for the prefix and the note on how much was cut.
  EXPECT_LT(last.size(), kLogTextCap + 100);
  EXPECT_NE(last.find("more bytes"), std::string::npos);
}

TEST(LogCap, CutsAtACharacterBoundary) {
  EXPECT_EQ(capForLog("short"), "short");
  // 中 takes three bytes in UTF-8 and starts one byte before the cap, so a plain cut at kLogTextCap
  // would keep only its first byte.
  const std::string text = std::string(kLogTextCap - 1, 'a') + "中文";
  const std::string cut = capForLog(text);
  EXPECT_EQ(cut.substr(0, kLogTextCap - 1), std::string(kLogTextCap - 1, 'a'));
  EXPECT_EQ(cut.substr(kLogTextCap - 1, 3), "…");  // not half of 中
}

TEST(RemoveDataDir, RefusesWhatLeavesTheFolder) {
  const fs::path data = fs::temp_directory_path() / ("vozo-data-" + randomHex(6));
  const fs::path outside = data.parent_path() / (data.filename().string() + "-outside");
  fs::create_directories(data / "cache" / "deep");
  fs::create_directories(outside / "keep");
  std::ofstream(data / "cache" / "deep" / "f") << "x";
  fs::create_directory_symlink(outside, data / "link");

  // Besides absolute and climbing paths, this covers names that come back to the data folder
  // itself, such as "a/..", and "link/keep", which looks local but leads outside through the link.
  for (std::string bad : {".", "..", "./", "a/..", "/tmp", "../x", "", "link/keep"}) {
    Error err = removeDataDir(data, bad);
    ASSERT_TRUE(err) << bad;
    EXPECT_EQ(err.Message(), "not a folder of the plugin's data: " + bad);
  }
  // Nothing to remove counts as success.
  EXPECT_FALSE(removeDataDir(data, "missing/too"));
  EXPECT_FALSE(removeDataDir(data, "cache"));
  EXPECT_FALSE(fs::exists(data / "cache"));
  EXPECT_FALSE(removeDataDir(data, "link"));  // the link goes, not what it points at
  EXPECT_TRUE(fs::exists(outside / "keep"));
  fs::remove_all(data);
  fs::remove_all(outside);
}

TEST(SignIn, ChecksRequestsInOrder) {
  Permissions perms;
  perms.Network = {"*.example.com", "music.test"};
  // A request that passes. The wildcard *.example.com covers login.example.com, but not
  // example.com itself, which one of the cases below depends on.
  WebSignIn ok{"", "", "https://login.example.com/x", "https://music.test/", {"token"}, ""};
  // An Error is true when it holds a failure, so EXPECT_FALSE here means success.
  EXPECT_FALSE(checkWebSignIn(perms, ok));

  struct Case {
    std::function<void(Permissions&, WebSignIn&)> change;
    std::string message;
  };
  const Case cases[] = {
      {[](Permissions& p, WebSignIn&) { p.Network.clear(); }, "webSignIn needs the network permission"},
      {[](Permissions&, WebSignIn& r) { r.URL = "http://login.example.com/"; },
       "not a secure web address to sign in on: http://login.example.com/"},
      {[](Permissions&, WebSignIn& r) { r.CookiesOf = "music.test"; }, "cookiesOf isn't a secure web address: music.test"},
      {[](Permissions&, WebSignIn& r) { r.CookiesOf = "https://example.com:8443/"; },
       "the plugin can't reach example.com, so it can't have its cookies"},
      {[](Permissions&, WebSignIn& r) { r.Until.clear(); },
       "webSignIn needs the names of the cookies that say it's done, as until"},
  };
  // Each case spoils one thing in fresh copies, so the message can come only from that change.
  for (const Case& c : cases) {
    Permissions p = perms;
    WebSignIn r = ok;
    c.change(p, r);
    Error err = checkWebSignIn(p, r);
    ASSERT_TRUE(err) << c.message;
    EXPECT_EQ(err.Message(), c.message);
  }

  // With no handler set, even a valid request fails with an error.
  EXPECT_EQ(showWebSignIn(ok).error().Message(), "can't show a sign-in page here");
  SetWebSignIn([](const WebSignIn& r) -> Result<std::string> { return "sid=1; for=" + r.CookiesOf; });
  EXPECT_EQ(*showWebSignIn(ok), "sid=1; for=https://music.test/");
  SetWebSignIn(nullptr);
}

TEST(OpenURL, TakesOnlyWebAddresses) {
  EXPECT_EQ(openWebAddress("https://example.com/").Message(), "can't open pages here");
  std::vector<std::string> opened;
  // The callback holds a reference to the local list, so it's taken away again before the test
  // ends.
  SetOpenURL([&](const std::string& a) -> Error {
    opened.push_back(a);
    return a.find("fail") != std::string::npos ? Error::New("no browser") : Error();
  });
  // The scheme may be in capitals, and the address is handed on exactly as written, as the final
  // comparison shows.
  EXPECT_FALSE(openWebAddress("HTTPS://Example.com/a?b=1"));
  EXPECT_FALSE(openWebAddress("http://example.com"));
  EXPECT_EQ(openWebAddress("https://example.com/fail").Message(), "no browser");
  for (std::string bad : {"example.com", "ftp://example.com/", "javascript:alert(1)", "", "file:///etc/passwd"}) {
    EXPECT_EQ(openWebAddress(bad).Message(), "not a web address: " + bad);
  }
  SetOpenURL(nullptr);
  // Three entries: the one whose opening failed is there, the refused addresses never reached the
  // callback.
  EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://Example.com/a?b=1", "http://example.com", "https://example.com/fail"}));
}

TEST(RedirectCatcher, AnswersItsPathOnceAndFreesThePort) {
  // Port 0 lets the system pick a free port, which Port() then tells.
  auto catcher = redirectCatcher::Listen(0, "/back", std::string(kSignedInPage));
  ASSERT_TRUE(catcher.ok()) << catcher.error().Message();
  const int port = (*catcher)->Port();
  httplib::Client client("127.0.0.1", port);
  auto icon = client.Get("/favicon.ico");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 404);
  EXPECT_EQ(icon->body, "404 page not found");

  auto first = client.Get("/back?a=1&b=2&a=3");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, kSignedInPage);
  EXPECT_EQ(first->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  // A later request gets the same page but changes nothing: a=9 doesn't appear in the result.
  auto second = client.Get("/back?a=9");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, kSignedInPage);

  // The redirect came before this call, so its values must have been kept until now. Of the
  // repeated a, the first value wins: 1, not 3.
  auto got = (*catcher)->Wait(5s);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

  // Stopped: the port is free again, for another catcher on it.
  auto again = redirectCatcher::Listen(port, "", "done");
  ASSERT_TRUE(again.ok()) << again.error().Message();
  // The catcher in again still listens, so a second one can't have the port.
  auto busy = redirectCatcher::Listen(port, "", "done");
  EXPECT_FALSE(busy.ok());
  auto timedOut = (*again)->Wait(50ms);
  EXPECT_EQ(timedOut.error().Message(), "timed out waiting for the sign-in to come back");
  // The timeout alone freed the port, as again is still in scope here.
  EXPECT_TRUE(redirectCatcher::Listen(port, "", "x").ok());
}

TEST(RedirectCatcher, CancelEndsTheWait) {
  auto catcher = redirectCatcher::Listen(0, "", "x");
  ASSERT_TRUE(catcher.ok());
  // Wait blocks this thread, so the cancel has to come from another. The pause makes it likely
  // that the wait has begun by then.
  std::thread canceller([&] {
    std::this_thread::sleep_for(20ms);
    (*catcher)->Cancel();
  });
  auto got = (*catcher)->Wait(10s);
  // The thread uses catcher by reference and must end before catcher goes out of scope.
  canceller.join();
  EXPECT_FALSE(got.ok());
}

}  // namespace
}  // namespace vozo::plugin
