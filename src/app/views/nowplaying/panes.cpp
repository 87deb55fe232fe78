/*
 * Turns a track and a few facts about it into the tabs offered, the pane shown, its layout and the
 * key it is rebuilt on. A track with a show id counts as an episode and gets other tabs than a
 * song. The functions only compute an answer, except choosePane, which writes to the now-playing
 * state and the settings.
 */
#include "app/views/nowplaying/panes.h"

#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/sources.h"
#include "app/core/now_playing.h"
#include "i18n/i18n.h"

namespace vozo::app {
namespace {

bool isEpisode(const music::Track& t) { return !t.ShowID.empty(); }

QString tr(const char* text) { return QString::fromStdString(i18n::T(text)); }

}  // namespace

std::vector<npTab> npTabsFor(const std::optional<music::Track>& track, const paneFacts& f) {
  std::vector<npTab> tabs;
  if (track && isEpisode(*track)) {
    tabs.push_back({4, tr("About")});
    if (f.speech) tabs.push_back({5, tr("Captions")});
    tabs.push_back({1, tr("Up Next")});
  } else {
    tabs = {{0, tr("Lyrics")}, {2, tr("Stage")}, {1, tr("Up Next")}, {6, tr("Wall")}};
  }
  if (track && f.comments) tabs.push_back({3, tr("Comments")});
  return tabs;
}

// A pane the track's kind lacks is swapped for its nearest counterpart: lyrics (0) on an episode
// becomes captions when captionsOn is set, else about. The comments check comes last because it
// holds for both kinds, and it falls back to up next, which both tab sets contain.
int normalizePaneFor(const std::optional<music::Track>& track, int pane, const paneFacts& f) {
  if (!track) return pane;
  if (!isEpisode(*track)) {
    if (pane == 4 || pane == 5) pane = f.lyricsStage ? 2 : 0;
  } else {
    if (pane == 6) pane = 1;
    else if (pane == 0 || pane == 2) pane = f.captionsOn ? 5 : 4;
    else if (pane == 5 && !f.speech) pane = 4;
  }
  if (pane == 3 && !f.comments) pane = 1;
  return pane;
}

int layoutKindOf(int pane) { return pane == 2 ? 1 : pane == 6 ? 2 : 0; }

QString paneKeyOf(int pane, const std::optional<music::Track>& track) {
  QString key = QString::number(pane) + QLatin1Char('|');
  // Up next gives "1|" for every track, so a track change does not rebuild it.
  if (pane == 1 || !track) return key;
  return key + QString::fromStdString(track->Source + '\0' + track->ID);
}

bool losslessStream(const std::optional<music::Stream>& s) {
  return s && (s->Quality == "lossless" || s->Type == "flac" || s->Type == "wav");
}

bool offersComments(const App& app, const std::optional<music::Track>& track) {
  if (!track) return false;
  // A track of a source that is not enabled has no comments to show: the
  // current source knows nothing of its id.
  const Library* lib = track->Source.empty() ? app.sources()->current() : app.sources()->libOf(track->Source);
  return lib && lib->can("comments");
}

void choosePane(App& app, int pane) {
  app.nowPlaying()->setPane(pane);
  // Other panes leave the remembered lyrics or stage choice alone.
  if (pane != 0 && pane != 2) return;
  const bool stage = pane == 2;
  if (stage == app.settings().lyricsStage) return;
  app.editSettings().lyricsStage = stage;
  app.changed();
}

// Replaces the first %s only; a percent sign inside the name stays text, and a format without %s
// comes back unchanged.
std::string fillName(std::string_view format, std::string_view name) {
  std::string out(format);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

}  // namespace vozo::app
