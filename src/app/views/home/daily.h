// The home feed's own cards' shared state and actions: the daily card's
// record spin and play-button bars (one each for the whole application),
// and what its cards, the station modes and the expand row ask of the
// player, the router and the radio. Made by the App as its child, reached
// through Daily::of and from QML as the Daily singleton. UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/artwork/bar_state.h"
#include "app/views/home/daily_card.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

namespace kit {
class TrackListModel;
}

class Daily : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Moves with the player's queue and track, for bindings that read the
  // this-queue flag.
  Q_PROPERTY(int queueRev READ queueRev NOTIFY queueMoved)
  // Whether the current source still wants a sign-in, once its account is
  // known.
  Q_PROPERTY(bool signIn READ signIn NOTIFY signInChanged)

 public:
  static Daily* of(App& app);
  static Daily* create(QQmlEngine*, QJSEngine*);

  recordSpin spin;
  barState bars;

  int queueRev() const { return queueRev_; }
  bool signIn() const;

  // The card's texts for a time and a section's songs.
  Q_INVOKABLE QString dateLine(const QDateTime& now) const;
  Q_INVOKABLE int dayOfMonth(const QDateTime& now) const { return now.date().day(); }
  Q_INVOKABLE QString artists(QObject* tracks) const;
  // The album images of the first three songs.
  Q_INVOKABLE QStringList covers(QObject* tracks) const;
  Q_INVOKABLE QString playLabel(bool thisQueue, bool playing, bool hovered) const;
  // The song numbers the picks show: "01", "02", "03".
  Q_INVOKABLE QString pickNumber(int i) const { return QString::asprintf("%02d", i + 1); }
  // Which parts fit a window `windowWidth` wide: {stack, numeral, picks}.
  Q_INVOKABLE QVariantMap fit(double windowWidth) const;

  // Whether the player's queue is this section's.
  Q_INVOKABLE bool thisQueue(QObject* tracks) const;
  // Toggles this section's playback, or plays it from its first playable song.
  Q_INVOKABLE void play(QObject* tracks, bool thisQueue);
  // Plays the section from song i.
  Q_INVOKABLE void playPick(QObject* tracks, int i);
  // Song i's artists as link pieces to their pages (LinkText's spans);
  // App.libraryPages.openSpan opens one.
  Q_INVOKABLE QVariantList pickLinks(QObject* tracks, int i) const;
  // Opens the section: its browse page, else its place on pageId.
  Q_INVOKABLE void open(const QString& morePage, const QString& pageId, int index);
  Q_INVOKABLE void promptSignIn();

  // The accordion's height and a panel's grow factor, and the expand row's
  // {open, strip} widths, for a window `windowWidth` wide.
  Q_INVOKABLE double accordionHeight(double windowWidth) const;
  Q_INVOKABLE double accordionGrow(int active, int i) const;
  Q_INVOKABLE QVariantMap expandWidths(double windowWidth, int n) const;

  // The radio key of a station card ({id, title, subtitle, image}) of the
  // current source; what the player's `radio` reads while it plays.
  Q_INVOKABLE QString stationKey(const QVariantMap& card) const;
  // A station card's click: toggles its station while it is the player's
  // radio, else starts it.
  Q_INVOKABLE void stationClick(const QVariantMap& card);

 Q_SIGNALS:
  void queueMoved();
  void signInChanged();

 private:
  explicit Daily(App& app);
  void watchLibrary();

  App& app_;
  int queueRev_ = 0;
  QMetaObject::Connection accountWatch_;
};

}  // namespace vozo::app
