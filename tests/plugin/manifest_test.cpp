/*
 * Checks the manifest's rules without a plug-in folder: which ids, versions and local paths pass,
 * how programs and hosts are matched against permissions, which request header rules are refused,
 * and what the error for a too old app carries. Tables of accepted and refused input make up much
 * of it. The process permission and the header rules are first read with json::Unmarshal, so their
 * parsing is covered along with the check that follows. No files, network or process-wide settings
 * are involved.
 */
#include <gtest/gtest.h>

#include "music/format.h"
#include "music/json.h"
#include "plugin/manifest.h"

namespace vozo::plugin {
namespace {

// The first character must be an ASCII letter or digit. Dot, underscore and hyphen may only follow
// it.
TEST(Manifest, IdRule) {
  for (const char* good : {"a", "Z9", "9lives", "my_plugin.v2-x", "ABC"}) EXPECT_TRUE(ValidId(good)) << good;
  for (const char* bad : {"", "-a", ".a", "_a", "a b", "a/b", "ü"}) EXPECT_FALSE(ValidId(bad)) << bad;
}

// Versions are compared part by part as numbers, so 1.10 is above 1.9, and missing parts count as
// zero, so 0.1 equals 0.1.0. Each dot needs digits on both sides.
TEST(Manifest, Versions) {
  EXPECT_EQ(ParseVersion("v1.10.0"), (std::vector<uint64_t>{1, 10, 0}));
  for (const char* bad : {"", "v", "1.x", "1..2", "1.", "-1", "1.2a"}) EXPECT_FALSE(ParseVersion(bad)) << bad;
  EXPECT_EQ(CompareVersions(*ParseVersion("0.1"), *ParseVersion("0.1.0")), 0);
  EXPECT_GT(CompareVersions(*ParseVersion("0.2"), *ParseVersion("0.1.9")), 0);
  EXPECT_LT(CompareVersions(*ParseVersion("1.9"), *ParseVersion("1.10")), 0);
}

// A path is judged by where it ends up: "a/../b.js" stays inside as b.js, while "a/../../x.js"
// ends one level above. A backslash counts as a separator, so "..\\x.js" is refused as well.
TEST(Manifest, LocalPaths) {
  for (const char* good : {"index.js", "src/main.ts", "a/../b.js", "./x.js"}) EXPECT_TRUE(LocalPath(good)) << good;
  for (const char* bad : {"", "../x.js", "a/../../x.js", "/etc/passwd", "..", "..\\x.js"}) EXPECT_FALSE(LocalPath(bad)) << bad;
}

TEST(Manifest, ProcessPermission) {
  Manifest m;
  ASSERT_FALSE(json::Unmarshal(R"({"id":"a","permissions":{"process":true}})", m));
  EXPECT_TRUE(m.Permissions.Process.Any());
  EXPECT_TRUE(m.Permissions.Process.Allows("/p", "/usr/bin/anything"));
  // The same manifest is read into again, so false has to clear the "any program" left by the
  // first read.
  ASSERT_FALSE(json::Unmarshal(R"({"permissions":{"process":false}})", m));
  EXPECT_TRUE(m.Permissions.Process.list.empty());
  Error err = json::Unmarshal(R"({"permissions":{"process":"ffmpeg"}})", m);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("process is a list of programs, or true for any"), std::string::npos) << err.Message();
}

// A pattern without a slash matches a bare program name only, except a lone "*", which allows
// everything. One with a slash is resolved against the plug-in folder, here /plug, so
// "tools/../bin/x" becomes /plug/bin/x. A star doesn't cross a slash, and "?" stands for exactly
// one character: "ff?eg" has five letters and ffmpeg six. A backslash in the request counts as a
// slash, and an empty list allows nothing.
TEST(Manifest, ProgramPatterns) {
  struct Case {
    std::vector<std::string> patterns;
    std::string request;
    bool allowed;
  } cases[] = {
      {{"ffmpeg"}, "ffmpeg", true},
      {{"ffmpeg"}, "ffprobe", false},
      {{"ff*"}, "ffprobe", true},
      {{"ff?eg"}, "ffmpeg", false},
      {{"ff[mp]peg"}, "ffmpeg", true},
      {{"tools/run"}, "/plug/tools/run", true},
      {{"tools/run"}, "/plug/tools\\run", true},
      {{"tools/run"}, "run", false},
      {{"run"}, "/plug/tools/run", false},
      {{"tools/*"}, "/plug/tools/sub/run", false},
      {{"/usr/bin/*"}, "/usr/bin/yt-dlp", true},
      {{"/usr/bin/*"}, "/usr/local/bin/yt-dlp", false},
      {{"tools/../bin/x"}, "/plug/bin/x", true},
      {{"nope", "*"}, "/anything", true},
      {{}, "ffmpeg", false},
  };
  for (const Case& c : cases) {
    Programs p{c.patterns};
    EXPECT_EQ(p.Allows("/plug", c.request), c.allowed) << c.request << " against " << (c.patterns.empty() ? "" : c.patterns[0]);
  }
}

TEST(Manifest, NetworkTests) {
  Permissions p{{"api.example.com", "*.Music.org"}, {}};
  EXPECT_TRUE(p.reaches("API.example.com"));
  EXPECT_TRUE(p.reaches("a.b.music.org"));
  EXPECT_FALSE(p.reaches("music.org"));
  EXPECT_FALSE(p.reaches("example.com"));
  EXPECT_TRUE(p.coversPattern("*.music.org"));
  EXPECT_TRUE(p.coversPattern("*.cdn.music.org"));
  EXPECT_TRUE(p.coversPattern("img.music.org"));
  EXPECT_FALSE(p.coversPattern("music.org"));
  EXPECT_FALSE(p.coversPattern("*.org"));
  EXPECT_TRUE((Permissions{{"*"}, {}}).coversPattern("anything.net"));
}

// Rules are numbered from zero, and the message names the one at fault: two good rules before it
// give requestHeaders[2]. A {setting:key} host passes without being held against the network
// permission, and without the manifest declaring such a setting.
TEST(Manifest, RequestHeaderRuleChecks) {
  struct Case {
    std::string rules;
    std::string want;  // empty: passes
  } cases[] = {
      {R"([{"hosts":["a.music.org"],"headers":{}}])", "requestHeaders[0] needs hosts and headers"},
      {R"([{"hosts":["a.music.org"],"headers":{"X":"1"}},{"hosts":["a.music.org"],"headers":{"X":"1"}},{"hosts":[],"headers":{"X":"1"}}])",
       "requestHeaders[2] needs hosts and headers"},
      {R"([{"hosts":["a.music.org"],"kinds":["Image"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: kind "Image" isn't image or audio)"},
      {R"([{"hosts":["a.music.org"],"kinds":["image","audio"],"headers":{"X":"1"}}])", ""},
      {R"([{"hosts":["*"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: host "*" isn't a host or *.domain)"},
      {R"([{"hosts":["a.music.org:80"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: host "a.music.org:80" isn't a host or *.domain)"},
      {R"([{"hosts":["*.music.org","*.cdn.music.org","x.music.org"],"headers":{"X":"1"}}])", ""},
      {R"([{"hosts":["music.org"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: host "music.org" is outside the network permission)"},
      {R"([{"hosts":["{setting:}"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: host "{setting:}" is neither a host nor {setting:key})"},
      {R"([{"hosts":["{setting:server"],"headers":{"X":"1"}}])", R"(requestHeaders[0]: host "{setting:server" is neither a host nor {setting:key})"},
      {R"([{"hosts":["{setting:server}"],"headers":{"X":"1"}}])", ""},
      {R"([{"hosts":["a.music.org"],"headers":{"HOST":"1"}}])", "requestHeaders[0]: HOST isn't a header it can set"},
      {R"([{"hosts":["a.music.org"],"headers":{"Content-Length":"1"}}])", "requestHeaders[0]: Content-Length isn't a header it can set"},
  };
  for (const Case& c : cases) {
    Manifest m;
    // Reading succeeds even for bad rules, so refusing them is left to checkRequestHeaders.
    ASSERT_FALSE(json::Unmarshal(R"({"id":"a","permissions":{"network":["*.music.org"]},"requestHeaders":)" + c.rules + "}", m));
    Error err = checkRequestHeaders(m);
    EXPECT_EQ(err ? err.Message() : "", c.want) << c.rules;
  }
  // A bare "*" is refused as a header host even when the network permission is "*" too.
  Manifest any;
  ASSERT_FALSE(json::Unmarshal(R"({"permissions":{"network":["*"]},"requestHeaders":[{"hosts":["*"],"headers":{"X":"1"}}]})", any));
  EXPECT_TRUE(checkRequestHeaders(any));
}

TEST(Manifest, NeedsNewerAppKeepsItsRecord) {
  Error err = MakeNeedsNewerApp({"Radio", "0.2"});
  EXPECT_EQ(err.Message(), "Radio needs Vozo Music 0.2 or later");
  EXPECT_TRUE(Is(err, ErrNeedsNewerApp));
  // The record has to survive wrapping with %w, so that callers can still get the name and version
  // from an error that gained context on its way up.
  auto record = AsNeedsNewerApp(Errorf("wrapped: %w", err));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Plugin, "Radio");
  EXPECT_EQ(record->Version, "0.2");
  EXPECT_FALSE(AsNeedsNewerApp(Error::New("other")));
}

}  // namespace
}  // namespace vozo::plugin
