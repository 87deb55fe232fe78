/*
 * Downloads the plug-in index, validates it whole, and stages single plug-ins from it.
 * FetchRegistry takes the two index addresses, and fetchRegistry passes them one after the other
 * to readRegistry, whose body goes through parseRegistry; there archiveDigest vets each entry.
 * FetchRegistryPlugin works inside one staging folder in a fixed order: download, digest check,
 * unpacking, trial load, comparison with the listing. The base addresses and the request time
 * limit are the state shared between threads, and requests work on copies of them.
 */
#include "plugin/registry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "music/ascii.h"
#include "music/files.h"
#include "music/format.h"
#include "music/http_client.h"
#include "music/url.h"
#include "plugin/github.h"
#include "plugin/plugin.h"
#include "plugin/zip.h"
#include "music/json.h"

namespace vozo::plugin {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kRequestLimit = 12s;

// The mutex covers both base addresses, so a reader gets a matching pair. The time limit stands
// alone and is atomic, so readRegistry loads it without the lock.
struct Settings {
  std::mutex mu;
  // Guarded by mu.
  std::string cdnBase = "https://cdn.jsdelivr.net";
  std::string rawBase = "https://raw.githubusercontent.com";
  std::atomic<int64_t> timeoutMs{kRequestLimit.count()};
};

Settings& settings() {
  static Settings s;
  return s;
}

// The index as written: "plugins" must be told apart from an absent or null
// list, which refuses the index.
struct WireRegistry {
  int SchemaVersion = 0;
  std::string ReleaseTag;
  std::string UpdatedAt;
  std::optional<std::vector<RegistryEntry>> Plugins;
};

// The unnamed pointer carries no data; its type alone selects this field list for WireRegistry.
constexpr auto JsonFields(const WireRegistry*) {
  return std::make_tuple(json::Field("schemaVersion", &WireRegistry::SchemaVersion),
                         json::Field("releaseTag", &WireRegistry::ReleaseTag),
                         json::Field("updatedAt", &WireRegistry::UpdatedAt),
                         json::Field("plugins", &WireRegistry::Plugins));
}

// The length test comes first, so a range that runs past the end gives false instead of reading
// outside the text.
bool Digits(std::string_view text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// RFC 3339: "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or a zone
// offset "+HH:MM".
bool Rfc3339(std::string_view t) {
  // Twenty characters are the shortest form: 19 for date and time and one for "Z", as in
  // "2024-05-01T10:20:30Z". Checking the size first keeps the fixed positions below in range.
  if (t.size() < 20 || !Digits(t, 0, 4) || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2) ||
      (t[10] != 'T' && t[10] != 't') || !Digits(t, 11, 2) || t[13] != ':' || !Digits(t, 14, 2) || t[16] != ':' ||
      !Digits(t, 17, 2)) {
    return false;
  }
  // Reads two digits as a number, "07" giving 7. It checks nothing itself, so Digits must have
  // accepted the position before.
  auto num = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  const int month = num(5), day = num(8), hour = num(11), minute = num(14), second = num(17);
  // Second 60 passes because RFC 3339 allows for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  size_t i = 19;
  if (i < t.size() && t[i] == '.') {
    size_t start = ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    // A dot needs at least one digit after it, so "10:20:30.Z" is refused.
    if (i == start) return false;
  }
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) return i + 1 == t.size();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // An offset is six characters and has to end the text. With "2024-05-01T10:20:30+02:00" i is
    // 19 and the size 25, so 19 + 6 matches. This test runs first and keeps the later positions in
    // range.
    return i + 6 == t.size() && Digits(t, i + 1, 2) && t[i + 3] == ':' && Digits(t, i + 4, 2) && num(i + 1) <= 23 &&
           num(i + 4) <= 59;
  }
  // Reached when no zone follows the time, or when something else stands in its place.
  return false;
}

// Whether the address names user information before its host. The parsed
// form drops it, so the written authority is looked at.
bool HasUserInfo(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view rest = address.substr(scheme + 3);
  // Cutting at the first "/", "?" or "#" leaves the authority alone, so an "@" further on, as in
  // "host/p@1", does not count. Without such a character the whole rest is kept.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  return rest.find('@') != std::string_view::npos;
}

// Gives 0 to 15 for a hex digit in either letter case and -1 for anything else, which
// archiveDigest takes as a refusal.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Index requests go to https addresses only, redirects included.
Error KeepHttps(http::Redirect& next) {
  // readRegistry checks only the address it starts from; this covers the ones it is sent on to.
  // The default policy still has its say afterwards.
  if (next.url.scheme != "https") return Errorf("plugin registry redirected to %s, which is not https", next.url.text);
  return http::DefaultRedirectPolicy(next);
}

std::string QuotedList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + Quote(item);
  return out;
}

