#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/frame_clock.h"
#include "app/core/player_state.h"
#include "app/kit/motion_value.h"
#include "app/kit/kit.h"
#include "app/kit/tables.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "app/views/player/bar.h"
#include "app/views/player/mini_cover.h"
#include "app/views/player/volume.h"
#include "app/views/player/wave.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

// The bar in the real main window, over songs of ten minutes of tone.
class PlayerBarWindow : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    App::options o = toneOptions(600);
    app = std::make_unique<App>(o);
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  }
  void TearDown() override {
    PlayerViews::of(*app)->setVolumeOpen(false);
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  bool showing(const char* name) {
    QQuickItem* i = find(name);
    return i && i->isVisible() && i->opacity() > 0.99;
  }
  void play() {
    music::Track t;
    t.ID = "t1";
    t.Source = "local";
    t.Name = "A Song of Some Length";
    t.Album.Name = "The Album";
    t.Duration = 600'000;
    app->pl()->PlayQueue({t}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->playing() && !app->ps()->loading(); }));
  }
  void shot(const std::string& name) {
    QTest::qWait(150);
    const fs::path dir = fs::path(VOZO_SHOTS_DIR) / "player";
    fs::create_directories(dir);
    win->grabWindow().save(QString::fromStdString((dir / (name + (kit::Kit::instance()->dark() ? "-dark" : "-light") + ".png")).string()));
  }
  QQuickWindow* win = nullptr;
};

TEST_F(PlayerBarWindow, ShowsExpandedWhilePlayingCollapsesHidesAndComesBack) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) {
      TearDown();
      SetUp();
    }
    kit::Kit::instance()->setDark(dark);
    // Nothing plays on the local source: the idle pill offers a folder.
    ASSERT_TRUE(until([&] { return showing("bottom-add"); }));
    EXPECT_FALSE(find("playbar-surface") && find("playbar-surface")->isVisible());
    shot("bar-add-pill");
    // The title-bar menu follows a theme switched while the window is open.
    QQuickItem* label = find("menuLabel0");
    ASSERT_NE(label, nullptr);
    const kit::lightDark text = kit::packageTables().colors.menuText;
    EXPECT_EQ(label->property("color").value<QColor>(), dark ? text.dark : text.light);

    play();
    ASSERT_TRUE(until([&] { return showing("playbar-dock") && showing("playbar-content"); }));
    EXPECT_TRUE(until([&] { return !find("idle-add-layer")->isVisible(); }));
    QQuickItem* surface = find("playbar-surface");
    // 1180 − 128 on the local source, held at the widest of 900.
    ASSERT_TRUE(until([&] { return std::abs(surface->width() - 900) < 0.5; }))
        << surface->width() << " in " << win->width();
    shot("bar-expanded-playing");

    // The pill under the pointer stays inside the strip, even at its end.
    // The pointer is told to the strip directly: in a shared X server
    // another test's window may take the hover away.
    QQuickItem* strip = find("bar-scrub");
    QQuickItem* row = find("playbar-scrubber");
    ASSERT_TRUE(strip && row);
    row->setProperty("stripWidth", strip->width());
    row->setProperty("pointerX", strip->width() - 1);
    row->setProperty("fraction", (strip->width() - 1) / strip->width());
    row->setProperty("hovering", true);
    QQuickItem* pill = find("playbar-preview-pill");
    ASSERT_TRUE(until([&] { return pill->isVisible() && pill->opacity() > 0.99; }));
    // Once the strip's width has settled, the pill's 44 px sit inside it.
    const auto inside = [&] {
      row->setProperty("stripWidth", strip->width());
      row->setProperty("pointerX", strip->width() - 1);
      const QRectF pillBox = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
      const QRectF stripBox = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
      return pillBox.left() >= stripBox.left() - 0.5 && pillBox.left() + 44 <= stripBox.right() + 0.5 &&
             pillBox.left() + 44 >= stripBox.right() - 1.5;
    };
    EXPECT_TRUE(until(inside));
    shot("bar-preview-pill");
    row->setProperty("hovering", false);
    row->setProperty("fraction", -1);

    // Collapse: the volume popover closes with it.
    PlayerViews::of(*app)->setVolumeOpen(true);
    QQuickItem* collapse = find("playbar-collapse");
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, collapse->mapToScene(QPointF(15, 15)).toPoint());
    ASSERT_TRUE(until([&] { return !app->shell()->barExpanded(); }));
    EXPECT_FALSE(PlayerViews::of(*app)->volumeOpen());
    ASSERT_TRUE(until([&] { return std::abs(surface->width() - 328) < 0.5 && showing("playbar-compact"); }));
    shot("bar-compact");
    app->shell()->setBarExpanded(true);

    // Paused and let go: the bar hides; the reveal zone brings the
    // chevrons and the aurora.
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
    PlayerViews::of(*app)->setPlaybarVisible(false);
    ASSERT_TRUE(until([&] { return !find("playbar-dock")->isVisible(); }));
    QQuickItem* zone = find("playbar-reveal-zone");
    ASSERT_NE(zone, nullptr);
    // The zone's hover, told directly for the same reason as the strip's.
    auto* state = find("playerBar")->findChild<PlayerBarState*>("barState");
    ASSERT_NE(state, nullptr);
    state->setRevealHover(true);
    ASSERT_TRUE(until([&] { return showing("playbar-peek-chevrons") && showing("playbar-aurora-mist"); }));
    shot("bar-hidden-chevrons-aurora");
    QQuickItem* chevrons = find("playbar-peek-chevrons");
    QTest::mouseClick(win, Qt::LeftButton, {}, chevrons->mapToScene(QPointF(28, 18)).toPoint());
    ASSERT_TRUE(until([&] { return showing("playbar-dock"); }));

    // Mid-rise, held still: the neck bridges the edge and the bar.
    for (const auto& [name, v] : std::vector<std::pair<const char*, double>>{{"barRise", 0.55}, {"barGrow", 0.2},
                                                                             {"barContent", 0}}) {
      auto* a = qobject_cast<kit::MotionValue*>(find(name));
      ASSERT_NE(a, nullptr) << name;
      a->jumpTo(v);
    }
    ASSERT_TRUE(until([&] { return find("playbar-liquid-neck")->isVisible(); }));
    shot("bar-mid-rise-neck");
    for (const char* name : {"barRise", "barGrow", "barContent"}) qobject_cast<kit::MotionValue*>(find(name))->jumpTo(1);

    // The track info opens now playing.
    QQuickItem* info = find("info");
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, info->mapToScene(QPointF(22, 22)).toPoint());
    EXPECT_TRUE(until([&] { return app->nowPlaying()->isOpen(); }));
    app->nowPlaying()->setOpen(false);
  }
}

