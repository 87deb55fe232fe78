/*
 * Turns text naming a GitHub repository into owner/name, finds its newest release or, without one,
 * its head commit, then downloads and unpacks the archive into a pending install. Fetch runs
 * Latest and then FetchRelease; API queries and downloads alike go through githubSend, which adds
 * the token where it may go and repeats a refused request without it. The settings and the token
 * are process-wide, each behind a mutex of its own. The token's lock is taken first and the
 * settings' lock inside it, so new code must not nest them the other way round.
 */
#include "plugin/github.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "music/ascii.h"
#include "music/file_handle.h"
#include "music/files.h"
#include "music/format.h"
#include "music/http_client.h"
#include "music/json.h"
#include "music/log.h"
#include "music/platform.h"
#include "plugin/install.h"
#include "plugin/zip.h"

extern char** environ;

namespace vozo::plugin {

const Error& ErrNoSuchRepository() {
  static const Error err = Error::New("no such public repository on GitHub");
  return err;
}

namespace {

constexpr std::string_view kUserAgent = "vozo-music";
constexpr std::string_view kApiAccept = "application/vnd.github+json";
constexpr auto kRequestLimit = std::chrono::seconds(600);

// Settings of this file; the test hooks change them.
struct Settings {
  std::mutex mu;
  std::string api = "https://api.github.com";  // guarded by mu
  std::string host = "github.com";             // guarded by mu
  std::filesystem::path program;               // guarded by mu; empty: look for gh
  std::chrono::milliseconds programLimit = std::chrono::seconds(5);  // guarded by mu
  // Atomic rather than under mu, so download reads it once without the lock and keeps that value
  // for the whole transfer.
  std::atomic<int64_t> archiveLimit{kArchiveLimit};
};

Settings& settings() {
  static Settings s;
  return s;
}

// Returns a copy, since a test hook may replace the string as soon as the lock is released.
std::string ApiBase() {
  std::lock_guard lock(settings().mu);
  return settings().api;
}

std::string WebHost() {
  std::lock_guard lock(settings().mu);
  return settings().host;
}

const http::Client& GitHubClient() {
  static const http::Client client = [] {
    http::Client c;
    c.timeout = kRequestLimit;
    return c;
  }();
  return client;
}

bool StartsWithFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && asciiEqualFold(s.substr(0, prefix.size()), prefix);
}

// ---- the token ------------------------------------------------------------

struct Token {
  std::mutex mu;
  // Set by the first lookup whatever it finds, so an empty value with looked set means there is no
  // token and nothing is searched again.
  bool looked = false;  // guarded by mu
  std::string value;    // guarded by mu
  // Set once GitHub answers 401 to the token; from then on TokenFor gives none. Atomic because it
  // is read and set without mu.
  std::atomic<bool> refused{false};
};

Token& token() {
  static Token t;
  return t;
}

// Tries the PATH folders in order, then two fixed places for a PATH that lacks them. An empty
// result means no program was found.
std::filesystem::path FindGh() {
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (true) {
      const size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      // By convention an empty PATH entry means the current folder; it is skipped, so a program
      // lying there is not picked up that way.
      if (!dir.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "gh";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      // Without a further colon, substr above took the whole remainder, so the last entry has been
      // tried by now.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* p : {"/opt/homebrew/bin/gh", "/usr/local/bin/gh"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return {};
}

// Runs `program auth token --hostname <host>` and gives its trimmed output,
// or an empty text when it fails or outlives `limit` (then it is killed).
std::string RunTokenProgram(const std::filesystem::path& program, const std::string& host, std::chrono::milliseconds limit) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copy dup2 makes as its
  // standard output, which loses the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  fileHandle readEnd(fds[0]);
  fileHandle writeEnd(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string prog = program.string();
  std::vector<std::string> args = {prog, "auth", "token", "--hostname", host};
  // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
  // null ends the list as exec requires.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading: while it is open, the pipe never reports its
  // end and the loop would run until the deadline.
  writeEnd.reset();
  if (rc != 0) return {};

  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timedOut = false;
  while (true) {
    // Worked out anew each round, so interrupted polls and slow output cannot stretch the limit.
    // The cast cuts fractions off: 0.4 ms left counts as 0 and ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{readEnd.get(), POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A poll that ran out of time returns 0; going round again lets the check at the top set
    // timedOut.
    if (n <= 0) continue;
    char buf[4096];
    const ssize_t got = ::read(readEnd.get(), buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the cap the output is still read but dropped, so the program does not block on a full
    // pipe. The size is tested before appending, so out can reach 65535 + 4096 = 69631 bytes.
    if (out.size() < 65536) out.append(buf, static_cast<size_t>(got));
  }
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child, killed or not, so it does not stay behind as a zombie; a signal that
  // interrupts the wait only repeats it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return std::string(asciiTrim(out));
}

std::string findGitHubToken() {
  Token& t = token();
  // Held during the whole lookup, the program's run included: threads asking at the same time wait
  // for the one result instead of each starting the program.
  std::lock_guard lock(t.mu);
  if (t.looked) return t.value;
  t.looked = true;
  for (const char* name : {"GITHUB_TOKEN", "GH_TOKEN"}) {
    if (const char* v = std::getenv(name)) {
      t.value = asciiTrim(v);
      // A variable that is set but blank does not count; the next name is tried, then the program.
      if (!t.value.empty()) return t.value;
    }
  }
  std::filesystem::path program;
  std::chrono::milliseconds limit;
  std::string host;
  {
    // Copies the settings out so their lock is free again before the program runs.
    std::lock_guard slock(settings().mu);
    program = settings().program;
    limit = settings().programLimit;
    host = settings().host;
  }
  if (program.empty()) program = FindGh();
  if (!program.empty() && ::access(program.c_str(), X_OK) == 0) t.value = RunTokenProgram(program, host, limit);
  return t.value;
}

// Whether a request to `address` would carry the token now; gives it.
std::string TokenFor(const std::string& address) {
  if (!address.starts_with(ApiBase() + "/") || token().refused) return {};
  return findGitHubToken();
}

// A private signal from the response check: GitHub refused the token.
const Error& errRefusedToken() {
  static const Error err = Error::New("token refused");
  return err;
}

// Sends a GET of `address`; the request's callbacks see only the answer
// that is returned, never a 401 that is retried without the token.
Result<http::Response> githubSend(const std::string& address, std::string_view accept, http::Request req = {}) {
  // At most two rounds: the second has an empty tok, so a 401 there is handed back like any other
  // answer.
  for (bool withToken = true;; withToken = false) {
    const std::string tok = withToken ? TokenFor(address) : std::string();
    // A fresh copy each round leaves req and its callbacks intact for the second one.
    http::Request r = req;
    r.url = address;
    r.headers.Set("User-Agent", std::string(kUserAgent));
    if (!accept.empty()) r.headers.Set("Accept", std::string(accept));
    if (!tok.empty()) r.headers.Set("Authorization", "Bearer " + tok);
    r.onResponse = [&](const http::Response& head) -> Error {
      // Refusing the answer at its head keeps the caller's onResponse from seeing a 401 that is
      // about to be retried.
      if (!tok.empty() && head.status == 401) return errRefusedToken();
      return req.onResponse ? req.onResponse(head) : Error();
    };
    auto resp = GitHubClient().Do(r);
    if (!resp.ok() && resp.error() == errRefusedToken()) {
      // The exchange lets only the first of several refused requests write the log line.
      if (!token().refused.exchange(true)) log::Printf("GitHub refused the token; going on without it");
      continue;
    }
    return resp;
  }
}

// ---- the API ----------------------------------------------------------------

struct Asset {
  std::string Name;
  std::string BrowserDownloadURL;
  std::string URL;
};
// The pointer parameter is unused and only selects the overload for the type.
constexpr auto JsonFields(const Asset*) {
  return std::make_tuple(json::Field("name", &Asset::Name), json::Field("browser_download_url", &Asset::BrowserDownloadURL),
                         json::Field("url", &Asset::URL));
}

struct ReleaseAnswer {
  std::string TagName;
  std::string ZipballURL;
  std::vector<Asset> Assets;
};
constexpr auto JsonFields(const ReleaseAnswer*) {
  return std::make_tuple(json::Field("tag_name", &ReleaseAnswer::TagName), json::Field("zipball_url", &ReleaseAnswer::ZipballURL),
                         json::Field("assets", &ReleaseAnswer::Assets));
}

struct CommitAnswer {
  std::string Sha;
};
constexpr auto JsonFields(const CommitAnswer*) { return std::make_tuple(json::Field("sha", &CommitAnswer::Sha)); }

struct Got {
  // The HTTP status, or 0 when the request itself failed; a 200 can still carry an error when its
  // body does not parse.
  int status = 0;
  Error err;
};

template <class T>
Got githubGet(const std::string& path, T& record) {
  auto resp = githubSend(ApiBase() + path, kApiAccept);
  if (!resp.ok()) return {0, resp.error()};
  switch (resp->status) {
    case 200: return {200, json::Unmarshal(resp->body, record)};
    case 403:
    case 429: return {resp->status, Error::New("GitHub says to slow down; try again in a while")};
    // No error here, since a 404 is an answer Latest acts on: no release leads it to the head
    // commit, no commit to ErrNoSuchRepository.
    case 404: return {404, {}};
    default: return {resp->status, Errorf("GitHub answered %s", resp->statusText)};
  }
}

}  // namespace

Result<std::string> ParseRepo(std::string_view text) {
  const std::string trimmed(asciiTrim(text));
  const std::string host = WebHost();
  std::string s = trimmed;
  const std::string ssh = "git@" + host + ":";
  if (StartsWithFold(s, ssh)) {
    s = s.substr(ssh.size());
  } else {
    if (StartsWithFold(s, "https://")) s = s.substr(8);
    else if (StartsWithFold(s, "http://")) s = s.substr(7);
    if (StartsWithFold(s, "www.")) s = s.substr(4);
    if (StartsWithFold(s, host + "/")) {
      s = s.substr(host.size() + 1);
      s = s.substr(0, s.find('#'));
      s = s.substr(0, s.find('?'));
      const size_t first = s.find('/');
      if (first != std::string::npos) {
        const size_t second = s.find('/', first + 1);
        if (second != std::string::npos) s = s.substr(0, second);
      }
    }
  }
  // The slash goes before the suffix, so a/b.git/ also becomes a/b. A bare a/.git shrinks to a/
  // and fails below for its empty name.
  if (s.ends_with('/')) s.pop_back();
  if (s.ends_with(".git")) s.resize(s.size() - 4);
  const size_t slash = s.find('/');
  auto part = [](std::string_view p) {
    return !p.empty() && std::all_of(p.begin(), p.end(), [](char c) {
      // The cast matters because isalnum is undefined for negative char values, which bytes
      // outside ASCII can be.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
    });
  };
  // A slash is not an allowed character, so a third path part fails the second test. Two dots in a
  // row are refused anywhere, as the result becomes part of API paths.
  if (slash == std::string::npos || !part(std::string_view(s).substr(0, slash)) ||
      !part(std::string_view(s).substr(slash + 1)) || s.find("..") != std::string::npos) {
    return Errorf("not a GitHub repository: %s", trimmed);
  }
  return s;
}

// Gives the index of the first zip naming both system and processor, else of the first zip naming
// no system, else -1. With app.zip and app-linux-arm64.zip, linux on arm64 gets 1 and darwin gets
// 0. Only the file names are lowered, so system and processor must come in lower case.
int pickAsset(const std::vector<std::string>& names, std::string_view system, std::string_view processor) {
  int neutral = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = asciiLower(names[i]);
    if (!name.ends_with(".zip")) continue;
    if (name.find(system) != std::string::npos && name.find(processor) != std::string::npos) return static_cast<int>(i);
    const bool namesSystem = name.find("darwin") != std::string::npos || name.find("linux") != std::string::npos ||
                             name.find("windows") != std::string::npos;
    if (!namesSystem && neutral < 0) neutral = static_cast<int>(i);
  }
  return neutral;
}

Result<Release> Latest(const std::string& repo) {
  ReleaseAnswer rel;
  Got got = githubGet("/repos/" + repo + "/releases/latest", rel);
  // After this only 200 and 404 are left, so falling through the next block means the repository
  // has no release.
  if (got.err) return got.err;
  if (got.status == 200) {
    // Starts with the source archive of the release, which stays the choice when no asset fits.
    Release out{repo, rel.TagName, rel.ZipballURL};
    std::vector<std::string> names;
    for (const Asset& a : rel.Assets) names.push_back(a.Name);
    const int pick = pickAsset(names, platform::Os(), platform::Arch());
    if (pick >= 0) {
      const Asset& asset = rel.Assets[static_cast<size_t>(pick)];
      out.url = asset.BrowserDownloadURL;
      // Through the API the token counts, so private repositories work.
      if (!asset.URL.empty() && !TokenFor(asset.URL).empty()) out.url = asset.URL;
    }
    return out;
  }
  CommitAnswer commit;
  got = githubGet("/repos/" + repo + "/commits/HEAD", commit);
  if (got.err) return got.err;
  if (got.status == 200 && !commit.Sha.empty()) {
    // The first 12 digits of the hash stand where a release has its tag. The address carries the
    // full hash, so the archive is that very commit even if the branch moves on before the
    // download.
    return Release{repo, commit.Sha.substr(0, 12), ApiBase() + "/repos/" + repo + "/zipball/" + commit.Sha};
  }
  return ErrNoSuchRepository();
}

Error download(const std::string& address, const std::filesystem::path& file) {
  const int64_t limit = settings().archiveLimit.load();
  fileHandle fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return SystemError("open", file, errno);
  int64_t written = 0;
  http::Request req;
  // One byte above the limit, so that the check on written can tell an archive that just fits from
  // one that is too large.
  req.maxBody = limit + 1;
  req.onResponse = [](const http::Response& head) -> Error {
    // Rejected at the head, so an error page does not end up in the archive file.
    if (head.status != 200) return Errorf("downloading the plugin: %s", head.statusText);
    return {};
  };
  req.onBody = [&](std::string_view chunk) -> Error {
    if (!writeAll(fd.get(), chunk)) return SystemError("write", file, errno);
    written += static_cast<int64_t>(chunk.size());
    return {};
  };
  // For an asset address GitHub's API answers with a JSON description unless this type is asked
  // for; other addresses get no Accept header from here.
  const std::string_view accept = address.find("/releases/assets/") != std::string::npos ? "application/octet-stream" : "";
  auto resp = githubSend(address, accept, std::move(req));
  if (!resp.ok()) return resp.error();
  if (written > limit) return Error::New("the plugin's archive is too large");
  // Closed by hand because a delayed write error may show only here; release comes first so the
  // handle does not close the descriptor again.
  if (::close(fd.release()) != 0) return SystemError("close", file, errno);
  return {};
}

namespace {

Error fetchInto(const Release& release, const std::filesystem::path& tmp, Pending& p) {
  const std::filesystem::path archive = tmp / "archive.zip";
  if (Error err = download(release.url, archive)) return err;
  const std::filesystem::path unpacked = tmp / "unpacked";
  if (Error err = unzip(archive, unpacked)) return Errorf("unpacking %s: %w", release.Repo, err);
  // Assigns only the Release part of p; its other fields, such as tmp, keep their values.
  static_cast<Release&>(p) = release;
  return checked(unpacked, tmp, release.Repo, p);
}

}  // namespace

Result<Pending> Fetch(const std::string& repo, const std::filesystem::path& pluginsDir) {
  auto release = Latest(repo);
  if (!release.ok()) return release.error();
  return FetchRelease(*release, pluginsDir);
}

// Separate from Fetch so that a release already found by Latest can be fetched without asking
// GitHub again.
Result<Pending> FetchRelease(const Release& release, const std::filesystem::path& pluginsDir) {
  return pending(pluginsDir, [&](Pending& p) { return fetchInto(release, p.tmp, p); });
}

// An empty base restores the public address. A base must not end in a slash, as paths starting
// with one are appended to it.
void SetGitHubApiForTest(std::string base) {
  std::lock_guard lock(settings().mu);
  settings().api = base.empty() ? "https://api.github.com" : std::move(base);
}

void SetArchiveLimitForTest(int64_t bytes) { settings().archiveLimit = bytes > 0 ? bytes : kArchiveLimit; }

// An empty program brings back the search for gh, and a limit of zero or less the five seconds. A
// token already looked up stays in use until ResetGitHubTokenForTest.
void SetTokenProgramForTest(std::filesystem::path program, std::chrono::milliseconds limit) {
  std::lock_guard lock(settings().mu);
  settings().program = std::move(program);
  settings().programLimit = limit.count() > 0 ? limit : std::chrono::milliseconds(std::chrono::seconds(5));
}

void ResetGitHubTokenForTest() {
  std::lock_guard lock(token().mu);
  token().looked = false;
  token().value.clear();
  // Cleared along with the value; otherwise TokenFor would go on giving no token after the reset.
  token().refused = false;
}

}  // namespace vozo::plugin
