// The motion player of one animated button: the playing time in ms is an
// animator value that rises linearly in real time from 0 to the length of
// the glyph's motion. Entering the button starts it again from the start;
// a press or Enter plays it only when it is at rest; under reduced motion
// nothing plays and a playing motion stops on the spot. A glyph that changes
// while playing carries the motion on to the new glyph's own length.
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <chrono>

#include "app/icon/svg.h"

namespace vozo::app::kit {

class MotionValue;

class IconMotionPlayer : public QObject {
  Q_OBJECT

 public:
  // The time value lives under host, on host's window frame clock.
  explicit IconMotionPlayer(QQuickItem* host);

  // Watches the button's hover and press and its keys.
  void attach(QQuickItem* button);
  // The glyph the button shows now; a change while playing retargets.
  void setGlyph(icon::SvgRef glyph);

  // Starts the glyph's motion; restart plays again even while playing.
  void trigger(bool restart);
  // What to draw now for s: a frame of its motion while playing, else s.
  icon::SvgRef glyphAt(const icon::SvgRef& s) const;

  bool playing() const;
  std::chrono::nanoseconds now() const;
  std::chrono::nanoseconds end() const { return end_; }

 Q_SIGNALS:
  // The picture may have changed: the time moved or came to rest.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void hoveredChanged();
  void pressedChanged();

 private:
  void play(std::chrono::nanoseconds from, std::chrono::nanoseconds to);
  void reduceMotionChanged();
  bool buttonFlag(const char* name) const;

  MotionValue* time_;
  std::chrono::nanoseconds end_{0};
  icon::SvgRef glyph_;
  QPointer<QQuickItem> button_;
};

}  // namespace vozo::app::kit
