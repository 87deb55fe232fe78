// Saving a song to a file the user picks, and the song cache the player
// keeps (its controls are in song_cache_use.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "music/music.h"
#include "music/result.h"

namespace vozo::player {
class Cache;
}

namespace vozo::app {

class App;

// The file name offered for a saved song: "artists - name" (or the name
// alone), with characters no file name may hold replaced by "_", cut to at
// most 200 bytes on a character boundary, trimmed of dots and spaces, and
// followed by "." and the type. The type comes from the source, so only
// known audio extensions are used; any other gives "audio".
std::string songFileName(const music::Track& track, std::string_view type);

// The song cache for the player over "songs" in the cache folder, holding
// limitMB mebibytes; none when there is no cache folder.
std::shared_ptr<player::Cache> newSongCache(const std::filesystem::path& cacheDir, int64_t limitMB);

// The text the settings window shows for the bytes the song cache holds
// (below 0: not measured yet).
std::string cacheUsageText(int64_t bytes);

// Whether the song can be saved: a streamed, available song of an enabled
// source other than the local library.
bool canDownload(const App& app, const music::Track& t);
// Finds the song, asks where to save it and saves it on a worker task;
// returns at once. UI thread.
void download(App& app, const music::Track& t);

// Asks the user where to save a file of that name, over the main window;
// waits for the answer, so it is called from a worker task, never the UI
// thread. An empty path or an error means nothing is to be saved. Tests
// replace it.
extern std::function<Result<std::filesystem::path>(App&, const std::string& name)> askSavePath;

}  // namespace vozo::app
