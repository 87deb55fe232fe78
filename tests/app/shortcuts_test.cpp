#include <QQmlComponent>
#include <QQmlEngine>
#include <QDateTime>
#include <QSignalSpy>
#include <QWheelEvent>

#include "app/kit/kit.h"
#include "app/core/shell.h"
#include "root_view_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/peek.h"
#include "app/views/main/playback_clock.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/player/volume.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

class ShortcutsTest : public RootViewTest {
 protected:
  void SetUp() override {
    RootViewTest::SetUp();
    // Window shortcuts need the window to have the focus.
    ASSERT_TRUE(activate(win));
  }
  std::string shownId() { return app->router().shown().id; }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(win, k, mods); }
  void mouse(Qt::MouseButton b) { QTest::mouseClick(win, b, Qt::NoModifier, QPoint(400, 300)); }
  // Sends one press of Space, its auto-repeats, then the release.
  void holdSpace(int repeats) {
    QTest::simulateEvent(win, true, Qt::Key_Space, Qt::NoModifier, " ", false);
    for (int i = 0; i < repeats; ++i) QTest::simulateEvent(win, true, Qt::Key_Space, Qt::NoModifier, " ", true);
    QTest::simulateEvent(win, false, Qt::Key_Space, Qt::NoModifier, " ", false);
  }
  // Waits for the player to settle, then tells whether it plays.
  bool playingAfterSettling() {
    QTest::qWait(300);
    app->syncPlayer();
    return app->ps()->playing();
  }
};

TEST_F(ShortcutsTest, KeysAndMouseButtonsWalkHistory) {
  openArtist("a1");
  openArtist("a2");
  openArtist("a3");
  struct Step {
    std::function<void()> act;
    const char* id;
  };
  const std::vector<Step> steps{
      {[&] { key(Qt::Key_Left, Qt::AltModifier); }, "a2"},
      {[&] { key(Qt::Key_BracketLeft, Qt::ControlModifier); }, "a1"},
      {[&] { mouse(Qt::BackButton); }, ""},
      {[&] { key(Qt::Key_Right, Qt::AltModifier); }, "a1"},
      {[&] { key(Qt::Key_BracketRight, Qt::ControlModifier); }, "a2"},
      {[&] { mouse(Qt::ForwardButton); }, "a3"},
      {[&] { key(Qt::Key_Back); }, "a2"},
      {[&] { key(Qt::Key_Forward); }, "a3"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].act();
    EXPECT_EQ(shownId(), steps[i].id);
  }
  // A left click is the page's, not history's, and the wheel still scrolls
  // the page beneath the buttons' catcher.
  mouse(Qt::LeftButton);
  EXPECT_EQ(shownId(), "a3");
  ASSERT_NE(page(), nullptr);
  QQuickItem* scroll = find("pageScroll");
  const QPointF at(400, 300);
  QWheelEvent wheel(at, win->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  wheel.setTimestamp(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()));
  QCoreApplication::sendEvent(win, &wheel);
  EXPECT_TRUE(until([&] { return scroll->property("contentY").toDouble() > 0; }));
}

