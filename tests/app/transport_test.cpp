/*
 * Checks the player bar's rules as plain functions, without a window or a player: whether a next
 * track exists, which text stands under the title, how tall the equaliser bars are and how far the
 * cover has turned. Most are tables or direct calls with fixed inputs. The cover's turn is the
 * exception: it keeps its angle and last time between steps, so those calls depend on their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/views/player/transport.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

// Repeat mode 1 has a next track even with an empty queue; the others need a place in the order
// with another after it, so -1 gives none.
TEST(Transport, HasNextFollowsRepeatAndThePlaceInTheOrder) {
  struct nextCase {
    const char* name;
    int repeat;
    int64_t at;
    size_t order;
    bool next;
  };
  for (const nextCase& c : std::vector<nextCase>{
           {"repeat all, last track", 1, 2, 3, true},
           {"repeat all, empty queue", 1, -1, 0, true},
           {"repeat one, inside the order", 2, 1, 3, true},
           {"repeat one, last track", 2, 2, 3, false},
           {"off, first of three", 0, 0, 3, true},
           {"off, last track", 0, 2, 3, false},
           {"off, nothing playing", 0, -1, 3, false},
       }) {
    EXPECT_EQ(hasNext(c.repeat, c.at, c.order), c.next) << c.name;
  }
}

TEST(Transport, SubtitleShowsTheErrorThenBufferingThenAlbumThenArtists) {
  struct subCase {
    QString err;
    bool loading;
    QString album, artists;
    QString text;
    bool error;
  };
  for (const subCase& c : std::vector<subCase>{
           {"Not found", true, "Album", "A, B", "Not found", true},
           {"", true, "Album", "A, B", "Buffering…", false},
           {"", false, "Album", "A, B", "Album", false},
           {"", false, "", "A, B", "A, B", false},
           {"", false, "", "", "", false},
       }) {
    const subtitle s = subtitleOf(c.err, c.loading, c.album, c.artists);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.error, c.error);
  }
}

TEST(Transport, EqualiserBarsNeverUnderThreeAndAHalfPixels) {
  const QRectF box(0, 0, 14, 14);
  for (double angle = 0; angle < 360; angle += 0.7) {
    for (const QRectF& r : eqBars(box, true, false, angle)) {
      EXPECT_GE(r.height(), 3.5);
      EXPECT_EQ(r.bottom(), 14);
    }
  }
  // Paused, all three stand at 0.28 of the box; in a tiny box, at 3.5.
  for (const QRectF& r : eqBars(box, false, false, 123)) EXPECT_NEAR(r.height(), 0.28 * 14, 1e-9);
  for (const QRectF& r : eqBars(QRectF(0, 0, 14, 4), true, true, 0)) EXPECT_EQ(r.height(), 3.5);
  const auto still = eqBars(box, true, true, 200);
  EXPECT_NEAR(still[1].height(), 0.82 * 14, 1e-9);
  EXPECT_EQ(still[2].x(), 9.6);
}

TEST(Transport, TheCoverTurnsThirtySixDegreesASecondAndSkipsLongGaps) {
  spinState s;
  const auto t0 = std::chrono::steady_clock::time_point(100s);
  EXPECT_EQ(s.step(t0, true), 0);
  EXPECT_NEAR(s.step(t0 + 100ms, true), 3.6, 1e-9);
  // The gap adds no angle but its end becomes the new starting time, so the next 0.1 s adds 3.6 as
  // usual.
  EXPECT_NEAR(s.step(t0 + 400ms, true), 3.6, 1e-9);  // a 0.3 s gap
  EXPECT_NEAR(s.step(t0 + 500ms, true), 7.2, 1e-9);
  EXPECT_NEAR(s.step(t0 + 550ms, false), 7.2, 1e-9);  // paused: kept, time forgotten
  EXPECT_NEAR(s.step(t0 + 560ms, true), 7.2, 1e-9);
  s.angle = 359;
  // 359 + 3.6 passes 360 and wraps to 2.6.
  EXPECT_NEAR(s.step(t0 + 660ms, true), 2.6, 1e-9);
}

}  // namespace vozo::app::testing
