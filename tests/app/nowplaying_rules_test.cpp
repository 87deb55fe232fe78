#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/views/nowplaying/np_geometry.h"
#include "app/views/nowplaying/panes.h"
#include "app/views/nowplaying/pull.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using clock_t_ = std::chrono::steady_clock;

// A gesture on a fake clock: the press, then moves at given times.
struct step {
  std::chrono::nanoseconds at;
  float y;
};
struct pullCase {
  const char* name;
  double h;
  std::vector<step> moves;  // after a press at 0 ns on y = 100
  std::chrono::nanoseconds releaseAt;
  bool closes;
};

TEST(NowPlayingPull, ClosesPastAFifthOfTheHeightOrOnAQuickFlickPast24Px) {
  const clock_t_::time_point t0{};
  // 25 px over these spans is 701 and 700 px/s.
  const auto at701 = std::chrono::nanoseconds(35663338);
  const auto at700 = std::chrono::nanoseconds(35714286);
  const std::vector<pullCase> cases = {
      {"exactly a fifth, slowly", 500, {{500ms, 150}, {1000ms, 200}}, 1000ms, false},
      {"just past a fifth, slowly", 500, {{500ms, 150}, {1000ms, 200.5f}}, 1000ms, true},
      {"24 px in 5 ms", 500, {{5ms, 124}}, 5ms, false},
      {"25 px at 701 px/s", 500, {{at701, 125}}, at701, true},
      {"25 px at 700 px/s", 500, {{at700, 125}}, at700, false},
      {"a quick 60 px, then a stop of 101 ms", 500, {{20ms, 160}}, 121ms, false},
      {"a quick 60 px, then a stop of 100 ms", 500, {{20ms, 160}}, 120ms, true},
      {"a stop does not save a long pull", 500, {{20ms, 220}}, 900ms, true},
      {"upward only rubber-bands", 500, {{10ms, 0}, {20ms, -200}}, 20ms, false},
  };
  for (const pullCase& c : cases) {
    SCOPED_TRACE(c.name);
    pullGesture g;
    g.press(t0, 100);
    for (const step& s : c.moves) ASSERT_TRUE(g.move(t0 + s.at, s.y).has_value());
    const auto r = g.release(t0 + c.releaseAt);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->held);
    EXPECT_EQ(pullCloses(r->pull, r->velocity, c.h), c.closes) << r->pull << " px at " << r->velocity << " px/s";
  }
}

TEST(NowPlayingPull, MovesUnder3PxAreATapAndVelocityReadsTheLast60Ms) {
  const clock_t_::time_point t0{};
  pullGesture tap;
  tap.press(t0, 100);
  EXPECT_FALSE(tap.move(t0 + 10ms, 102.9f));
  EXPECT_FALSE(tap.move(t0 + 20ms, 97.1f));
  auto r = tap.release(t0 + 30ms);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->held);
  EXPECT_EQ(r->pull, 0);
  EXPECT_FALSE(tap.release(t0 + 40ms)) << "a second release without a press";

  // Once under way, coming back within 3 px is still a pull.
  pullGesture back;
  back.press(t0, 100);
  EXPECT_EQ(back.move(t0 + 10ms, 103), 3);
  EXPECT_EQ(back.move(t0 + 20ms, 101), 1);

  // Ten samples 10 ms apart: the ring keeps eight, and the estimate runs from
  // the newest back to the first sample 60 ms older (y 130 → 190 over 60 ms).
  pullGesture ring;
  ring.press(t0, 100);
  for (int i = 1; i <= 9; ++i) ring.move(t0 + i * 10ms, 100.0f + 10 * i);
  EXPECT_DOUBLE_EQ(ring.velocity(t0 + 90ms), 1000);
  // Samples a millisecond apart at most give nothing.
  pullGesture close;
  close.press(t0, 100);
  close.move(t0 + 1ms, 150);
  EXPECT_EQ(close.velocity(t0 + 1ms), 0);
}

TEST(NowPlayingPull, RubberBandIsFreeInsideAndResistsOutside) {
  EXPECT_EQ(rubberBand(120, 0, 500, 500), 120);
  EXPECT_EQ(rubberBand(500, 0, 500, 500), 500);
  const double up = rubberBand(-100, 0, 500, 500);
  EXPECT_LT(up, 0);
  EXPECT_GT(up, -100);
  EXPECT_NEAR(up, -500 * (1 - 1 / (0.55 * 100 / 500 + 1)), 1e-9);
  EXPECT_LT(rubberBand(700, 0, 500, 500), 700);
}

