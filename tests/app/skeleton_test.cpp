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
  EXPECT_EQ(kit::boneWidth(12), kit::boneWidth(0));
  // The page set: darker resting bone and lighter band on light, both white
  // on dark; the now-playing set is the same on both.
  EXPECT_EQ(kit::pageShimmer(false).base, QColor(0, 0, 0, 15));
  EXPECT_EQ(kit::pageShimmer(false).sheen, QColor(0, 0, 0, 6));
  EXPECT_EQ(kit::pageShimmer(true).base, QColor(255, 255, 255, 18));
  EXPECT_EQ(kit::pageShimmer(true).sheen, QColor(255, 255, 255, 33));
  EXPECT_EQ(kit::npShimmer().base, QColor(255, 255, 255, 26));
  EXPECT_EQ(kit::npShimmer().sheen, QColor(255, 255, 255, 51));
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
                                     "; color: Kit.pal.bg; TrackSkeleton { anchors.fill: parent; topOffset: 88 }\n"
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
  {
    // A skeleton out of sight (a tab not shown) asks for no frames, and
    // sweeps again once shown.
    auto view = testing::showQml("Item { Item { objectName: 'box'\n"
                                 "  Bone { objectName: 'b'; width: 100; height: 10 } } }",
                                 {200, 50});
    QQuickItem* bone = testing::child(*view, "b");
    ASSERT_TRUE(AppFixture::until([&] { return bone->property("animating").toBool(); }, 5000));
    testing::child(*view, "box")->setVisible(false);
    EXPECT_TRUE(AppFixture::until([&] { return !bone->property("animating").toBool(); }, 2000));
    // Hiding it is itself one last frame, which a slow machine draws late.
    QTest::qWait(200);
    int frames = 0;
    testing::ScopedConnection counting(
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; }));
    QTest::qWait(500);
    // A running sweep draws a frame every 16 to 33 ms, some 15 to 30 here;
    // another program's window passing over this one on the shared display
    // may still make it draw one or two.
    EXPECT_LE(frames, 2);
    testing::child(*view, "box")->setVisible(true);
    EXPECT_TRUE(AppFixture::until([&] { return frames > 3; }, 5000));
  }
  kit::Kit::instance()->setReduceMotion(true);
  auto view = testing::showQml("Bone { objectName: 'b'; width: 100; height: 10 }", {200, 50});
  QTest::qWait(50);
  EXPECT_FALSE(view->rootObject()->property("animating").toBool());
  kit::Kit::instance()->setReduceMotion(false);
}

TEST_F(Skeleton, TwoWindowsShowTheBandAtOnePhase) {
  start();
  using namespace std::chrono;
  // Half way through the sweep the band's centre is in the middle of a
  // 400-pixel window: (260 + 400) × 0.5 − 130 = 200.
  const auto stopped = system_clock::time_point(milliseconds(1600 * 1000 + 550));
  kit::shimmerClock = [stopped] { return stopped; };
  const QByteArray scene = "Rectangle { width: 400; height: 60; color: 'white'\n"
                           "  Bone { x: 0; y: 10; width: 400; height: 40 } }";
  auto one = testing::showQml(scene, {400, 60});
  auto two = testing::showQml(scene, {400, 60});
  QTest::qWait(50);
  QImage a = one->grabWindow(), b = two->grabWindow();
  kit::shimmerClock = [] { return system_clock::now(); };
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a, b);
  const double scale = a.width() / 400.0;
  auto grey = [&](int x) { return qGray(a.pixel(int(x * scale), int(30 * scale))); };
  EXPECT_GT(grey(200), grey(20));
  EXPECT_EQ(grey(20), grey(380));
}

// Every layout of the family, built in a real window and photographed in
// both themes, with what tells each apart.
TEST_F(Skeleton, Layouts) {
  start();
  struct layout {
    const char* name;
    QByteArray qml;
    QSize size;
    std::vector<const char*> present, absent;
  };
  std::vector<layout> layouts = {
      {"home_hero", "HomeSkeleton { objectName: 's'; width: 860 }", {900, 900}, {"pairedColumn1", "card4"}, {"card5"}},
      {"home_plain", "HomeSkeleton { objectName: 's'; width: 860; hero: false }", {900, 520}, {"card9"}, {}},
      {"market", "PluginMarketSkeleton { objectName: 's'; width: 860; count: 4 }", {900, 520}, {"marketCard3"},
       {"marketCard4"}},
      {"peek_album", "PeekSkeleton { objectName: 's'; width: 420 }", {440, 560}, {"peekRow5"}, {"peekRow6"}},
      {"peek_artist", "PeekSkeleton { objectName: 's'; width: 420; round: true }", {440, 560}, {"peekFollow"}, {}},
      {"playlist_header", "PlaylistHeaderSkeleton { objectName: 's'; width: 860 }", {900, 260}, {}, {}},
      {"comments", "CommentSkeleton { objectName: 's'; width: 500; count: 4 }", {520, 420}, {"comment3"}, {"comment4"}},
      {"lyrics", "LyricsSkeleton { objectName: 's'; width: 600 }", {620, 480}, {"lyricLine6"}, {"lyricLine7"}},
      {"stage", "StageSkeleton { objectName: 's'; width: 600; size: 48 }", {620, 200}, {}, {}},
      {"track_playlist", "TrackSkeleton { objectName: 's'; anchors.fill: parent; topOffset: 88; header: Component { PlaylistHeaderSkeleton {} } }",
       {1000, 700}, {"boneRow0"}, {}},
  };
  QDir().mkpath(VOZO_SHOTS_DIR "/kit");
  for (bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    for (const layout& l : layouts) {
      auto view = testing::showQml("Rectangle { color: Kit.pal.bg; anchors.fill: parent\n"
                                   "  Item { anchors.fill: parent; anchors.margins: 20; " + l.qml + " } }",
                                   l.size);
      view->rootObject()->setSize(QSizeF(l.size));
      QTest::qWait(30);
      ASSERT_NE(testing::child(*view, "s"), nullptr) << l.name;
      for (const char* name : l.present) EXPECT_TRUE(testing::child(*view, name) && testing::child(*view, name)->isVisible()) << l.name << " " << name;
      for (const char* name : l.absent) {
        QQuickItem* found = testing::child(*view, name);
        EXPECT_TRUE(found == nullptr || !found->isVisible()) << l.name << " " << name;
      }
      if (std::string(l.name) == "home_plain") {
        EXPECT_FALSE(testing::child(*view, "pairedColumn0")->isVisible());
      }
      if (std::string(l.name) == "comments") {
        // The third of every three comments has one line of text.
        for (int i = 0; i < 4; ++i) {
          int lines = 0;
          std::function<void(QQuickItem*)> count = [&](QQuickItem* it) {
            for (QQuickItem* c : it->childItems()) {
              if (c->objectName() == "textLine" && c->isVisible()) ++lines;
              count(c);
            }
          };
          count(testing::child(*view, ("comment" + std::to_string(i)).c_str()));
          EXPECT_EQ(lines, i % 3 == 2 ? 1 : 2) << i;
        }
      }
      view->grabWindow().save(QString(VOZO_SHOTS_DIR "/kit/skeleton_") + l.name + (dark ? "_dark" : "_light") + ".png");
    }
  }
  kit::Kit::instance()->setDark(false);
}

}  // namespace
}  // namespace vozo::app
