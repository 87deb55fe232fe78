// The home feed's own cards' shared state and actions: the daily card's
// record spin and play-button bars (one each for the whole application),
// and what its cards, the station modes and the expand row ask of the
// player, the router and the radio. Made by the App as its child, reached
// through Daily::of and from QML as the Daily singleton. UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/artwork/bar_state.h"
#include "app/kit/track_list_model.h"
#include "app/views/home/daily_card.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

class Daily : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Whether the current source still wants a sign-in, once its account is
  // known.
  Q_PROPERTY(bool signIn READ signIn NOTIFY signInChanged)

 public:
  static Daily* of(App& app);
  static Daily* create(QQmlEngine*, QJSEngine*);

  recordSpin spin;
  barState bars;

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
  // The player's queue or track moved.
  void queueMoved();
  void signInChanged();

 private:
  explicit Daily(App& app);
  void watchLibrary();

  App& app_;
  QMetaObject::Connection accountWatch_;
};

// One daily card's section as its bindings read it: the covers and artists
// of its songs and whether the player's queue is it. Moves with the songs
// and with the player's queue and track, and tells only when a value did.
class DailySection : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::kit::TrackListModel* tracks READ tracks WRITE setTracks NOTIFY tracksChanged)
  Q_PROPERTY(QStringList covers READ covers NOTIFY changed)
  Q_PROPERTY(QString artists READ artists NOTIFY changed)
  Q_PROPERTY(bool thisQueue READ thisQueue NOTIFY changed)

 public:
  explicit DailySection(QObject* parent = nullptr);
  kit::TrackListModel* tracks() const { return tracks_; }
  void setTracks(kit::TrackListModel* tracks);
  QStringList covers() const { return covers_; }
  QString artists() const { return artists_; }
  bool thisQueue() const { return thisQueue_; }

 Q_SIGNALS:
  void tracksChanged();
  void changed();

 private:
  void read();
  QPointer<kit::TrackListModel> tracks_;
  std::vector<QMetaObject::Connection> watches_;
  QStringList covers_;
  QString artists_;
  bool thisQueue_ = false;
};

}  // namespace vozo::app