TEST_F(ShortcutsTest, EscapeClosesWhatOpenedLastThenGoesBack) {
  // Home with nothing open: nothing happens.
  key(Qt::Key_Escape);
  EXPECT_EQ(app->router().shown().page, Page::Home);
  EXPECT_TRUE(app->router().history().empty());

  openArtist("a1");
  // Peek over now playing: the peek goes first.
  app->nowPlaying()->setOpen(true);
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  key(Qt::Key_Escape);
  EXPECT_FALSE(app->peek()->isOpen());
  EXPECT_TRUE(app->nowPlaying()->isOpen());
  key(Qt::Key_Escape);
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_EQ(shownId(), "a1");

  // Now playing over the peek: now playing goes first.
  app->peek()->openPeek("fake", "artist", "p1", "", "");
  app->nowPlaying()->setOpen(true);
  key(Qt::Key_Escape);
  EXPECT_FALSE(app->nowPlaying()->isOpen());
  EXPECT_TRUE(app->peek()->isOpen());
  key(Qt::Key_Escape);
  EXPECT_FALSE(app->peek()->isOpen());
  EXPECT_EQ(shownId(), "a1");

  // Another overlay covers the page: Escape is left to it.
  app->shell()->setSearchOpen(true);
  key(Qt::Key_Escape);
  EXPECT_EQ(shownId(), "a1");
  app->shell()->setSearchOpen(false);
  PlayerViews::of(*app)->setVolumeOpen(true);
  key(Qt::Key_Escape);
  EXPECT_EQ(shownId(), "a1");
  PlayerViews::of(*app)->setVolumeOpen(false);

  // Then back from the page to home.
  key(Qt::Key_Escape);
  EXPECT_EQ(app->router().shown().page, Page::Home);
  EXPECT_EQ(app->router().forwardList().size(), 1u);

  // A page shown without history steps to home.
  ASSERT_TRUE(app->router().history().empty());
  route r;
  r.page = Page::Artist;
  r.src = "fake";
  r.id = "a9";
  app->router().show(r);
  key(Qt::Key_Escape);
  EXPECT_EQ(app->router().shown().page, Page::Home);
  ASSERT_EQ(app->router().history().size(), 1u);
  EXPECT_EQ(app->router().history()[0].id, "a9");
}

TEST_F(ShortcutsTest, SpaceTogglesOncePerPressAndIsTypedIntoAField) {
  ASSERT_TRUE(loadTrack());
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));

  holdSpace(1);
  EXPECT_FALSE(playingAfterSettling());
  holdSpace(0);
  EXPECT_TRUE(playingAfterSettling());
  // With a modifier, or while the search dialog is open, Space leaves playback.
  key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(playingAfterSettling());
  app->shell()->setSearchOpen(true);
  key(Qt::Key_Space);
  EXPECT_TRUE(playingAfterSettling());
  app->shell()->setSearchOpen(false);

  // A field with the focus takes Space and "/" as text.
  QQuickItem* rootView = find("rootView");
  ASSERT_NE(rootView, nullptr);
  QQmlComponent field(qmlEngine(rootView));
  field.setData("import QtQuick.Controls\nTextField { width: 200 }", QUrl());
  std::unique_ptr<QObject> made(field.create(qmlContext(rootView)));
  auto* input = qobject_cast<QQuickItem*>(made.get());
  ASSERT_NE(input, nullptr) << field.errorString().toStdString();
  input->setParentItem(rootView);
  input->forceActiveFocus();
  ASSERT_TRUE(input->hasActiveFocus());
  key(Qt::Key_A);
  key(Qt::Key_Space);
  key(Qt::Key_Slash);
  EXPECT_EQ(input->property("text").toString(), "a /");
  EXPECT_TRUE(playingAfterSettling());

  // Once the field lets go, Space toggles again.
  made.reset();
  key(Qt::Key_Space);
  EXPECT_FALSE(playingAfterSettling());
}