struct sizeCase {
  double w, h;
  double cover, column, side;
};

TEST(NowPlayingSizes, CoverColumnAndPaddingFollowTheWindow) {
  const std::vector<sizeCase> cases = {
      {880, 580, 144, 280, 72},   // the cover is limited by the height
      {1400, 1000, 440, 440, 72},
      {1424, 900, 440, 440, 72},  // the padding starts growing after here
      {1600, 1000, 440, 440, 160},
      {1180, 780, 344, 344, 72},
  };
  for (const sizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_DOUBLE_EQ(npCoverSize(c.w, c.h), c.cover);
    EXPECT_DOUBLE_EQ(npColumnWidth(c.w, c.h), c.column);
    EXPECT_DOUBLE_EQ(npSideX(c.w), c.side);
  }
}

TEST(NowPlayingSizes, TheViewGrowsFromTheBarCoverAndSettlesOpen) {
  // Without a recorded cover: where the bar puts it.
  EXPECT_EQ(npFromRect({}, 1180, 780), QRectF(148, 708, 44, 44));
  EXPECT_EQ(npFromRect({}, 300, 600), QRectF((300 - 328) / 2.0 + 8, 528, 44, 44));
  EXPECT_EQ(npFromRect({10, 20, 40, 40}, 1180, 780), QRectF(10, 20, 40, 40));

  // The corner radius: the bar cover's circle drawn at the element's scale,
  // the resting radius once open or in plain mode.
  EXPECT_DOUBLE_EQ(npRadiusAt(16, 440, 0, false, 44), 220);
  EXPECT_DOUBLE_EQ(npRadiusAt(16, 440, 1, false, 44), 16);
  EXPECT_DOUBLE_EQ(npRadiusAt(16, 440, 0.3, true, 44), 16);
  EXPECT_DOUBLE_EQ(npRadiusAt(8, 44, 0.5, false, 0), (14 * 0.5 + 8) / 1);

  // The rise: later levels start later; full and still once open.
  EXPECT_DOUBLE_EQ(npRiseAt(0, 0.3, false).opacity, 0);
  EXPECT_DOUBLE_EQ(npRiseAt(0, 0.3, false).drop, 24);
  EXPECT_DOUBLE_EQ(npRiseAt(0, 0.7, false).opacity, 1);
  EXPECT_LT(npRiseAt(4, 0.7, false).opacity, 1);
  EXPECT_DOUBLE_EQ(npRiseAt(4, 0.1, true).opacity, 1);

  // The morph lands the element on the cover rectangle at 0 and at home at 1.
  const QRectF own(72, 100, 440, 440), from(148, 708, 44, 44);
  const morphPose start = npMorphAt(own, from, 0, false);
  EXPECT_DOUBLE_EQ(own.x() + start.dx, from.x());
  EXPECT_DOUBLE_EQ(own.width() * start.scale, from.width());
  const morphPose home = npMorphAt(own, from, 1, false);
  EXPECT_EQ(home.scale, 1);
  EXPECT_EQ(npMorphAt(QRectF(0, 0, 0, 0), from, 0.5, false).scale, 1);

  // The clip: the cover's circle when closed, nothing when open, rounded
  // corners while pulled.
  const clipInsets shut = npClipAt(from, 1180, 780, 0, 0);
  EXPECT_TRUE(shut.on);
  EXPECT_DOUBLE_EQ(shut.left, 148);
  EXPECT_DOUBLE_EQ(1180 - shut.left - shut.right, 44);
  EXPECT_DOUBLE_EQ(shut.radius, 22);
  EXPECT_FALSE(npClipAt(from, 1180, 780, 1, 0).on);
  EXPECT_DOUBLE_EQ(npClipAt(from, 1180, 780, 1, 60).radius, 14);
  EXPECT_DOUBLE_EQ(npClipAt(from, 1180, 780, 1, 400).radius, 28);
}

music::Track song() {
  music::Track t;
  t.ID = "s1";
  t.Source = "fake";
  return t;
}
music::Track episode() {
  music::Track t = song();
  t.ShowID = "show";
  return t;
}

