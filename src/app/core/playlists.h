// The playlists page's state the rest of the window reads (its tab and each
// tab's carousel position) and what the playlists page and a playlist's page
// ask to have done to a playlist: saving or forgetting another's, renaming
// and deleting (the playlist edits answer them). Owned by the App, reached
// from QML as `App.playlists`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "music/music.h"

namespace vozo::app {

class Library;

// A playlist as the views read it: id, name, imageUrl, owner, trackCount,
// mine, saved, fixed, description.
QVariantMap playlistRecord(const music::Playlist& p);

class Playlists : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The tab (0 own, 1 saved) and each tab's carousel position, any integer,
  // mapped onto the playlists with wrap-around.
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(int mineCarouselAt READ mineCarouselAt WRITE setMineCarouselAt NOTIFY carouselAtChanged)
  Q_PROPERTY(int savedCarouselAt READ savedCarouselAt WRITE setSavedCarouselAt NOTIFY carouselAtChanged)

 public:
  // current: the library shown; none before the first.
  Playlists(std::function<Library*()> current, QObject* parent);

  int tab() const { return tab_; }
  void setTab(int tab);
  int mineCarouselAt() const { return mineCarouselAt_; }
  void setMineCarouselAt(int at);
  int savedCarouselAt() const { return savedCarouselAt_; }
  void setSavedCarouselAt(int at);
  // Left and Right on the playlists page: moves the chosen tab's carousel
  // by delta, without bounds; nothing with no library or when the tab holds
  // fewer than three playlists (no carousel then).
  Q_INVOKABLE void stepCarousel(int delta);

 Q_SIGNALS:
  void tabChanged();
  void carouselAtChanged();
  // Saving another's playlist, or forgetting it.
  void saveToggleAsked(vozo::app::Library* lib, const music::Playlist& p);
  // The playlist menu's "Rename…" and "Delete Playlist…".
  void renameAsked(vozo::app::Library* lib, const music::Playlist& p);
  void deleteAsked(vozo::app::Library* lib, const music::Playlist& p);

 private:
  std::function<Library*()> current_;
  int tab_ = 0, mineCarouselAt_ = 0, savedCarouselAt_ = 0;
};

}  // namespace vozo::app
