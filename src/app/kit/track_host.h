// What a song list needs from the application around it: the loaded song,
// the likes, the player's levels and a way to play a list. The kit knows no
// application; the application sets one host at start-up and clears it
// before the host goes. Lists made while no host is set show plain rows and
// play nothing. UI thread only.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "music/music.h"

namespace vozo::app::kit {

class TrackHost : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The host every list asks; nullptr while none is set.
  static TrackHost* get();
  static void set(TrackHost* host);

  // The loaded song, or nullptr.
  virtual const music::Track* current() const = 0;
  // Whether any library exists: without one a list shows no likes.
  virtual bool libraries() const = 0;
  virtual bool liked(const music::Track& t) const = 0;
  // Whether the song's source can like it; a heart shows only then.
  virtual bool canLike(const music::Track&) const { return false; }
  // Whether a heart's click would ask for a sign-in instead.
  virtual bool likeSignedOut(const music::Track&) const { return false; }
  // The song's liked state is wanted by a heart just shown.
  virtual void wantLike(const music::Track&) {}
  virtual void toggleLike(const music::Track&) {}
  // The song's artists as link pieces for LinkText (see link_text.h), each
  // map also telling the host what to open; empty shows plain names.
  virtual QVariantList artistLinks(const music::Track&) const { return {}; }
  // A piece of artistLinks was clicked.
  virtual void openLink(const music::Track&, const QVariantMap&) {}
  // Whether the song's album opens something, and opening it.
  virtual bool albumLink(const music::Track&) const { return false; }
  virtual void openAlbum(const music::Track&) {}
  // Plays `list` from row i (a valid, available row).
  virtual void play(const std::vector<music::Track>& list, int i) = 0;
  // The song's menu as the kit's CoverMenu fills it (fillFrom), with the
  // playlist whose page lists it (empty elsewhere); pickSongMenu runs one
  // of its acts.
  virtual QVariantList songMenu(const music::Track&, const std::string& /*playlist*/) { return {}; }
  virtual void pickSongMenu(int /*act*/) {}
  // The output's level bands (up to 24 used) and whether they are live.
  virtual std::pair<std::vector<float>, bool> levels() const = 0;

 Q_SIGNALS:
  void trackChanged();
  void playingChanged();
  // Libraries came or went.
  void librariesChanged();
  // A song's liked mark, or whether it can be liked, changed in some
  // library.
  void likesChanged();
};

}  // namespace vozo::app::kit
