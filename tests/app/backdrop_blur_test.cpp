#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>

#include "quick_view.h"

namespace vozo::app::testing {

// The widest step between neighbouring rows of a column, in grey levels.
int roughness(const QImage& img, int x, int top, int bottom) {
  int most = 0;
  for (int y = top + 1; y < bottom; y++)
    most = std::max(most, std::abs(qGray(img.pixel(x, y)) - qGray(img.pixel(x, y - 1))));
  return most;
}

// Black and white stripes two pixels high, with the frost over their top
// and a wash-free view of them below: stripes that are the whole picture, and
// black lines alone on a layer over a white window, which the frost blurs
// over its fill.
TEST(BackdropBlur, FrostsWhatLiesBeneathOnTheWindowsRenderer) {
  struct frostCase {
    const char* name;
    const char* under;  // the layer's own background
    const char* fill;
  };
  for (const frostCase& c : {frostCase{"stripes", "white", "transparent"}, frostCase{"lines-on-clear", "transparent", "white"}}) {
    SCOPED_TRACE(c.name);
    auto view = showQml(QString(R"(
      Item {
        width: 400; height: 240
        Rectangle { anchors.fill: parent; color: "white" }
        Item {
          id: under
          anchors.fill: parent
          Column {
            Repeater {
              model: 60
              Rectangle { width: 400; height: 4; color: "%1"; Rectangle { width: 400; height: 2; color: "black" } }
            }
          }
        }
        BackdropBlur { objectName: "frost"; width: 400; height: 80; source: under; radius: 20; fill: "%2" }
      })").arg(c.under, c.fill).toUtf8(), {400, 240});
    ASSERT_NE(child(*view, "frost"), nullptr);
    if (view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
      GTEST_SKIP() << "the software renderer runs no shaders";
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      shot = view->grabWindow();
      return roughness(shot, 200, 20, 60) < 60;
    }, 3000)) << "rows under the frost still differ by " << roughness(shot, 200, 20, 60);
    EXPECT_GT(roughness(shot, 200, 120, 200), 200);  // the stripes themselves
    shoot(view.get(), "kit", std::string("backdrop-blur-") + c.name);
  }
}

}  // namespace vozo::app::testing
