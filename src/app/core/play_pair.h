// Play and Shuffle over a page's list of songs: the collection pages
// (playlist, liked, album, artist) all hand one of these to their buttons.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "app/kit/track_list_model.h"
#include "music/music.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

// Plays the list in its own order from its first available song, shuffle
// off; an empty list only turns shuffle off.
void playInOrder(player::Player& pl, const std::vector<music::Track>& tracks);

class PlayPair : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the pages hand theirs out")

 public:
  using QObject::QObject;
  void setTracks(kit::trackList tracks) { tracks_ = std::move(tracks); }
  Q_INVOKABLE void play();
  Q_INVOKABLE void shuffle();

 private:
  kit::trackList tracks_;
};

}  // namespace vozo::app
