#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/core/menus.h"
#include "app/core/now_playing.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app/views/main/header_views.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

void shoot(QQuickWindow* win, const std::string& name) {
  const fs::path dir = fs::path(VOZO_SHOTS_DIR) / "main";
  fs::create_directories(dir);
  win->grabWindow().save(QString::fromStdString((dir / (name + ".png")).string()));
}

route at(Page page, const std::string& id = {}, const std::string& src = "fake") {
  route r;
  r.page = page;
  r.id = id;
  r.src = src;
  return r;
}

class HeaderViewTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // A plug-in that names itself in Chinese only.
    write(data / "plugins" / "cool" / "plugin.json", R"({"id":"vozo-cool_music","name":"好听的音乐"})");
    write(data / "plugins" / "cool" / "index.js", "export const x = 1;");
    app = std::make_unique<App>(toneOptions());
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"playlists", "liked", "browse", "search", "playlist"});
    music::NavItem home;
    home.Builtin = "home";
    music::NavItem charts;
    charts.Page = "top";
    charts.Title = "Charts";
    charts.Icon = "chart";
    music::NavItem liked;
    liked.Builtin = "liked";
    src->navigation({home, charts, liked});
    music::Playlist p;
    p.ID = "p1";
    p.Name = "Road Trip";
    src->playlist("p1", p);
    lib = app->sources()->add(src);
    // Pages of sharp stripes, so that a blur shows.
    const fs::path page = root / "Stripes.qml";
    write(page,
          "import QtQuick\n"
          "Column {\n"
          "  objectName: \"stripes\"\n"
          "  Repeater {\n"
          "    model: 600\n"
          "    Rectangle {\n"
          "      required property int index\n"
          "      width: 2000; height: 5\n"
          "      color: index % 2 ? \"#1e1b4b\" : (index % 40 < 20 ? \"#fde68a\" : \"#a5f3fc\")\n"
          "    }\n"
          "  }\n"
          "}\n");
    for (Page kind : {Page::Home, Page::Playlist, Page::Artist, Page::Liked, Page::Browse}) app->router().registerPage(kind, QUrl::fromLocalFile(QString::fromStdString(page.string())));
    app->router().open(at(Page::Home));
  }
  void TearDown() override {
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    src->releaseAll();
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* wait(const char* name) {
    QQuickItem* found = nullptr;
    until([&] { return (found = find(name)) != nullptr && found->isVisible(); });
    return found;
  }
  void click(QQuickItem* it) {
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  void appearance(const std::string& mode) {
    app->editSettings().appearance = mode;
    app->applyAppearance();
    QTest::qWait(150);
  }
  // The labels of the navigation buttons shown, and which of them is active.
  std::vector<std::string> buttons(std::string* active = nullptr) {
    std::vector<std::string> out;
    QQuickItem* row = find("navButtons");
    if (!row) return out;
    for (QQuickItem* b : row->childItems()) {
      if (!b->property("label").isValid()) continue;
      out.push_back(b->property("label").toString().toStdString());
      if (active && b->property("active").toBool()) *active += out.back() + ";";
    }
    return out;
  }
  HeaderViews* header() { return HeaderViews::of(*app); }

  QQuickWindow* win = nullptr;
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(HeaderViewTest, HomeHeaderFloatsOverTheScrolledPageWithABlurredBackdrop) {
  ASSERT_NE(wait("categoryHeader"), nullptr);
  EXPECT_EQ(find("detail-window-controls"), nullptr);
  std::string active;
  EXPECT_EQ(buttons(&active), (std::vector<std::string>{"Home", "Charts", "Liked Songs", "Playlists"}));
  EXPECT_EQ(active, "Home;");
  EXPECT_TRUE(find("search-trigger")->isVisible());
  EXPECT_EQ(find("headerSubtitle")->property("text").toString(), "Fake fake");
  // The title and its subtitle have room; neither is cut.
  EXPECT_EQ(find("titleBlock")->width(), find("titleBlock")->implicitWidth());
  EXPECT_EQ(find("headerTitle")->property("text").toString(), "Vozo Music");
  // The drag strip is as high as the window's title bar.
  EXPECT_EQ(find("title-drag")->height(), 36);

  // The backdrop pictures the page layer, which does not hold the header.
  QQuickItem* picture = find("backdropPicture");
  QQuickItem* pageLayer = find("pageScroll");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->property("sourceItem").value<QQuickItem*>(), pageLayer);
  EXPECT_FALSE(pageLayer->isAncestorOf(find("floating-header")));

  ASSERT_NE(wait("stripes"), nullptr);
  pageLayer->setProperty("contentY", 317);
  // Without the wash over it, the blur alone: under the header the stripes
  // run into one another, further down they stay sharp.
  QQuickItem* wash = find("headerWash");
  wash->setVisible(false);
  QTest::qWait(200);
  const QImage shot = win->grabWindow();
  auto contrast = [&](int y) {
    int most = 0;
    for (int dy = 0; dy < 10; ++dy) {
      most = std::max(most, std::abs(qGray(shot.pixel(700, y)) - qGray(shot.pixel(700, y + dy))));
    }
    return most;
  };
  EXPECT_LT(contrast(20), 60);
  EXPECT_GT(contrast(300), 150);
  wash->setVisible(true);
  QTest::qWait(100);
  shoot(win, "header-home-light");

  // A click on a button opens its page and makes it the active one.
  click(find("Charts"));
  ASSERT_TRUE(until([&] { return app->router().shown() == at(Page::Browse, "top"); }));
  app->router().open(at(Page::Home));
  ASSERT_NE(wait("categoryHeader"), nullptr);
  click(find("Liked Songs"));
  ASSERT_TRUE(until([&] { return app->router().shown() == at(Page::Liked); }));
  app->router().back();
  ASSERT_NE(wait("categoryHeader"), nullptr);

  appearance("dark");
  find("pageScroll")->setProperty("contentY", 317);
  QTest::qWait(200);
  shoot(win, "header-home-dark");

  // In Chinese the table's labels are translated; the source's own are not.
  app->settingsWindow()->setLanguage("zh-CN");
  QTest::qWait(200);
  EXPECT_EQ(buttons(), (std::vector<std::string>{"首页", "Charts", "我喜欢的音乐", "歌单"}));
  EXPECT_EQ(find("search-trigger")->property("label").toString(), "搜索");
  // The menus and a button's tooltip show the Chinese in its own font.
  app->shell()->menus()->rebuild();
  QQuickItem* liked = find("我喜欢的音乐");
  ASSERT_NE(liked, nullptr);
  QTest::mouseMove(win, liked->mapToScene(QPointF(15, 15)).toPoint());
  QTest::qWait(1000);
  shoot(win, "header-home-dark-zh");
}

TEST_F(HeaderViewTest, CloseStripTakesTheCollectionLookOnlyOnCollectionPages) {
  app->router().open(at(Page::Playlist, "p1"));
  QQuickItem* strip = wait("detail-window-controls");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(until([&] { return find("categoryHeader") == nullptr; }));
  EXPECT_EQ(strip->height(), 48);
  QQuickItem* close = find("detail-close");
  ASSERT_NE(close, nullptr);
  QQuickItem* face = item(close, "face");
  // Right of the button: the strip's padding alone, as the window keeps no
  // room for buttons of its own there.
  EXPECT_EQ(close->mapToScene(QPointF(close->width(), 0)).x(), win->width() - 12);
  EXPECT_EQ(close->mapToScene(QPointF(0, 0)).y(), 12);
  EXPECT_EQ(face->property("color").value<QColor>(), QColor("#b8ffffff"));
  EXPECT_EQ(face->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("#1409090b"));
  EXPECT_EQ(close->property("color").value<QColor>(), QColor("#27272a"));
  QTest::qWait(150);
  shoot(win, "close-playlist-light");
  appearance("dark");
  EXPECT_EQ(face->property("color").value<QColor>(), QColor("#ad242428"));
  shoot(win, "close-playlist-dark");

  // Another page: the same strip, not built again, in the sidebar's look.
  QPointer<QQuickItem> kept = strip;
  app->router().open(at(Page::Artist, "a1"));
  QTest::qWait(100);
  EXPECT_EQ(find("detail-window-controls"), kept.data());
  EXPECT_EQ(face->property("color").value<QColor>(), kit::Kit::instance()->pal()->sidebar());
  shoot(win, "close-artist-dark");
  appearance("light");
  EXPECT_EQ(face->property("color").value<QColor>(), kit::Kit::instance()->pal()->sidebar());
  shoot(win, "close-artist-light");

  // Close goes back to the nearest category page: home here.
  click(close);
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Home; }));
  EXPECT_NE(wait("categoryHeader"), nullptr);
  EXPECT_TRUE(until([&] { return find("detail-window-controls") == nullptr; }));
}

