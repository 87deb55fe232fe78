// The lyrics stage's own clock: the playback position its words, fades and
// dots are computed from, sampled only as often as the animation needs. A
// scheduler reads the player, then either sleeps on one view timer until
// the next word is due or, while a word moves, samples on the window's
// frame clock, at most once every 15 ms. Paused, or hidden under the quiet
// card, it samples nothing. The position notifies only when it changes.
// UI thread.
//
//   StageClock { id: clock; lines: lyricLines; hidden: quiet.quiet && dim > 0.98 }
//   clock.posMs, clock.cur, clock.prev, clock.brk
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <vector>

#include "app/core/view_timer.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "app/views/stage/stage_math.h"
#include "lyrics/lyrics.h"

namespace vozo::app {

class StageClock : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // Whose lines the stage shows; taken once when the clock is complete.
  Q_PROPERTY(vozo::app::LyricLines* lines READ lines WRITE setLines NOTIFY linesChanged)
  // The quiet card covers the stage: nothing is sampled.
  Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
  Q_PROPERTY(double posMs READ posMs NOTIFY positionChanged)
  Q_PROPERTY(int cur READ cur NOTIFY linesStateChanged)
  Q_PROPERTY(int prev READ prev NOTIFY linesStateChanged)
  Q_PROPERTY(bool brk READ brk NOTIFY linesStateChanged)
  // The current line's start (0 while no line is current), in ms.
  Q_PROPERTY(double curAtMs READ curAtMs NOTIFY linesStateChanged)
  // The fading previous line's opacity.
  Q_PROPERTY(double prevOpacity READ prevOpacity NOTIFY positionChanged)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)

 public:
  using nanoseconds = std::chrono::nanoseconds;

  explicit StageClock(QQuickItem* parent = nullptr);
  ~StageClock() override;

  LyricLines* lines() const { return model_; }
  void setLines(LyricLines* l);
  // The lines themselves (tests, benchmarks); the model's are taken otherwise.
  void setLineList(std::vector<lyrics::Line> lines);
  const std::vector<lyrics::Line>& lineList() const { return lines_; }
  bool hidden() const { return hidden_; }
  void setHidden(bool h);

  nanoseconds position() const { return pos_; }
  double posMs() const { return static_cast<double>(pos_.count()) / 1e6; }
  int cur() const { return state_.cur; }
  int prev() const { return state_.prev; }
  bool brk() const { return state_.brk; }
  double curAtMs() const;
  double prevOpacity() const;
  int lineCount() const { return static_cast<int>(lines_.size()); }

  // Line i's start and end in ms; 0 out of range.
  Q_INVOKABLE double lineAtMs(int i) const;
  Q_INVOKABLE double lineEndMs(int i) const;

  // How far ahead of a word it starts to move: longer for Tilt.
  nanoseconds lead() const;

  // Hooks, the application's player and the window by default.
  std::function<nanoseconds()> playerPosition;
  std::function<bool()> playerPlaying;
  // The frame clock's time now, and the request for the next frame.
  std::function<nanoseconds()> frameNow;
  std::function<void()> requestFrame;

  // Runs the scheduler now, as any change of its inputs does.
  void schedule();
  // One frame of the frame clock (its `afterAnimating`).
  void frame();

  // For tests and benchmarks.
  bool looping() const { return looping_; }
  bool timerArmed() const { return timer_.active(); }
  int samples() const { return samples_; }
  int framesSeen() const { return frames_; }

  void componentComplete() override;

 Q_SIGNALS:
  void linesChanged();
  void hiddenChanged();
  void positionChanged();
  void linesStateChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void sample();
  void stopLoop();
  void watchWindow(QQuickWindow* w);
  void takeLines();

  QPointer<LyricLines> model_;
  std::vector<lyrics::Line> lines_;
  bool hidden_ = false;
  bool complete_ = false;
  bool looping_ = false;
  nanoseconds pos_{0};
  nanoseconds lastFrame_{nanoseconds::min()};
  stage::stageLines state_;
  int tick_ = 0;
  int samples_ = 0;
  int frames_ = 0;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection frameConn_;
  ViewTimer timer_;
};

}  // namespace vozo::app
