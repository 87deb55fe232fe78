// The volume control's rules: the icon of a level, mute and unmute, and
// the wheel; and the object the player views share (the two scrub states,
// the popover's open flag, the level before the last mute).
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

 Q_SIGNALS:
  void volumeOpenChanged();
  void smokeChanged();

 private:
  App& app_;
  bool volumeOpen_ = false;
  ScrubState* barScrub_;
  ScrubState* npScrub_;
};

}  // namespace vozo::app
