#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QQuickItem>
#include <QQuickWindow>

#include "app_fixture.h"
#include "app/core/shell.h"
#include "view_timers.h"
#include "quick_view.h"
#include "app/core/library.h"
#include "app/core/player_state.h"
#include "app/kit/kit.h"
#include <QImage>
#include <QPainter>

#include "app/views/player/backdrops.h"
#include "app/views/player/bar.h"
#include "app/views/player/scrub.h"
#include "app/views/player/volume.h"

namespace vozo::app::testing {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(PlayerBarSurface, WidthFollowsTheWindowTheSourceAndTheAnimations) {
  struct widthCase {
    double window;
    bool local;
    double expand, grow, width;
  };
  for (const widthCase& c : std::vector<widthCase>{
           {900, true, 1, 1, 772},
           {900, false, 1, 1, 844},
           {300, false, 1, 1, 328},   // never under the compact width
           {2000, true, 1, 1, 900},   // nor over 900
           {0, false, 1, 1, 900},     // window not laid out yet
           {900, false, 0, 1, 328},   // compact
           {900, false, 1, 0, 48},    // hidden: the droplet
           {900, false, 0, 1.1, 356}, // a spring's overshoot carries through
           {900, false, 1, -0.1, 48},  // an undershoot stays a droplet
       }) {
    EXPECT_NEAR(surfaceWidth(c.window, c.local, c.expand, c.grow), c.width, 1e-9)
        << c.window << " " << c.local << " " << c.expand << " " << c.grow;
  }
}

TEST(PlayerBarNeck, ShowsOnlyEarlyInTheRiseBeforeTheSurfaceGrows) {
  struct neckCase {
    double rise, grow;
    bool strength, path;
  };
  for (const neckCase& c : std::vector<neckCase>{
           {0, 0, false, false},  // resting at the bottom, or jumped to either end
           {1, 1, false, false},
           {0.02, 0, false, false},  // not yet off the edge
           {0.1, 0, true, false},    // under way, but the bar is still below the edge
           {0.5, 0.1, true, true},
           {0.5, 0.3, true, true},
           {0.95, 0.1, false, false},  // nearly risen
           {0.5, 0.6, false, false},   // the surface has grown
       }) {
    const QRectF r(0, 0, 900, 80);
    EXPECT_EQ(neckStrength(c.rise, c.grow) > 0.005, c.strength) << c.rise << " " << c.grow;
    EXPECT_EQ(!liquidDropletNeck(r, c.rise, c.grow).isEmpty(), c.path) << c.rise << " " << c.grow;
  }
  // The neck sits on the bottom edge, centred.
  const QRectF box = liquidDropletNeck(QRectF(0, 0, 900, 80), 0.5, 0.1).boundingRect();
  EXPECT_NEAR(box.bottom(), 80, 1e-9);
  EXPECT_NEAR(box.center().x(), 450, 1e-9);
}

TEST(PlayerBarAurora, EachRevealHasNewColoursAndReducedMotionStandsStill) {
  playbarAuroraState s;
  s.reseed(5);
  const auto first = s.blobs;
  s.reseed(9);
  EXPECT_EQ(s.origin, 9);
  EXPECT_NE(first[0].hue, s.blobs[0].hue);
  for (const auroraBlob& b : s.blobs) {
    EXPECT_GE(b.hue, 0);
    EXPECT_LT(b.hue, 360);
    EXPECT_GE(b.speed, 0.5);
    EXPECT_LT(b.speed, 0.95);
  }
  QImage img(400, 72, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  EXPECT_TRUE(paintPastelAuroraMist(p, s, QRectF(0, 0, 400, 72), 1, 10, false, true));
  EXPECT_FALSE(paintPastelAuroraMist(p, s, QRectF(0, 0, 400, 72), 1, 10, true, true));
  EXPECT_FALSE(paintPastelAuroraMist(p, s, QRectF(0, 0, 400, 72), 0.005, 10, false, true));
  // Unseeded, it seeds itself on the first frame.
  playbarAuroraState fresh;
  paintPastelAuroraMist(p, fresh, QRectF(0, 0, 400, 72), 1, 3, false, false);
  EXPECT_TRUE(fresh.seeded);
}

// The bar over an application whose songs are ten minutes of tone, on a
// clock of the test's own.
struct PlayerBar : AppFixture, viewTimers {
  void SetUp() override {
    AppFixture::SetUp();
    App::options o = toneOptions(600);
    app = std::make_unique<App>(o);
    hook(*app);
    app->ready();
  }
  void TearDown() override {
    kit::Kit::instance()->setReduceMotion(false);
    own.reset();
    AppFixture::TearDown();
  }
  PlayerViews* views() { return PlayerViews::of(*app); }
  // The main window's bar: the only one, as a snap is taken by the first
  // bar that hears it.
  PlayerBarState& bar() {
    QQuickItem* view = app->win() ? item(app->win()->contentItem(), "playerBar") : nullptr;
    auto* found = view ? view->findChild<PlayerBarState*>("barState") : nullptr;
    if (found) return *found;
    if (!own) own = std::make_unique<PlayerBarState>();
    return *own;
  }
  std::unique_ptr<PlayerBarState> own;
  void play() {
    music::Track t;
    t.ID = "t1";
    t.Source = "local";
    t.Name = "Song";
    t.Duration = 600'000;
    app->pl()->PlayQueue({t}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->playing() && !app->ps()->loading(); }));
  }
  void pause() {
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  }
};

