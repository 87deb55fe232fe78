// The one menu of actions on a song, shown by every place that shows one:
// copying its title or link, saving it, going to its podcast, artists or
// album, and the playlist group (adding to a playlist; on a playlist's own
// page removing and moving it). The items are built each time the menu
// opens, from the song's record and the lists held then. Owned by the App,
// reached from QML as `App.songMenu`.
//
// Threads: UI thread only.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

#include "music/error.h"
#include "music/music.h"

namespace vozo::app {

class App;

// One entry of the song menu: an item (text and run), a separator (no
// text), or a submenu (text and items).
struct songMenuItem {
  std::string text;
  std::function<void()> run;
  std::vector<songMenuItem> items;
};
using songMenuItems = std::vector<songMenuItem>;

// The menu of the song. `playlist` is the id of the playlist whose page
// lists the song, empty everywhere else. Every capability test and route
// uses the song's own library.
songMenuItems songItems(App& app, const music::Track& t, const std::string& playlist);
// Appends the playlist group: "Add to Playlist" with the own playlists
// (but the one the song is listed in, and the fixed ones), and on an
// editable playlist's page "Remove from Playlist", "Move Up", "Move Down".
// Nothing for a signed-out source.
void playlistItems(App& app, songMenuItems& menu, const music::Track& t, const std::string& playlist);

// Writes text to the system clipboard as plain text. Tests replace it.
extern std::function<Error(const std::string& text)> copyToClipboard;

class SongMenu : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")

 public:
  explicit SongMenu(App& app);

  // The menu as the kit's CoverMenu fills it: maps of text and act, of
  // separator, or of text and items (a submenu). Building it forgets the
  // acts of the menu built before.
  QVariantList build(const music::Track& t, const std::string& playlist);
  // The playing song's menu; empty without one.
  Q_INVOKABLE QVariantList forCurrent();
  // The menu of the entry at that index of the player's queue.
  Q_INVOKABLE QVariantList forQueued(int index);
  // Runs an item of the menu built last; an act of an older menu does
  // nothing.
  Q_INVOKABLE void pick(int act);

 private:
  QVariantList listOf(songMenuItems& items);

  App& app_;
  // The last menu's actions: act n runs acts_[n - first_].
  std::vector<std::function<void()>> acts_;
  int first_ = 0;
};

}  // namespace vozo::app
