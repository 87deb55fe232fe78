// Podcasts: each library's cache of shows with their episodes paged in,
// playing a show once its first page is in, subscribing, and the user's
// subscribed shows; and what the show and podcasts pages read of them.
// Owned by the App as its child, reached through Podcasts::of and from QML
// as the singleton `Podcasts`. UI thread only;
// source calls run on worker tasks and come back through post. An answer
// holds the entry it was asked for, and one asked before the library's
// last forget changes nothing but its own busy flag.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QQmlEngine;
class QJSEngine;

#include "app/core/library.h"
#include "music/music.h"

namespace vozo::app {

class App;

// One cached show of a library: the show as last described, the episodes
// received page by page, and what is in flight. Shared, so that an answer
// lands in the entry it was asked for even after the cache let it go.
struct showData {
  // Absent until the first page arrived; each page replaces it.
  std::optional<music::Show> show;
  std::vector<music::Track> episodes;
  paged page;
  // A subscribe or unsubscribe call is in flight.
  bool subscribing = false;
  // Play the episodes as soon as the first page is in.
  bool thenPlay = false;
};
using showMap = std::map<std::string, std::shared_ptr<showData>>;

// "1 episode", else "%d episodes".
std::string episodeCount(int64_t n);
// A show's meta line: the publisher and the episode count above 0, joined
// by " · "; empty for neither.
std::string showMeta(const music::Show& s);

class Podcasts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The current library's subscribed shows, {id, name, image, publisher,
  // meta, description}, and their load's state.
  Q_PROPERTY(QVariantList subscribed READ subscribedList NOTIFY pageChanged)
  Q_PROPERTY(bool subscribedOnce READ subscribedOnce NOTIFY pageChanged)
  Q_PROPERTY(bool subscribedBusy READ subscribedBusy NOTIFY pageChanged)
  Q_PROPERTY(QString subscribedErr READ subscribedErr NOTIFY pageChanged)
  // Bumped with every page revision of any library, for views that read
  // through the invokables below.
  Q_PROPERTY(int rev READ rev NOTIFY pageChanged)
  // The About pane's text: the playing episode's description, trimmed, or
  // the line saying it has none.
  Q_PROPERTY(QString about READ about NOTIFY aboutChanged)

 public:
  // The application's podcasts, made with it.
  static Podcasts* of(App& app);
  static Podcasts* create(QQmlEngine*, QJSEngine*);

  // A library's cached shows, at most 24; emptied when the library forgets
  // its pages (its epoch moved on).
  showMap& shows(Library* lib);

  // Makes the show's entry (trimming the cache) and fetches its first page
  // unless it is loaded.
  void loadShow(Library* lib, const std::string& id);
  // The next page, at the offset of the episodes held; one at a time.
  void loadEpisodes(Library* lib, const std::string& id);
  // Plays the show from its first episode once its first page is in.
  void playShow(Library* lib, const std::string& id);
  void playLoaded(showData& e);
  // Subscribes or unsubscribes, showing the new state at once and the old
  // one again when the source refuses.
  void toggleSubscribe(Library* lib, const std::shared_ptr<showData>& e);
  // The subscribed shows, once per library until it is forgotten.
  void loadSubscribed(Library* lib);
  // Plays the episodes held from index: the Play pill skips forward past
  // episodes that fail, a row's click stops at one. Nothing without any.
  void playEpisodes(Library* lib, const std::string& id, int64_t index, bool skip);

  // The entry of a show of lib; null when none.
  std::shared_ptr<showData> entry(Library* lib, const std::string& id) const;

  // The show and podcasts pages' reads and actions over the current library.
  // {exists, hasShow, loaded, loading, more, err, name, image, publisher,
  // publisherPage, count, description, subscribed, episodes (a count)}.
  Q_INVOKABLE QVariantMap showState(const QString& id) const;
  // The episodes from `from` on, as the kit's track list takes them.
  Q_INVOKABLE QVariantList episodes(const QString& id, int from) const;
  Q_INVOKABLE void openShow(const QString& id);
  Q_INVOKABLE void loadShowPage(const QString& id);
  Q_INVOKABLE void loadMore(const QString& id);
  Q_INVOKABLE void playShowCard(const QString& id);
  Q_INVOKABLE void playFrom(const QString& id, int index, bool skip) {
    playEpisodes(currentLibrary(), id.toStdString(), index, skip);
  }
  Q_INVOKABLE void toggleSubscribeShow(const QString& id);
  Q_INVOKABLE void loadSubscribedPage();
  Q_INVOKABLE bool canSubscribe() const;
  Q_INVOKABLE QString countText(int n) const { return QString::fromStdString(episodeCount(n)); }
  // The About pane's text of an episode's description.
  Q_INVOKABLE QString aboutText(const QString& description) const;
  QString about() const;

  QVariantList subscribedList() const;
  bool subscribedOnce() const;
  bool subscribedBusy() const;
  QString subscribedErr() const;
  int rev() const { return rev_; }

 Q_SIGNALS:
  void pageChanged();
  void aboutChanged();

 private:
  explicit Podcasts(App& app);
  void watchLibraries();
  void pageMoved();
  Library* currentLibrary() const;
  // The show on screen, when lib's.
  std::string onScreen(Library* lib) const;

  App& app_;
  int rev_ = 0;
  // By library id: the epoch the cache belongs to, and the cache.
  struct held {
    int epoch = 0;
    showMap shows;
  };
  std::map<std::string, held> held_;
};

}  // namespace vozo::app
