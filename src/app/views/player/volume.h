// The volume control's rules: the icon of a level, mute and unmute, and
// the wheel; and the object the player views share (the two scrub states,
// the popover's open flag, the level before the last mute).
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/views/player/transport.h"

class QQmlEngine;
class QJSEngine;
class QWheelEvent;

namespace vozo::app {

class App;
class ScrubState;

// The icon name for a level.
QString volumeIcon(double level);

// A wheel event as the views read it: dy > 0 scrolls down.
struct scrollDelta {
  double dx = 0, dy = 0;
  bool precise = false;
  bool momentum = false;
};
scrollDelta scrollDeltaOf(QPointF pixelDelta, QPointF angleDelta, bool momentum);
scrollDelta scrollDeltaOf(const QWheelEvent& e);

// The level after one wheel event.
double scrolledVolume(double volume, const scrollDelta& d);

class PlayerViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool volumeOpen READ volumeOpen WRITE setVolumeOpen NOTIFY volumeOpenChanged)
  Q_PROPERTY(vozo::app::ScrubState* barScrub READ barScrub CONSTANT)
  Q_PROPERTY(vozo::app::ScrubState* npScrub READ npScrub CONSTANT)
  // The "smoke" setting, told on every settings revision.
  Q_PROPERTY(bool smoke READ smoke NOTIFY smokeChanged)
  // The expanded row's "next" has a track to go to; told on queue and
  // repeat changes.
  Q_PROPERTY(bool hasNext READ hasNextNow NOTIFY transportChanged)
  // The current track is a podcast episode.
  Q_PROPERTY(bool episode READ episode NOTIFY transportChanged)
  // The current track's album image address.
  Q_PROPERTY(QString albumArt READ albumArt NOTIFY transportChanged)
  // The player bar stays up while paused; cleared by its auto-hide.
  Q_PROPERTY(bool playbarVisible READ playbarVisible WRITE setPlaybarVisible NOTIFY playbarChanged)
  // The pointer is over the bar.
  Q_PROPERTY(bool playbarHover READ playbarHover WRITE setPlaybarHover NOTIFY playbarChanged)

 public:
  explicit PlayerViews(App& app);
  ~PlayerViews() override;

  // The one for the application record, made with it on first use.
  static PlayerViews* of(App& app);
  static PlayerViews* create(QQmlEngine*, QJSEngine*);

  bool volumeOpen() const { return volumeOpen_; }
  void setVolumeOpen(bool on);
  ScrubState* barScrub() const { return barScrub_; }
  ScrubState* npScrub() const { return npScrub_; }
  double mutedFrom = 0;
  bool smoke() const;

  Q_INVOKABLE QString volumeIcon(double level) const { return app::volumeIcon(level); }
  Q_INVOKABLE void toggleMute();
  // The wheel over the volume controls; always consumed.
  Q_INVOKABLE bool scrollVolume(QPointF pixelDelta, QPointF angleDelta);
  bool scrollVolume(const scrollDelta& d);

  bool hasNextNow() const;
  bool episode() const;
  QString albumArt() const;
  Q_INVOKABLE QString shuffleIcon(bool on) const { return app::shuffleIcon(on); }
  Q_INVOKABLE QString repeatIcon(int mode) const { return app::repeatIcon(mode); }
  Q_INVOKABLE void prev();
  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void next();
  Q_INVOKABLE void toggleShuffle();
  Q_INVOKABLE void cycleRepeat();
  // Open now playing at Up Next, or at the lyrics pane; only with a track.
  Q_INVOKABLE void openQueue();
  Q_INVOKABLE void openEpisode();
  // Closes the volume popover, then collapses the bar.
  Q_INVOKABLE void collapse();
  // {text, error} of the track info's second line.
  Q_INVOKABLE QVariantMap subtitle(const QString& err, bool loading, const QString& album,
                                   const QString& artists) const;
  // The mini cover's turn, shared with the equaliser.
  spinState spin;

  // Kept on the record, where the root view also shows the bar.
  bool playbarVisible() const;
  void setPlaybarVisible(bool on);
  bool playbarHover() const { return playbarHover_; }
  void setPlaybarHover(bool on);
  // A one-shot wish to show the bar without motion (now playing closing
  // over its cover); taken by the bar's next show or hide.
  bool takeSnap();

 Q_SIGNALS:
  void volumeOpenChanged();
  void smokeChanged();
  void transportChanged();
  void playbarChanged();

 private:
  App& app_;
  bool volumeOpen_ = false;
  bool playbarHover_ = false;
  ScrubState* barScrub_;
  ScrubState* npScrub_;
};

}  // namespace vozo::app
