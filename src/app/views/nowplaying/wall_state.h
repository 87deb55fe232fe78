// The queue wall's place, kept in the application record across visits:
// the plane's resting offset (`off`, where a drag or a glide is heading),
// the wheel's extra offset (`pan`), the offset shown now (`shown`) and the
// key of the last current song the wall handled (`track`; empty when the
// pane has just been entered, so the wall starts centred). Also what the
// wall pane reads beside the wall: its measures.
// UI thread.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace vozo::app {

class App;

class WallState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QPointF off READ off WRITE setOff NOTIFY offChanged)
  Q_PROPERTY(QPointF pan READ pan WRITE setPan NOTIFY panChanged)
  Q_PROPERTY(QPointF shown READ shown WRITE setShown NOTIFY shownChanged)
  Q_PROPERTY(QString track READ track WRITE setTrack NOTIFY trackChanged)

 public:
  explicit WallState(App& app);

  // The record's, made on first use (the signals exist from then on).
  static WallState* init(App& app);
  static WallState* create(QQmlEngine*, QJSEngine*);

  QPointF off() const { return off_; }
  void setOff(QPointF p);
  QPointF pan() const { return pan_; }
  void setPan(QPointF p);
  QPointF shown() const { return shown_; }
  void setShown(QPointF p);
  QString track() const { return track_; }
  void setTrack(const QString& key);

  Q_INVOKABLE double cardHeight(double windowHeight) const;
  Q_INVOKABLE double wallTop(double windowHeight) const;
  Q_INVOKABLE double coverSide(double windowHeight) const;

  // Unix time now; replaceable so tests pick the sway's phase.
  std::function<std::chrono::nanoseconds()> unixNow;

 Q_SIGNALS:
  void offChanged();
  void panChanged();
  void shownChanged();
  void trackChanged();

 private:
  App& app_;
  QPointF off_, pan_, shown_;
  QString track_;
};

}  // namespace vozo::app
