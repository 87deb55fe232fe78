#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <cmath>
#include <numbers>
#include <thread>

#include "app/core/frame_clock.h"
#include "app/core/now_playing.h"
#include "app/core/settings_window.h"
#include "app/core/settings.h"
#include "app/kit/kit.h"
#include "app/kit/motion_value.h"
#include "app/kit/retro_pictures.h"
#include "app/retro/cassette_art.h"
#include "app/retro/players.h"
#include "app/retro/shading.h"
#include "app/retro/turntable_art.h"
#include "app/views/nowplaying/retro_views.h"
#include "i18n/i18n.h"
#include "root_view_fixture.h"
#include "view_timers.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// The retro players in the now-playing cover's place, in the main window,
// their frames on a clock the test moves and the playhead the test's.
struct RetroView : RootViewTest {
  viewTimers clock;
  retroPlayhead head{10, 200, true};
  std::string coverFile;

  void SetUp() override {
    RootViewTest::SetUp();
    clock.hook(*app);
    const auto start = now;
    app->setClock([this, start] { return start + clock.viewNow; });
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->contentItem()->width() == 1180; }));
    coverFile = (root / "cover.png").string();
    QImage img(600, 600, QImage::Format_RGB32);
    img.fill(QColor(30, 140, 60));
    img.save(QString::fromStdString(coverFile));
  }
  void TearDown() override {
    kit::Kit::instance()->setReduceMotion(false);
    RootViewTest::TearDown();
  }
  void style(const std::string& s) {
    app->editSettings().playerStyle = s;
    app->changed();
  }
  music::Track track(const std::string& id, bool art) const {
    music::Track t;
    t.ID = id;
    t.Source = "fake";
    t.Name = "Song " + id;
    if (art) t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(coverFile)).toString().toStdString();
    return t;
  }
  void open(bool art = true) {
    app->pl()->PlayQueue({track("a", art)}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->hasTrack() && app->ps()->playing(); }));
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
  }
  template <class T>
  T* layer(const char* name) {
    T* found = nullptr;
    until([&] { return (found = item<T>(win->contentItem(), name)) != nullptr; });
    if (found) {
      found->playhead = [this] { return head; };
      found->update();
    }
    return found;
  }
  // Waits for the item's next paint.
  bool painted(RetroLayer* l, int after, int ms = 10000) { return until([&] { return l->paints > after; }, ms); }
  // Paints over `frames` of the test's clock, a frame at a time, each frame
  // given the time to reach the screen.
  int paintsOver(RetroLayer* l, int frames) {
    const int from = l->paints;
    for (int i = 0; i < frames; i++) {
      const int before = l->paints;
      clock.advance(FrameClock::kFrame);
      head.position += 1.0 / 30;
      // A repaint that is due shows up well within this, and the frame it
      // asks for next reaches the clock before the clock moves on.
      if (painted(l, before, 250)) until([&] { return FrameClock::of(*app).waits(l); }, 250);
    }
    QTest::qWait(30);
    return l->paints - from;
  }
  QColor pixel(QQuickItem* in, QPointF at) {
    const QImage shot = win->grabWindow();
    const QPointF p = in->mapToScene(at) * win->effectiveDevicePixelRatio();
    return shot.pixelColor(p.toPoint());
  }
  bool springRests(const char* name) {
    return until([&] {
      auto* v = item<kit::MotionValue>(win->contentItem(), name);
      return v && v->atRest();
    });
  }
};

