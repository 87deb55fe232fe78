// The disk half of the plug-in installer. A fetched plug-in is staged in a
// hidden ".installing-*" folder inside the plug-ins folder, unpacked or
// copied there under hard limits, proven loadable by a trial load, and then
// put in place by two renames that are rolled back when the second fails.
// ".origin.json" in an installed plug-in's folder records where it came
// from.
//
// Every operation blocks; run them on background tasks. Installs of the
// same plug-in id are serialised; different ids run side by side.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "music/error.h"
#include "music/json_fields.h"
#include "music/result.h"
#include "plugin/manifest.h"
#include "plugin/plugin.h"
#include "plugin/release.h"

namespace vozo::plugin {

// The registry whose plug-ins may be updated in place.
inline constexpr std::string_view kOfficialRegistry = "vozo-music/plugin-registry";

// ".origin.json": where an installed plug-in came from.
struct Origin {
  std::string Repo;
  std::string Registry;
  std::string Version;
};
constexpr auto JsonFields(const Origin*) {
  return std::make_tuple(json::Field("repo", &Origin::Repo, json::Write::OmitEmpty),
                         json::Field("registry", &Origin::Registry, json::Write::OmitEmpty),
                         json::Field("version", &Origin::Version));
}

// A fetched and checked plug-in waiting to be installed or discarded. It
// owns its staging folder: Install and Discard remove it, and so does the
// destructor of a Pending that was neither. Move-only.
class Pending : public Release {
 public:
  Pending() = default;
  Pending(Pending&& other) noexcept;
  Pending& operator=(Pending&& other) noexcept;
  ~Pending();

  // The local file or folder it was opened from; empty otherwise.
  std::filesystem::path Path;
  plugin::Manifest Manifest;
  std::filesystem::path root;  // the folder holding "plugin.json"
  std::filesystem::path tmp;   // the staging folder
  std::string registry;        // the registry identifier, or empty
  // The names the main script exports, as the trial load found them.
  std::set<std::string> Exports;

  // Installs into <pluginsDir>/<id>. `dataRoot` holds the plug-ins' data
  // folders: the permission to start programs is withdrawn when the plug-in
  // replaces one of another origin, asks for more programs than the one it
  // replaces, or replaces none. The data folder belongs to one origin: data
  // left by a plug-in of another origin under the same id is set aside
  // (see SetAsideData) and the new plug-in starts empty. The Pending is
  // spent afterwards.
  Error Install(const std::filesystem::path& pluginsDir, const std::filesystem::path& dataRoot);
  // Replaces an installed plug-in of the official registry in its own
  // folder, which must lie directly in `pluginsDir`.
  Error InstallRegistryUpdate(const std::filesystem::path& pluginsDir, const std::filesystem::path& dataRoot,
                              const Plugin& installed);
  // Removes the staging folder.
  void Discard();

 private:
  Error install(const std::filesystem::path& target, const std::filesystem::path& dataRoot);
  // Set when a failed restore left the old installation in the staging
  // folder, which then must stay.
  bool keep_ = false;
};

// Makes a staging folder in `pluginsDir` (creating that too) and runs `fill`
// on a Pending whose `tmp` is set. When fill fails the staging folder goes
// and its error comes back.
Result<Pending> pending(const std::filesystem::path& pluginsDir, const std::function<Error(Pending&)>& fill);

// A plug-in from a local zip archive or folder.
Result<Pending> Open(const std::filesystem::path& path, const std::filesystem::path& pluginsDir);

// Completes `p` from the plug-in unpacked in `unpacked`: finds the folder
// holding "plugin.json" and trial-loads it with a data folder inside the
// staging folder. Errors begin with `label`, except the load's own.
Error checked(const std::filesystem::path& unpacked, const std::filesystem::path& tmp, std::string_view label, Pending& p);

// Whether version `a` is newer than `b`. Equal texts never are. Versions
// compare number by number ("1.2" equals "1.2.0"; a leading "v" is
// ignored); a suffix after the numbers ("2.0-beta") makes a version older
// than the same numbers without one; when a side has no version number at
// all (a commit id), `a` counts as newer.
bool IsNewer(std::string_view a, std::string_view b);

// Reads ".origin.json" in `dir`; a missing or unreadable file counts as empty.
plugin::Origin ReadOrigin(const std::filesystem::path& dir);
// The plug-in's origin; nullopt when it names neither a repository nor a
// registry.
std::optional<plugin::Origin> OriginOf(const Plugin& plugin);
// The file URL of the plug-in's icon, or an empty text.
std::string Icon(const Plugin& plugin);

// Moves a folder away (to the trash); an error means it did not.
using Remover = std::function<Error(const std::filesystem::path&)>;
// Stops the plug-in and removes its folder, with `remover` when given and
// it succeeds, else by deleting it. The data folder stays, marked with the
// plug-in's origin so that only a plug-in of that origin takes it again.
Error Remove(Plugin& plugin, const Remover& remover);
// The folder under `dataRoot` where data of an earlier owner of an id is
// moved, one sub-folder per move; nothing there is ever deleted.
std::filesystem::path SetAsideData(const std::filesystem::path& dataRoot);

// Stops the plug-in and loads it afresh from its folder.
Result<std::shared_ptr<Plugin>> Reloaded(Plugin& plugin, const std::filesystem::path& dataRoot);

// Replaces the renames of the folder swap, so a test can make one fail;
// an empty function restores the real rename. Returns 0 or an errno value.
void SetInstallRenameHookForTest(std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> hook);

}  // namespace vozo::plugin
