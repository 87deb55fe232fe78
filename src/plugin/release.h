// Where a fetched plug-in comes from.
#pragma once

#include <string>

namespace vozo::plugin {

struct Release {
  // A GitHub repository as owner/name; empty for other sources.
  std::string Repo;
  // The version an install records: a release tag, a short commit id, the
  // manifest's version or the registry entry's version.
  std::string Version;
  // The address of the archive to download.
  std::string url;
};

}  // namespace vozo::plugin
