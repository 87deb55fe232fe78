// The queue wall's arithmetic: the grid of the queue's covers (how many
// columns and rows, where the grid may be moved), where a tile sits, which
// tile lies under a point, which rows and columns can be seen, how rows
// sway, and the measures of the pane around the wall. Pure functions.
#pragma once

#include <QPointF>
#include <QRectF>

#include <chrono>
#include <functional>

namespace vozo::app {

// A tile is 112 px square, 126 px apart in both directions.
inline constexpr double kWallTile = 112;
inline constexpr double kWallPitch = 126;
inline constexpr double kWallSway = 36;

struct wallLayout {
  int cols = 1;
  int rows = 0;
  // X and Y: the lowest allowed offsets; W and H: how far they may grow.
  QRectF bounds;

  QPointF clamp(QPointF p) const;
  // The top left of the tile at a queue index, in grid coordinates.
  QPointF cell(int index) const;
  // The offset that puts the tile in the middle of the area between the
  // margins, clamped.
  QPointF centre(int index, double w, double h, double top, double bottom) const;
  // Whether the tile at that offset lies fully inside [0, w] × [top, h − bottom].
  bool shows(int index, QPointF offset, double w, double h, double top, double bottom) const;

  friend bool operator==(const wallLayout&, const wallLayout&) = default;
};

// The grid for n tracks in an area of w × h with the top and bottom margins.
wallLayout layWall(int n, double w, double h, double top, double bottom);

// Where a row is heading: ±36, opposite for neighbours and flipping at every
// 7-second boundary of Unix time, and how long until that boundary.
struct swayStep {
  std::chrono::nanoseconds wait{0};
  double target = 0;
};
swayStep rowSwayTarget(int row, std::chrono::nanoseconds unixNow);

// The queue index under the point p of the plane, or −1. The plane shows at
// `origin` in an area `h` high; `frost` is the band under the card's strip;
// `sway` gives a row's current sideways shift.
int wallHit(const wallLayout& l, int count, QPointF p, QPointF origin, double h, double bottom, double frost,
            const std::function<double(int row)>& sway);

// The first and last row or column worth building for the plane at
// `origin`; last < first when none.
struct wallSpan {
  int first = 0;
  int last = -1;
  friend bool operator==(const wallSpan&, const wallSpan&) = default;
};
wallSpan wallRowsShown(const wallLayout& l, QPointF origin, double h, double frost);
wallSpan wallColsShown(const wallLayout& l, QPointF origin, double w);

// The pane's measures for a window height: the song card's height, the
// wall's top edge and the card cover's side.
struct wallPaneSizes {
  double card = 200;
  double wallTop = 238;
  double cover = 152;
};
wallPaneSizes wallPaneFor(double windowHeight);

}  // namespace vozo::app
