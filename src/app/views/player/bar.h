// The player bar's rules: when it shows, when it hides itself after a
// pause, how wide its surface is, and whether the idle pill offers to add
// a music folder. The QML bar animates what this decides.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

#include "app/core/view_timer.h"

namespace vozo::app {

class App;

// The surface's width at a window width (≤ 0 when not known yet): 48 when
// hidden, 328 compact, the target expanded; a spring's overshoot carries
// through.
double surfaceTarget(double windowWidth, bool onLocal);
double surfaceWidth(double windowWidth, bool onLocal, double expand, double grow);

// How long a paused bar stays up.
inline constexpr std::chrono::seconds kBarHideAfter{30};

class PlayerBarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Read from the application and the player views; the bar tells the rest.
  Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool onLocal READ onLocal NOTIFY changed)
  Q_PROPERTY(bool wantsFolder READ wantsFolder NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // The now-playing view's opening, 0 … 1.
  Q_PROPERTY(double npT READ npT WRITE setNpT NOTIFY changed)
  Q_PROPERTY(bool revealHover READ revealHover WRITE setRevealHover NOTIFY changed)
  // Whether the show or hide just decided should jump rather than move.
  Q_PROPERTY(bool jump READ jump NOTIFY shownChanged)

 public:
  explicit PlayerBarState(QObject* parent = nullptr);

  bool hasTrack() const;
  bool busy() const;
  bool onLocal() const;
  bool wantsFolder() const;
  bool shown() const { return shown_; }
  double npT() const { return npT_; }
  void setNpT(double t);
  bool revealHover() const { return revealHover_; }
  void setRevealHover(bool on);
  bool jump() const { return jump_; }

  // The chevrons' click: show the bar again.
  Q_INVOKABLE void reveal();
  Q_INVOKABLE double surfaceWidth(double windowWidth, double expand, double grow) const;

 Q_SIGNALS:
  void changed();
  // shown changed; jump tells how.
  void shownChanged();

 private:
  void recompute();
  void rearmHide();
  void hideDue();
  App* app_;
  bool shown_ = false, jump_ = false, revealHover_ = false, busy_ = false;
  double npT_ = 0;
  // The last hide key, to re-arm only when it changed.
  int hideKey_ = -1;
  ViewTimer hide_{[this] { hideDue(); }};
};

}  // namespace vozo::app
