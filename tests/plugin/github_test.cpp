/*
 * Runs the GitHub client against a loopback HTTPS server that plays both the API host and the
 * download host. A test scripts the server's answers, calls Latest or download, and then reads the
 * recorded requests, because the headers sent matter as much as the result. The token, the API
 * address, the archive limit and the log sink are process-wide, so the fixture resets them after
 * each test. A test that wants a token must provide its source before its first call to the
 * client.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "music/files.h"
#include "music/hash.h"
#include "music/http_client.h"
#include "music/log.h"
#include "plugin/github.h"
#include "support/loopback_server.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;
using testkit::LoopbackServer;
using namespace std::chrono_literals;

// A fake GitHub: the API and a download host, both over HTTPS on loopback.
class GitHubTest : public ::testing::Test {
 protected:
  GitHubTest() : api(LoopbackServer::Scheme::Https, {"api.github.test", "objects.github.test"}) {}

  void SetUp() override {
    ::unsetenv("GITHUB_TOKEN");
    ::unsetenv("GH_TOKEN");
    // A token found on the machine running the tests would change the requests, so the program
    // lookup is pointed at a path that doesn't exist.
    SetTokenProgramForTest("/nonexistent/gh", 0ms);
    // A token found or refused in an earlier test must not carry over into this one.
    ResetGitHubTokenForTest();
    SetGitHubApiForTest(Api(""));
    dir = fs::temp_directory_path() / ("vozo-gh-" + randomHex(6));
    fs::create_directories(dir);
    log::SetSinkForTest([this](std::string_view line) {
      std::lock_guard lock(logMu);
      logged.emplace_back(line);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to go before the fixture is destroyed.
    log::SetSinkForTest(nullptr);
    ::unsetenv("GITHUB_TOKEN");
    SetTokenProgramForTest({}, 0ms);
    SetGitHubApiForTest("");
    SetArchiveLimitForTest(0);
    ResetGitHubTokenForTest();
    fs::remove_all(dir);
  }

  std::string Api(const std::string& path) const { return api.DefaultPortUrl(path, "api.github.test"); }
  std::string Objects(const std::string& path) const { return api.DefaultPortUrl(path, "objects.github.test"); }

  // Serves the release document only; a test that downloads an asset must serve that address
  // itself. Each asset gets two addresses: a browser one by name on the download host and an API
  // one by position, so the second name is /repos/o/p/releases/assets/1. Names go into the JSON
  // unescaped and must hold no quotes or backslashes.
  void ServeRelease(const std::vector<std::string>& assetNames) {
    std::string assets;
    for (size_t i = 0; i < assetNames.size(); ++i) {
      if (i) assets += ",";
      assets += R"({"name":")" + assetNames[i] + R"(","browser_download_url":")" + Objects("/dl/" + assetNames[i]) +
                R"(","url":")" + Api("/repos/o/p/releases/assets/" + std::to_string(i)) + R"("})";
    }
    api.Serve("/repos/o/p/releases/latest",
              R"({"tag_name":"v1.2.0","zipball_url":")" + Api("/repos/o/p/zipball/v1.2.0") + R"(","assets":[)" + assets + "]}",
              "application/json");
  }

  LoopbackServer api;
  fs::path dir;
  std::mutex logMu;
  std::vector<std::string> logged;  // guarded by logMu
};

TEST(ParseRepo, NormalisesEveryForm) {
  // With a host in front, anything after owner/repo is cut off: a deeper path, a query, a fragment
  // or a .git suffix. Scheme and host are matched without regard to case.
  for (const char* text : {"owner/repo", "  owner/repo/  ", "https://github.com/owner/repo/tree/main/src?tab=readme#top",
                           "HTTP://WWW.GitHub.com/owner/repo", "git@github.com:owner/repo.git", "github.com/owner/repo.git",
                           "https://github.com/owner/repo#readme"}) {
    auto r = ParseRepo(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().Message();
    EXPECT_EQ(*r, "owner/repo") << text;
  }
  EXPECT_EQ(*ParseRepo("a.b_c-d/e.f"), "a.b_c-d/e.f");
  // Without a host a third part is an error, not something to cut. The message repeats the text as
  // given, so for empty input it ends right after the colon and space.
  for (const char* text : {"repo", "a/b/c", "owner/re po", "../etc", "o/..x", "https://gitlab.com/o/r", "", "o/"}) {
    auto r = ParseRepo(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().Message(), std::string("not a GitHub repository: ") + text) << text;
  }
}

TEST(PickAsset, PrefersThisSystemThenNeutralZips) {
  struct Case {
    std::vector<std::string> names;
    // The index into names, or -1 when nothing fits.
    int want;
  };
  // In the first case the match ignores case and needs both system and architecture. In the second
  // the plain p.zip wins at index 1, since the only name with the right system is a tar.gz and not
  // a zip.
  const std::vector<Case> cases = {
      {{"p-windows-amd64.zip", "p-Linux-AMD64.zip", "p-linux-arm64.zip"}, 1},
      {{"p-darwin.zip", "p.zip", "p-linux-amd64.tar.gz"}, 1},
      {{"p-windows-amd64.zip", "p-darwin-arm64.zip"}, -1},
      {{"notes.txt"}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pickAsset(c.names, "linux", "amd64"), c.want) << c.names[0];
}

TEST_F(GitHubTest, LatestPicksTheAssetForThisBuild) {
  // p.zip would do on any system, but the asset naming this one goes first.
  ServeRelease({"p-windows-amd64.zip", "p-linux-amd64.zip", "p.zip"});
  auto rel = Latest("o/p");
  ASSERT_TRUE(rel.ok()) << rel.error().Message();
  EXPECT_EQ(rel->Repo, "o/p");
  EXPECT_EQ(rel->Version, "v1.2.0");
  EXPECT_EQ(rel->url, Objects("/dl/p-linux-amd64.zip"));
  const auto seen = api.Requests().back();
  EXPECT_EQ(seen.Header("User-Agent"), "vozo-music");
  EXPECT_EQ(seen.Header("Accept"), "application/vnd.github+json");
  EXPECT_FALSE(seen.HasHeader("Authorization"));

  // Without a fitting asset the source archive is taken.
  ServeRelease({"p-windows-amd64.zip", "p-darwin-arm64.zip"});
  rel = Latest("o/p");
  ASSERT_TRUE(rel.ok()) << rel.error().Message();
  EXPECT_EQ(rel->url, Api("/repos/o/p/zipball/v1.2.0"));
}

TEST_F(GitHubTest, WithATokenAssetsComeThroughTheApi) {
  ::setenv("GITHUB_TOKEN", " secret-token \n", 1);
  ServeRelease({"p-linux-amd64.zip"});
  // Both addresses give the same bytes, so only the chosen URL and the recorded headers show which
  // way was taken.
  api.Serve("/repos/o/p/releases/assets/0", "ZIPDATA");
  api.Serve("/dl/p-linux-amd64.zip", "ZIPDATA");
  auto rel = Latest("o/p");
  ASSERT_TRUE(rel.ok()) << rel.error().Message();
  EXPECT_EQ(rel->url, Api("/repos/o/p/releases/assets/0"));
  // The spaces and the newline around the variable's value are trimmed before it goes into the
  // header.
  EXPECT_EQ(api.Requests().back().Header("Authorization"), "Bearer secret-token");

  // download returns an error that tests as true on failure, so ASSERT_FALSE here means it worked.
  ASSERT_FALSE(download(rel->url, dir / "a.zip"));
  auto seen = api.Requests().back();
  EXPECT_EQ(seen.Header("Accept"), "application/octet-stream");
  EXPECT_EQ(seen.Header("Authorization"), "Bearer secret-token");
  EXPECT_EQ(*readFile(dir / "a.zip"), "ZIPDATA");

  // A browser address never gets the token.
  ASSERT_FALSE(download(Objects("/dl/p-linux-amd64.zip"), dir / "b.zip"));
  seen = api.Requests().back();
  EXPECT_FALSE(seen.HasHeader("Authorization"));
  EXPECT_FALSE(seen.HasHeader("Accept"));
}

TEST_F(GitHubTest, TokenNeverFollowsARedirectOffTheApiHost) {
  ::setenv("GH_TOKEN", "secret-token", 1);
  api.Redirect("/repos/o/p/releases/assets/7", Objects("/blob/7"));
  api.Serve("/blob/7", "ZIPDATA");
  ASSERT_FALSE(download(Api("/repos/o/p/releases/assets/7"), dir / "a.zip"));
  const auto seen = api.Requests();
  // Two requests show that the redirect was followed: the first went to the API host with the
  // token, the second to the download host without it.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("Authorization"), "Bearer secret-token");
  EXPECT_EQ(seen[1].host, "objects.github.test");
  EXPECT_FALSE(seen[1].HasHeader("Authorization"));
}

TEST_F(GitHubTest, FallsBackToTheNewestCommit) {
  api.Fail("/repos/o/p/releases/latest", 404);
  api.Serve("/repos/o/p/commits/HEAD", R"({"sha":"0123456789abcdef0123"})", "application/json");
  auto rel = Latest("o/p");
  ASSERT_TRUE(rel.ok()) << rel.error().Message();
  // The version is the first 12 characters of the commit's hash, while the archive address keeps
  // the whole hash.
  EXPECT_EQ(rel->Version, "0123456789ab");
  EXPECT_EQ(rel->url, Api("/repos/o/p/zipball/0123456789abcdef0123"));

  // No answer is set up for this repository, neither a release nor a commit, so the fallback has
  // nothing to find either.
  auto none = Latest("o/none");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), ErrNoSuchRepository());
}

TEST_F(GitHubTest, ApiStatusesBecomeMessages) {
  struct Case {
    int status;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{{403, "GitHub says to slow down; try again in a while"},
                                         {429, "GitHub says to slow down; try again in a while"},
                                         {500, "GitHub answered 500 Internal Server Error"}}) {
    api.Fail("/repos/o/p/releases/latest", c.status);
    auto rel = Latest("o/p");
    ASSERT_FALSE(rel.ok());
    EXPECT_EQ(rel.error().Message(), c.want);
  }
  // A well-formed answer whose tag is a number instead of a string must end in an error, not in a
  // release with an odd version.
  api.Serve("/repos/o/p/releases/latest", R"({"tag_name":5})", "application/json");
  EXPECT_FALSE(Latest("o/p").ok());
}

TEST_F(GitHubTest, ARefusedTokenIsDroppedForTheRestOfTheRun) {
  ::setenv("GITHUB_TOKEN", "stale", 1);
  // Answers 401 for as long as a token is sent, so Latest can only succeed by asking again without
  // one.
  api.Handle("/repos/o/p/releases/latest", [](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Authorization")) {
      res.status = 401;
      return;
    }
    res.set_content(R"({"tag_name":"1.0","zipball_url":"z"})", "application/json");
  });
  for (int i = 0; i < 2; ++i) {
    auto rel = Latest("o/p");
    ASSERT_TRUE(rel.ok()) << rel.error().Message();
    EXPECT_EQ(rel->Version, "1.0");
  }
  const auto seen = api.Requests();
  // Two calls make three requests: the first is refused with the token and repeated without it,
  // and the second call no longer tries the token. The log line appears once for the same reason.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].HasHeader("Authorization"));
  EXPECT_FALSE(seen[1].HasHeader("Authorization"));
  EXPECT_FALSE(seen[2].HasHeader("Authorization"));
  std::lock_guard lock(logMu);
  EXPECT_EQ(logged, (std::vector<std::string>{"GitHub refused the token; going on without it"}));
}

TEST_F(GitHubTest, DownloadKeepsToTheArchiveLimit) {
  // The limit is inclusive: 100000 bytes pass and 100001 fail. A small limit keeps the generated
  // bodies small.
  SetArchiveLimitForTest(100000);
  api.ServeGenerated("/exact.zip", 100000);
  api.ServeGenerated("/over.zip", 100001);
  api.Fail("/gone.zip", 404);
  ASSERT_FALSE(download(Objects("/exact.zip"), dir / "exact.zip"));
  EXPECT_EQ(fs::file_size(dir / "exact.zip"), 100000u);
  EXPECT_EQ(download(Objects("/over.zip"), dir / "over.zip").Message(), "the plugin's archive is too large");
  EXPECT_EQ(download(Objects("/gone.zip"), dir / "gone.zip").Message(), "downloading the plugin: 404 Not Found");
}

TEST_F(GitHubTest, TokenFromTheCommandLineProgram) {
  const fs::path gh = dir / "gh";
  {
    // The inner block closes the file before it is run; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream out(gh);
    // The script prints the token only for exactly these four arguments, so a changed command line
    // shows up as a missing header. The spaces around the output must be trimmed.
    out << "#!/bin/sh\n[ \"$1 $2 $3 $4\" = \"auth token --hostname github.com\" ] && echo '  from-gh  '\n";
  }
  fs::permissions(gh, fs::perms::owner_all);
  // A limit of 0ms doesn't cut the program off at once: its answer is still used.
  SetTokenProgramForTest(gh, 0ms);
  ServeRelease({});
  ASSERT_TRUE(Latest("o/p").ok());
  EXPECT_EQ(api.Requests().back().Header("Authorization"), "Bearer from-gh");
}

TEST_F(GitHubTest, ASlowTokenProgramMeansNoToken) {
  const fs::path gh = dir / "gh";
  {
    std::ofstream out(gh);
    // With exec, sleep takes over the shell's own process, so there is no child left to keep
    // running when that process is ended.
    out << "#!/bin/sh\nexec sleep 10\n";
  }
  fs::permissions(gh, fs::perms::owner_all);
  SetTokenProgramForTest(gh, 200ms);
  ServeRelease({});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Latest("o/p").ok());
  // Two seconds lies well between the 200ms limit and the 10 seconds the program would take, so
  // passing means that the wait was cut short. The lookup of the release still succeeds, only
  // without a token.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(api.Requests().back().HasHeader("Authorization"));
}

}  // namespace
}  // namespace vozo::plugin
