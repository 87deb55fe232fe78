// Likes: which songs each library holds as liked, the batched questions for
// the songs whose state is not known yet, the optimistic toggle with its
// roll-back, the liked list kept in step, and the playing song's heart.
// Owned by the App, reached from QML as `App.likes`.
//
// Threads: UI thread only; source calls run on worker tasks and come back
// through the App's post, where answers for another account or for a
// library that forgot its caches meanwhile are dropped.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "music/music.h"

namespace vozo::app {

class App;
class Library;

class Likes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The playing song's heart: whether its source can like it, whether it
  // is liked, and whether a click asks for a sign-in instead. All false
  // without a song.
  Q_PROPERTY(bool currentCan READ currentCan NOTIFY currentChanged)
  Q_PROPERTY(bool currentLiked READ currentLiked NOTIFY currentChanged)
  Q_PROPERTY(bool currentSignedOut READ currentSignedOut NOTIFY currentChanged)
  // The playing song's key (source, NUL, id); a new one asks for its state.
  Q_PROPERTY(QString currentKey READ currentKey NOTIFY currentChanged)

 public:
  explicit Likes(App& app);

  // How long a failed question keeps its songs pending before they are
  // unknown again, so that later hearts ask anew.
  static constexpr std::chrono::seconds kRetryAfter{30};

  // Whether the song's library offers liking it ("likeEpisode" for an
  // episode, else "like"); false with no library.
  static bool canLike(const Library* lib, const music::Track& t);
  bool canLike(const music::Track& t) const;
  bool isLiked(const music::Track& t) const;
  // A click would open the sign-in prompt rather than toggle.
  bool signedOut(const music::Track& t) const;

  // Notes that the song's state is wanted: queued for the next question
  // unless known or asked already.
  void wantLike(const music::Track& t);
  // Makes sure one flush of the wanted songs runs once the current pass of
  // the views is over: every heart built in it gives one question per source.
  void queueLikes();
  // Asks the source about the ids whose state is unknown, in one call.
  void askLiked(Library* lib, const std::vector<std::string>& ids);
  // Flips the song's state at once and tells the source; a refusal flips
  // it back with a toast. Signed out: the sign-in prompt, nothing else.
  void toggleLike(const music::Track& t);
  // Brings the liked list in step with a confirmed toggle: a liked song
  // first, an unliked one gone, never twice.
  void likedChanged(Library* lib, bool on, const music::Track& t);
  // The menus' Like/Unlike: toggles the playing song and says so.
  Q_INVOKABLE void likeCurrent();
  // The playing song's heart: toggles without a toast, and asks its state.
  Q_INVOKABLE void toggleCurrent();
  Q_INVOKABLE void wantCurrent();

  bool currentCan() const;
  bool currentLiked() const;
  bool currentSignedOut() const;
  QString currentKey() const;

 Q_SIGNALS:
  void currentChanged();

 private:
  void watchLibraries();

  App& app_;
  std::vector<QMetaObject::Connection> watches_;
  // Per library id: the songs of failed questions, each with the stamp of
  // its failure; a toggle takes a song out, so its state stays.
  std::map<std::string, std::map<std::string, uint64_t>> failed_;
  uint64_t stamp_ = 0;
};

}  // namespace vozo::app
