// The on-disk song cache: the audio of songs played from a source, kept in
// one folder so that playing or saving them again needs no network. Songs
// enter only through a download's hand-over at the end of a complete fetch;
// a song larger than a quarter of the size limit is never kept, and after
// each new song the least recently used ones go until the total fits.
//
// Files per song: "<32 hex>-<quality>.<type>" with the bytes and
// "<32 hex>-<quality>.json" with its stream description; "*.part" files are
// songs being fetched.
//
// Lifetime: the cache outlives every download it started (their hand-over
// calls back into it).
//
// Threads: lookups, listing and removal take no lock and see whatever the
// folder holds; `mu` guards the limit and serialises prunes. Lock order: a
// download's lock before the cache's, never the reverse.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/file_handle.h"
#include "music/music.h"
#include "player/download.h"

namespace vozo::player {

// Qualities from worst to best.
inline constexpr std::array<std::string_view, 3> qualities{"standard", "high", "lossless"};
// The only file types the cache stores and lists (compared exactly).
inline constexpr std::array<std::string_view, 6> songTypes{"mp3", "flac", "ogg", "wav", "m4a", "aac"};

bool keepable(std::string_view quality, std::string_view type);

// "<first 16 bytes of SHA-256(source id, 0, track id) in hex>-<quality>".
std::string cacheKey(std::string_view sourceId, std::string_view trackId, std::string_view quality);

struct cachedSong {
  std::string path;
  int64_t size = 0;
  // The modification time, which serves as the last-use time.
  std::filesystem::file_time_type used;
};

class Cache {
 public:
  // A cache in `dir` holding at most `limit` bytes; 0 or less stores nothing.
  Cache(std::filesystem::path dir, int64_t limit, downloadLimits fetchLimits = {});

  const std::filesystem::path& dir() const { return dir_; }

  // Stores the limit and prunes with no song exempt.
  void SetLimit(int64_t bytes);
  // Bytes of all listed songs.
  int64_t Size();
  // Removes every listed song.
  void Clear();

  struct hit {
    std::shared_ptr<player::download> dl;
    music::Stream st;
  };
  // A cached song at `quality` or better, marked used and wrapped as a
  // complete download.
  std::optional<hit> lookup(std::string_view sourceId, std::string_view trackId, std::string_view quality);
  bool has(std::string_view sourceId, std::string_view trackId, std::string_view quality);

  struct found {
    fileHandle file;
    music::Stream st;
  };
  // As lookup, without marking the song used.
  std::optional<found> find(std::string_view sourceId, std::string_view trackId, std::string_view quality);

  // Starts fetching a song: into a part file handed to the cache at a
  // complete end when the song may be kept, else into memory.
  std::shared_ptr<player::download> download(std::string_view sourceId, std::string_view trackId,
                                     std::string_view quality, const music::Stream& st);

  // A new part file for a song, or none when it would not be kept.
  std::optional<partFile> part(const music::Stream& st);
  // The hand-over: moves a complete part file in under its final name and
  // writes its description. The prune it calls for runs in `after`.
  kept keep(std::string_view sourceId, std::string_view trackId, std::string_view quality,
            const music::Stream& st, int64_t n, const std::string& partPath);

  std::vector<cachedSong> songs();
  // Deletes a song file and its description; errors are ignored.
  void remove(const std::filesystem::path& path);
  // Deletes least recently used songs until the total fits, never `exempt`.
  void prune(const std::string& exempt);
  // Deletes part files older than one hour.
  void dropParts();

 private:
  void pruneLocked(const std::string& exempt);

  const std::filesystem::path dir_;
  const downloadLimits fetchLimits_;
  std::mutex mu_;  // guards limit_; held for the whole of a prune
  int64_t limit_;
};

}  // namespace vozo::player
