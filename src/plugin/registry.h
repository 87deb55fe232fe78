// The community registry: one "index.json" in the registry's GitHub
// repository lists plug-ins with their versions, permissions and the
// address and SHA-256 digest of each archive. The index is read from a
// content-delivery mirror first and from GitHub's raw-file host second, and
// is checked strictly: one bad entry refuses the whole index, so an entry's
// id is known to be safe as a folder name before anything uses it.
//
// A listed plug-in is fetched into a staging folder only after its archive
// matched the listed digest and its manifest matched the listing.
//
// Fetching blocks and may run on any thread, several at once; each fetch
// builds its own Registry or works in its own staging folder. Matches is a
// pure function.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/error.h"
#include "music/json_fields.h"
#include "music/result.h"
#include "plugin/install.h"
#include "plugin/manifest.h"

namespace vozo::plugin {

// The largest index accepted (2 MiB).
inline constexpr int64_t kRegistryLimit = int64_t{2} << 20;

// One listed plug-in.
struct RegistryEntry {
  std::string ID;
  std::string Name;
  std::string Version;
  std::string Description;
  std::string Category;
  std::string MinAppVersion;
  std::string License;
  std::string DownloadURL;
  std::string SHA256;
  int64_t Size = 0;
  // What the plug-in may reach, as its manifest says; nullopt when the
  // entry does not say.
  std::optional<plugin::Permissions> Permissions;
  int64_t NavigationCount = 0;

  // Whether the entry belongs in a listing filtered by `query` (trimmed,
  // any letter case, found in name, id, description and category joined by
  // spaces) and `category` (empty for every category, else exact).
  bool Matches(std::string_view query, std::string_view category) const;
};

// The index.
struct Registry {
  int SchemaVersion = 0;
  std::string ReleaseTag;
  // RFC 3339 text.
  std::string UpdatedAt;
  std::vector<RegistryEntry> Plugins;
};

// The index from the configured addresses (see SetRegistryAddresses).
Result<Registry> FetchRegistry();

// The two addresses of the index, tried in order: a content-delivery
// mirror of GitHub repositories and GitHub's raw-file host, each given as
// its base address (https, no trailing slash). Safe to call at any time;
// fetches already running keep the addresses they started with.
void SetRegistryAddresses(std::string cdnBase, std::string rawBase);
// The index addresses made from the current base addresses and the
// official registry, first and second.
std::array<std::string, 2> RegistryIndexAddresses();

// The body of FetchRegistry: the first address unless it fails or lists
// nothing, else the second; when both fail, both errors, one per line.
Result<Registry> fetchRegistry(const std::string& first, const std::string& second);
// Reads and parses the index at one https address.
Result<Registry> readRegistry(const std::string& address);
// Decodes and validates an index.
Result<Registry> parseRegistry(std::string_view bytes);

// Checks an entry's archive address and digest text; the 32-byte digest.
Result<std::array<uint8_t, 32>> archiveDigest(const RegistryEntry& entry);
// The error of an archive whose digest differs from the listed one.
const Error& ErrArchiveDigest();
// Compares the SHA-256 digest of the whole file with `digest`: a reading
// error, ErrArchiveDigest, or no error.
Error verifyRegistryArchive(const std::filesystem::path& file, const std::array<uint8_t, 32>& digest);

// Fetches a listed plug-in into a new staging folder in `pluginsDir`: fails
// with NeedsNewerApp before downloading when the entry needs a newer
// program (see AppVersion), downloads the archive, checks its digest before
// unpacking it, trial-loads it, and refuses a manifest whose id or version
// differs from the listing or which asks for more hosts or programs than
// the entry lists. The Pending then goes to Install or
// InstallRegistryUpdate. A failure leaves no staging folder behind.
Result<Pending> FetchRegistryPlugin(const std::filesystem::path& pluginsDir, const RegistryEntry& entry);

// Test hook: the time limit of one index request (12 s in use; zero
// restores it).
void SetRegistryTimeoutForTest(std::chrono::milliseconds limit);

constexpr auto JsonFields(const RegistryEntry*) {
  using E = RegistryEntry;
  return std::make_tuple(json::Field("id", &E::ID), json::Field("name", &E::Name), json::Field("version", &E::Version),
                         json::Field("description", &E::Description), json::Field("category", &E::Category),
                         json::Field("minAppVersion", &E::MinAppVersion), json::Field("license", &E::License),
                         json::Field("downloadUrl", &E::DownloadURL), json::Field("sha256", &E::SHA256),
                         json::Field("size", &E::Size), json::Field("permissions", &E::Permissions),
                         json::Field("navigationCount", &E::NavigationCount));
}

}  // namespace vozo::plugin
