#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "quick_view.h"

namespace vozo::app::testing {

// How far a point lies outside a rounded box of that size at the origin.
double outside(double x, double y, double w, double h, double r) {
  const double qx = std::abs(x - w / 2) - (w / 2 - r), qy = std::abs(y - h / 2) - (h / 2 - r);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// The nine-piece shadow and the drop shadow it stands for, each around the
// same rounded box over white, apart: every pixel of the shadows past the
// box, corners and stretched edges alike, within a few grey levels of the
// other. A small box, whose slices overlap, is drawn whole and fades out.
TEST(BoxShadow, LooksAsTheDropShadowItStandsFor) {
  struct shadowCase {
    const char* name;
    int w, h, corner, blur, y;
  };
  for (const shadowCase& c : {shadowCase{"drawer", 220, 300, 20, 36, 12}, shadowCase{"small", 60, 40, 10, 16, 6}}) {
    SCOPED_TRACE(c.name);
    auto view = showQml(QString(R"(
      import Qt5Compat.GraphicalEffects
      Rectangle {
        width: 800; height: 460
        color: "white"
        Item {
          x: 100; y: 60; width: %1; height: %2
          Rectangle { id: caster; anchors.fill: parent; radius: %3; color: "black"; visible: false }
          DropShadow {
            anchors.fill: caster; source: caster; verticalOffset: %5
            radius: %4; samples: %4 * 2 + 1; cached: true; color: "#80203040"
          }
        }
        BoxShadow {
          objectName: "shadow"
          x: 500; y: 60; width: %1; height: %2
          corner: %3; blur: %4; yOffset: %5; color: "#80203040"
        }
      })").arg(c.w).arg(c.h).arg(c.corner).arg(c.blur).arg(c.y).toUtf8(), {800, 460});
    ASSERT_NE(child(*view, "shadow"), nullptr);
    if (view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
      GTEST_SKIP() << "the software renderer runs no shaders";
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      shot = view->grabWindow();
      return qGray(shot.pixel(100 + c.w / 2, 60 + c.h / 2)) < 200;
    }, 3000));
    int worst = 0, darkest = 255;
    for (int y = 60 - c.blur; y < 60 + c.h + c.blur + c.y; ++y) {
      for (int x = 100 - c.blur; x < 100 + c.w + c.blur; ++x) {
        // The drop shadow also draws its box; their edges differ.
        if (outside(x - 100 + 0.5, y - 60 + 0.5, c.w, c.h, c.corner) < 1.5) continue;
        const QRgb a = shot.pixel(x, y), b = shot.pixel(x + 400, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
        darkest = std::min(darkest, qGray(b));
      }
    }
    EXPECT_LE(worst, 6);
    EXPECT_LT(darkest, 180);  // there is a shadow at all
    // Nothing past its reach.
    EXPECT_EQ(shot.pixel(500 - c.blur - 2, 60 + c.h / 2), qRgb(255, 255, 255));
    shoot(view.get(), "kit", std::string("box-shadow-") + c.name);
  }
}

}  // namespace vozo::app::testing
