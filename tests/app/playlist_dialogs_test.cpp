// The playlist dialogs and hearts as a new user meets them, in the whole
// program over a local library of two sound files: a new playlist named in
// its dialog, renamed and deleted from its More menu with library.json
// following, and hearts on a song row and on the player bar filling the
// liked page.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include "app/core/likes.h"
#include "app/core/playlist_edits.h"
#include "app/core/settings_window.h"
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

class PlaylistDialogsTest : public AppFixture {
 protected:
  void TearDown() override {
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }
  void startOverTwoSongs() {
    const fs::path music = root / "Music";
    for (const char* name : {"Ella - Blue Moon", "Ray - Night Road"}) write(music / (std::string(name) + ".wav"), toneWav());
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1100, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    ASSERT_TRUE(activate(win));
    ASSERT_TRUE(scanLocal(music, 2));
    moon = app->sources()->local()->Search("moon", "tracks", 0)->Tracks[0];
    road = app->sources()->local()->Search("road", "tracks", 0)->Tracks[0];
  }
  QQuickItem* wait(const char* name) {
    QQuickItem* found = nullptr;
    until([&] { return (found = item(win->contentItem(), name)) != nullptr && found->isVisible(); });
    return found;
  }
  // An item of a dialog's panel, once shown.
  QQuickItem* part(const char* panel, const char* name) {
    QQuickItem* found = nullptr;
    until([&] {
      QQuickItem* p = item(win->contentItem(), panel);
      return p != nullptr && (found = item(p, name)) != nullptr && found->isVisible();
    });
    return found;
  }
  void click(QQuickItem* it) {
    const QPoint c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    QTest::mouseMove(win, c);
    QTest::mouseClick(win, Qt::LeftButton, {}, c);
  }
  void type(const std::string& text) {
    for (char c : text) QTest::keyClick(win, c);
  }
  void shot(const std::string& name) {
    QTest::qWait(700);
    testing::shoot(win, "likes", name);
  }
  std::string libraryJson() { return read(app->folders().userDataDir("local") / "library.json"); }
  // The dialog has closed, its leaving spring included.
  bool closed(const char* panel) {
    return until([&] {
      QQuickItem* p = item(win->contentItem(), panel);
      return p == nullptr || !p->isVisible();
    });
  }
  PlaylistEdits& edits() { return *app->playlistEdits(); }
  Library& local() { return *app->sources()->libOf("local"); }
  // Picks an item of the playlist page's More menu.
  // Picks `entry` of the playlist's More menu, once the menu is open.
  void pick(const char* entry) {
    QQuickItem* button = wait("playlist-more");
    ASSERT_NE(button, nullptr);
    click(button);
    // The entries of an earlier opening linger until the script engine
    // frees them: take the one of the menu now open.
    QQuickItem* it = nullptr;
    QObject* menu = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->objectName() == entry && at->isVisible()) {
        auto* m = at->property("menu").value<QObject*>();
        if (m && m->property("opened").toBool()) {
          it = at;
          menu = m;
        }
      }
      for (QQuickItem* c : at->childItems()) walk(c);
    };
    // A click while the menu still opens, on a loaded machine, is lost:
    // click once it is open, and again until it takes the click. Only while
    // it is fully open: once it starts closing, the entry's dialog may
    // already lie under the pointer, and a second click would dismiss it.
    ASSERT_TRUE(until([&] {
      walk(win->contentItem());
      return it != nullptr;
    }));
    ASSERT_TRUE(until([&] {
      if (menu->property("opened").toBool()) click(it);
      return QTest::qWaitFor([&] { return !menu->property("opened").toBool(); }, 1000);
    }));
    ASSERT_TRUE(until([&] { return !menu->property("visible").toBool(); }));
  }
  // Picks `entry` of the More menu until `panel` opens: a click that
  // another window's grab cut closes the menu without choosing.
  void more(const char* entry, const char* panel) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(pick(entry));
      if (QTest::qWaitFor([&] {
            QQuickItem* p = item(win->contentItem(), panel);
            return p && p->isVisible();
          }, 5000))
        return;
    }
    FAIL() << panel << " never opened";
  }

  QQuickWindow* win = nullptr;
  music::Track moon, road;
};