std::vector<int> panes(const std::vector<npTab>& tabs) {
  std::vector<int> out;
  for (const npTab& t : tabs) out.push_back(t.pane);
  return out;
}

struct tabsCase {
  const char* name;
  std::optional<music::Track> track;
  paneFacts facts;
  std::vector<int> tabs;
};

TEST(NowPlayingPanes, TabsFollowTheKindOfTrackSpeechAndComments) {
  const paneFacts none{}, speech{true}, comments{false, false, false, true};
  const std::vector<tabsCase> cases = {
      {"a song", song(), none, {0, 2, 1, 6}},
      {"a song with comments", song(), comments, {0, 2, 1, 6, 3}},
      {"an episode without speech", episode(), none, {4, 1}},
      {"an episode with speech", episode(), speech, {4, 5, 1}},
      {"an episode with comments", episode(), comments, {4, 1, 3}},
      {"no track", std::nullopt, comments, {0, 2, 1, 6}},
  };
  for (const tabsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panes(npTabsFor(c.track, c.facts)), c.tabs);
  }
  EXPECT_EQ(npTabsFor(song(), none)[0].label, "Lyrics");
}

struct normalCase {
  const char* name;
  std::optional<music::Track> track;
  paneFacts facts;
  int chosen, shown;
};

TEST(NowPlayingPanes, AChosenPaneIsMadeToFitTheTrack) {
  paneFacts stage{};
  stage.lyricsStage = true;
  paneFacts captions{true, true};
  paneFacts speech{true};
  paneFacts comments{};
  comments.comments = true;
  const std::vector<normalCase> cases = {
      {"song: about becomes lyrics", song(), {}, 4, 0},
      {"song: captions become the stage when chosen last", song(), stage, 5, 2},
      {"song: wall stays", song(), {}, 6, 6},
      {"song: comments without the capability", song(), {}, 3, 1},
      {"song: comments with it", song(), comments, 3, 3},
      {"episode: wall becomes up next", episode(), {}, 6, 1},
      {"episode: lyrics become about", episode(), {}, 0, 4},
      {"episode: stage becomes captions when on", episode(), captions, 2, 5},
      {"episode: captions without speech", episode(), {}, 5, 4},
      {"episode: captions with speech", episode(), speech, 5, 5},
      {"episode: comments without the capability", episode(), {}, 3, 1},
      {"no track: unchanged", std::nullopt, {}, 5, 5},
  };
  for (const normalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalizePaneFor(c.track, c.chosen, c.facts), c.shown);
  }
}

TEST(NowPlayingPanes, LayoutKindAndPaneKey) {
  EXPECT_EQ(layoutKindOf(2), 1);
  EXPECT_EQ(layoutKindOf(6), 2);
  EXPECT_EQ(layoutKindOf(0), 0);
  music::Track other = song();
  other.ID = "s2";
  // Up next keeps its list across tracks; other panes belong to one track.
  EXPECT_EQ(paneKeyOf(1, song()), paneKeyOf(1, other));
  EXPECT_NE(paneKeyOf(0, song()), paneKeyOf(0, other));
  EXPECT_NE(paneKeyOf(0, song()), paneKeyOf(3, song()));
  EXPECT_EQ(paneKeyOf(0, std::nullopt), paneKeyOf(0, std::nullopt));
}

TEST(NowPlayingPanes, TheLeaveTextTakesTheNameAsAValue) {
  // The name is a value, never a format.
  EXPECT_EQ(fillName("Leave %s", "100%s sure"), "Leave 100%s sure");
  EXPECT_EQ(fillName("Leave %s", ""), "Leave ");
}

TEST(NowPlayingPanes, LosslessByQualityOrByType) {
  const auto stream = [](std::string type, std::string quality) {
    music::Stream s;
    s.Type = std::move(type);
    s.Quality = std::move(quality);
    return std::optional<music::Stream>(s);
  };
  EXPECT_TRUE(losslessStream(stream("flac", "standard")));
  EXPECT_TRUE(losslessStream(stream("wav", "")));
  EXPECT_TRUE(losslessStream(stream("mp3", "lossless")));
  EXPECT_FALSE(losslessStream(stream("mp3", "exhigh")));
  EXPECT_FALSE(losslessStream(std::nullopt));
}

}  // namespace
}  // namespace vozo::app::testing
