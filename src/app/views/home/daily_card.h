// The daily card's arithmetic: the record's spin, which parts fit the
// column, the artist line, the play button's label and where a click goes.
// Pure functions and plain state, safe on any thread unless said otherwise.
#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/core/library.h"
#include "music/music.h"

namespace vozo::app {

// The record's spin, shared by every daily card: the card's background
// painter advances it and the record reads it. UI thread only.
struct recordSpin {
  double angle = 0;   // degrees, [0, 360)
  double ripple = 0;  // the backdrop rings' phase in pixels, [0, 18)
  double speed = 0;   // 0 still … 1 full speed
  std::optional<std::chrono::steady_clock::time_point> last;

  // Eases the speed toward target and turns the record by the time since
  // the last step (a first step, or one after a gap of more than 0.2 s,
  // counts as one 1/60 s frame). True while the record still moves.
  bool step(std::chrono::steady_clock::time_point now, double target);
};

// Pixels the record sticks out of its sleeve for an engagement e (0 … 1).
inline double recordOut(double e) { return 30 + 46 * e; }

// Which of the card's parts fit the home feed's column.
struct dailyFit {
  bool stack = false;    // the record stack
  bool numeral = false;  // the day of the month behind the text
  bool picks = false;    // the first three songs
};
dailyFit dailyWidths(double paperWidth);

// The first artists of the section (at most three, each once) and its song
// count; the count alone when no song names an artist.
std::string dailyArtists(const std::vector<music::Track>& tracks);

// Whether the queue is the section's: as long, with the same first and last
// ids. Sources are not compared.
bool dailyPlaying(bool hasTrack, const std::vector<std::string>& queueIds, const std::vector<music::Track>& tracks);

// The play button's label: "Play", "Resume", "Playing" or "Pause".
std::string dailyPlayLabel(bool thisQueue, bool playing, bool hovered);

// Where a click on the card goes: the section's own browse page, or the
// section of pageId (empty: the home feed) at its index.
route dailyRoute(const std::string& morePage, const std::string& pageId, int index);

}  // namespace vozo::app
