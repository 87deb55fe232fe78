/*
 * Paints the burst of sparkStrokes into an item that is larger than the word's box by margin on
 * each side. The setters store a value, signal it and call changed, which decides whether a
 * repaint is due; paint then computes the strokes from the values held at that time.
 */
#include "app/views/stage/stage_sparks.h"

#include <QPainter>
#include <QPen>

#include "app/views/stage/spark_strokes.h"

namespace vozo::app {

StageSparks::StageSparks(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void StageSparks::setElapsed(double e) {
  if (elapsed_ == e) return;
  elapsed_ = e;
  Q_EMIT elapsedChanged();
  changed();
}

void StageSparks::setLast(bool l) {
  if (last_ == l) return;
  last_ = l;
  Q_EMIT lastChanged();
  changed();
}

void StageSparks::setColor(const QColor& c) {
  if (color_ == c) return;
  color_ = c;
  Q_EMIT colorChanged();
  changed();
}

void StageSparks::setSeed(double s) {
  if (seed_ == s) return;
  seed_ = s;
  Q_EMIT seedChanged();
  changed();
}

void StageSparks::setMargin(double m) {
  if (margin_ == m) return;
  margin_ = m;
  Q_EMIT marginChanged();
  changed();
}

void StageSparks::changed() {
  const bool active = stage::sparkActive(elapsed_);
  // While bursting, and once after, to clear the last frame.
  if (active || wasActive_) {
    ++repaints_;
    update();
  }
  // Remembered for the next call: going from 0.58 s to 0.62 s still repaints, a further step to
  // 0.65 s does not.
  wasActive_ = active;
}

void StageSparks::paint(QPainter* p) {
  drawn_ = 0;
  const double m = margin_;
  // The box starts at (m, m), so the strokes have the margin around it to shoot into.
  const stage::sparkBurst b = stage::sparkStrokes(m, m, width() - 2 * m, height() - 2 * m, elapsed_, last_, seed_);
  // Outside the burst nothing is drawn, which leaves the item blank.
  if (b.strokes.empty()) return;
  const double w = b.white;
  // Each channel moves toward 1 by the white share: 0.2 with a share of 0.6 becomes 0.68. The
  // burst's alpha scales the colour's own.
  QColor c = QColor::fromRgbF(static_cast<float>(color_.redF() + (1 - color_.redF()) * w),
                              static_cast<float>(color_.greenF() + (1 - color_.greenF()) * w),
                              static_cast<float>(color_.blueF() + (1 - color_.blueF()) * w),
                              static_cast<float>(color_.alphaF() * b.alpha));
  QPen pen(c, b.width);
  pen.setCapStyle(Qt::RoundCap);
  p->setPen(pen);
  p->setRenderHint(QPainter::Antialiasing);
  for (const auto& s : b.strokes) p->drawLine(QPointF(s.x0, s.y0), QPointF(s.x1, s.y1));
  drawn_ = static_cast<int>(b.strokes.size());
}

}  // namespace vozo::app