// A listed plug-in was reviewed with the permissions its listing shows; an
// archive that asks for more is not what was reviewed.
Error CheckPermissions(const RegistryEntry& entry, const plugin::Manifest& manifest) {
  // Without listed permissions there is nothing to compare the manifest with.
  if (!entry.Permissions) return {};
  const plugin::Permissions& listed = *entry.Permissions;
  const plugin::Permissions& wanted = manifest.Permissions;
  std::vector<std::string> hosts;
  for (const std::string& host : wanted.Network) {
    // Hosts are compared as patterns, so a wanted host need not be spelled like the listed one
    // that covers it. Program names below must be equal.
    if (!listed.coversPattern(host)) hosts.push_back(host);
  }
  std::vector<std::string> programs;
  if (!listed.Process.Any()) {
    const std::vector<std::string>& allowed = listed.Process.list;
    for (const std::string& program : wanted.Process.list) {
      if (std::find(allowed.begin(), allowed.end(), program) == allowed.end()) programs.push_back(program);
    }
  }
  // Both lists are gathered before failing, so one error names everything that goes beyond the
  // listing.
  if (hosts.empty() && programs.empty()) return {};
  std::string more;
  if (!hosts.empty()) more = "hosts " + QuotedList(hosts);
  if (!programs.empty()) more += (more.empty() ? "" : " and ") + std::string("programs ") + QuotedList(programs);
  return Errorf("plugin %s asks for more than the registry lists: %s", manifest.ID, more);
}

}  // namespace

// The error is built once, on first use, and every mismatch refers to that same object.
const Error& ErrArchiveDigest() {
  static const Error err = Error::New("plugin archive SHA-256 does not match the registry");
  return err;
}

bool RegistryEntry::Matches(std::string_view query, std::string_view category) const {
  if (!category.empty() && category != Category) return false;
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!query.empty() && space(query.front())) query.remove_prefix(1);
  while (!query.empty() && space(query.back())) query.remove_suffix(1);
  // A blank query filters nothing, so the category alone has decided.
  if (query.empty()) return true;
  // Joining the fields lets a query span two of them: name "Radio" and id "abc" match "radio ABC".
  // Only ASCII letters are folded.
  const std::string text = asciiLower(Name + " " + ID + " " + Description + " " + Category);
  return text.find(asciiLower(query)) != std::string::npos;
}

// Both addresses change under one lock, so no reader can pair a new mirror with an old raw host.
void SetRegistryAddresses(std::string cdnBase, std::string rawBase) {
  Settings& s = settings();
  std::lock_guard lock(s.mu);
  s.cdnBase = std::move(cdnBase);
  s.rawBase = std::move(rawBase);
}

std::array<std::string, 2> RegistryIndexAddresses() {
  Settings& s = settings();
  std::lock_guard lock(s.mu);
  const std::string repo(kOfficialRegistry);
  return {s.cdnBase + "/gh/" + repo + "@main/index.json", s.rawBase + "/" + repo + "/main/index.json"};
}

void SetRegistryTimeoutForTest(std::chrono::milliseconds limit) {
  // A limit of zero or below puts the default back. Requests that have already read the old value
  // keep it.
  settings().timeoutMs = limit.count() > 0 ? limit.count() : kRequestLimit.count();
}

Result<Registry> FetchRegistry() {
  // The addresses are copied out here, so the settings lock is not held while the network is
  // waited for.
  const auto addresses = RegistryIndexAddresses();
  return fetchRegistry(addresses[0], addresses[1]);
}

Result<Registry> fetchRegistry(const std::string& first, const std::string& second) {
  Result<Registry> one = readRegistry(first);
  // An empty list counts as an answer worth doubting, so the second address is asked as well.
  if (one.ok() && !one->Plugins.empty()) return one;
  Result<Registry> two = readRegistry(second);
  // A good second answer wins even when it lists nothing.
  if (two.ok()) return two;
  // The message carries both failures, while the wrapped error is the first one.
  if (!one.ok()) return Error::Wrap(one.error().Message() + "\n" + two.error().Message(), one.error());
  // Here the first answer was valid but empty and the second failed, so the empty index is the
  // result.
  return one;
}

Result<Registry> readRegistry(const std::string& address) {
  Result<http::Url> url = http::ParseUrl(address);
  if (!url.ok()) return url.error();
  if (url->scheme != "https") return Errorf("plugin registry address %s is not https", address);
  http::Client client;
  client.timeout = std::chrono::milliseconds(settings().timeoutMs.load());
  client.checkRedirect = KeepHttps;
  http::Request request;
  request.url = address;
  // One byte beyond the limit is allowed in, so that the size check below can tell a body of
  // exactly 2,097,152 bytes, which is accepted, from a larger one.
  request.maxBody = kRegistryLimit + 1;
  Result<http::Response> response = client.Do(request);
  if (!response.ok()) return response.error();
  if (response->status != 200) return Errorf("plugin registry at %s returned %s", address, response->statusText);
  if (static_cast<int64_t>(response->body.size()) > kRegistryLimit) {
    return Error::New("plugin registry is too large");
  }
  return parseRegistry(response->body);
}

