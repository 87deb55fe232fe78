// The one kind of deep link the program opens, and its registration with
// the desktop in runs that are not production runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "music/error.h"

namespace vozo::app {

// Whether this run is a production run: built with VOZO_PRODUCTION=1, or
// started with VOZO_RUN_MODE=production.
bool productionRun();
// The package tables' scheme: "vozo-music" in production runs, else
// "vozo-music-dev".
const std::string& deepLinkScheme();

// Writes a desktop entry that hands links of `scheme` to `program` into
// `applicationsDir` and tells the desktop's MIME database about it.
Error registerScheme(const std::string& scheme, const std::filesystem::path& program,
                     const std::filesystem::path& applicationsDir);

}  // namespace vozo::app
