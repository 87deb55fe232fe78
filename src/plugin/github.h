// Plug-ins from GitHub: repository references, the newest release (or the
// newest commit) of a repository, and archive downloads. API requests carry
// the user's GitHub token when one is found (GITHUB_TOKEN, GH_TOKEN or the
// gh program), and stop carrying it for the rest of the run once GitHub
// refuses it.
//
// Every operation blocks and may run on any thread, several at once.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/result.h"
#include "plugin/release.h"

namespace vozo::plugin {

class Pending;

// Neither a release nor a commit of the repository could be found.
const Error& ErrNoSuchRepository();

// The most bytes of a downloaded plug-in archive (1 GiB).
inline constexpr int64_t kArchiveLimit = int64_t{1} << 30;

// Normalises what a user typed (owner/name, the web address of the
// repository or of a page in it, the SSH form, with or without ".git") to
// owner/name, or fails with "not a GitHub repository: %s".
Result<std::string> ParseRepo(std::string_view text);

// The newest release of `repo` and the address of the archive that suits
// this build; without releases, the newest commit of the default branch,
// its version the first 12 characters of the commit id. Fails with
// ErrNoSuchRepository when neither exists.
Result<Release> Latest(const std::string& repo);

// Fetches the newest release of `repo` (Latest, then FetchRelease).
Result<Pending> Fetch(const std::string& repo, const std::filesystem::path& pluginsDir);
// Downloads the release's archive into a new staging folder in
// `pluginsDir`, unpacks it and checks the plug-in.
Result<Pending> FetchRelease(const Release& release, const std::filesystem::path& pluginsDir);

// The archive among release asset names that suits `system` and
// `processor` (lower-case names, e.g. "linux", "amd64"); -1 for none.
int pickAsset(const std::vector<std::string>& names, std::string_view system, std::string_view processor);

// Downloads an archive to `file` (created or truncated), refusing answers
// other than 200 and archives above kArchiveLimit.
Error download(const std::string& address, const std::filesystem::path& file);

// Test hooks. The API base address ("https://api.github.com" in use) and
// the host name of the web and SSH forms and of the gh program's
// "--hostname"; the archive limit; the gh program's time limit. Reset
// forgets the found token and the refused switch.
void SetGitHubApiForTest(std::string base);
void SetArchiveLimitForTest(int64_t bytes);
void SetTokenProgramForTest(std::filesystem::path program, std::chrono::milliseconds limit);
void ResetGitHubTokenForTest();

}  // namespace vozo::plugin
