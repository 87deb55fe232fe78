// The top comment shown in the quiet stretches of a song: the stretches of
// the current song (cached with the now-playing views), the candidate
// comments, and which comment is due at a position. Pure functions and plain
// records; the views' watch is QuietView. UI thread.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lyrics/lyrics.h"
#include "music/music.h"

namespace vozo::app {

// The quiet stretches of one song, with the key they were worked out for.
// Keyed by source and id: two sources may use the same track id.
struct quietState {
  std::string track;  // source, NUL, id
  int lines = -1;     // number of lyric lines
  bool loaded = false;
  std::optional<std::vector<lyrics::Quiet>> quiets;
};

// The comments held for one track, until the comments pane brings the real
// state: its key (source, NUL, id) and the loaded list.
struct commentState {
  std::string track;
  std::vector<music::Comment> list;
};

// "source\0id": the key the quiet cache and the comment state use.
std::string trackKey(const music::Track& t);

// The loaded comments with likes, most liked first (equal counts in loaded
// order), at most ten.
std::vector<music::Comment> topComments(const commentState& s);

// The stretches of the track, from the cache when its key still holds, else
// worked out and cached: gaps of at least 8 s between sung lines, or the
// whole song when loading found no lines.
const std::vector<lyrics::Quiet>& quietStretches(quietState& cache, const music::Track& t,
                                                 std::span<const lyrics::Line> lines, bool loaded);

// What is due at a position: the comment (none between slots and outside
// stretches) and the time until that may change (zero: never).
struct quietDue {
  std::optional<music::Comment> cm;
  std::chrono::nanoseconds next{};
  friend bool operator==(const quietDue&, const quietDue&) = default;
};

// The comment of the slot the position falls in. `on` is the setting;
// `comments` counts only when it holds this track's comments.
quietDue quietComment(quietState& cache, bool on, const music::Track& t, std::span<const lyrics::Line> lines,
                      bool loaded, std::chrono::nanoseconds position, const commentState& comments);

}  // namespace vozo::app
