/*
 * Paints the dashes as filled rectangles one unit high. A change of colour or appearance only asks
 * for a repaint, since paint() looks the colour up anew each time.
 */
#include "app/kit/dashed_divider.h"

#include <QPainter>

#include <algorithm>

#include "app/kit/kit.h"

namespace vozo::app::kit {

DashPainter::DashPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(Kit::instance(), &Kit::darkChanged, this, [this] { update(); });
}

void DashPainter::setColour(const QString& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  Q_EMIT colourChanged();
  update();
}

std::vector<std::pair<double, double>> DashPainter::dashes(double width) {
  std::vector<std::pair<double, double>> out;
  // A width of 18 gives 0–4, 8–12 and 16–18; a width of zero or less gives no dashes.
  for (double x = 0; x < width; x += 8) out.emplace_back(x, std::min(x + 4, width));
  return out;
}

void DashPainter::paint(QPainter* painter) {
  std::optional<lightDark> pair = Kit::pairOf(colour_);
  // A colour name or value that cannot be read leaves the line unpainted.
  if (!pair) return;
  const QColor c = pair->resolve(Kit::instance()->dark());
  for (auto [from, to] : dashes(width())) painter->fillRect(QRectF(from, 0, to - from, 1), c);
}

}  // namespace vozo::app::kit

#include "moc_dashed_divider.cpp"
