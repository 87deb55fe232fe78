// The seek state of a scrubber and the gesture over it: the slider follows
// the playback position while nobody touches it, and seeks once when the
// user lets go or steps it with the keyboard.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

#include "app/kit/small_pieces.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

class PlayerState;

class ScrubState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("held by the player views")
  // The slider's value in seconds.
  Q_PROPERTY(double v READ v WRITE setV NOTIFY vChanged)
  // A pointer is down on the slider.
  Q_PROPERTY(bool held READ held NOTIFY heldChanged)

 public:
  using QObject::QObject;

  double v() const { return v_; }
  void setV(double v);
  bool held() const { return held_; }
  void setHeld(bool on);

  // A press started a drag whose seek is still to be committed.
  bool active = false;
  // The smoothed levels that drive the glow.
  kit::barState level;

  // Follows the mirror's position while idle; once per state, so calling
  // it again does nothing.
  void watch(const PlayerState& ps);

 Q_SIGNALS:
  void vChanged();
  void heldChanged();

 private:
  double v_ = 0;
  bool held_ = false;
  bool watching_ = false;
};

// The duration in seconds for the slider's range: never below one.
double scrubDuration(const player::Player* p);

// Seeks to the slider's value, kept at least a second before the end.
void commitScrub(const ScrubState& s, player::Player& p);

// The gesture of one slider over a state. The pointer callback, when set,
// hears the pointer's x on press and on every move of a drag.
class ScrubGesture : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::ScrubState* state READ state WRITE setState NOTIFY stateChanged)

 public:
  using QObject::QObject;

  ScrubState* state() const { return state_; }
  void setState(ScrubState* s);
  // The player seeks go to; the application's when none is set.
  void setPlayer(player::Player* p) { player_ = p; }
  std::function<void(double x)> pointer;

  // Only the primary button starts a drag.
  Q_INVOKABLE void press(int button, double x);
  Q_INVOKABLE void move(double x);
  // A cancel commits like a release.
  Q_INVOKABLE void release();
  // The value changed by other means than a drag (keys, accessibility).
  Q_INVOKABLE void changed();

 Q_SIGNALS:
  void stateChanged();
  // The element should repaint.
  void repaint();

 private:
  player::Player* target() const;
  ScrubState* state_ = nullptr;
  player::Player* player_ = nullptr;
};

// When the scrubber painter wants its next frame: 30 a second while the
// glow shows and moves, else once per device pixel of progress while
// playing (never under 16 ms), else none.
std::optional<std::chrono::nanoseconds> scrubNextFrame(double glow, bool playing, bool active, double durSeconds,
                                                       double width, double scale);

}  // namespace vozo::app
