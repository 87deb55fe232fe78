// The song menu as a new user meets it, in the whole program over a local
// library of two tagged sound files: a secondary click on a song row opens
// it at the pointer, a song goes into a playlist from its submenu, and now
// playing's More button opens it from the keyboard and goes to the album.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "player/player.h"
#include "quick_view.h"
#include "tagged_wav.h"

namespace vozo::app::testing {
namespace {

class SongMenuWindowTest : public AppFixture {
 protected:
  void TearDown() override {
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }
  void startOverTwoSongs() {
    const fs::path music = root / "Music";
    write(music / "moon.wav", taggedWav("Blue Moon", "Ella", "Night Songs", "1"));
    write(music / "road.wav", taggedWav("Night Road", "Ray", "Night Songs", "2"));
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1100, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    ASSERT_TRUE(activate(win));
    ASSERT_TRUE(scanLocal(music, 2));
    moon = app->sources()->local()->Search("moon", "tracks", 0)->Tracks[0];
  }
  Library& local() { return *app->sources()->libOf("local"); }
  QQuickItem* wait(const char* name, QQuickItem* under = nullptr) {
    QQuickItem* found = nullptr;
    until([&] { return (found = item(under ? under : win->contentItem(), name)) != nullptr && found->isVisible(); });
    return found;
  }
  static QPoint centre(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
  void click(QQuickItem* it, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseMove(win, centre(it));
    QTest::mouseClick(win, button, {}, centre(it));
  }
  static bool opened(QObject* menu) { return menu != nullptr && menu->property("opened").toBool(); }
  static bool closed(QObject* menu) {
    return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000);
  }
  // Chooses an entry of an open menu: a click while it still opens is lost
  // on a loaded machine, so again until the menu takes it and closes.
  void choose(QObject* menu, const char* entry) {
    QQuickItem* it = wait(entry);
    ASSERT_NE(it, nullptr) << entry;
    ASSERT_TRUE(until([&] { return opened(menu); }));
    ASSERT_TRUE(until([&] {
      click(it);
      return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000);
    }));
  }
  void shot(const std::string& name) {
    QTest::qWait(400);
    testing::shoot(win, "songmenu", name);
  }
  // Opens a row's menu by a secondary click at that point of the row, and
  // the Add to Playlist submenu by the pointer resting on it.
  QObject* openRowMenu(QQuickItem* row, QPointF at) {
    const QPoint p = row->mapToScene(at).toPoint();
    QTest::mouseMove(win, p);
    QTest::mouseClick(win, Qt::RightButton, {}, p);
    QObject* menu = nullptr;
    until([&] { return opened(menu = item<QQuickItem>(row, "songMenuArea")->property("menu").value<QObject*>()); });
    return menu;
  }
  QObject* openSubmenu() {
    QQuickItem* entry = wait(i18n::T("Add to Playlist").c_str());
    if (entry == nullptr) return nullptr;
    QObject* sub = entry->property("subMenu").value<QObject*>();
    until([&] {
      QTest::mouseMove(win, centre(entry));
      return QTest::qWaitFor([&] { return opened(sub); }, 1000);
    });
    return sub;
  }

  QQuickWindow* win = nullptr;
  music::Track moon;
};

TEST_F(SongMenuWindowTest, ARowsMenuOpensAtThePointerAndAddsToAPlaylist) {
  startOverTwoSongs();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app->sources()->local()->CreatePlaylist("Road Trip"));
  app->pageLoads()->loadMine(&local());
  ASSERT_TRUE(until([&] { return local().mine.size() == 1 && local().mineRunning == 0; }));
  const std::string playlist = local().mine[0].ID;

  route album;
  album.page = Page::Album;
  album.src = "local";
  album.id = moon.Album.ID;
  app->router().open(album);
  QQuickItem* row = wait("row0");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(wait("row1"));
  QTest::qWait(500);

  // At the pointer: the menu's corner is where the secondary click was.
  const QPointF at(140, 20);
  QObject* menu = openRowMenu(row, at);
  ASSERT_TRUE(opened(menu));
  EXPECT_NEAR(menu->property("x").toDouble(), at.x(), 1);
  EXPECT_NEAR(menu->property("y").toDouble(), at.y(), 1);
  EXPECT_FALSE(app->ps()->hasTrack()) << "a secondary click plays nothing";
  ASSERT_TRUE(wait("Copy Title and Artists"));
  shot("row_menu_light");
  QObject* sub = openSubmenu();
  ASSERT_TRUE(opened(sub));
  shot("submenu_light");
  choose(sub, "Road Trip");
  EXPECT_TRUE(closed(menu));
  ASSERT_TRUE(until([&] { return app->shell()->toastText() == "Added to the playlist"; }));
  ASSERT_TRUE(until([&] {
    auto p = app->sources()->local()->Playlist(playlist);
    return p && p->Tracks.size() == 1 && p->Tracks[0].ID == moon.ID;
  }));

  // The same menus in the dark theme, and in Chinese.
  kit::Kit::instance()->setDark(true);
  menu = openRowMenu(row, at);
  ASSERT_TRUE(opened(menu));
  ASSERT_TRUE(opened(openSubmenu()));
  shot("submenu_dark");
  QTest::keyClick(win, Qt::Key_Escape);
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(closed(menu));
  i18n::SetLanguage("zh-CN");
  menu = openRowMenu(row, at);
  ASSERT_TRUE(opened(menu));
  ASSERT_TRUE(wait(i18n::T("Copy Title").c_str()));
  ASSERT_TRUE(opened(openSubmenu()));
  shot("submenu_dark_zh");
}

TEST_F(SongMenuWindowTest, NowPlayingsMoreOpensFromTheKeyboardAndGoesToTheAlbum) {
  startOverTwoSongs();
  ASSERT_FALSE(HasFatalFailure());
  app->pl()->PlayTrack({moon}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  app->nowPlaying()->setOpen(true);
  QQuickItem* more = wait("np-menu");
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
  QTest::qWait(300);

  // From the keyboard: the button holds the focus, Return opens the menu
  // below it.
  QObject* menu = more->property("menu").value<QObject*>();
  ASSERT_NE(menu, nullptr);
  more->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(until([&] { return more->hasActiveFocus(); }));
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return opened(menu); }));
  EXPECT_NEAR(menu->property("y").toDouble(), more->height(), 1);
  ASSERT_TRUE(wait("Copy Title and Artists"));
  EXPECT_EQ(item(win->contentItem(), "Remove from Playlist"), nullptr);
  shot("np_menu");
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(closed(menu));
  EXPECT_TRUE(app->nowPlaying()->isOpen()) << "Escape closed the menu alone";

  // A click opens it too; going to the album closes now playing.
  click(more);
  choose(menu, "Go to Album: Night Songs");
  EXPECT_TRUE(until([&] { return !app->nowPlaying()->isOpen(); }));
  EXPECT_EQ(app->router().shown().page, Page::Album);
  EXPECT_EQ(app->router().shown().id, moon.Album.ID);
  ASSERT_TRUE(wait("row1"));
}

}  // namespace
}  // namespace vozo::app::testing
