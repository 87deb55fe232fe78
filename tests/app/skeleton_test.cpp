// Loading placeholders: the shared sweep, the track-list layout and when
// bones ask for frames.
#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "app/kit/kit.h"
#include "app/kit/shimmer.h"
#include "quick_view.h"

namespace vozo::app {
namespace {

TEST(Shimmer, PhaseAndWidths) {
  using namespace std::chrono;
  system_clock::time_point t{milliseconds(1600 * 1000 + 250)};
  EXPECT_EQ(kit::shimmerPhase(t), milliseconds(250));
  EXPECT_EQ(kit::shimmerPhase(t + milliseconds(1600)), milliseconds(250));
  EXPECT_EQ(kit::boneWidth(0), 62);
  EXPECT_EQ(kit::boneWidth(11), 73);
  EXPECT_EQ(kit::boneWidth(13), 44);
}

class Skeleton : public testing::AppFixture {};

TEST_F(Skeleton, RowsAlbumColumnAndFrames) {
  start();
  struct {
    int w, h, rows;
    bool album;
    const char* shot;
  } cases[] = {{950, 400, 8, true, "skeleton_950x400.png"}, {948, 600, 11, false, "skeleton_948x600.png"}};
  for (auto c : cases) {
    auto view = testing::showQml("Rectangle { width: " + QByteArray::number(c.w) + "; height: " +
                                     QByteArray::number(c.h) +
                                     "; color: Kit.pal.bg; TrackSkeleton { anchors.fill: parent }\n"
                                     "  Bone { objectName: 'flat'; width: 0; height: 10 } }",
                                 {c.w, c.h});
    QTest::qWait(50);
    EXPECT_NE(testing::child(*view, ("boneRow" + std::to_string(c.rows - 1)).c_str()), nullptr) << c.h;
    EXPECT_EQ(testing::child(*view, ("boneRow" + std::to_string(c.rows)).c_str()), nullptr) << c.h;
    EXPECT_EQ(testing::child(*view, "albumBones")->isVisible(), c.album) << c.w;
    EXPECT_FALSE(testing::child(*view, "flat")->property("animating").toBool());
    QDir().mkpath(VOZO_SHOTS_DIR "/kit");
    view->grabWindow().save(QString(VOZO_SHOTS_DIR "/kit/") + c.shot);
  }
  kit::Kit::instance()->setReduceMotion(true);
  auto view = testing::showQml("Bone { objectName: 'b'; width: 100; height: 10 }", {200, 50});
  QTest::qWait(50);
  EXPECT_FALSE(view->rootObject()->property("animating").toBool());
  kit::Kit::instance()->setReduceMotion(false);
}

}  // namespace
}  // namespace vozo::app
