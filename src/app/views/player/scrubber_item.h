// The scrubber's painter: track, buffered band, played fill, the glow with
// its smoke, halo and core at the play head, and the knob. It asks for its
// own next frame only while something moves.
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

#include <array>
#include <utility>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

#include "app/core/view_timer.h"
#include "app/views/player/scrub.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

// What the player's painters show of the player.
struct playerFeed {
  double dur = 0, pos = 0;  // seconds
  bool playing = false;
  std::pair<double, bool> buffered{0, false};
  std::pair<std::array<float, 24>, bool> levels{};
};
// Reads p, or the application's player when p is null; empty without one.
playerFeed readFeed(const player::Player* p);

class ScrubberItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vozo::app::ScrubState* state READ state WRITE setState NOTIFY changed)
  Q_PROPERTY(qreal thickness MEMBER thickness_ WRITE setThickness NOTIFY changed)
  Q_PROPERTY(qreal knob MEMBER knob_ WRITE setKnob NOTIFY changed)
  Q_PROPERTY(qreal glow MEMBER glow_ WRITE setGlow NOTIFY changed)
  Q_PROPERTY(QColor trackColor MEMBER track_ NOTIFY changed)
  Q_PROPERTY(QColor fillColor MEMBER fill_ NOTIFY changed)
  // An invalid colour means no glow.
  Q_PROPERTY(QColor glowColor MEMBER glowColour_ NOTIFY changed)

 public:
  explicit ScrubberItem(QQuickItem* parent = nullptr);

  ScrubState* state() const { return state_; }
  void setState(ScrubState* s);
  void setThickness(qreal t);
  void setKnob(qreal k);
  void setGlow(qreal g);

  using feed = playerFeed;

  // Test and benchmark hooks: the player read (or a feed of its own), the
  // wall clock of the smoke and the frame request.
  void setPlayer(player::Player* p) { player_ = p; }
  std::function<feed()> source;
  std::function<double()> wallClock;
  std::function<void(std::chrono::nanoseconds)> requestFrame;

  void paint(QPainter* painter) override;
  // Paints into a box of its own (benchmarks).
  void paintBox(QPainter& p, const QRectF& box, double scale);

 Q_SIGNALS:
  void changed();

 private:
  feed read() const { return source ? source() : readFeed(player_); }
  QPointer<ScrubState> state_;
  player::Player* player_ = nullptr;
  qreal thickness_ = 4, knob_ = 0, glow_ = 0;
  QColor track_{255, 255, 255, 46}, fill_{255, 255, 255, 230}, glowColour_;
  ViewTimer next_{[this] { update(); }};
};

}  // namespace vozo::app
