/*
 * Paints two chevrons that bob and glow in turn, each paint working out the pose from the seconds
 * since the item was built and asking for the next frame while `pop_` is above 0.01 and motion is
 * not reduced.
 */
#include "app/views/player/chevrons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/kit.h"
#include "app/core/frame_clock.h"

namespace vozo::app {

using namespace std::chrono;

ChevronsItem::ChevronsItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  since_.start();
  requestFrame = [this](nanoseconds d) { askFrame(this, next_, d); };
  connect(this, &ChevronsItem::changed, this, [this] { update(); });
}

void ChevronsItem::paint(QPainter* painter) {
  paintBox(*painter, QRectF(0, 0, width(), height()), since_.nsecsElapsed() / 1e9);
}

void ChevronsItem::paintBox(QPainter& p, const QRectF& box, double seconds) {
  auto* kit = kit::Kit::instance();
  const bool reduced = kit->reduceMotion();
  const QColor ink = kit->dark() ? QColor(Qt::white) : QColor(0x18, 0x18, 0x1c);
  const double c = reduced ? 0 : seconds * (hovered_ ? 6.4 : 4.2);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  struct chevron {
    double base, phase, still;
  };
  // The second chevron sits 6 higher and lags by 0.95 radians, so the pulse seems to travel
  // upwards. The last value is the fixed opacity under reduced motion.
  const chevron both[] = {{14.5, 0, 0.55}, {8.5, 0.95, 0.92}};
  for (const chevron& ch : both) {
    double alpha = ch.still, shift = 0;
    if (!reduced) {
      const double g = 0.5 + 0.5 * std::sin(c - ch.phase);
      // At g = 0 a chevron is faintest (0.28) and 1.8 low; at g = 1 it is brightest (0.96) and 1.8
      // high.
      alpha = 0.28 + 0.68 * g;
      shift = 1.8 - 3.6 * g;
    }
    if (hovered_) shift -= 1.2;
    const double y = box.top() + ch.base + shift;
    QPainterPath path;
    path.moveTo(box.left() + 4.5, y);
    path.lineTo(box.center().x(), y - 5.2);
    path.lineTo(box.right() - 4.5, y);
    QColor colour = ink;
    colour.setAlphaF(std::min(1.0, colour.alphaF() * alpha));
    p.setPen(QPen(colour, 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  }
  if (!reduced && pop_ > 0.01 && requestFrame) requestFrame(33ms);
}

}  // namespace vozo::app

#include "moc_chevrons.cpp"
