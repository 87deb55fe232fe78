// Freed memory goes back to the system in a pause after drawing, never while
// the window keeps drawing, and not again until it has drawn again.
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/idle_trim.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

TEST(IdleTrim, TrimsOnceInEachPauseAfterDrawing) {
  QQuickWindow win;
  win.resize(200, 120);
  win.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
  int trims = 0;
  new IdleTrim(&win, 600ms, [&trims] { trims++; });

  // A window that keeps drawing is never trimmed.
  QTimer drawing;
  QObject::connect(&drawing, &QTimer::timeout, &win, &QQuickWindow::update);
  drawing.start(20);
  QTest::qWait(1500);
  EXPECT_EQ(trims, 0);

  // The pause after it is, once.
  drawing.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, 30000));
  QTest::qWait(1200);
  EXPECT_EQ(trims, 1);

  // A frame makes the next pause count again.
  win.update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 2; }, 30000));
}

}  // namespace
}  // namespace vozo::app::testing
