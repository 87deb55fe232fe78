// The walk of the music folders: which files are audio, which pictures
// stand for a folder, and the facts of each audio file, in walk order.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vozo::local {

// One audio file met by the walk.
struct found {
  std::string path;     // as the walk produced it: the root, then the names below it
  int64_t size = 0;     // bytes
  int64_t mod = 0;      // modification time in ns since 1970 UTC, of the file a link points to
  std::string sidecar;  // the chosen folder image beside it, or empty

  friend bool operator==(const found&, const found&) = default;
};

// Whether a file name has one of the six audio extensions (any letter case).
bool isAudioName(std::string_view name);

// The rank of a folder image name (lower is preferred: cover, folder, front,
// album, each .jpg, .jpeg, .png), or -1 for any other name.
int sidecarRank(std::string_view name);

// Walks the folders in order, each tree in lexical order. Folders below a
// root whose names begin with "." are skipped and so are files whose names
// do; a root is walked whatever its name. A file under two overlapping roots
// is taken once; empty files and anything that is not a regular file are
// left out; links to folders are not followed. Unreadable paths are skipped
// silently. Stops early (with what it has) once `stop` is requested.
std::vector<found> walk(std::stop_token stop, const std::vector<std::string>& folders);

// Title and artist taken from a file name "Artist - Title.ext"; a left part
// made only of digits and dots ("01 - Title") is no artist, and then the
// whole name is the title.
struct nameParts {
  std::string title;
  std::string artist;
};
nameParts nameOfFile(std::string_view path);

}  // namespace vozo::local
