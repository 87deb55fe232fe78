// What the captions pane of one episode shows: its state number (the model
// card, the off note, a status note, the lines), the note's text, whether a
// run works, and the caption lines as a list the timed lines read. The pane
// is made anew for every track, so the episode is fixed when it is made.
// UI thread.
//
//   CaptionView { id: view }            // state, status, working, lines
//   TimedIndex { Component.onCompleted: view.follow(this) }
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "app/views/nowplaying/lyric_lines.h"
#include "app/views/nowplaying/timed_index.h"

namespace vozo::app {

class Captions;

class CaptionView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // 0 the model card, 1 captions off, 2 a note, 3 the lines; moves only
  // when the number changes, so the content is rebuilt only then.
  Q_PROPERTY(int state READ state NOTIFY stateChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool working READ working NOTIFY workingChanged)
  Q_PROPERTY(vozo::app::LyricLines* lines READ lines CONSTANT)
  // The episode's caption key (source, NUL, id); empty for a song.
  Q_PROPERTY(QString key READ key CONSTANT)

 public:
  explicit CaptionView(QObject* parent = nullptr);

  int state() const { return state_; }
  QString status() const { return status_; }
  bool working() const { return working_; }
  LyricLines* lines() const { return lines_; }
  QString key() const { return QString::fromStdString(key_); }

  // Makes the index skip a line that has ended while captions for the
  // playhead are still to come, and re-reads it as the captions move.
  Q_INVOKABLE void follow(vozo::app::TimedIndex* index);

 Q_SIGNALS:
  void stateChanged();
  void statusChanged();
  void workingChanged();

 private:
  void update();

  QPointer<Captions> captions_;
  std::string key_;
  int state_ = 0;
  QString status_;
  bool working_ = false;
  int linesRev_ = -1;
  LyricLines* lines_;
  QPointer<TimedIndex> index_;
};

}  // namespace vozo::app