TEST_F(HeaderViewTest, ActiveButtonsFollowTheRouteAndTheNowPlayingView) {
  ASSERT_NE(wait("categoryHeader"), nullptr);
  std::string active;
  buttons(&active);
  EXPECT_EQ(active, "Home;");
  app->nowPlaying()->setOpen(true);
  active.clear();
  buttons(&active);
  EXPECT_EQ(active, "");
  app->nowPlaying()->setOpen(false);
  active.clear();
  buttons(&active);
  EXPECT_EQ(active, "Home;");

  // The Plug-ins button opens the installed tab and is active there.
  click(find("nav-plugins"));
  ASSERT_TRUE(until([&] { return app->router().shown() == at(Page::Plugins); }));
  EXPECT_TRUE(find("nav-plugins") == nullptr || find("nav-plugins")->property("active").toBool());
  EXPECT_FALSE(header()->actives().value(0).toBool());
}

TEST_F(HeaderViewTest, TheSourceDecidesTheButtonsAndTheName) {
  ASSERT_NE(wait("categoryHeader"), nullptr);
  // A source without search loses the Search button; the order stays.
  auto plain = std::make_shared<FakeSource>("plain");
  app->sources()->add(plain);
  app->router().open(at(Page::Home, {}, "plain"));
  ASSERT_TRUE(until([&] { return header()->subtitle() == "Fake plain"; }));
  EXPECT_FALSE(find("search-trigger")->isVisible());
  EXPECT_EQ(buttons(), std::vector<std::string>{"Home"});
  QQuickItem* actions = find("actionButtons");
  std::vector<std::string> order;
  for (QQuickItem* c : actions->childItems()) order.push_back(c->objectName().toStdString());
  EXPECT_EQ(order, (std::vector<std::string>{"search-trigger", "nav-plugins", "settings-trigger", "accountSlot"}));

  // A plug-in named only in Chinese shows its id made readable.
  app->router().open(at(Page::Home, {}, "vozo-cool_music"));
  ASSERT_TRUE(until([&] { return header()->subtitle() == "Cool Music"; }));
  EXPECT_EQ(find("headerSubtitle")->property("text").toString(), "Cool Music");

  // The local library with an empty catalog: its name alone.
  app->router().open(at(Page::Home, {}, "local"));
  ASSERT_TRUE(until([&] { return header()->subtitle() == "Local Music"; }));
  plain->releaseAll();
}

}  // namespace
}  // namespace vozo::app::testing