Result<Registry> parseRegistry(std::string_view bytes) {
  WireRegistry wire;
  if (Error err = json::Unmarshal(bytes, wire)) return err;
  if (!wire.UpdatedAt.empty() && !Rfc3339(wire.UpdatedAt)) {
    return Errorf("json: field updatedAt: parsing time %q as RFC 3339", wire.UpdatedAt);
  }
  // An empty "plugins" list is valid; a missing or null one is not.
  if (wire.SchemaVersion != 1 || !wire.Plugins) return Error::New("invalid or unsupported plugin registry");
  std::set<std::string> seen;
  for (const RegistryEntry& entry : *wire.Plugins) {
    // Ids are compared in lower case, so "Abc" and "abc" count as duplicates and "Local" is
    // refused like "local".
    const std::string lower = asciiLower(entry.ID);
    // The id later names the plug-in's folder, so it is checked before use.
    if (!ValidId(entry.ID) || lower == "local" || seen.contains(lower) || entry.Name.empty() ||
        entry.Version.empty()) {
      return Errorf("invalid or duplicate plugin registry entry %q", entry.ID);
    }
    // Only the verdict matters here; the digest bytes are worked out again when the plug-in is
    // fetched.
    if (auto digest = archiveDigest(entry); !digest.ok()) return digest.error();
    seen.insert(lower);
  }
  // The entries are moved out only after the loop has accepted them all.
  Registry out;
  out.SchemaVersion = wire.SchemaVersion;
  out.ReleaseTag = std::move(wire.ReleaseTag);
  out.UpdatedAt = std::move(wire.UpdatedAt);
  out.Plugins = std::move(*wire.Plugins);
  return out;
}

Result<std::array<uint8_t, 32>> archiveDigest(const RegistryEntry& entry) {
  Result<http::Url> url = http::ParseUrl(entry.DownloadURL);
  // The written address goes to HasUserInfo because the parsed one no longer shows user
  // information.
  if (!url.ok() || url->scheme != "https" || url->host.empty() || HasUserInfo(entry.DownloadURL)) {
    return Errorf("invalid download URL for plugin %q", entry.ID);
  }
  // Two hex digits make one byte, so 32 bytes need exactly 64. This also keeps the indexes in the
  // loop in range.
  if (entry.SHA256.size() != 64) return Errorf("invalid SHA-256 for plugin %q", entry.ID);
  std::array<uint8_t, 32> digest{};
  for (size_t i = 0; i < digest.size(); ++i) {
    const int hi = HexValue(entry.SHA256[2 * i]);
    const int lo = HexValue(entry.SHA256[2 * i + 1]);
    if (hi < 0 || lo < 0) return Errorf("invalid SHA-256 for plugin %q", entry.ID);
    // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
    digest[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return digest;
}

Error verifyRegistryArchive(const std::filesystem::path& file, const std::array<uint8_t, 32>& digest) {
  // Closes the descriptor on every way out, and leaves a failed open, which is negative, alone.
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return SystemError("open", file, errno);
  struct CtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return Error::New("sha256: cannot start");
  // Reading in blocks of 64 KiB keeps memory use independent of the archive's size.
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in.fd, buf.data(), buf.size());
    // A read interrupted by a signal has failed at nothing and is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError("read", file, errno);
    if (got == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(got)) != 1) return Error::New("sha256: cannot hash");
  }
  std::array<uint8_t, 32> sum{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), sum.data(), &len) != 1 || len != sum.size()) {
    return Error::New("sha256: cannot finish");
  }
  if (sum != digest) return ErrArchiveDigest();
  return {};
}

Result<Pending> FetchRegistryPlugin(const std::filesystem::path& pluginsDir, const RegistryEntry& entry) {
  // A build without a version of its own cannot tell, and tries.
  const std::string app = AppVersion();
  // The version is compared before anything touches the network or the plug-in folder. An entry
  // that names no minimum passes.
  if (ParseVersion(app) && !entry.MinAppVersion.empty() && IsNewer(entry.MinAppVersion, app)) {
    return MakeNeedsNewerApp({entry.Name, entry.MinAppVersion});
  }
  // The entry comes from the caller, so its address and digest text are checked here again, before
  // a staging folder is asked for.
  Result<std::array<uint8_t, 32>> digest = archiveDigest(entry);
  if (!digest.ok()) return digest.error();
  return pending(pluginsDir, [&](Pending& p) -> Error {
    const std::filesystem::path archive = p.tmp / "archive.zip";
    if (Error err = download(entry.DownloadURL, archive)) return err;
    // Nothing of an archive is unpacked before it is known to be the one listed.
    if (Error err = verifyRegistryArchive(archive, *digest)) return err;
    const std::filesystem::path unpacked = p.tmp / "unpacked";
    if (Error err = unzip(archive, unpacked)) return Errorf("unpacking %s: %w", entry.ID, err);
    p.Version = entry.Version;
    p.registry = std::string(kOfficialRegistry);
    if (Error err = checked(unpacked, p.tmp, entry.ID, p)) return err;
    // The comparison has to follow the trial load, which works on the unpacked manifest. Both id
    // and version must equal the listing exactly.
    if (p.Manifest.ID != entry.ID || p.Manifest.Version != entry.Version) {
      return Errorf("plugin manifest %s %s does not match the registry entry %s %s", p.Manifest.ID, p.Manifest.Version,
                    entry.ID, entry.Version);
    }
    return CheckPermissions(entry, p.Manifest);
  });
}

}  // namespace vozo::plugin