TEST_F(ShortcutsTest, CtrlWithADigitPicksANowPlayingTab) {
  // The now-playing view installs its own tabs when it is made; made first,
  // these stand-ins replace them.
  NpViews::of(*app);
  std::vector<int> chosen;
  app->nowPlaying()->setTabs([] { return std::vector<int>{3, 5}; });
  app->nowPlaying()->setPaneChooser([&](int pane) { chosen.push_back(pane); });
  // Closed, or open without a track: the digits do nothing.
  key(Qt::Key_1, Qt::ControlModifier);
  app->nowPlaying()->setOpen(true);
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(chosen.empty());

  ASSERT_TRUE(loadTrack());
  key(Qt::Key_2, Qt::ControlModifier);
  key(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  key(Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(chosen, (std::vector<int>{5, 3}));
}

// The same keys as the X server delivers them to the focused main window,
// with the now-playing view's own tabs: the top row with Ctrl, the keypad
// with Ctrl and the keypad modifier.
TEST_F(ShortcutsTest, CtrlWithADigitFromTheWindowSystemPicksTheViewsOwnTabs) {
  ASSERT_TRUE(loadTrack());
  app->nowPlaying()->setOpen(true);
  ASSERT_TRUE(until([&] { return QGuiApplication::focusWindow() == win; }));
  struct press {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int pane;  // lyrics 0, stage 2, up next 1, wall 6
  };
  const press presses[] = {
      {Qt::Key_2, Qt::ControlModifier, 2},
      {Qt::Key_3, Qt::ControlModifier, 1},
      {Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, 6},
      {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, 0},
      {Qt::Key_5, Qt::ControlModifier, 0},  // no fifth tab
  };
  for (const press& p : presses) {
    SCOPED_TRACE(p.key - Qt::Key_0);
    QTest::keyClick(QGuiApplication::focusWindow(), p.key, p.mods);
    EXPECT_EQ(app->nowPlaying()->pane(), p.pane);
  }
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_3, Qt::ControlModifier);
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    QTest::qWait(300);
    shoot(win, std::string("np-ctrl-3-up-next-") + (dark ? "dark" : "light"));
  }
  kit::Kit::instance()->setDark(false);
}

TEST_F(ShortcutsTest, ViewsClockFollowsPlayback) {
  auto* clock = win->findChild<PlaybackClock*>();
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(clock->running());
  ASSERT_TRUE(loadTrack());
  ASSERT_TRUE(until([&] { return clock->running() && clock->pending().isActive(); }));
  // A tick writes the position the player has reached.
  ASSERT_TRUE(until([&] { return app->ps()->posMs() >= 1000; }, 3000));
  app->togglePlay();
  ASSERT_TRUE(until([&] { return !clock->running(); }));
  EXPECT_FALSE(clock->pending().isActive());
}

// The clock over a fake player.
TEST(PlaybackClockTest, TicksJustAfterEachWholeSecondWhilePlaying) {
  PlaybackClock clock;
  std::chrono::nanoseconds pos = 12400ms;
  bool playing = true;
  std::vector<std::chrono::nanoseconds> written;
  clock.position = [&] { return pos; };
  clock.playing = [&] { return playing; };
  clock.write = [&](std::chrono::nanoseconds p) { written.push_back(p); };

  clock.setRunning(true);
  ASSERT_TRUE(clock.pending().isActive());
  EXPECT_EQ(clock.pending().interval(), 610);
  EXPECT_TRUE(clock.pending().isSingleShot());

  pos = 13010ms;
  clock.tick();
  EXPECT_EQ(written, std::vector<std::chrono::nanoseconds>{13010ms});
  EXPECT_EQ(clock.pending().interval(), 1000);

  // A seek shifts the following ticks.
  pos = 20999ms;
  clock.tick();
  EXPECT_EQ(clock.pending().interval(), 11);

  // Pausing stops it, and nothing is written until it runs again.
  clock.setRunning(false);
  EXPECT_FALSE(clock.pending().isActive());
  clock.setRunning(true);
  EXPECT_TRUE(clock.pending().isActive());

  // The player stopped between ticks: the tick writes, then the clock rests.
  playing = false;
  clock.tick();
  EXPECT_EQ(written.size(), 3u);
  EXPECT_FALSE(clock.pending().isActive());
}

TEST(PlaybackClockTest, DelayTable) {
  struct Case {
    std::chrono::nanoseconds pos;
    int ms;
  };
  for (const Case c : {Case{0ns, 1010}, Case{12400ms, 610}, Case{999ms, 11}, Case{1s, 1010}, Case{2995ms, 15},
                       Case{12400400us, 610}, Case{-5ms, 1010}}) {
    EXPECT_EQ(PlaybackClock::delayAfter(c.pos).count(), c.ms) << c.pos.count();
  }
}

}  // namespace
}  // namespace vozo::app::testing
