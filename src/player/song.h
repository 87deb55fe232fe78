// Saving a song's audio to a file the user chose: the bytes come from the
// song cache when it has the song (same quality or better), from a local
// file when the source answers with a file URL, else from a fresh fetch of
// the stream address. Saving never touches playback: it uses no download
// and does not mark cached songs used.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "music/music.h"
#include "music/file_handle.h"
#include "music/result.h"
#include "music/source.h"

namespace vozo::player {

class Cache;

// A song found for saving. Whoever holds one closes it, unless SaveTo ran
// (which closes it itself).
class Song {
 public:
  // The file type for the saved file's extension: one of the cache's song
  // types, lower case.
  std::string Type;

  // Writes the whole song to `path`: first to a hidden part file beside it,
  // which is renamed over the target only when everything succeeded and
  // is removed on any failure.
  Error SaveTo(const std::filesystem::path& path);
  void Close();
  // Writes the whole song to an open file.
  Error copy(int fd);

  fileHandle file;                      // the cached or local file to copy from
  std::optional<music::Stream> st;      // the source's answer, fetched when there is no file
  std::chrono::milliseconds stall{60'000};  // a fetch that gets no bytes this long fails
};

// The text lower-cased when it is one of the cache's song types, else "mp3".
std::string songType(std::string_view type);

// Finds a track's bytes for saving, for the player's FindSong. `cache` may
// be null. Without a source (after a cache miss) it fails with
// ErrNoSuchSource.
Result<Song> findSong(Cache* cache, music::Source* source, std::string_view quality, const music::Track& track);

}  // namespace vozo::player
