// The scrubber's painter: track, buffered band, played fill, the glow with
// its smoke, halo and core at the play head, and the knob. It asks for its
// own next frame only while something moves.
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

#include "views/player/scrub.h"

namespace vozo::player {
class Player;
}

namespace vozo::app {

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

  // Test and benchmark hooks: the player read, the wall clock of the smoke
  // and the frame request.
  void setPlayer(player::Player* p) { player_ = p; }
  std::function<double()> wallClock;
  std::function<void(std::chrono::nanoseconds)> requestFrame;

  void paint(QPainter* painter) override;
  // Paints into a box of its own (benchmarks).
  void paintBox(QPainter& p, const QRectF& box, double scale);

 Q_SIGNALS:
  void changed();

 private:
  player::Player* target() const;
  QPointer<ScrubState> state_;
  player::Player* player_ = nullptr;
  qreal thickness_ = 4, knob_ = 0, glow_ = 0;
  QColor track_{255, 255, 255, 46}, fill_{255, 255, 255, 230}, glowColour_;
  QTimer next_;
};

}  // namespace vozo::app
