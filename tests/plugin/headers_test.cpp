/*
 * Checks which request headers a plugin's manifest rules yield for an address and a kind of media.
 * Each test loads a plugin with its own network permission and rules, then compares HeadersFor
 * with a whole map, or with nullopt when no header applies. Values taken from storage or settings
 * are looked up at each call, so a change shows without loading again.
 */
#include <gtest/gtest.h>

#include "plugin/plugin.h"
#include "plugin_fixture.h"

namespace vozo::plugin {
namespace {

using Headers = std::optional<std::map<std::string, std::string>>;
using Map = std::map<std::string, std::string>;

class HeadersTest : public testing::PluginFolder {
 protected:
  // Both arguments are pasted into the manifest as raw JSON, so they must be valid arrays.
  std::shared_ptr<Plugin> load(const std::string& network, const std::string& rules) {
    auto p = Plugin::Load(make("p", R"({"id":"x","permissions":{"network":)" + network + R"(},"requestHeaders":)" + rules + "}"), data);
    EXPECT_TRUE(p.ok()) << p.error().Message();
    return p ? *p : nullptr;
  }
};

TEST_F(HeadersTest, HostsKindsAndOrder) {
  auto p = load(R"(["*.music.org"])", R"([
    {"hosts":["*.music.org"],"kinds":["image"],"headers":{"Referer":"https://music.org/"}},
    {"hosts":["cdn.music.org"],"headers":{"Referer":"second","X-Ua":"vozo","x-ua":"lower"}}])");
  EXPECT_EQ(p->HeadersFor("https://img.music.org/a.jpg", "image"), Headers(Map{{"Referer", "https://music.org/"}}));
  // Case and port of the address don't count when hosts are compared. Header names that differ
  // only in case stay separate entries.
  EXPECT_EQ(p->HeadersFor("https://CDN.Music.org:8443/a.mp3", "audio"), Headers(Map{{"Referer", "second"}, {"X-Ua", "vozo"}, {"x-ua", "lower"}}));
  // Both rules fit here. The earlier one keeps its Referer, and the later one only adds the names
  // not yet set.
  EXPECT_EQ(p->HeadersFor("http://cdn.music.org/a.jpg", "image"), Headers(Map{{"Referer", "https://music.org/"}, {"X-Ua", "vozo"}, {"x-ua", "lower"}}));
  EXPECT_EQ(p->HeadersFor("https://music.org/a.jpg", "image"), std::nullopt);  // the bare domain
  EXPECT_EQ(p->HeadersFor("https://img.music.org/a.mp3", "audio"), std::nullopt);
  EXPECT_EQ(p->HeadersFor("ftp://cdn.music.org/a", "audio"), std::nullopt);
  EXPECT_EQ(p->HeadersFor("", "audio"), std::nullopt);
  EXPECT_EQ(p->HeadersFor("not an address", "audio"), std::nullopt);
}

TEST_F(HeadersTest, StorageFilledValueAppearsOnceStored) {
  auto p = load(R"(["api.music.org"])", R"([{"hosts":["api.music.org"],"headers":{"Authorization":"Bearer {storage:token}","X-N":"{storage:n}","X-Fixed":"1"}}])");
  const std::string url = "https://api.music.org/x";
  // A header whose value isn't stored yet is left out, without taking the rest of the rule with
  // it.
  EXPECT_EQ(p->HeadersFor(url, "audio"), Headers(Map{{"X-Fixed", "1"}}));
  // StorageSet takes JSON text: the string goes into the header without its quotes, the number as
  // written.
  ASSERT_FALSE(p->StorageSet("token", R"("abc")"));
  ASSERT_FALSE(p->StorageSet("n", "42"));
  EXPECT_EQ(p->HeadersFor(url, "audio"), Headers(Map{{"Authorization", "Bearer abc"}, {"X-Fixed", "1"}, {"X-N", "42"}}));
  // The stored string now contains a real line break, which can't go into a header, and null
  // counts as no value; both headers disappear again.
  ASSERT_FALSE(p->StorageSet("token", R"("a\nb")"));
  ASSERT_FALSE(p->StorageSet("n", "null"));
  EXPECT_EQ(p->HeadersFor(url, "audio"), Headers(Map{{"X-Fixed", "1"}}));
}

TEST_F(HeadersTest, SettingServerHostAndLineBreaks) {
  // {a} and {setting:} name nothing to fill in, so they stay in the value as plain text.
  auto p = load(R"(["*"])", R"([{"hosts":["{setting:server}"],"headers":{"X-Key":"{setting:key}","X-Braces":"{a}{setting:}"}}])");
  EXPECT_EQ(p->HeadersFor("http://media.home.lan/a", "audio"), std::nullopt);  // the setting holds nothing
  // Only the host of the setting counts: spaces, port and path are dropped, so an address on port
  // 80 matches as well.
  ASSERT_FALSE(p->SetSetting("server", "  Media.Home.LAN:4533/rest  "));
  EXPECT_EQ(p->HeadersFor("http://media.home.lan:80/a", "audio"), Headers(Map{{"X-Braces", "{a}{setting:}"}}));
  ASSERT_FALSE(p->SetSetting("key", "k1"));
  EXPECT_EQ(p->HeadersFor("https://media.home.lan/a", "image"), Headers(Map{{"X-Braces", "{a}{setting:}"}, {"X-Key", "k1"}}));
  EXPECT_EQ(p->HeadersFor("https://other.lan/a", "image"), std::nullopt);
  ASSERT_FALSE(p->SetSetting("key", "k1\r\nEvil: 1"));
  EXPECT_EQ(p->HeadersFor("https://media.home.lan/a", "image"), Headers(Map{{"X-Braces", "{a}{setting:}"}}));
}

TEST_F(HeadersTest, SettingHostMustAlsoBeReachable) {
  auto p = load(R"(["*.music.org"])", R"([{"hosts":["{setting:server}"],"headers":{"X":"1"}}])");
  // A setting can't widen the network permission: the rule's host matches, but the address lies
  // outside *.music.org.
  ASSERT_FALSE(p->SetSetting("server", "https://evil.example"));
  EXPECT_EQ(p->HeadersFor("https://evil.example/a", "audio"), std::nullopt);
  ASSERT_FALSE(p->SetSetting("server", "https://a.music.org"));
  EXPECT_EQ(p->HeadersFor("https://a.music.org/a", "audio"), Headers(Map{{"X", "1"}}));
}

}  // namespace
}  // namespace vozo::plugin