// Opened while a song plays, once the bar has slid in, the volume popover
// stands above its button and wholly inside the window, light and dark.
TEST_F(PlayerBarWindow, VolumePopoverOpensAboveItsButtonInsideTheWindow) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    play();
    auto* rise = qobject_cast<kit::MotionValue*>(find("barRise"));
    ASSERT_NE(rise, nullptr);
    ASSERT_TRUE(until([&] { return showing("playbar-content") && rise->atRest() && rise->value().toDouble() == 1; }));
    QQuickItem* button = find("volume-button");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_TRUE(until([&] { return PlayerViews::of(*app)->volumeOpen() && showing("volume-glass"); }));
    QQuickItem* glass = find("volume-glass");
    const QRectF box = glass->mapRectToScene(QRectF(0, 0, glass->width(), glass->height()));
    const QRectF at = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    EXPECT_TRUE(QRectF(0, 0, win->width(), win->height()).contains(box)) << box.y() << " + " << box.height();
    EXPECT_LE(box.bottom(), at.top());
    shot("volume-popover");
    PlayerViews::of(*app)->setVolumeOpen(false);
  }
}

// The turning cover and the strip's play head repaint together on the one
// frame clock; the window draws no frame for them between its ticks, only
// for the clock's turning over each second.
TEST_F(PlayerBarWindow, TheBarsMotionsShareOneClock) {
  play();
  ASSERT_TRUE(until([&] { return showing("playbar-dock") && showing("playbar-content"); }));
  auto* cover = item<MiniCoverItem>(win->contentItem(), "mini-cover");
  auto* wave = item<WaveItem>(win->contentItem(), "wavePaint");
  ASSERT_TRUE(cover && wave);
  FrameClock& clock = FrameClock::of(*app);
  ASSERT_TRUE(until([&] { return clock.waits(cover) && clock.waits(wave); }));
  // The bar's entrance settles first.
  ASSERT_TRUE(until([&] {
    for (const char* name : {"barRise", "barGrow", "barContent", "barExpand"}) {
      auto* a = item<kit::MotionValue>(win->contentItem(), name);
      if (!a || !a->atRest()) return false;
    }
    return true;
  }));

  int frames = 0;
  const ScopedConnection swaps(QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] { frames++; }));
  const int ticks = clock.ticks, covers = cover->paints;
  const auto from = app->pl()->Position();
  ASSERT_TRUE(until([&] { return clock.ticks >= ticks + 12; }, 20000));
  const int ran = clock.ticks - ticks;
  const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(app->pl()->Position() - from).count()) + 1;
  // Besides the ticks and the clock's second, a few frames of the window's
  // own (a late picture, the page settling, swaps a loaded machine made
  // late) may fall in the stretch; motions on clocks of their own would
  // draw about twice as many as the ticks.
  EXPECT_LE(frames, ran + seconds + 5);
  EXPECT_LE(cover->paints - covers, ran + seconds + 1);
  EXPECT_GE(cover->paints - covers, ran - 2);  // it turned at the ticks
}

// A language chosen while the window stays built reaches the texts it
// already shows, not only those of views built afterwards.
TEST_F(PlayerBarWindow, ALanguageChosenLaterReachesTheBuiltBarsTexts) {
  std::function<QQuickItem*(QQuickItem*, const QString&)> text = [&](QQuickItem* at, const QString& t) -> QQuickItem* {
    if (at->isVisible() && at->property("text").toString() == t) return at;
    for (QQuickItem* c : at->childItems())
      if (QQuickItem* found = text(c, t)) return found;
    return nullptr;
  };
  QQuickItem* add = nullptr;
  ASSERT_TRUE(until([&] { return (add = text(win->contentItem(), "Add")) != nullptr; }));
  app->settingsWindow()->setLanguage("zh-CN");
  const QString zh = QString::fromStdString(i18n::T("Add"));
  EXPECT_NE(zh, "Add");
  EXPECT_TRUE(until([&] { return add->property("text").toString() == zh; }, 5000));
  app->settingsWindow()->setLanguage("en");
  EXPECT_TRUE(until([&] { return add->property("text").toString() == "Add"; }, 5000));
}

}  // namespace vozo::app::testing