TEST_F(RetroView, StylesPickThePlayerInTheCoversPlace) {
  struct row {
    std::string style;
    const char* shows;
  };
  const std::vector<row> cases = {{"vinyl", "turntable"}, {"retro", "turntable"}, {"cassette", "cassette"}};
  style("vinyl");
  open();
  for (const row& c : cases) {
    style(c.style);
    EXPECT_TRUE(until([&] {
      QQuickItem* it = find(c.shows);
      return it && it->isVisible() && it->width() > 0;
    })) << c.style;
  }
  style("");
  EXPECT_TRUE(until([&] { return !find("turntable") && !find("cassette"); }));
  QQuickItem* box = find("artBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
}

TEST_F(RetroView, TheTurntablePaintsThirtyTimesASecondOnlyWhilePlaying) {
  style("vinyl");
  open();
  auto* t = layer<TurntableLayer>("turntableLayer");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(springRests("turntableSpring"));
  ASSERT_TRUE(painted(t, 0));
  const int playing = paintsOver(t, 30);
  EXPECT_GE(playing, 29);
  EXPECT_LE(playing, 31);

  // Paused: the paint that shows the pause asks for no more (the frame the
  // last playing paint asked for may still come once).
  head.playing = false;
  const int before = t->paints;
  t->update();
  ASSERT_TRUE(painted(t, before));
  paintsOver(t, 1);
  EXPECT_EQ(paintsOver(t, 30), 0);

  // Reduced motion: playing, yet standing still at 0.
  head.playing = true;
  kit::Kit::instance()->setReduceMotion(true);
  const int reduced = t->paints;
  ASSERT_TRUE(painted(t, reduced));
  EXPECT_EQ(t->labelAngle, 0);
  paintsOver(t, 1);
  EXPECT_EQ(paintsOver(t, 30), 0);
}

TEST_F(RetroView, PausingFadesTheLampAndSwingsTheArmToItsRest) {
  style("vinyl");
  open();
  auto* t = layer<TurntableLayer>("turntableLayer");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(springRests("turntableSpring"));
  QQuickItem* deck = find("turntable");
  const double W = deck->width();
  const QPointF lamp(retro::lampCentre.x * W, retro::lampCentre.y * W);
  const QPointF speed(retro::speedIndicator.x * W, retro::speedIndicator.y * W);
  ASSERT_TRUE(painted(t, 0));
  // Playing: the lamp glows red, the speed light is lit, the arm is on the
  // record.
  QColor glow;
  ASSERT_TRUE(until([&] {
    glow = pixel(deck, lamp + QPointF(0.015 * W, 0));
    return glow.red() > glow.green() + 40;
  })) << glow.name().toStdString();
  EXPECT_TRUE(t->speedLit);
  EXPECT_NEAR(t->armAngle, retro::tonearmDegrees(10.0 / 200, 1), 0.5);

  // Pause: the speed light goes dark at the first paint, while the lamp and
  // the arm are still on their way.
  head.playing = false;
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  const int at = t->paints;
  ASSERT_TRUE(painted(t, at));
  EXPECT_FALSE(t->speedLit);
  EXPECT_GT(t->v(), 0.5);
  // Over the spring: the arm comes to its rest and the lamp goes out.
  ASSERT_TRUE(springRests("turntableSpring"));
  ASSERT_TRUE(until([&] { return std::fabs(t->armAngle - retro::tonearmRestDegrees()) < 0.05; }));
  const QColor out = pixel(deck, lamp + QPointF(0.015 * W, 0));
  EXPECT_LT(out.red(), glow.red() - 30) << out.name().toStdString();
  const QColor dark = pixel(deck, speed);
  EXPECT_LT(dark.red(), 120) << dark.name().toStdString();
  // The label kept its angle.
  EXPECT_NEAR(t->labelAngle, retro::spinAngle(head.position, 200, false), 1e-9);
}

TEST_F(RetroView, ASeekMovesLabelArmAndPacksInOneRepaint) {
  style("vinyl");
  open();
  auto* t = layer<TurntableLayer>("turntableLayer");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(springRests("turntableSpring"));
  head.playing = false;
  t->update();
  ASSERT_TRUE(painted(t, 0));
  QTest::qWait(50);
  const int before = t->paints;
  head.position = 95.3;
  Q_EMIT app->ps()->seeked();
  ASSERT_TRUE(painted(t, before));
  EXPECT_EQ(t->paints, before + 1);
  EXPECT_NEAR(t->labelAngle, 340, 1e-6);
  EXPECT_NEAR(t->armAngle, retro::tonearmDegrees(95.3 / 200, t->v()), 1e-6);

  style("cassette");
  auto* under = layer<CassetteLayer>("cassetteUnder");
  ASSERT_NE(under, nullptr);
  ASSERT_TRUE(painted(under, 0));
  QTest::qWait(50);
  const int from = under->paints;
  head.position = 150;
  Q_EMIT app->ps()->seeked();
  ASSERT_TRUE(painted(under, from));
  EXPECT_EQ(under->paints, from + 1);
  EXPECT_NEAR(under->hubAngle, retro::spinAngle(150, 150, false), 1e-6);
  EXPECT_NEAR(under->leftPack, retro::tapePackRadius(0.25), 1e-9);
  EXPECT_NEAR(under->rightPack, retro::tapePackRadius(0.75), 1e-9);
}

TEST_F(RetroView, WithoutACoverTheLabelShowsAWhiteBandOnTheTint) {
  style("vinyl");
  open(false);
  auto* t = layer<TurntableLayer>("turntableLayer");
  ASSERT_NE(t, nullptr);
  head = {0, 200, false};  // the label at 0°: the band lies level
  t->setTint(QColor(40, 60, 160));
  ASSERT_TRUE(painted(t, 0));
  ASSERT_TRUE(springRests("turntableSpring"));
  QQuickItem* deck = find("turntable");
  const double W = deck->width(), R = retro::labelRadius * W;
  const QPointF c(retro::platterCentre.x * W, retro::platterCentre.y * W);
  ASSERT_TRUE(until([&] { return t->cover().isNull() && t->paints > 0; }));
  QTest::qWait(50);
  const QColor band = pixel(deck, c + QPointF(-0.5 * R, 0));
  const QColor tint = pixel(deck, c + QPointF(-0.5 * R, 0.5 * R));
  // The band is the tint lightened by white at 22 %.
  EXPECT_GT(band.red(), tint.red() + 25) << band.name().toStdString() << " " << tint.name().toStdString();
  EXPECT_GT(band.green(), tint.green() + 25);
  EXPECT_GT(tint.blue(), tint.red() + 40);  // the tint shows around it
}

TEST_F(RetroView, TheTapePacksShineAlongTheKeyLight) {
  style("cassette");
  open();
  auto* under = layer<CassetteLayer>("cassetteUnder");
  ASSERT_NE(under, nullptr);
  head = {200, 200, false};  // the right reel holds all the tape
  under->update();
  ASSERT_TRUE(painted(under, 0));
  QTest::qWait(50);
  QQuickItem* shell = find("cassette");
  const double W = shell->width();
  const QPointF c(retro::reelCentres[1].x * W, retro::reelCentres[1].y * W);
  const QImage shot = win->grabWindow();
  const double scale = win->effectiveDevicePixelRatio();
  // Around the reel between the hub and the first winding line, where the
  // tape window shows it: the brightest pixels lie on the key light's
  // diameter.
  const double r = 0.085 * W;
  double best = -1, bestAngle = 0;
  for (int deg = 0; deg < 360; deg += 3) {
    const double a = deg * std::numbers::pi / 180;
    const double x = c.x() / W + r / W * std::cos(a), y = c.y() / W + r / W * std::sin(a);
    if (retro::tapeWindow(x, y) > -0.006) continue;
    const QColor px = shot.pixelColor((shell->mapToScene(QPointF(x * W, y * W)) * scale).toPoint());
    const double bright = px.red() + px.green() + px.blue();
    if (bright > best) {
      best = bright;
      bestAngle = a;
    }
  }
  ASSERT_GT(best, 0);
  double off = std::fmod(std::fabs(bestAngle - retro::sheenAngle), std::numbers::pi);
  off = std::min(off, std::numbers::pi - off);
  EXPECT_LT(off * 180 / std::numbers::pi, 15) << "brightest at " << bestAngle * 180 / std::numbers::pi;
}

// Pictures for a person to look at: each player light and dark at a small
// cover and at the largest the layout gives (440 px), playing, paused and
// without a cover; the cassette at the
// start, half way and the end; and a Chinese title on the cassette.
TEST_F(RetroView, Shots) {
  struct size {
    int w, h;
  };
  const std::vector<size> sizes = {{1180, 700}, {1500, 1000}};
  auto coverSide = [&] {
    QQuickItem* c = find("npCover");
    return c ? int(std::lround(c->width())) : 0;
  };
  auto settle = [&](RetroLayer* l) {
    l->update();
    const int at = l->paints;
    painted(l, at);
    QTest::qWait(120);
  };
  auto name = [&](const std::string& what, const std::string& mode) {
    return what + "_" + std::to_string(coverSide()) + "_" + mode;
  };
  open(true);
  for (const std::string mode : {"light", "dark"}) {
    app->editSettings().appearance = mode;
    app->applyAppearance();
    for (const size& sz : sizes) {
      win->resize(sz.w, sz.h);
      until([&] { return int(win->contentItem()->width()) == sz.w; });
      QTest::qWait(200);
      style("vinyl");
      auto* t = layer<TurntableLayer>("turntableLayer");
      ASSERT_NE(t, nullptr);
      head = {60, 200, true};
      springRests("turntableSpring");
      until([&] { return !t->cover().isNull(); }, 5000);
      settle(t);
      shoot(win, "retro", name("turntable_playing", mode));
      head.playing = false;
      app->pl()->TogglePlay();
      until([&] { return !app->ps()->playing(); });
      springRests("turntableSpring");
      settle(t);
      shoot(win, "retro", name("turntable_paused", mode));
      t->setAddress("");
      settle(t);
      shoot(win, "retro", name("turntable_nocover", mode));
      app->pl()->TogglePlay();
      until([&] { return app->ps()->playing(); });

      style("cassette");
      auto* under = layer<CassetteLayer>("cassetteUnder");
      ASSERT_NE(under, nullptr);
      for (double played : {0.0, 0.5, 1.0}) {
        head = {200 * played, 200, true};
        settle(under);
        shoot(win, "retro", name("cassette_" + std::to_string(int(played * 100)), mode));
      }
      style("");
      until([&] { return !find("turntable") && !find("cassette"); });
    }
  }
  // A Chinese title and artists on the cassette's label.
  app->settingsWindow()->setLanguage("zh-CN");
  music::Track zh = track("zh", true);
  zh.Name = "夜空中最亮的星";
  music::Artist a;
  a.Name = "逃跑计划";
  zh.Artists = {a};
  app->pl()->PlayQueue({zh}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->title() == QString::fromStdString(zh.Name); }));
  win->resize(1500, 1000);
  QTest::qWait(1200);  // the last song's cover flies out
  style("cassette");
  auto* under = layer<CassetteLayer>("cassetteUnder");
  ASSERT_NE(under, nullptr);
  head = {70, 200, true};
  settle(under);
  QQuickItem* title = find("cassetteTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), QString::fromStdString(zh.Name));
  shoot(win, "retro", name("cassette_zh", "dark"));
  style("vinyl");
  auto* t = layer<TurntableLayer>("turntableLayer");
  ASSERT_NE(t, nullptr);
  settle(t);
  shoot(win, "retro", name("turntable_zh", "dark"));
  i18n::SetLanguage("en");
}

