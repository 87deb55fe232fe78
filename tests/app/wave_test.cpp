/*
 * Checks the player's waveform at three levels: the bar heights derived from a track key, the bars
 * laid out and coloured inside a rectangle, and the item that paints them. The heights feed the
 * bars, and the item takes its key and playback state from a source callback on painting. Its
 * frame requests go to a recording callback, so the last test can tell when the item wants to be
 * repainted without an event loop.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "app/views/player/wave.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

TEST(WaveformHeights, MatchTheIndependentlyWorkedOutTable) {
  // From tests/app/data/waveform_golden.py.
  struct golden {
    const char* key;
    int n;
    std::vector<float> heights;
  };
  const std::vector<golden> table = {
      {"", 12, {0.119999997f, 0.383570284f, 0.444302917f, 0.246348575f, 0.535318017f, 0.310444653f, 0.24661918f,
                0.239508837f, 0.161750928f, 0.143917471f, 0.187085807f, 0.119999997f}},
      {"t1Song", 12, {0.213343814f, 0.119999997f, 0.351399153f, 0.182582438f, 0.343632817f, 0.233280018f,
                      0.466579199f, 0.381036699f, 0.207111612f, 0.119999997f, 0.204407081f, 0.199861676f}},
      {"42Déjà vu", 5, {0.23185581f, 0.557459712f, 0.36079362f, 0.442132801f, 0.264555335f}},
      {"x", 1, {0.200939983f}},
  };
  for (const golden& g : table) {
    SCOPED_TRACE(g.key);
    // Vector equality compares the floats exactly, without tolerance, so a change in the order of
    // the arithmetic can fail here. Nine significant digits are enough to name one float.
    EXPECT_EQ(waveformHeights(QByteArray(g.key), g.n), g.heights);
  }
  EXPECT_EQ(waveformHeights("vozo", 12), waveformHeights("", 12));
  EXPECT_TRUE(waveformHeights("a", 0).empty());
}

TEST(WaveBars, DrawOnlyWhatFitsColouredByPlayHeadAndPointer) {
  const std::vector<float> heights = waveformHeights("k", 12);
  // 30 px: bars at 0, 3, … 27 fit (27 + 1.5 ≤ 30); the rest do not.
  const auto bars = waveBars(heights, QRectF(10, 0, 30, 34), 6, 15, true);
  ASSERT_EQ(bars.size(), 10u);
  // Bars start at the rectangle's left edge, while the play head (6) and pointer (15) are offsets
  // from that edge.
  EXPECT_EQ(bars[0].r.x(), 10);
  EXPECT_EQ(bars[9].r.right(), 10 + 27 + 1.5);
  for (const waveBar& b : bars) {
    EXPECT_GE(b.r.height(), 3);
    EXPECT_NEAR(b.r.center().y(), 17, 1e-9);
  }
  // Bar 2 lies at offset 2 × 3 = 6, exactly the play head, and still counts as played. Bar 5 at 15
  // likewise still counts as under the pointer; bar 6 at 18 is past both.
  EXPECT_EQ(bars[2].colour, QColor("#e5e5ea"));  // at the play head
  EXPECT_EQ(bars[3].colour, QColor("#9e9ea6"));  // between head and pointer
  EXPECT_EQ(bars[5].colour, QColor("#9e9ea6"));
  EXPECT_EQ(bars[6].colour, QColor("#636369"));
  // Without the pointer (or while held) only the play head colours.
  EXPECT_EQ(waveBars(heights, QRectF(0, 0, 30, 34), 6, 15, false)[3].colour, QColor("#636369"));
}

TEST(WaveItem, WorksTheHeightsOutOncePerTrackAndWidthAndRepaintsOnlyWhilePlaying) {
  WaveItem item;
  std::vector<std::chrono::nanoseconds> frames;
  item.requestFrame = [&](std::chrono::nanoseconds d) { frames.push_back(d); };
  playerFeed feed;
  QByteArray key = "t1Song";
  // The lambda reads feed and key by reference, so changes made further down reach the next paint.
  item.source = [&] { return std::make_pair(feed, key); };
  QImage img(400, 34, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  const auto paint = [&](double w) {
    // Cleared first, so each check sees the requests of the latest paint alone.
    frames.clear();
    item.paintBox(p, QRectF(0, 0, w, 34));
  };
  paint(300);
  paint(300);
  EXPECT_EQ(item.heightRuns, 1);
  paint(330);
  EXPECT_EQ(item.heightRuns, 2);
  key = "t2Other";
  paint(330);
  EXPECT_EQ(item.heightRuns, 3);
  EXPECT_TRUE(frames.empty());  // nothing plays

  feed.dur = 200;
  feed.playing = true;
  paint(330);
  // The play head reaches the next of 330 pixels of 200 s.
  EXPECT_EQ(frames, std::vector<std::chrono::nanoseconds>{606'060'606ns});
  struct still {
    const char* name;
    const char* property;
    QVariant value;
  };
  // Each property is put back after its paint, so the second case is not still by reason of the
  // first.
  for (const still& s : std::vector<still>{{"covered", "covered", true}, {"compact", "expanded", false}}) {
    SCOPED_TRACE(s.name);
    const QVariant before = item.property(s.property);
    item.setProperty(s.property, s.value);
    paint(330);
    EXPECT_TRUE(frames.empty());
    item.setProperty(s.property, before);
  }
  ScrubState state;
  item.setState(&state);
  state.active = true;
  paint(330);
  EXPECT_TRUE(frames.empty());
  // Scrubbing ends here, which leaves the width as the only reason for no frame.
  state.active = false;
  paint(4);  // too narrow to draw: no frame either
  EXPECT_TRUE(frames.empty());
  feed.dur = 0;
  paint(330);
  EXPECT_TRUE(frames.empty());
}

}  // namespace vozo::app::testing
