// The records behind the local library's two files: "library.json" (the
// user's folders, likes, playlists and recently played tracks) and
// "index.json" (one entry per scanned audio file).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "local/entry.h"
#include "music/json_fields.h"

namespace vozo::local {

// One playlist of the user: its id is 16 hex digits of 8 random bytes.
struct playlist {
  std::string ID;
  std::string Name;
  std::vector<std::string> Tracks;  // track ids in the user's order, no duplicates

  friend bool operator==(const playlist&, const playlist&) = default;
};

constexpr auto JsonFields(const playlist*) {
  return std::make_tuple(
      json::Field("id", &playlist::ID),
      json::Field("name", &playlist::Name),
      json::Field("tracks", &playlist::Tracks, json::Write::OmitEmpty));
}

// Track ids whose file has left the catalog stay in these lists; they are
// skipped whenever a list is turned into tracks.
struct library {
  std::vector<std::string> Folders;     // absolute, cleaned, in the order added
  std::vector<std::string> Likes;       // newest first
  std::vector<playlist> Playlists;      // in creation order
  std::vector<std::string> Recent;      // newest first, at most 200

  // The first playlist with exactly this id, or null.
  playlist* find(const std::string& id);

  friend bool operator==(const library&, const library&) = default;
};

constexpr auto JsonFields(const library*) {
  using json::Write;
  return std::make_tuple(
      json::Field("folders", &library::Folders, Write::OmitEmpty),
      json::Field("likes", &library::Likes, Write::OmitEmpty),
      json::Field("playlists", &library::Playlists, Write::OmitEmpty),
      json::Field("recent", &library::Recent, Write::OmitEmpty));
}

// "index.json": a file whose Version is not 2 is ignored.
struct indexFile {
  int Version = 0;
  std::vector<entry> Tracks;  // sorted by Path, byte-wise

  friend bool operator==(const indexFile&, const indexFile&) = default;
};

constexpr auto JsonFields(const indexFile*) {
  return std::make_tuple(
      json::Field("version", &indexFile::Version),
      json::Field("tracks", &indexFile::Tracks));
}

inline constexpr int kIndexVersion = 2;

}  // namespace vozo::local