// The captions are shaped for a width and kept until it changes.
TEST_F(RetroView, CaptionsAreShapedAgainOnlyWhenTheWidthChanges) {
  TurntableLayer t;
  t.playhead = [] { return retroPlayhead{}; };
  struct row {
    double width;
    int shapes;
  };
  const std::vector<row> cases = {{440, 1}, {440, 1}, {440, 1}, {300, 2}, {300, 2}, {600, 3}, {440, 4}};
  for (const row& c : cases) {
    t.setSize(QSizeF(c.width, c.width));
    QImage img(int(c.width), int(c.width), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    t.paint(&p);
    EXPECT_EQ(t.captionShapes, c.shapes) << c.width;
  }
}

// Picked at start-up, the art renders on a worker at ready; a view made
// after it is ready takes it without waiting.
struct RetroWarmUp : AppFixture {};

TEST_F(RetroWarmUp, StartedWithVinylTheArtRendersOnAWorkerAndTheViewDoesNotWait) {
  write(data / "settings.json", R"({"playerStyle":"vinyl"})");
  app = std::make_unique<App>(options());
  app->ready();
  ASSERT_EQ(app->settings().playerStyle, "vinyl");
  ASSERT_TRUE(until([] { return kit::turntableReady(); }, 60000));
  EXPECT_NE(kit::turntableMadeOn(), std::this_thread::get_id());
  EXPECT_FALSE(kit::cassetteReady());
  const int waits = kit::retroArtWait().waits;
  TurntableLayer view;
  EXPECT_EQ(kit::retroArtWait().waits, waits);
}

}  // namespace
}  // namespace vozo::app::testing
