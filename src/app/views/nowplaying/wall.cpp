/*
 * Works out the geometry of a scrolling grid of square tiles by arithmetic alone, keeping no state
 * between calls. layWall picks the columns and rows and the range the scroll offset may take; hit
 * testing and culling then read that layout. Tile positions are in the grid's own coordinates, and
 * adding the offset gives view coordinates. Rows also sway sideways, which wallHit undoes and
 * wallColsShown allows for.
 */
#include "app/views/nowplaying/wall.h"

#include <algorithm>
#include <cmath>

namespace vozo::app {

using namespace std::chrono_literals;

QPointF wallLayout::clamp(QPointF p) const {
  return {std::clamp(p.x(), bounds.x(), bounds.x() + bounds.width()),
          std::clamp(p.y(), bounds.y(), bounds.y() + bounds.height())};
}

QPointF wallLayout::cell(int index) const {
  const int c = std::max(cols, 1);
  return {(index % c) * kWallPitch, (index / c) * kWallPitch};
}

QPointF wallLayout::centre(int index, double w, double h, double top, double bottom) const {
  const QPointF at = cell(index);
  // Solves for the offset that puts the tile's middle midway between top and h - bottom; the clamp
  // leaves tiles near the grid's edge off centre.
  const double half = kWallTile / 2;
  return clamp({w / 2 - at.x() - half, (h + top - bottom) / 2 - at.y() - half});
}

bool wallLayout::shows(int index, QPointF offset, double w, double h, double top, double bottom) const {
  const QPointF at = cell(index) + offset;
  return at.x() >= 0 && at.x() + kWallTile <= w && at.y() >= top && at.y() + kWallTile <= h - bottom;
}

wallLayout layWall(int n, double w, double h, double top, double bottom) {
  wallLayout l;
  n = std::max(n, 0);
  const int fit = std::max(1, static_cast<int>(std::floor((w - 96 + 14) / kWallPitch)));
  const int wide = static_cast<int>(std::ceil(std::sqrt(2.5 * n)));
  // With 40 tiles, wide is 10, so a view fitting 6 columns still gets 10 columns and 4 rows, and
  // scrolls sideways.
  l.cols = std::max(1, std::min(n, std::max(std::min(n, fit), wide)));
  l.rows = (n + l.cols - 1) / l.cols;
  const double gw = l.cols * kWallPitch - 14, gh = l.rows * kWallPitch - 14;
  double x = 0, rw = 0, y = 0, rh = 0;
  if (gw + 96 - w < 0) {
    x = (w - gw) / 2;
  } else {
    // The offset runs from here, the right edge 48 inside the view, up to x + rw = 48. A grid that
    // fits gets zero range and stays put.
    x = w - 48 - gw;
    rw = gw + 96 - w;
  }
  if (top + bottom + gh - h < 0) {
    y = top;
  } else {
    y = h - bottom - gh;
    rh = top + bottom + gh - h;
  }
  l.bounds = QRectF(x, y, rw, rh);
  return l;
}

swayStep rowSwayTarget(int row, std::chrono::nanoseconds unixNow) {
  constexpr std::chrono::nanoseconds period = 7s;
  // Floor division, so times before the epoch keep the same rhythm.
  int64_t k = unixNow / period;
  auto into = unixNow % period;
  if (into < 0ns) {
    into += period;
    --k;
  }
  swayStep s;
  s.wait = period - into;
  // Neighbouring rows differ in parity, so they sway opposite ways and swap every 7 s.
  s.target = ((k + row) % 2 != 0) ? -kWallSway : kWallSway;
  return s;
}

int wallHit(const wallLayout& l, int count, QPointF p, QPointF origin, double h, double bottom, double frost,
            const std::function<double(int row)>& sway) {
  double x = p.x();
  const double y = p.y();
  if (x < 0 || y < 0) return -1;
  const double v = origin.y() + y;
  if (v <= frost / 2 || v >= h - bottom) return -1;
  const int row = static_cast<int>(y / kWallPitch);
  if (y - row * kWallPitch >= kWallTile) return -1;
  if (sway) x -= sway(row);
  // Checked again after the sway, since the cast truncates towards zero and would put a small
  // negative x in column 0.
  if (x < 0) return -1;
  const int col = static_cast<int>(x / kWallPitch);
  if (col >= l.cols) return -1;
  const int64_t index = static_cast<int64_t>(row) * l.cols + col;
  if (index >= count || x - col * kWallPitch >= kWallTile) return -1;
  return static_cast<int>(index);
}

wallSpan wallRowsShown(const wallLayout& l, QPointF origin, double h, double frost) {
  wallSpan s;
  s.first = std::max(0, static_cast<int>(std::floor(-origin.y() / kWallPitch)));
  // With no rows last is -1, below first, which means an empty span.
  s.last = std::min(l.rows - 1, static_cast<int>(std::floor((h - origin.y()) / kWallPitch)));
  // A row whose bottom edge has slid under the top of the frost band is gone.
  while (s.first <= s.last && s.first * kWallPitch + origin.y() + kWallTile < frost / 10) ++s.first;
  return s;
}

wallSpan wallColsShown(const wallLayout& l, QPointF origin, double w) {
  wallSpan s;
  // Widened by the sway at both ends, so a column swayed into view is not dropped.
  s.first = std::max(0, static_cast<int>(std::floor((-origin.x() - kWallSway) / kWallPitch)));
  s.last = std::min(l.cols - 1, static_cast<int>(std::floor((w - origin.x() + kWallSway) / kWallPitch)));
  return s;
}

wallPaneSizes wallPaneFor(double windowHeight) {
  wallPaneSizes s;
  s.card = std::clamp(0.36 * windowHeight, 200.0, 320.0);
  s.wallTop = s.card + 74 - 36;
  s.cover = s.card - 48;
  return s;
}

}  // namespace vozo::app