TEST_F(PlayerBar, PausedItHidesAfterThirtySecondsUnlessSomethingHoldsIt) {
  struct holdCase {
    const char* name;
    std::function<void(PlayerBar&)> at29, after;
    bool hidesAt30;
  };
  const std::vector<holdCase> cases = {
      {"nothing", [](PlayerBar&) {}, [](PlayerBar&) {}, true},
      {"the pointer over the bar", [](PlayerBar& f) { f.views()->setPlaybarHover(true); },
       [](PlayerBar& f) { f.views()->setPlaybarHover(false); }, false},
      {"the volume popover", [](PlayerBar& f) { f.views()->setVolumeOpen(true); },
       [](PlayerBar& f) { f.views()->setVolumeOpen(false); }, false},
      {"a seek on the strip", [](PlayerBar& f) { f.views()->barScrub()->active = true; },
       [](PlayerBar& f) { f.views()->barScrub()->active = false; }, false},
  };
  for (const holdCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    PlayerBarState& bar = this->bar();
    EXPECT_FALSE(bar.shown());
    play();
    EXPECT_TRUE(bar.shown());
    pause();
    advance(29s);
    EXPECT_TRUE(bar.shown());
    c.at29(*this);
    advance(1s);
    EXPECT_EQ(bar.shown(), !c.hidesAt30);
    EXPECT_EQ(views()->playbarVisible(), !c.hidesAt30);
    if (c.hidesAt30) continue;
    // Held past the timer: the bar stays until the key changes again and
    // a fresh 30 s pass.
    advance(60s);
    EXPECT_TRUE(bar.shown());
    c.after(*this);
    if (std::string(c.name) == "a seek on the strip") continue;  // not part of the key
    advance(29s);
    EXPECT_TRUE(bar.shown());
    advance(1s);
    EXPECT_FALSE(bar.shown());
  }
}

TEST_F(PlayerBar, PlayingShowsAtOnceAndOnlyReducedMotionOrASnapJumps) {
  PlayerBarState& bar = this->bar();
  int shows = 0;
  QObject::connect(&bar, &PlayerBarState::shownChanged, [&] { shows++; });
  play();
  EXPECT_TRUE(bar.shown());
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(bar.jump());
  pause();
  advance(30s);
  EXPECT_FALSE(bar.shown());
  EXPECT_FALSE(bar.jump());

  // Now playing closes over its cover: shown again without the spring,
  // once.
  app->shell()->setPlaybarSnap(true);
  views()->setPlaybarVisible(true);
  EXPECT_TRUE(bar.shown());
  EXPECT_TRUE(bar.jump());
  EXPECT_FALSE(app->shell()->playbarSnap());
  advance(30s);
  EXPECT_FALSE(bar.shown());
  views()->setPlaybarVisible(true);
  EXPECT_FALSE(bar.jump());
  advance(30s);

  kit::Kit::instance()->setReduceMotion(true);
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return bar.shown(); }));
  EXPECT_TRUE(bar.jump());
}

TEST_F(PlayerBar, WithNoTrackTheLocalSourceOffersAFolderExceptOnThePlugInsPage) {
  PlayerBarState& bar = this->bar();
  ASSERT_TRUE(bar.onLocal());
  EXPECT_FALSE(bar.shown());
  EXPECT_TRUE(bar.wantsFolder());
  route plugins;
  plugins.page = Page::Plugins;
  app->router().open(plugins);
  EXPECT_FALSE(bar.wantsFolder());
  app->router().back();
  EXPECT_TRUE(bar.wantsFolder());
  play();
  EXPECT_FALSE(bar.wantsFolder());
}

}  // namespace vozo::app::testing
