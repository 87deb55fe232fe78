#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>

#include "quick_view.h"

namespace vozo::app::testing {

// The shadow blurred once on the CPU looks as the graphical effects' drop
// shadow of the same look blurred on the GPU: side by side over white, each
// under the same opaque box, no pixel differs by more than 16 levels (the
// steepest row, just under the box, where the effect's taps lie half a pixel off). A
// covered shadow leaves out only what its box hides.
TEST(BoxShadow, LooksAsTheDropShadowOfTheSameLook) {
  struct look {
    const char* name;
    int inset, y, blur;
    int corner;
    bool covered;
  };
  for (const look& c : {look{"resting", 6, 10, 12, 20, false}, look{"lifted", 8, 24, 25, 20, false},
                        look{"front-covered", 8, 18, 21, 20, true}, look{"small", 6, 4, 7, 16, true}}) {
    SCOPED_TRACE(c.name);
    auto view = showQml(QString(R"(
      import Qt5Compat.GraphicalEffects
      Rectangle {
        width: 560; height: 280; color: "white"
        Item {
          x: 40; y: 40; width: 200; height: 200
          Rectangle { id: caster; anchors.fill: parent; anchors.margins: %1; radius: %4; color: "black"; visible: false }
          DropShadow {
            anchors.fill: caster; source: caster; verticalOffset: %2; radius: %3; samples: 33
            cached: true; color: "#80203040"; transparentBorder: true
          }
          Rectangle { anchors.fill: parent; radius: %4; color: "#c04020" }
        }
        Item {
          x: 320; y: 40; width: 200; height: 200
          BoxShadow {
            objectName: "shadow"; anchors.fill: parent; inset: %1; offsetY: %2; blur: %3; corner: %4
            reach: 16; color: "#80203040"; covered: %5
          }
          Rectangle { anchors.fill: parent; radius: %4; color: "#c04020" }
        }
      })")
                            .arg(c.inset)
                            .arg(c.y)
                            .arg(c.blur)
                            .arg(c.corner)
                            .arg(c.covered ? c.corner : -1)
                            .toUtf8(),
                        {560, 280});
    ASSERT_NE(child(*view, "shadow"), nullptr);
    if (view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
      GTEST_SKIP() << "the software renderer runs no shaders";
    // The effect builds its shaders after the first frame.
    const auto widest = [&] {
      const QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
      int most = 0;
      for (int y = 0; y < 280; ++y) {
        for (int x = 0; x < 280; ++x) {
          const QRgb a = shot.pixel(x, y), b = shot.pixel(x + 280, y);
          most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b))});
        }
      }
      return most;
    };
    int most = 255;
    QTest::qWaitFor([&] { return (most = widest()) <= 16; }, 5000);
    EXPECT_LE(most, 16);
    // Below the box there is a shadow to compare.
    EXPECT_LT(qGray(view->grabWindow().pixel(420, 241)), 254);
    shoot(view.get(), "kit", std::string("box-shadow-") + c.name);
  }
}

}  // namespace vozo::app::testing
