#include "app/views/browse/liked_canvas_math.h"

#include <algorithm>
#include <cmath>

namespace vozo::app {

double roundHalfAway(double v) { return std::round(v); }

canvasSizes canvasMetrics(double width) {
  // 15 % and 5 % as whole-number fractions: 0.15 has no exact binary form,
  // and a width whose share ends in exactly .5 must round up.
  const double slot = std::clamp(roundHalfAway(width * 15 / 100), 152.0, 220.0);
  const double gap = std::clamp(roundHalfAway(width * 5 / 100), 40.0, 72.0);
  return {slot, gap, slot + gap};
}

int canvasRowStride(int n) {
  if (n < 2) return 1;
  const int start = n < 6 ? 2 : 5;
  for (int b = start; b < start + n + 4; ++b) {
    const int m = b % n;
    if (m == 0) continue;
    if (n >= 4 && (m == 1 || m == n - 1)) continue;
    return b;
  }
  return 1;
}

int canvasTrackIndex(int col, int row, int n) {
  if (n < 2) return 0;
  // Wide enough that far cells cannot overflow.
  const long long i = (static_cast<long long>(col) + static_cast<long long>(row) * canvasRowStride(n)) % n;
  return static_cast<int>(i < 0 ? i + n : i);
}

canvasPool canvasPoolSize(double width, double height) { return canvasPoolSize(width, height, canvasMetrics(width)); }

canvasPool canvasPoolSize(double width, double height, const canvasSizes& m) {
  // A cell can be seen while it lies less than (size + slot) / 2 from the
  // centre; the pool holds the cells nearest the centre, so it needs
  // (size + slot) / pitch of them across.
  auto need = [&](double size, int least) {
    const double n = std::ceil((std::max(size, 0.0) + m.slot) / m.pitch);
    return std::max(least, static_cast<int>(n));
  };
  return {need(width, 8), need(height, 6)};
}

canvasCell pinnedCanvasCell(int i, int j, double x, double y, canvasPool pool) {
  const int c = pool.cols < 1 ? 1 : pool.cols;
  const int r = pool.rows < 1 ? 1 : pool.rows;
  return {i + c * static_cast<int>(roundHalfAway((x - i) / c)), j + r * static_cast<int>(roundHalfAway((y - j) / r))};
}

canvasOffset canvasPlaneOffset(double width, double height, const canvasSizes& m, double x, double y) {
  return {(width - m.slot) / 2 - x * m.pitch, (height - m.slot) / 2 - y * m.pitch};
}

bool canvasDragStarts(double pressX, double pressY, double x, double y) {
  return std::hypot(x - pressX, y - pressY) > kCanvasDragThreshold;
}

double canvasVelocity(double velocity, double moved, double pitch, double seconds) {
  if (!(seconds > 0.001) || !(pitch > 0)) return velocity;
  return -moved / pitch / seconds * 0.65 + velocity * 0.35;
}

canvasFling canvasFlingOf(double vx, double vy, bool reducedMotion) {
  canvasFling f;
  f.dx = std::clamp(vx * 0.32, -3.0, 3.0);
  f.dy = std::clamp(vy * 0.32, -2.4, 2.4);
  f.glides = !reducedMotion && std::hypot(f.dx, f.dy) > 0.05;
  return f;
}

}  // namespace vozo::app
