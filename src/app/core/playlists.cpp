/*
 * Turns a playlist into the map the views read, and keeps the chosen tab with one carousel
 * position per tab. Stepping reads the tab to pick the position to move, then goes through the
 * same setters as a write from QML, so both routes announce a change alike.
 */
#include "app/core/playlists.h"

#include "app/core/library.h"
#include "app/core/store.h"

namespace vozo::app {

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

Playlists::Playlists(std::function<Library*()> current, QObject* parent)
    : QObject(parent), current_(std::move(current)) {}

void Playlists::setTab(int tab) { store(this, tab_, tab, &Playlists::tabChanged); }

void Playlists::setMineCarouselAt(int at) { store(this, mineCarouselAt_, at, &Playlists::carouselAtChanged); }

void Playlists::setSavedCarouselAt(int at) { store(this, savedCarouselAt_, at, &Playlists::carouselAtChanged); }

void Playlists::stepCarousel(int delta) {
  Library* lib = current_();
  if (!lib) return;
  const bool saved = tab_ == 1;
  // Counts the chosen tab's own list: with two saved playlists and ten own ones, a step on tab 1
  // does nothing.
  if ((saved ? lib->saved : lib->mine).size() < 3) return;
  // The sum is not wrapped here: from 0, a delta of -1 asks for -1.
  if (saved) setSavedCarouselAt(savedCarouselAt_ + delta);
  else setMineCarouselAt(mineCarouselAt_ + delta);
}

}  // namespace vozo::app

#include "moc_playlists.cpp"
