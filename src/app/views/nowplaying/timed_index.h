// The index of the current line of a list of timed lines, kept up to date
// by one-shot view timers armed for the next line's start instead of
// polling. The lyrics pane, the wall's song card and the captions pane
// share it. UI thread.
//
//   TimedIndex { id: at; lines: lyricLines; playing: App.ps.playing; player: App.ps }
//   // at.index: the current line, -1 before the first
//
// It re-reads the position (the player's) whenever the number of lines,
// `playing` or its own timer tick change, and when the player seeks. While playing it arms one
// timer, 20 ms after the next line starts; paused it arms none.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <span>

#include "app/core/view_timer.h"
#include "app/core/player_state.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "lyrics/lyrics.h"

namespace vozo::app {


// Turns the raw index of a position into the one shown (captions adjust it).
using timedAdjust = std::function<int(std::span<const lyrics::Line>, std::chrono::nanoseconds position, int raw)>;

// How long until the index may move: 20 ms after the first line after `raw`
// that starts after the position. None when no such line exists; lines out
// of order never give a wait for a start already passed.
std::optional<std::chrono::nanoseconds> timedWait(std::span<const lyrics::Line> lines, int raw,
                                                  std::chrono::nanoseconds position);

class TimedIndex : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(vozo::app::LyricLines* lines READ lines WRITE setLines NOTIFY linesChanged)
  Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
  // The player mirror: its seeks re-read the position at once.
  Q_PROPERTY(vozo::app::PlayerState* player READ player WRITE setPlayer NOTIFY playerChanged)
  Q_PROPERTY(int index READ index NOTIFY indexChanged)
  // How many times its timer fired.
  Q_PROPERTY(int tick READ tick NOTIFY tickChanged)

 public:
  explicit TimedIndex(QObject* parent = nullptr);

  // The position read at each run; the player's by default.
  std::function<std::chrono::nanoseconds()> position;
  // Optional; none for the lyrics pane and the wall.
  timedAdjust adjust;

  LyricLines* lines() const { return lines_; }
  void setLines(LyricLines* l);
  bool playing() const { return playing_; }
  void setPlaying(bool on);
  PlayerState* player() const { return player_; }
  void setPlayer(PlayerState* ps);
  int index() const { return index_; }
  int tick() const { return tick_; }
  // Whether a timer is armed (tests).
  bool armed() const { return timer_.active(); }

  // Recomputes the index now and re-arms the timer.
  void run();

  void classBegin() override { complete_ = false; }
  void componentComplete() override;

 Q_SIGNALS:
  void linesChanged();
  void playingChanged();
  void playerChanged();
  void indexChanged();
  void tickChanged();

 private:
  void countMoved();

  QPointer<LyricLines> lines_;
  QMetaObject::Connection count_;
  bool playing_ = false;
  QPointer<PlayerState> player_;
  QMetaObject::Connection seeked_;
  int index_ = -1;
  int tick_ = 0;
  bool complete_ = true;
  ViewTimer timer_;
};

// The player's position; zero without one.
std::chrono::nanoseconds playerPosition();

}  // namespace vozo::app
