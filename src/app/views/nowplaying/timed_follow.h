// The follow scroll of a timed-lines list: whenever the current line or the
// number of lines changes, the list glides (a 500 ms spring) so that the
// current line's top sits at 30 % of the visible height. The user's own
// scrolling is left alone until the next change. A line that is not laid
// out yet, or a list with no height, is tried again when its geometry
// changes, never per frame. The offset, the line scrolled to and the track
// outlive the list, with the now-playing views (lyricScroll, lyricAt,
// lyricTrack of NpViews). UI thread.
//
//   TimedFollow { id: follow; view: flick; index: at.index; count: lines.count; track: lines.key }
//   // each row: Component.onCompleted: follow.enter(index, row)
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vozo::app {

namespace kit {
class MotionValue;
}

class TimedFollow : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The Flickable that holds the rows.
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
  // The key of the track the lines belong to; a new one starts at the top.
  Q_PROPERTY(QString track READ track WRITE setTrack NOTIFY trackChanged)
  // A scroll waits for the line or the list to be laid out.
  Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

 public:
  explicit TimedFollow(QObject* parent = nullptr);
  ~TimedFollow() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* v);
  int index() const { return index_; }
  void setIndex(int i);
  int count() const { return count_; }
  void setCount(int n);
  QString track() const { return track_; }
  void setTrack(const QString& key);
  bool waiting() const { return waiting_; }

  // A row was built, or goes.
  Q_INVOKABLE void enter(int i, QQuickItem* row);
  Q_INVOKABLE void leave(int i, QQuickItem* row);

  void classBegin() override { complete_ = false; }
  void componentComplete() override;

 Q_SIGNALS:
  void viewChanged();
  void indexChanged();
  void countChanged();
  void trackChanged();
  void waitingChanged();
  // The view's offset moved, by anyone.
  void viewScrolled();

 private:
  // The view's offset moved: kept in the record; a move not made by the
  // glide is the user's, and stops it.
  void offsetMoved();
  // Something a waiting scroll depends on was laid out anew.
  void retry();
  void follow();
  bool scrollStep();
  void setWaiting(bool on);
  void watchGeometry();
  void glideTo(double y);
  void setOffset(double y);

  QPointer<QQuickItem> view_;
  QHash<int, QPointer<QQuickItem>> rows_;
  int index_ = -1;
  int count_ = 0;
  QString track_;
  bool complete_ = true;
  bool waiting_ = false;
  bool writing_ = false;
  QList<QMetaObject::Connection> retry_;
  QPointer<kit::MotionValue> glide_;
};

}  // namespace vozo::app
