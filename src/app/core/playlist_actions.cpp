// A playlist as the views read it, and the playlists page's tab and
// carousels.
#include "app/core/app.h"
#include "i18n/i18n.h"

namespace vozo::app {

// Flattens the record into a map with the keys the views read. The tracks are not carried over,
// only their count, which is widened to qint64 so that the variant holds a type Qt knows.
QVariantMap playlistRecord(const music::Playlist& p) {
  return {
      {"id", QString::fromStdString(p.ID)},
      {"name", QString::fromStdString(p.Name)},
      {"imageUrl", QString::fromStdString(p.ImageURL)},
      {"description", QString::fromStdString(p.Description)},
      {"owner", QString::fromStdString(p.Owner)},
      {"trackCount", QVariant::fromValue<qint64>(p.TrackCount)},
      {"mine", p.Mine},
      {"saved", p.Saved},
      {"fixed", p.Fixed},
  };
}

void App::setPlaylistsTab(int tab) {
  if (tab == playlistsTab_) return;
  playlistsTab_ = tab;
  Q_EMIT playlistsTabChanged();
}

void App::setMineCarouselAt(int at) {
  if (at == mineCarouselAt_) return;
  mineCarouselAt_ = at;
  Q_EMIT carouselAtChanged();
}

void App::setSavedCarouselAt(int at) {
  if (at == savedCarouselAt_) return;
  savedCarouselAt_ = at;
  Q_EMIT carouselAtChanged();
}

// Tab 1 steps the saved carousel, and other tabs step the user's own. A list of fewer than three
// stays put; with three, a delta of 1 takes position 0 to 1.
void App::stepPlaylistsCarousel(int delta) {
  if (!current_) return;
  const bool saved = playlistsTab_ == 1;
  if ((saved ? current_->saved : current_->mine).size() < 3) return;
  if (saved) setSavedCarouselAt(savedCarouselAt_ + delta);
  else setMineCarouselAt(mineCarouselAt_ + delta);
}

}  // namespace vozo::app
