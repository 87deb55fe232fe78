#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

void shoot(QQuickWindow* win, const std::string& name) { testing::shoot(win, "main", name); }

class RootViewTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions());
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    now = std::chrono::steady_clock::now();
    app->clock = [this] { return now; };
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"playlist", "playlists"});
    lib = app->addSource(src);
    // A tall page, standing in for the real pages.
    const fs::path page = root / "Tall.qml";
    write(page, "import QtQuick\nRectangle { objectName: \"tall\"; implicitHeight: 3000; color: \"#c7d2fe\" }\n");
    app->registerPage(5, QUrl::fromLocalFile(QString::fromStdString(page.string())));
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  void openArtist(const std::string& id) {
    route r;
    r.page = 5;
    r.src = "fake";
    r.id = id;
    app->open(r);
  }
  QQuickItem* page() {
    QQuickItem* tall = nullptr;
    until([&] { return (tall = find("tall")) != nullptr; });
    return tall;
  }

  QQuickWindow* win = nullptr;
  std::chrono::steady_clock::time_point now;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(RootViewTest, NewRouteScrollsToTopAndTheNowPlayingRoundTripKeepsTheScroll) {
  openArtist("a1");
  QQuickItem* first = page();
  ASSERT_NE(first, nullptr);
  QQuickItem* scroll = find("pageScroll");
  ASSERT_NE(scroll, nullptr);
  scroll->setProperty("contentY", 600);
  EXPECT_TRUE(app->underBottom());

  // Another page of the same kind still builds the page afresh.
  openArtist("a2");
  QQuickItem* second = page();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(find("pageScroll")->property("contentY").toDouble(), 0);

  scroll = find("pageScroll");
  scroll->setProperty("contentY", 400);
  music::Track t;
  t.ID = "s1";
  t.Source = "fake";
  t.Name = "Song";
  app->pl()->PlayTrack({t}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->property("hasTrack").toBool(); }));
  app->setNowPlaying(true);
  QQuickItem* rootView = find("rootView");
  ASSERT_NE(rootView, nullptr);
  rootView->setProperty("npT", 1.0);
  ASSERT_TRUE(until([&] { return find("main") == nullptr; }));

  app->setNowPlaying(false);
  ASSERT_TRUE(until([&] { return find("main") != nullptr; }));
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(find("pageScroll")->property("contentY").toDouble(), 400);
}

TEST_F(RootViewTest, ReactivationFreshensAndBuildingDoesNot) {
  music::Playlist p;
  p.ID = "p";
  p.Name = "P";
  src->playlist("p", p);
  route r;
  r.page = 2;
  r.src = "fake";
  r.id = "p";
  app->open(r);
  ASSERT_TRUE(until([&] { return lib->playlists.count("p") > 0; }));
  const int mine = src->count("Playlists");

  // The window was active when built, or never was: nothing runs yet.
  now += 31s;
  app->windowActive(win->isActive());
  EXPECT_EQ(src->count("Playlist:p"), 1);
  app->windowActive(false);
  EXPECT_EQ(src->count("Playlist:p"), 1);
  app->windowActive(true);
  ASSERT_TRUE(until([&] { return src->count("Playlist:p") == 2 && src->count("Playlists") == mine + 1; }));
}

TEST_F(RootViewTest, ToastShowsEveryTimeItIsGiven) {
  QQuickItem* host = find("toastHost");
  ASSERT_NE(host, nullptr);
  app->setToast("Added to Liked Songs");
  EXPECT_EQ(host->property("text").toString(), "Added to Liked Songs");
  QTest::qWait(300);
  shoot(win, "toast");

  // Once it is gone, the same text shows again; an empty text shows nothing.
  host->setProperty("lifetimeMs", 100);
  app->setToast("Saved");
  ASSERT_TRUE(until([&] { return host->property("text").toString().isEmpty() && app->toast().empty(); }));
  app->setToast("");
  EXPECT_TRUE(host->property("text").toString().isEmpty());
  app->setToast("Saved");
  EXPECT_EQ(host->property("text").toString(), "Saved");
}

TEST_F(RootViewTest, PeekLooksBehindTheDrawerAndComesBack) {
  QQuickItem* main = find("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->opacity(), 1);
  app->setPeekOpen(true);
  ASSERT_TRUE(until([&] { return main->property("look").toDouble() == 1; }, 2000));
  EXPECT_NEAR(main->opacity(), 0.72, 1e-3);
  EXPECT_NEAR(main->scale(), 0.965, 1e-3);
  EXPECT_NEAR(main->property("radius").toDouble(), 16, 1e-3);
  EXPECT_TRUE(main->clip());
  shoot(win, "peek");
  app->setPeekOpen(false);
  QTest::qWait(100);
  EXPECT_GT(main->opacity(), 0.72);
  EXPECT_LT(main->opacity(), 1);
  ASSERT_TRUE(until([&] { return main->opacity() == 1; }, 2000));
  EXPECT_EQ(main->scale(), 1);
}

}  // namespace
}  // namespace vozo::app::testing
