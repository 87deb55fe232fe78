/*
 * Runs the whole application with a tray that the test declares present or absent, and checks what
 * that means for the window. With a tray, closing the window hides it and the menu brings it back
 * or quits; without one, closing quits. Quitting happens later on the event loop, so tests wait
 * for it rather than reading it straight after the action.
 */
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "app/core/shell.h"
#include "app/core/tray.h"

namespace vozo::app::testing {

namespace {

class TrayTest : public AppFixture {
 protected:
  App& startWithTray(bool available) {
    app = std::make_unique<App>(options());
    // Set before ready, so that the start already sees the chosen answer instead of the desktop's
    // own.
    app->shell()->tray().setAvailable([available] { return available; });
    app->ready();
    return *app;
  }
};

}  // namespace

TEST_F(TrayTest, ASecondApplyChangesNothing) {
  QGuiApplication::setApplicationDisplayName("Vozo Music");
  startWithTray(true);
  QSystemTrayIcon* tray = app->shell()->tray().icon();
  ASSERT_NE(tray, nullptr);
  QMenu* menu = tray->contextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(tray->toolTip(), "Vozo Music");
  EXPECT_EQ(tray->icon().actualSize(QSize(64, 64)), QSize(64, 64));
  EXPECT_TRUE(tray->icon().pixmap(64, 64).hasAlphaChannel());
  QStringList entries;
  for (QAction* a : menu->actions()) entries << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(entries, (QStringList{"Open Vozo Music", "-", "Play/Pause", "Next", "Previous", "Like/Unlike", "-",
                                  "Settings…", "-", "Quit Vozo Music"}));

  app->shell()->tray().apply();
  // The same pointers as before: applying again must not build a second icon or menu.
  EXPECT_EQ(app->shell()->tray().icon(), tray);
  EXPECT_EQ(app->shell()->tray().icon()->contextMenu(), menu);
}

TEST_F(TrayTest, WithATrayClosingHidesAndOpenBringsTheWindowBack) {
  startWithTray(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  app->win()->close();
  QTest::qWait(50);
  EXPECT_FALSE(app->win()->isVisible());
  EXPECT_FALSE(app->quitting());
  // "Open" in the tray's menu.
  app->shell()->tray().icon()->contextMenu()->actions().front()->trigger();
  EXPECT_TRUE(app->win()->isVisible());
  // "Quit" waits for the main loop, then quits the usual way.
  app->shell()->tray().icon()->contextMenu()->actions().back()->trigger();
  // Still false right after the trigger, because the quit has merely been queued.
  EXPECT_FALSE(app->quitting());
  EXPECT_TRUE(until([&] { return app->quitting(); }));
  EXPECT_TRUE(fs::exists(data / "settings.json"));
}

TEST_F(TrayTest, WithoutATrayClosingTheWindowQuits) {
  // Starts before the app does, since the tray's message is logged during the start.
  captureLog();
  startWithTray(false);
  EXPECT_EQ(app->shell()->tray().icon(), nullptr);
  EXPECT_NE(log().find("tray: "), std::string::npos) << log();
  app->shell()->tray().refresh();
  EXPECT_EQ(app->shell()->tray().icon(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  app->win()->close();
  EXPECT_TRUE(until([&] { return app->quitting(); }));
}

}  // namespace vozo::app::testing
