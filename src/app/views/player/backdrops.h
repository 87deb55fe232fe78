// The decorations around the player bar's dock: the pastel aurora along the
// bottom edge of a hidden bar, and the liquid neck that bridges the edge
// and the bar early in its rise.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>

#include "app/core/view_timer.h"

class QPainter;

namespace vozo::app {

struct auroraBlob {
  double hue = 0, baseX = 0, drift = 0, speed = 0, phase = 0;
};

struct playbarAuroraState {
  std::array<auroraBlob, 9> blobs{};
  double origin = 0;  // seconds on the painter's clock
  bool seeded = false;
  // New blobs from the process-wide random generator.
  void reseed(double now);
};

// Paints the blobs below the rectangle's bottom edge at the clock's `now`
// (seconds); true when it wants another frame.
bool paintPastelAuroraMist(QPainter& p, playbarAuroraState& s, const QRectF& r, double fade, double now,
                           bool reducedMotion, bool dark);

// How much of the neck shows at that rise and growth; 0 outside its band.
double neckStrength(double rise, double grow);
// The neck's outline; empty when nothing shows.
QPainterPath liquidDropletNeck(const QRectF& r, double rise, double grow);
void paintLiquidDropletNeck(QPainter& p, const QRectF& r, double rise, double grow, const QColor& fill);

class AuroraItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double fade MEMBER fade_ NOTIFY changed)

 public:
  explicit AuroraItem(QQuickItem* parent = nullptr);
  // A new set of colours, for each new reveal.
  Q_INVOKABLE void reseed();
  void paint(QPainter* painter) override;

  playbarAuroraState state;
  std::function<void(std::chrono::nanoseconds)> requestFrame;

 Q_SIGNALS:
  void changed();

 private:
  double fade_ = 0;
  QElapsedTimer clock_;
  ViewTimer next_{[this] { update(); }};
};

class NeckItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double rise MEMBER rise_ NOTIFY changed)
  Q_PROPERTY(double grow MEMBER grow_ NOTIFY changed)
  Q_PROPERTY(QColor fill MEMBER fill_ NOTIFY changed)

 public:
  explicit NeckItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  double rise_ = 0, grow_ = 0;
  QColor fill_;
};

}  // namespace vozo::app
