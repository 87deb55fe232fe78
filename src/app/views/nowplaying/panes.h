// Which panes the now-playing view offers for a track, how a chosen pane is
// made to fit it, and the small facts the body shows (the radio station, the
// lossless badge). Pane numbers: 0 lyrics, 1 up next, 2 stage, 3 comments,
// 4 about, 5 captions, 6 wall.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/music.h"

namespace vozo::app {

class App;

struct npTab {
  int pane = 0;
  QString label;  // translated
  friend bool operator==(const npTab&, const npTab&) = default;
};

// What decides the panes, besides the track.
struct paneFacts {
  bool speech = false;       // speech recognition can run here
  bool captionsOn = false;   // the captions setting, speech and its model ready
  bool lyricsStage = false;  // the user last chose the stage over plain lyrics
  bool comments = false;     // the track's source offers comments
};

// The tabs for the loaded track; with none, the song tabs.
std::vector<npTab> npTabsFor(const std::optional<music::Track>& track, const paneFacts& f);
// The pane to show for the track when `pane` was chosen; unchanged without a track.
int normalizePaneFor(const std::optional<music::Track>& track, int pane, const paneFacts& f);
// The body's layout for a pane: 1 stage, 2 wall, else 0.
int layoutKindOf(int pane);
// The key the pane area is rebuilt on: up next keeps its list across tracks.
QString paneKeyOf(int pane, const std::optional<music::Track>& track);

// Whether a stream shows the "Lossless" badge.
bool losslessStream(const std::optional<music::Stream>& s);

// Whether the track's source offers comments: the enabled library of its
// source, else the current one.
bool offersComments(const App& app, const std::optional<music::Track>& track);

// Makes `pane` the chosen pane; choosing lyrics or the stage remembers that
// choice in the settings, saved only when it changed.
void choosePane(App& app, int pane);

// "Leave %s" or "Left %s" in the language, filled with the name as a value.
std::string fillName(std::string_view format, std::string_view name);

}  // namespace vozo::app
