// The page loaders: a library's home feed, own playlists, playlists and
// liked songs, fetched on worker tasks, kept with the time each fetch
// started and refreshed when shown again after a while; and what a playlist
// card offers (play, shuffle, open). Owned by the App, reached from QML as
// `App.pageLoads`. It reads nothing of the App: what it needs is handed in.
//
// Threads: UI thread only; every answer comes back through the post hook,
// and busy marks are set and cleared on the UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "music/error.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

class Library;
class Router;

class PageLoads : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")

 public:
  using clockFn = std::function<std::chrono::steady_clock::time_point()>;
  // What the loaders need of the application.
  struct hooks {
    // Runs a task on a worker; the application waits for it before it goes.
    std::function<void(std::function<void()>)> runWorker;
    // Queues a function on the UI thread.
    std::function<void(std::function<void()>)> post;
    // The text a page shows for a failed load, after reporting it.
    std::function<std::string(Library*, const Error&, const std::string&)> problem;
    // The library shown; none before the first.
    std::function<Library*()> current;
    // The enabled libraries.
    std::function<const std::vector<Library*>&()> libs;
    // The player; none before it is made.
    std::function<player::Player*()> player;
    // The time loads are stamped with.
    clockFn clock;
  };

  PageLoads(hooks h, Router& router, QObject* parent);

  void loadHome(Library* lib);
  void freshenHome();
  void loadPlaylist(Library* lib, const std::string& id, bool play);
  void freshenPlaylist(Library* lib, const std::string& id);
  void freshen();
  void loadMine(Library* lib);
  // The next page of liked songs, at the offset of the songs held; a no-op
  // while one is on its way.
  void loadLikedPage(Library* lib);
  // Re-reads the first page of liked songs when the list is older than 30 s.
  void freshenLiked(Library* lib);
  // The account of lib's source, once at a time.
  void loadAccount(Library* lib);
  // Plays a playlist shuffled, fetching it first when it is not cached. A
  // second shuffle while its fetch runs is ignored; an answer that comes
  // after another play was asked for is cached but not played.
  void shufflePlaylist(Library* lib, const std::string& id);
  // Counts the plays the user asked for (lists, shuffles, rows), so that a
  // fetch answering late knows a newer request overtook it. Returns the
  // new count.
  int countPlay() { return ++playSeq_; }
  int playSeq() const { return playSeq_; }
  // The actions of a playlist card: play, shuffle, open its page.
  Q_INVOKABLE void playlistPlay(vozo::app::Library* lib, const QString& id);
  Q_INVOKABLE void playlistShuffle(vozo::app::Library* lib, const QString& id);
  Q_INVOKABLE void playlistOpen(const QString& id);
  // The id of the playlist shown, when the shown page is one of lib's.
  std::string playlistOnScreen(Library* lib) const;

  // Hands every library's queue of songs whose like is unknown to
  // likesAsked in one batch, and empties the queues. The root view calls it
  // once it is built.
  Q_INVOKABLE void askLikes();
  // Whether a batch waits for askLikes.
  bool likesQueued() const { return likesQueued_; }
  void queueLikes() { likesQueued_ = true; }

 Q_SIGNALS:
  // The likes of these songs of lib are wanted, until the likes load lands.
  void likesAsked(vozo::app::Library* lib, std::vector<std::string> ids);

 private:
  std::chrono::steady_clock::time_point now() const { return h_.clock(); }

  hooks h_;
  Router& router_;
  int playSeq_ = 0;
  bool likesQueued_ = false;
};

}  // namespace vozo::app
