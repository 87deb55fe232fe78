// The liked canvas's arithmetic: cover sizes, the songs of cells, the pool
// of covers and the pointer's motion.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>

#include "app/views/browse/liked_canvas_math.h"

namespace vozo::app::testing {
namespace {

TEST(LikedCanvasMath, MetricsFollowTheWidthWithinTheirBounds) {
  struct row {
    double width;
    canvasSizes want;
  };
  const row rows[] = {
      {800, {152, 40, 192}},    // both at their least
      {1180, {177, 59, 236}},
      {2000, {220, 72, 292}},   // both at their most
      {1170, {176, 59, 235}},   // 175.5 and 58.5 round up
      {1190, {179, 60, 239}},   // 178.5 and 59.5 round up
      {0, {152, 40, 192}},
  };
  for (const row& r : rows) EXPECT_EQ(canvasMetrics(r.width), r.want) << r.width;
}

TEST(LikedCanvasMath, RowStrideByListLength) {
  const std::pair<int, int> rows[] = {{0, 1}, {1, 1}, {2, 3}, {3, 2}, {4, 2}, {5, 2},
                                      {6, 8}, {7, 5}, {8, 5}, {60, 5}, {10000, 5}};
  for (auto [n, stride] : rows) EXPECT_EQ(canvasRowStride(n), stride) << n;
}

TEST(LikedCanvasMath, CopiesNeverTouchAlongAColumnOrADiagonal) {
  for (int n = 4; n <= 70; ++n) {
    for (int r = -6; r <= 6; ++r) {
      for (int c = -6; c <= 6; ++c) {
        const int here = canvasTrackIndex(c, r, n);
        ASSERT_NE(here, canvasTrackIndex(c, r + 1, n)) << n << " at " << c << "," << r;
        ASSERT_NE(here, canvasTrackIndex(c - 1, r + 1, n)) << n << " at " << c << "," << r;
        ASSERT_NE(here, canvasTrackIndex(c + 1, r + 1, n)) << n << " at " << c << "," << r;
        ASSERT_NE(here, canvasTrackIndex(c + 1, r, n)) << n << " at " << c << "," << r;
      }
    }
  }
  // Two songs alternate along rows and between rows.
  for (int r = -3; r <= 3; ++r) {
    for (int c = -3; c <= 3; ++c) {
      EXPECT_NE(canvasTrackIndex(c, r, 2), canvasTrackIndex(c + 1, r, 2));
      EXPECT_NE(canvasTrackIndex(c, r, 2), canvasTrackIndex(c, r + 1, 2));
    }
  }
}

TEST(LikedCanvasMath, TrackIndexOfACell) {
  struct row {
    int col, row, n, want;
  };
  const row rows[] = {
      {0, 0, 7, 0},  {1, 0, 7, 1},   {0, 1, 7, 5},  {0, -1, 7, 2}, {-1, 0, 7, 6}, {-3, -2, 7, 1},
      {2, 1, 6, 4},  {1, 1, 3, 0},   {5, -4, 1, 0}, {5, -4, 0, 0}, {-7, 3, 2, 0},
  };
  for (const row& r : rows) EXPECT_EQ(canvasTrackIndex(r.col, r.row, r.n), r.want) << r.col << "," << r.row << " of " << r.n;
  // Far cells neither overflow nor go negative, and stay one apart along a row.
  for (int n : {7, 60, 9973}) {
    for (int c : {INT_MIN, INT_MIN + 1, -1, INT_MAX - 1}) {
      for (int r : {INT_MIN, -1, INT_MAX}) {
        const int i = canvasTrackIndex(c, r, n);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, n);
        ASSERT_EQ(canvasTrackIndex(c + 1, r, n), (i + 1) % n) << c << "," << r;
      }
    }
  }
}

TEST(LikedCanvasMath, PinnedCellIsTheNearestCongruentOne) {
  struct row {
    int i, j;
    double x, y;
    canvasPool pool;
    canvasCell want;
  };
  const row rows[] = {
      {0, 0, 0, 0, {}, {0, 0}},
      {4, 3, 0, 0, {}, {-4, -3}},          // halves below zero go down
      {0, 0, 4, 3, {}, {8, 6}},            // and above zero go up
      {7, 5, 10.2, -3.4, {}, {7, -1}},
      {1, 2, -20.6, 40.1, {}, {-23, 38}},
      {9, 6, 0, 0, {10, 7}, {-1, -1}},     // a larger pool's moduli
      {0, 0, 5, 3.5, {10, 7}, {10, 7}},
  };
  for (const row& r : rows)
    EXPECT_EQ(pinnedCanvasCell(r.i, r.j, r.x, r.y, r.pool), r.want) << r.i << "," << r.j << " at " << r.x << "," << r.y;
}

TEST(LikedCanvasMath, PoolGrowsPastItsLeastOnlyWhereTheWindowNeedsIt) {
  struct row {
    double w, h;
    canvasPool want;
  };
  const row rows[] = {
      {1180, 780, {8, 6}},   {800, 600, {8, 6}},
      {1180, 1239, {8, 6}},  {1180, 1240, {8, 7}},  // 6 × 236 − 177
      {2116, 800, {8, 6}},   {2117, 800, {9, 6}},   // 8 × 292 − 220
      {1280, 1400, {8, 7}},  {2560, 1440, {10, 6}}, {3840, 2160, {14, 9}},
  };
  for (const row& r : rows) EXPECT_EQ(canvasPoolSize(r.w, r.h), r.want) << r.w << "x" << r.h;
}

// The cells a window shows that no pooled cover shows, over a sweep of view
// positions; also fails when two covers show the same cell.
int holes(double w, double h, canvasPool pool) {
  const canvasSizes m = canvasMetrics(w);
  int missing = 0;
  for (double x = -3; x <= 3; x += 0.125) {
    for (double y = -2.5; y <= 2.5; y += 0.125) {
      std::set<std::pair<int, int>> shown;
      for (int i = 0; i < pool.cols; ++i)
        for (int j = 0; j < pool.rows; ++j) {
          const canvasCell c = pinnedCanvasCell(i, j, x, y, pool);
          EXPECT_TRUE(shown.insert({c.wc, c.wr}).second) << "two covers on " << c.wc << "," << c.wr;
        }
      const canvasOffset o = canvasPlaneOffset(w, h, m, x, y);
      for (int c = static_cast<int>(std::floor(x)) - 20; c <= x + 20; ++c) {
        const double left = o.x + c * m.pitch;
        if (left >= w || left + m.slot <= 0) continue;
        for (int r = static_cast<int>(std::floor(y)) - 20; r <= y + 20; ++r) {
          const double top = o.y + r * m.pitch;
          if (top >= h || top + m.slot <= 0) continue;
          if (!shown.count({c, r})) ++missing;
        }
      }
    }
  }
  return missing;
}

TEST(LikedCanvasMath, PoolLeavesNoHoles) {
  const std::pair<double, double> sizes[] = {{1180, 780}, {800, 600}, {1280, 1400}, {2560, 1440}, {3840, 2160}};
  for (auto [w, h] : sizes) EXPECT_EQ(holes(w, h, canvasPoolSize(w, h)), 0) << w << "x" << h;
  // The least pool alone would leave them.
  EXPECT_GT(holes(1280, 1400, {}), 0);
  EXPECT_GT(holes(2560, 1440, {}), 0);
}

TEST(LikedCanvasMath, DragStartsPastFivePixels) {
  struct row {
    double dx, dy;
    bool drags;
  };
  const row rows[] = {{4, 0, false}, {0, -5, false}, {3, 4, false}, {6, 0, true}, {-4, 4, true}, {0, 5.01, true}};
  for (const row& r : rows) EXPECT_EQ(canvasDragStarts(100, 50, 100 + r.dx, 50 + r.dy), r.drags) << r.dx << "," << r.dy;
}

TEST(LikedCanvasMath, VelocityWeighsTheLastSample) {
  // A cell's width to the right in 0.1 s moves the view 10 cells a second to
  // the left, at a weight of 0.65.
  EXPECT_DOUBLE_EQ(canvasVelocity(0, 236, 236, 0.1), -6.5);
  EXPECT_DOUBLE_EQ(canvasVelocity(2, 236, 236, 0.1), -5.8);
  EXPECT_DOUBLE_EQ(canvasVelocity(-1, -118, 236, 0.05), 6.15);
  // Samples too close together keep what was measured.
  EXPECT_DOUBLE_EQ(canvasVelocity(3, 236, 236, 0.0005), 3);
  EXPECT_DOUBLE_EQ(canvasVelocity(3, 236, 236, 0), 3);
}

TEST(LikedCanvasMath, FlingIsScaledAndClamped) {
  struct row {
    double vx, vy;
    bool reduced;
    canvasFling want;
  };
  const row rows[] = {
      {0, 0, false, {0, 0, false}},
      {5, -2.5, false, {1.6, -0.8, true}},
      {100, -100, false, {3, -2.4, true}},    // a fast fling stops at 3 columns and 2.4 rows
      {-40, 40, false, {-3, 2.4, true}},
      {0.1, 0.1, false, {0.032, 0.032, false}},  // shorter than 0.05 cells
      {0.2, 0, false, {0.064, 0, true}},
      {100, 0, true, {3, 0, false}},           // reduced motion never glides
  };
  for (const row& r : rows) {
    const canvasFling f = canvasFlingOf(r.vx, r.vy, r.reduced);
    EXPECT_NEAR(f.dx, r.want.dx, 1e-12) << r.vx << "," << r.vy;
    EXPECT_NEAR(f.dy, r.want.dy, 1e-12) << r.vx << "," << r.vy;
    EXPECT_EQ(f.glides, r.want.glides) << r.vx << "," << r.vy;
  }
}

}  // namespace
}  // namespace vozo::app::testing
