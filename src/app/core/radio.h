// A source's radio: the key that names the station playing, its start and
// its leaving, the stations of each library and what the radio page shows
// of them. Every view that starts a station goes through playStation. Owned
// by the App as its child, reached through Radio::of and from QML as the
// singleton `Radio`. UI thread only; source calls run on worker tasks and
// come back through post.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>
#include <string>
#include <vector>

#include "app/core/library.h"
#include "music/music.h"

namespace vozo::app {

class App;

// The key of a library's station: library id, NUL, station id, NUL, name.
// NUL bytes in the name are dropped, so the key always splits again.
std::string radioName(const Library* lib, const music::Station& st);
// The station's name out of a key; empty for a key of another shape.
std::string radioLabel(const std::string& key);
// The tracks not marked unavailable, in their order.
std::vector<music::Track> playable(const std::vector<music::Track>& tracks);

class Radio : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The key of the station whose first tracks are on their way; empty when none.
  Q_PROPERTY(QString radioStarting READ radioStartingText NOTIFY radioStartingChanged)
  // The station chosen on the radio page, one for every library; readers
  // clamp it to the last station.
  Q_PROPERTY(int stationAt READ stationAt WRITE setStationAt NOTIFY stationAtChanged)
  // The current library's stations as the page reads them: {id, name,
  // description, image}; and their load's state.
  Q_PROPERTY(QVariantList stations READ stationList NOTIFY pageChanged)
  Q_PROPERTY(bool stationsOnce READ stationsOnce NOTIFY pageChanged)
  Q_PROPERTY(bool stationsBusy READ stationsBusy NOTIFY pageChanged)
  Q_PROPERTY(QString stationsErr READ stationsErr NOTIFY pageChanged)
  // The name of the station playing; empty without a radio.
  Q_PROPERTY(QString label READ labelText NOTIFY playerMoved)
  // Whether the radio playing is one of the current library's.
  Q_PROPERTY(bool own READ own NOTIFY playerMoved)
  // The track after the current one in play order while the current
  // library's radio plays: {id, image}; empty when there is none.
  Q_PROPERTY(QVariantMap next READ next NOTIFY playerMoved)
  // The current library's radio track: {id, name, image}; empty when its
  // radio does not play.
  Q_PROPERTY(QVariantMap track READ track NOTIFY playerMoved)

 public:
  // The application's radio, made with it.
  static Radio* of(App& app);
  static Radio* create(QQmlEngine*, QJSEngine*);

  // Starts the station, or resumes it when it is the player's radio already.
  void playStation(Library* lib, const music::Station& st);
  // Leaves the radio playing, if any, with a toast naming it.
  Q_INVOKABLE void exitRadio();
  // Fetches the library's stations unless they are held or on their way.
  void loadStations(Library* lib);

  // The radio page's actions over the current library.
  Q_INVOKABLE void playStationAt(int index);
  // The station switch chose index: selects it, and plays it while this
  // library's radio plays.
  Q_INVOKABLE void chooseStation(int index);
  // A station card of a home or browse row ({id, title, subtitle, image}),
  // of the current library.
  Q_INVOKABLE void playStationCard(const QVariantMap& card);
  // The radio card's Next.
  Q_INVOKABLE void skipTrack();
  // The page found no list, no fetch and no error: fetch.
  Q_INVOKABLE void loadCurrent();
  // The selected station's index after the radio moved: the playing
  // station's when it is this library's and listed, else stationAt.
  Q_INVOKABLE int selected() const;

  const std::string& radioStarting() const { return starting_; }
  QString radioStartingText() const { return QString::fromStdString(starting_); }
  int stationAt() const { return stationAt_; }
  void setStationAt(int i);
  QVariantList stationList() const;
  bool stationsOnce() const;
  bool stationsBusy() const;
  QString stationsErr() const;
  QString labelText() const;
  bool own() const;
  QVariantMap next() const;
  QVariantMap track() const;

 Q_SIGNALS:
  void radioStartingChanged();
  void stationAtChanged();
  void pageChanged();
  void playerMoved();

 private:
  explicit Radio(App& app);
  void setStarting(std::string key);
  void watchLibraries();
  void radioMoved();

  App& app_;
  std::string starting_;
  int stationAt_ = 0;
  // What next() gave last, to tell when it moved.
  QVariantMap next_;
};

}  // namespace vozo::app
