// The liked canvas's arithmetic: the cover sizes of a window, which song a
// cell of the endless plane shows, which cell a pooled cover shows, how
// large the pool must be to leave no holes, the drag threshold, the pointer
// velocity and the fling. Pure functions; positions are in cells.
#pragma once

namespace vozo::app {

// Rounds to the nearest whole number, halves away from zero.
double roundHalfAway(double v);

// The side of a cover, the space between covers and their sum, from the
// window's width.
struct canvasSizes {
  double slot = 0;
  double gap = 0;
  double pitch = 0;
  friend bool operator==(const canvasSizes&, const canvasSizes&) = default;
};
canvasSizes canvasMetrics(double width);

// How far each row's songs are shifted against the row above, for a list of
// n songs: from four songs on, no copy of a song meets another along a
// column or a diagonal.
int canvasRowStride(int n);

// The index in a list of n songs that the cell (col, row) shows; 0 when
// n < 2.
int canvasTrackIndex(int col, int row, int n);

struct canvasCell {
  int wc = 0;  // column, growing to the right
  int wr = 0;  // row, growing downwards
  friend bool operator==(const canvasCell&, const canvasCell&) = default;
};

// The columns and rows of the pool of covers: at least 8 × 6, and enough to
// cover every cell a window of w × h can show, wherever the view stands.
struct canvasPool {
  int cols = 8;
  int rows = 6;
  friend bool operator==(const canvasPool&, const canvasPool&) = default;
};
canvasPool canvasPoolSize(double width, double height);
// The same for an area of w × h whose covers were sized by another width
// (the window's, while the area is narrower).
canvasPool canvasPoolSize(double width, double height, const canvasSizes& m);

// The cell the pooled cover (i, j) shows for the view at (x, y): the column
// congruent to i modulo the pool's columns nearest to x, and the row
// congruent to j modulo its rows nearest to y (ties away from zero).
canvasCell pinnedCanvasCell(int i, int j, double x, double y, canvasPool pool = {});

// The plane's offset in the window, so that the cell (x, y) lies centred.
struct canvasOffset {
  double x = 0;
  double y = 0;
};
canvasOffset canvasPlaneOffset(double width, double height, const canvasSizes& m, double x, double y);

// A press becomes a drag once the pointer is more than 5 px from where it
// went down.
inline constexpr double kCanvasDragThreshold = 5;
bool canvasDragStarts(double pressX, double pressY, double x, double y);

// The pointer's velocity in cells per second after a sample that moved it
// `moved` pixels in `seconds`: the view moves against the pointer, and the
// last sample weighs 0.65. Samples closer than 1 ms keep the velocity.
double canvasVelocity(double velocity, double moved, double pitch, double seconds);

// The glide after a drag: the velocity × 0.32, at most 3 columns and 2.4
// rows either way; `glides` is false when it is too short to show (0.05
// cells or less) or motion is reduced.
struct canvasFling {
  double dx = 0;
  double dy = 0;
  bool glides = false;
};
canvasFling canvasFlingOf(double vx, double vy, bool reducedMotion);

}  // namespace vozo::app
