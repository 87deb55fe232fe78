#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

#include "app/kit/box_shadow.h"
#include "quick_view.h"

namespace vozo::app::testing {

// The shadow blurred once on the CPU looks as the graphical effects' drop
// shadow of the same look blurred on the GPU: side by side over white, each
// under the same opaque box, no pixel differs by more than 16 levels (the
// steepest row, just under the box, where the effect's taps lie half a pixel off). A
// covered shadow leaves out only what its box hides. The effect also draws
// its black caster under the box, and with a wide blur or a round box that
// darkens the antialiased rim of the box over it (the drawer's border covers
// that rim), so there the rim itself is not compared.
TEST(BoxShadow, LooksAsTheDropShadowOfTheSameLook) {
  struct look {
    const char* name;
    int inset, y, blur;
    int corner;
    bool covered;
    int samples = 33;
    bool rim = true;  // whether the box's rim is compared
  };
  // The drawer's is a wide blur reaching as far as it spreads; the round ones
  // are the artist's picture and the play buttons, each blur reaching as far
  // as the effect's samples did.
  for (const look& c : {look{"resting", 6, 10, 12, 20, false}, look{"lifted", 8, 24, 25, 20, false},
                        look{"front-covered", 8, 18, 21, 20, true}, look{"small", 6, 4, 7, 16, true},
                        look{"drawer", 0, 12, 36, 20, true, 73, false}, look{"hero", 0, 10, 24, 14, false, 49, false},
                        look{"round", 0, 18, 30, 100, false, 61, false}, look{"round-button", 0, 6, 8, 100, false, 17, false}}) {
    SCOPED_TRACE(c.name);
    auto view = showQml(QString(R"(
      import Qt5Compat.GraphicalEffects
      Rectangle {
        width: 560; height: 280; color: "white"
        Item {
          x: 40; y: 40; width: 200; height: 200
          Rectangle { id: caster; anchors.fill: parent; anchors.margins: %1; radius: %4; color: "black"; visible: false }
          DropShadow {
            anchors.fill: caster; source: caster; verticalOffset: %2; radius: %3; samples: %6
            cached: true; color: "#80203040"; transparentBorder: true
          }
          Rectangle { anchors.fill: parent; radius: %4; color: "#c04020" }
        }
        Item {
          x: 320; y: 40; width: 200; height: 200
          BoxShadow {
            objectName: "shadow"; anchors.fill: parent; inset: %1; offsetY: %2; blur: %3; corner: %4
            reach: %7; color: "#80203040"; covered: %5
          }
          Rectangle { anchors.fill: parent; radius: %4; color: "#c04020" }
        }
      })")
                            .arg(c.inset)
                            .arg(c.y)
                            .arg(c.blur)
                            .arg(c.corner)
                            .arg(c.covered ? c.corner : -1)
                            .arg(c.samples)
                            .arg(c.samples / 2)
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
          // How far the pixel's centre lies outside the box, at 40, 40.
          const double qx = std::abs(x + 0.5 - 140) - (100 - c.corner), qy = std::abs(y + 0.5 - 140) - (100 - c.corner);
          const double out = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - c.corner;
          if (!c.rim && std::abs(out) < 1.5) continue;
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

namespace vozo::app::testing {

// A side long enough to fold is drawn from the picture of a shorter box,
// its repeating middle stretched: on screen it is the picture of the whole
// box, pixel for pixel within the rounding of the texture's filtering, at
// every size a box may take (a window-high drawer's shadow among them), and
// with the covered middle left out only where the box hides it.
TEST(BoxShadow, AFoldedShadowIsThePictureOfItsWholeBox) {
  struct look {
    const char* name;
    int w, h, inset, y, blur, reach, corner;
    bool covered;
  };
  for (const look& c : {look{"tall", 120, 500, 6, 10, 12, 16, 20, false}, look{"wide", 520, 90, 8, 24, 25, 16, 20, true},
                        look{"drawer", 560, 700, 0, 12, 36, 36, 20, true}, look{"short", 60, 40, 6, 4, 7, 16, 16, false}}) {
    SCOPED_TRACE(c.name);
    constexpr int X = 60, Y = 50;
    auto view = showQml(QString(R"(
      Rectangle {
        width: 700; height: 820; color: "white"
        BoxShadow {
          objectName: "shadow"; x: %1; y: %2; width: %3; height: %4; inset: %5; offsetY: %6; blur: %7
          reach: %8; corner: %9; color: "#80203040"; covered: %10
        }
      })")
                            .arg(X)
                            .arg(Y)
                            .arg(c.w)
                            .arg(c.h)
                            .arg(c.inset)
                            .arg(c.y)
                            .arg(c.blur)
                            .arg(c.reach)
                            .arg(c.corner)
                            .arg(c.covered ? c.corner : -1)
                            .toUtf8(),
                        {700, 820});
    ASSERT_NE(child(*view, "shadow"), nullptr);
    if (view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
      GTEST_SKIP() << "the software renderer runs no shaders";
    const int bw = c.w - 2 * c.inset, bh = c.h - 2 * c.inset;
    QImage want(700, 820, QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::white);
    {
      QPainter paint(&want);
      paint.drawImage(X + c.inset - c.reach, Y + c.inset + c.y - c.reach,
                      kit::BoxShadow::picture(bw, bh, c.corner, c.blur, c.reach, QColor("#80203040")));
    }
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
      return qGray(shot.pixel(X + c.w / 2, Y + c.h + c.y - c.inset)) < 250;
    }, 3000));
    // What a covering box surely hides, a pixel in from its corners' cut,
    // by the pixels' centres.
    const double m = c.corner * (1 - M_SQRT1_2) + 1;
    int most = 0, hidden = 0;
    for (int y = 0; y < 820; ++y) {
      for (int x = 0; x < 700; ++x) {
        const double px = x - X + 0.5, py = y - Y + 0.5;
        const bool under = px > m && px < c.w - m && py > m && py < c.h - m;
        const QRgb a = shot.pixel(x, y), b = want.pixel(x, y);
        if (c.covered && under) {
          hidden = std::max(hidden, 255 - qGray(a));
          continue;
        }
        most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
      }
    }
    EXPECT_LE(most, 2);
    if (c.covered) EXPECT_LE(hidden, 2) << "the covered middle is not drawn";
    shoot(view.get(), "kit", std::string("box-shadow-folded-") + c.name);
  }
}

}  // namespace vozo::app::testing
