// The big cover of the now-playing view as a physical object: the record's
// cover state (which key the cover is built for, the direction the last
// track change went, where the next cover enters from after a throw), the
// touchpad swipe with its end timer, the drag gesture, the throw that
// moves the player on, and the 3D pose of a tilted cover. The covers
// themselves are NpCover.qml. UI thread only.
#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/view_timer.h"
#include "app/views/nowplaying/pull.h"

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

// The direction of a change from play-order position p to `at` in an order
// of n: +1 forward, -1 backward. Past two tracks, stepping off either end
// onto the other counts as one step on.
int coverDirection(int64_t n, int64_t at, int64_t p);

// How a touchpad swipe of `swipe` px over a cover of `size` ends: +1 throws
// toward the next track, -1 toward the previous, 0 puts the cover back.
int letSwipeGo(double swipe, double size);

// How a drag released at `x` px ends, by the same signs.
int dragThrow(double x, double size);

// The cover's transform: scaled about its centre, then tilted about its
// horizontal axis by `tiltY` and its vertical axis by `tiltX` degrees,
// seen from 900 px away.
QMatrix4x4 coverPose(double w, double h, double scale, double tiltX, double tiltY);

class NpCoverState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // What the cover is built for: the track id and the generation.
  Q_PROPERTY(QString key READ key NOTIFY keyChanged)
  Q_PROPERTY(QString id READ id NOTIFY keyChanged)
  Q_PROPERTY(int gen READ gen NOTIFY keyChanged)
  // The last track change: +1 forward, -1 backward, 0 for a throw or the
  // first track; and whether a throw made it.
  Q_PROPERTY(int dir READ dir NOTIFY keyChanged)
  Q_PROPERTY(bool wasFlung READ wasFlung NOTIFY keyChanged)
  // Where the next cover enters from after a throw; 0 otherwise.
  Q_PROPERTY(double enter READ enter NOTIFY enterChanged)
  Q_PROPERTY(double swipe READ swipe NOTIFY swipeChanged)
  Q_PROPERTY(bool decided READ decided NOTIFY swipeChanged)
  Q_PROPERTY(QString playerStyle READ playerStyle NOTIFY playerStyleChanged)
  // The retro players' view (RetroPlayer.qml), given the style, artwork
  // address, size and tint; none shows the artwork whatever the style.
  Q_PROPERTY(QUrl retroPlayer READ retroPlayer WRITE setRetroPlayer NOTIFY playerStyleChanged)
  // A retro player shows instead of the artwork.
  Q_PROPERTY(bool retro READ retro NOTIFY playerStyleChanged)

 public:
  explicit NpCoverState(App& app);

  // The record's cover state, made when still missing.
  static NpCoverState* of(App& app);
  static NpCoverState* create(QQmlEngine*, QJSEngine*);

  QString key() const;
  QString id() const { return QString::fromStdString(id_); }
  int gen() const { return gen_; }
  int dir() const { return dir_; }
  bool wasFlung() const { return wasFlung_; }
  double enter() const { return enter_; }
  double swipe() const { return swipe_; }
  bool decided() const { return decided_; }
  QString playerStyle() const;
  QUrl retroPlayer() const { return retro_; }
  void setRetroPlayer(const QUrl& u);
  bool retro() const { return !playerStyle().isEmpty() && !retro_.isEmpty(); }

  // A new cover takes the entry offset; the next one enters plainly.
  Q_INVOKABLE double takeEnter();
  Q_INVOKABLE void bumpGen();
  // A thrown cover has flown `travel` px in direction d: the player moves
  // on, and when it stays on the same track the cover is built again.
  Q_INVOKABLE void thrown(int d, double travel);

  // The touchpad over the cover. Returns whether the event is taken; on a
  // swipe it asks the cover for its new position (swipeTo) or a throw.
  Q_INVOKABLE bool wheel(double dx, double dy, bool precise, bool momentum, bool throwPending, double size);
  // Ends the swipe now.
  Q_INVOKABLE void endSwipe();
  // The cover went away: no swipe end fires for it.
  Q_INVOKABLE void dropSwipe();

  // The drag of a cover, on the record's clock: a press, a move (the
  // offset from the press once past the 3 px threshold, else NaN) and the
  // release velocity in px/s.
  Q_INVOKABLE void dragPress(double x);
  Q_INVOKABLE double dragMove(double x);
  Q_INVOKABLE double dragRelease();
  Q_INVOKABLE bool dragging() const { return drag_.held(); }

  Q_INVOKABLE int dragThrow(double x, double size) const { return app::dragThrow(x, size); }
  Q_INVOKABLE QMatrix4x4 pose(double w, double h, double scale, double tiltX, double tiltY) const {
    return coverPose(w, h, scale, tiltX, tiltY);
  }

 Q_SIGNALS:
  void keyChanged();
  void enterChanged();
  void swipeChanged();
  void playerStyleChanged();
  void swipeTo(double x);
  void throwTo(int d);

 private:
  void remember();

  App& app_;
  std::string id_;
  int gen_ = 0;
  std::string track_;
  int64_t at_ = -1;
  int dir_ = 0;
  bool wasFlung_ = false;
  double enter_ = 0;
  double swipe_ = 0;
  bool decided_ = false;
  double swipeSize_ = 0;
  ViewTimer swipeEnd_;
  pullGesture drag_;
  QUrl retro_;
};

// The box of a cover without artwork: a gradient at 160° mixed in Oklab
// from #54545c to #26262c, a white hairline at 7 %, rounded by `radius`.
class NpNoArt : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit NpNoArt(QQuickItem* parent = nullptr);
  qreal radius() const { return radius_; }
  void setRadius(qreal r);
  void paint(QPainter* p) override;

 Q_SIGNALS:
  void radiusChanged();

 private:
  qreal radius_ = 0;
};

}  // namespace vozo::app