TEST_F(PlaylistDialogsTest, ANewPlaylistIsNamedRenamedAndDeletedAndHeartsFillTheLikedPage) {
  startOverTwoSongs();
  ASSERT_FALSE(HasFatalFailure());
  route r;
  r.page = Page::Playlists;
  r.src = "local";
  app->router().open(r);
  // The tabs settle before the button is pressed.
  wait("new-playlist");
  QTest::qWait(600);

  // The new-playlist button opens the dialog with its field focused;
  // Create waits for a name that is not blank.
  click(wait("new-playlist"));
  QQuickItem* field = part("playlist-name", "name");
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(until([&] { return field->hasActiveFocus(); }));
  QQuickItem* submit = part("playlist-name", "submit");
  EXPECT_FALSE(submit->isEnabled());
  EXPECT_DOUBLE_EQ(submit->opacity(), 0.5);
  type("   ");
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_TRUE(edits().namingOpen());
  EXPECT_TRUE(local().mine.empty());
  // Escape closes the dialog alone.
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_FALSE(edits().namingOpen());
  ASSERT_TRUE(closed("playlist-name"));
  EXPECT_EQ(app->router().shown().page, Page::Playlists);

  click(wait("new-playlist"));
  field = part("playlist-name", "name");
  ASSERT_TRUE(until([&] { return field->hasActiveFocus(); }));
  EXPECT_EQ(field->property("text").toString(), "");
  type("Road Trip");
  EXPECT_TRUE(submit->isEnabled());
  shot("naming_light");
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlist; }))
      << edits().name().toStdString() << " busy " << edits().busy() << " mine " << local().mine.size();
  ASSERT_FALSE(local().mine.empty());
  EXPECT_EQ(local().mine[0].Name, "Road Trip");
  const std::string id = local().mine[0].ID;
  EXPECT_EQ(app->router().shown().id, id);
  ASSERT_TRUE(closed("playlist-name"));
  ASSERT_TRUE(until([&] { return libraryJson().find("Road Trip") != std::string::npos; }));

  // Two songs in it (the song menu would offer this), a heart on a row, a
  // heart on the bar: the liked page lists both.
  edits().addTo(&local(), id, moon);
  ASSERT_TRUE(until([&] { return item(win->contentItem(), "row0") != nullptr; }));
  edits().addTo(&local(), id, road);
  QQuickItem* row = nullptr;
  ASSERT_TRUE(until([&] { return (row = item(win->contentItem(), "row1")) != nullptr && row->isVisible(); }));
  QQuickItem* rowHeart = item(item(win->contentItem(), "row0"), "heart");
  ASSERT_NE(rowHeart, nullptr);
  click(rowHeart);
  ASSERT_TRUE(until([&] { return local().liked[moon.ID]; }));
  click(row);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == road.ID; }));
  QQuickItem* bar = wait("bar-like");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(until([&] { return app->likes()->currentCan(); }));
  // The bar has slid in.
  QTest::qWait(800);
  click(item(bar, "heart"));
  ASSERT_TRUE(until([&] { return local().liked[road.ID]; }));
  route liked;
  liked.page = Page::Liked;
  liked.src = "local";
  app->router().open(liked);
  // The liked page is a canvas of covers: both songs are on it.
  auto onCanvas = [&](const music::Track& t) {
    for (QQuickItem* tile : items(win->contentItem(), "canvas-tile"))
      if (tile->property("name").toString().toStdString() == t.Name && tile->isVisible()) return true;
    return false;
  };
  ASSERT_TRUE(until([&] { return local().likedList.size() == 2 && onCanvas(moon) && onCanvas(road); }));
  shot("liked_page_light");
  // Paused, a drag and then R: the spin lands on a song and plays it.
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  QQuickItem* canvas = wait("canvas");
  ASSERT_NE(canvas, nullptr);
  QPoint p = canvas->mapToScene(QPointF(canvas->width() / 2, canvas->height() / 2)).toPoint();
  QTest::mousePress(win, Qt::LeftButton, {}, p);
  for (int i = 0; i < 8; ++i) QTest::mouseMove(win, p += QPoint(-12, -6));
  QTest::mouseRelease(win, Qt::LeftButton, {}, p);
  ASSERT_TRUE(activate(win));
  QTest::keyClick(win, Qt::Key_R);
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  app->router().back();
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlist; }));

  // Renamed from its More menu.
  more("Rename…", "playlist-name");
  field = part("playlist-name", "name");
  ASSERT_TRUE(until([&] { return field->hasActiveFocus(); }));
  EXPECT_EQ(field->property("text").toString(), "Road Trip");
  QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
  type("Night Drive");
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_FALSE(edits().namingOpen());
  EXPECT_EQ(local().mine[0].Name, "Night Drive");
  ASSERT_TRUE(closed("playlist-name"));
  ASSERT_TRUE(until([&] { return libraryJson().find("Night Drive") != std::string::npos; }));

  // Deleted from its More menu, in the dark theme: back to the playlists.
  kit::Kit::instance()->setDark(true);
  more("Delete Playlist…", "playlist-delete");
  QQuickItem* question = part("playlist-delete", "question");
  ASSERT_NE(question, nullptr);
  EXPECT_NE(question->property("text").toString().indexOf("Night Drive"), -1);
  shot("deleting_dark");
  click(part("playlist-delete", "delete"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlists; }));
  EXPECT_TRUE(local().mine.empty());
  ASSERT_TRUE(until([&] { return libraryJson().find("Night Drive") == std::string::npos; }));
  ASSERT_TRUE(closed("playlist-delete"));
  QTest::qWait(600);

  // The naming dialog in Chinese, dark.
  app->settingsWindow()->setLanguage("zh-CN");
  click(wait("new-playlist"));
  field = part("playlist-name", "name");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(part("playlist-name", "submit")->property("label").toString(), "创建");
  type("Mix");
  shot("naming_zh_dark");
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_FALSE(edits().namingOpen());
}

}  // namespace
}  // namespace vozo::app::testing
