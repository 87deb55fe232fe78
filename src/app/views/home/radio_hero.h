// The radio swipe hero of the home feed: the station in front (by the
// home decks' index, wrapped onto the stations), whether it is the radio
// that plays or is starting, its track (changing only with the track's
// identity), the artwork that tints the panel and the two colours taken
// from it, and the play button's action. The library is the one shown when
// the hero was made; a station of the list becomes a station of it. UI
// thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "app/artwork/bar_state.h"
#include "music/music.h"

namespace vozo::app {

class App;
class Library;

// The panel's colours (base, glow) from a station's name, for a station
// with no artwork yet.
std::pair<QColor, QColor> heroNameColors(const QString& name);

class RadioHero : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The row's station cards: {id, title, image, subtitle}.
  Q_PROPERTY(QVariantList stations READ stations WRITE setStations NOTIFY stationsChanged)
  // The section's title, and whether it shows (not empty, not the first
  // station's name).
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY stationsChanged)
  Q_PROPERTY(bool titleShown READ titleShown NOTIFY stationsChanged)
  // The deck's index, any integer.
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY frontChanged)
  Q_PROPERTY(int frontIndex READ frontIndex NOTIFY frontChanged)
  Q_PROPERTY(QString frontName READ frontName NOTIFY frontChanged)
  Q_PROPERTY(QString frontDescription READ frontDescription NOTIFY frontChanged)
  Q_PROPERTY(bool frontIsRadio READ frontIsRadio NOTIFY stateChanged)
  Q_PROPERTY(bool frontPlaying READ frontPlaying NOTIFY stateChanged)
  Q_PROPERTY(bool frontStarting READ frontStarting NOTIFY stateChanged)
  // The play button's text; its accessible label is the same.
  Q_PROPERTY(QString playText READ playText NOTIFY stateChanged)
  // The radio's track while the front station is the radio.
  Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
  Q_PROPERTY(QString trackName READ trackName NOTIFY trackChanged)
  // The front card's picture: the track's album image while the front
  // station plays one, else the station's.
  Q_PROPERTY(QString trackArt READ trackArt NOTIFY trackChanged)
  // The panel's tint: the artwork's address (600 px) and its two colours.
  Q_PROPERTY(QString artUrl READ artUrl NOTIFY artChanged)
  Q_PROPERTY(QColor baseColor READ baseColor NOTIFY artChanged)
  Q_PROPERTY(QColor glowColor READ glowColor NOTIFY artChanged)

 public:
  explicit RadioHero(QObject* parent = nullptr);

  QVariantList stations() const { return stationCards_; }
  void setStations(const QVariantList& cards);
  QString title() const { return title_; }
  void setTitle(const QString& t);
  bool titleShown() const;
  int index() const { return index_; }
  void setIndex(int i);
  int frontIndex() const;
  QString frontName() const;
  QString frontDescription() const;
  bool frontIsRadio() const;
  bool frontPlaying() const;
  bool frontStarting() const;
  QString playText() const;
  bool hasTrack() const { return track_.has_value(); }
  QString trackName() const;
  QString trackArt() const;
  QString artUrl() const { return QString::fromStdString(artUrl_); }
  QColor baseColor() const { return base_; }
  QColor glowColor() const { return glow_; }

  // Starts the front station; pauses or resumes it when it is the radio.
  Q_INVOKABLE void playFront();
  // Turns the deck to the radio playing, when it is one of the list's.
  Q_INVOKABLE void followRadio() { radioMoved(); }
  Q_INVOKABLE void next();

 Q_SIGNALS:
  void stationsChanged();
  void frontChanged();
  void stateChanged();
  void trackChanged();
  void artChanged();
  // A station of the list became the radio: the deck turns to it.
  void turnTo(int i);

 private:
  std::string frontKey() const;
  void radioMoved();
  void refresh();
  void followTrack();
  void followArt();

  App* app_ = nullptr;
  QPointer<Library> lib_;
  std::string libId_;
  QVariantList stationCards_;
  std::vector<music::Station> stations_;
  QString title_;
  int index_ = 0;
  std::optional<music::Track> track_;
  std::string artUrl_;
  bool artSet_ = false;
  QColor base_, glow_;
  // Bumped for each artwork asked, so a late arrival of an older one is
  // dropped.
  int artAsk_ = 0;
  QObject artContext_;
};

// The level bars of the hero's play button: four bars from the player's
// levels (a slow wave when it reports none), at 24 frames a second; still
// bars under reduced motion.
class HeroBars : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit HeroBars(QQuickItem* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  void paint(QPainter* painter) override;
  // Frames painted (tests, benchmarks).
  int frames() const { return frames_; }

 Q_SIGNALS:
  void colorChanged();

 private:
  QColor color_{"#18181b"};
  barState bars_;
  QTimer tick_;
  int frames_ = 0;
};

}  // namespace vozo::app
