// The playlists page: its tabs and new-playlist button, the tab it opens
// on, the cards' extra menus, the carousel keys, and how it looks.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "root_view_fixture.h"
#include "app/core/playlist_edits.h"
#include "app/core/playlists.h"
#include "app/kit/carousel_motion.h"
#include "app/kit/motion_value.h"
#include "app/views/playlists/playlists_view.h"

namespace vozo::app::testing {
namespace {

// Only playlists of others carry an owner's name. The ID doubles as the object name by which the
// tests find the card.
music::Playlist playlist(const std::string& id, bool mine, bool fixed = false) {
  music::Playlist p;
  p.ID = id;
  p.Name = "List " + id;
  p.Mine = mine;
  p.Fixed = fixed;
  p.TrackCount = 12;
  p.Owner = mine ? "" : "Someone";
  return p;
}

// An entry without text is a separator and is written as "|", so its place can be checked along
// with the texts.
std::vector<std::string> texts(const std::vector<extraItem>& items) {
  std::vector<std::string> out;
  for (const extraItem& e : items) out.push_back(e.text.empty() ? "|" : e.text);
  return out;
}

TEST(PlaylistsRules, ExtraMenuByTabCapsAndFixed) {
  struct row {
    const char* name;
    std::set<std::string> caps;
    int tab;
    bool fixed;
    std::vector<std::string> items;
  };
  // Tab 0 is mine and tab 1 saved. Each looks only at its own capabilities: savePlaylist adds
  // nothing on mine, and rename and delete add nothing on saved.
  const std::vector<row> table = {
      {"saved, can save", {"savePlaylist"}, 1, false, {"Remove from Saved"}},
      {"saved, cannot save", {"renamePlaylist", "deletePlaylist"}, 1, false, {}},
      {"mine, rename and delete", {"renamePlaylist", "deletePlaylist"}, 0, false, {"Rename…", "|", "Delete Playlist…"}},
      {"mine, rename only", {"renamePlaylist"}, 0, false, {"Rename…"}},
      {"mine, delete only", {"deletePlaylist"}, 0, false, {"Delete Playlist…"}},
      {"mine, fixed", {"renamePlaylist", "deletePlaylist"}, 0, true, {}},
      {"mine, no menu", {"savePlaylist"}, 0, false, {}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    Library lib(std::make_shared<vozo::testing::FakeSource>("f", r.caps));
    // The playlist is marked as mine exactly when the tab is, as the page would list it.
    EXPECT_EQ(texts(extraMenuOf(lib, playlist("p", r.tab == 0, r.fixed), r.tab)), r.items);
  }
}

TEST(PlaylistsRules, FrontWrapsAnyPositionAndKeyNamesWhatTheBodyShows) {
  // Each case is index, count and expected front. Negative indexes wrap from the end: -4 over 3
  // gives 2, where the plain C++ remainder would be -1. A count of 0 gives 0, as there is nothing
  // to divide by.
  const int cases[][3] = {{0, 3, 0}, {1, 3, 1}, {3, 3, 0}, {-1, 3, 2}, {-4, 3, 2}, {7, 5, 2}, {-6, 5, 4}, {5, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(kit::frontOfIndex(c[0], c[1]), c[2]) << c[0] << " over " << c[1];

  Library lib(std::make_shared<vozo::testing::FakeSource>("f", std::set<std::string>{"deletePlaylist"}));
  // Deleting is the only capability, so playlists on mine get a menu and saved ones don't.
  const playlistsKey k = playlistsKeyOf(&lib, 0);
  EXPECT_TRUE(k.hasMineMenu);
  EXPECT_FALSE(k.hasSavedMenu);
  EXPECT_EQ(playlistsKeyOf(&lib, 0), k);
  EXPECT_NE(playlistsKeyOf(&lib, 1), k);
  // The lists' contents stay the same; the raised revision alone has to make the key differ.
  lib.bumpMine();
  EXPECT_NE(playlistsKeyOf(&lib, 0), k);
  // Without a library the key is the default one, so the page can ask for it before a source is
  // there.
  EXPECT_EQ(playlistsKeyOf(nullptr, 0), playlistsKey{});
}

// Drives the real page in a window. Each test calls enter() with its own capabilities and lists,
// then looks items up by object name and acts on them with mouse and keys.
class PlaylistsPageTest : public RootViewTest {
 protected:
  // Nothing starts here, because the capabilities differ from test to test and have to be known
  // when the app starts.
  void SetUp() override {}
  // Puts the light look back, as the test that switches to dark would otherwise leave it for
  // whatever runs next. The checks for null cover a test that ended before the app or the source
  // was made.
  void TearDown() override {
    if (app) {
      app->editSettings().appearance = "light";
      app->applyAppearance();
    }
    if (src) src->releaseAll();
    AppFixture::TearDown();
  }
  // A source with those capabilities and playlists, started on its home,
  // then its playlists page.
  void enter(std::set<std::string> caps, std::vector<music::Playlist> lists) {
    // The page needs this capability whatever else a test asks for, so callers leave it out.
    caps.insert("playlists");
    start(std::move(caps));
    src->playlists(std::move(lists));
    route home;
    home.src = "fake";
    app->router().open(home);
    // The lists have to be in before the page opens, because the tab it starts on depends on which
    // of them hold anything.
    ASSERT_TRUE(until([&] { return lib->mineRev() > 0; }));
    route r;
    r.page = Page::Playlists;
    r.src = "fake";
    app->router().open(r);
    ASSERT_TRUE(until([&] { return view() != nullptr; }));
    QTest::qWait(50);
  }
  // Null while the page isn't built, so tests can wait for it to come and go.
  PlaylistsView* view() {
    QQuickItem* page = find("playlistsPage");
    return page ? page->findChild<PlaylistsView*>() : nullptr;
  }
  // Finds what the page's loader currently holds. The pointer changes with each rebuild and is
  // null while nothing is loaded, so callers fetch it again instead of keeping it.
  QQuickItem* body() {
    QQuickItem* b = find("playlists-body");
    if (!b) return nullptr;
    for (QQuickItem* c : b->childItems()) {
      // Matched by the start of the class name, since a type declared in QML may carry a generated
      // suffix after it.
      if (QString(c->metaObject()->className()).startsWith("QQuickLoader")) return c->property("item").value<QQuickItem*>();
    }
    return nullptr;
  }
  // The carousel's motion, while the page shows one.
  kit::CarouselMotion* motion() {
    // A compact body has no carousel, so null here also tells the two layouts apart.
    QQuickItem* b = body();
    return b ? b->findChild<kit::CarouselMotion*>() : nullptr;
  }
  // Taken in scene coordinates, so items with different parents can be compared with each other
  // and with the window.
  double centreX(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, 0)).x(); }
  bool shown(const char* name) {
    // An item that exists but is hidden, itself or through a parent, counts as not shown.
    QQuickItem* it = find(name);
    return it && it->isVisible();
  }
  // The texts of the menu the card's More button opens.
  QStringList moreMenu(const std::string& id) {
    QQuickItem* card = find(id.c_str());
    EXPECT_NE(card, nullptr);
    // The expectation above only records the failure, so this return keeps the null card from
    // being used.
    if (!card) return {};
    QQuickItem* more = item(card, "more");
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, more->mapToScene(QPointF(11, 11)).toPoint());
    QObject* menu = more->property("menu").value<QObject*>();
    // The items are read once the menu reports itself open.
    until([&] { return menu->property("opened").toBool(); });
    QStringList out;
    const int n = menu->property("count").toInt();
    for (int i = 0; i < n; ++i) {
      QQuickItem* it = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, it), Q_ARG(int, i));
      // Menu items carry their text as object name; separators come out as "|", the same notation
      // texts() uses.
      out << (it && it->objectName() != "separator" ? it->objectName() : "|");
    }
    return out;
  }
  // Runs the item of that text in the card's open More menu.
  void pick(const std::string& id, const char* text) {
    // Expects moreMenu() to have opened the card's menu first.
    QObject* menu = item(find(id.c_str()), "more")->property("menu").value<QObject*>();
    QQuickItem* entry = nullptr;
    for (int i = 0; i < menu->property("count").toInt() && !entry; ++i) {
      QQuickItem* it = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, it), Q_ARG(int, i));
      if (it && it->objectName() == text) entry = it;
    }
    ASSERT_NE(entry, nullptr) << text;
    // Emits the item's signal directly, without a click. The menu doesn't close by itself that
    // way, so it is closed by hand.
    QMetaObject::invokeMethod(entry, "triggered");
    QMetaObject::invokeMethod(menu, "close");
  }
};

TEST_F(PlaylistsPageTest, WithoutCreatePlaylistTheTabsStandAloneCentred) {
  enter({}, {playlist("m1", true), playlist("s1", false)});
  QQuickItem* tabs = find("playlists-tab");
  ASSERT_NE(tabs, nullptr);
  EXPECT_FALSE(shown("new-playlist"));
  // The space that balances the button has to go with it, or the tabs would sit off centre.
  EXPECT_FALSE(shown("new-playlist-space"));
  EXPECT_NEAR(centreX(tabs), win->width() / 2.0, 1);
  EXPECT_NEAR(centreX(find("playlists-tabs")), win->width() / 2.0, 1);
}

TEST_F(PlaylistsPageTest, WithCreatePlaylistTheButtonBalancesTheCentredTabs) {
  enter({"createPlaylist"}, {playlist("m1", true)});
  QQuickItem* tabs = find("playlists-tab");
  QQuickItem* button = find("new-playlist");
  ASSERT_TRUE(tabs && button);
  EXPECT_TRUE(button->isVisible());
  // The button on the right would push the tabs to the left; a matching space on the other side
  // keeps them in the middle of the window.
  EXPECT_TRUE(shown("new-playlist-space"));
  EXPECT_NEAR(centreX(tabs), win->width() / 2.0, 1);
  EXPECT_EQ(button->width(), 32);
  // Compares the button's left edge with the right edge of the tabs, so the two may not overlap.
  EXPECT_GT(button->mapToScene(QPointF()).x(), tabs->mapToScene(QPointF(tabs->width(), 0)).x());
  QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, button->mapToScene(QPointF(16, 16)).toPoint());
  EXPECT_TRUE(app->playlistEdits()->namingOpen());
  // The dialog was opened from the page and not from a song, so nothing is to be added to the new
  // playlist.
  EXPECT_FALSE(app->playlistEdits()->adding().has_value());
}

TEST_F(PlaylistsPageTest, OnlySavedOpensSavedAndAnEmptyTabSaysSo) {
  enter({}, {playlist("s1", false), playlist("s2", false)});
  // With nothing in mine the page starts on saved instead of showing an empty tab.
  EXPECT_EQ(app->playlists()->tab(), 1);
  EXPECT_EQ(find("playlists-tab")->property("value").toInt(), 1);
  // Two playlists are too few for the carousel, which needs three.
  EXPECT_TRUE(shown("compact-saved"));
  EXPECT_TRUE(shown("s1") && shown("s2"));
  EXPECT_FALSE(shown("empty"));

  // Mine holds nothing.
  QQuickItem* mine = find("segment0");
  QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, mine->mapToScene(QPointF(10, 10)).toPoint());
  EXPECT_EQ(app->playlists()->tab(), 0);
  ASSERT_TRUE(until([&] { return shown("empty"); }));
  EXPECT_EQ(find("empty")->property("text").toString(), "Nothing here yet");
  EXPECT_FALSE(shown("s1"));
}

TEST_F(PlaylistsPageTest, BodyIsRebuiltOnlyWhenItsKeyChanges) {
  enter({"savePlaylist"}, {playlist("m1", true), playlist("m2", true), playlist("m3", true)});
  EXPECT_EQ(app->playlists()->tab(), 0);
  EXPECT_TRUE(shown("carousel-mine"));
  // A guarded pointer, which turns null when the body is destroyed, so later comparisons don't
  // depend on a dead item's address.
  QPointer<QQuickItem> first = body();
  ASSERT_NE(first, nullptr);
  // A revision of the sources that changes nothing here keeps the body.
  Q_EMIT app->sources()->librariesChanged();
  // Leaves time for a rebuild that must not happen.
  QTest::qWait(20);
  EXPECT_EQ(body(), first.data());
  // A changed list rebuilds it.
  lib->mine.pop_back();
  // Changing the list directly tells the page nothing; the raised revision changes the key, and
  // that rebuilds the body.
  lib->bumpMine();
  // Also waits for a non-null body, as there may be none for a moment between the old and the new.
  ASSERT_TRUE(until([&] { return body() != first.data() && body() != nullptr; }));
  // The list went from three to two, so the new body is the compact one.
  EXPECT_TRUE(shown("compact-mine"));
  EXPECT_FALSE(shown("m3"));
}

TEST_F(PlaylistsPageTest, FixedPlaylistHasNoExtraMenuOthersDo) {
  enter({"renamePlaylist", "deletePlaylist", "savePlaylist"},
        {playlist("fav", true, true), playlist("m1", true), playlist("s1", false)});
  std::vector<std::string> renamed, deleted, unsaved;
  Playlists* actions = app->playlists();
  // The handlers write to the vectors above. The connections are declared after them and so end
  // first, before the vectors are gone.
  const ScopedConnection renames(
      QObject::connect(actions, &Playlists::renameAsked, [&](Library*, const music::Playlist& p) { renamed.push_back(p.ID); }));
  const ScopedConnection deletes(
      QObject::connect(actions, &Playlists::deleteAsked, [&](Library*, const music::Playlist& p) { deleted.push_back(p.ID); }));
  const ScopedConnection saves(QObject::connect(actions, &Playlists::saveToggleAsked,
                                                [&](Library*, const music::Playlist& p) { unsaved.push_back(p.ID); }));

  // A fixed playlist gets only the common entries, without a separator left over at the end.
  EXPECT_EQ(moreMenu("fav"), (QStringList{"Play", "Shuffle", "Open"}));
  EXPECT_EQ(moreMenu("m1"), (QStringList{"Play", "Shuffle", "Open", "|", "Rename…", "|", "Delete Playlist…"}));
  pick("m1", "Delete Playlist…");
  EXPECT_EQ(deleted, std::vector<std::string>{"m1"});
  // Picking one entry must not set off its neighbour.
  EXPECT_TRUE(renamed.empty());
  // It asks first; once the question goes, the page takes clicks again.
  ASSERT_TRUE(until([&] { return app->playlistEdits()->deletingOpen(); }));
  app->playlistEdits()->setDeletingOpen(false);
  // The question's own item has to be gone as well, or it would take the clicks meant for the
  // cards.
  ASSERT_TRUE(until([&] { return find("playlist-delete") == nullptr; }));

  app->playlists()->setTab(1);
  ASSERT_TRUE(until([&] { return shown("s1"); }));
  // Rename and delete are available from this source too, but they don't belong on the saved tab.
  EXPECT_EQ(moreMenu("s1"), (QStringList{"Play", "Shuffle", "Open", "|", "Remove from Saved"}));
  pick("s1", "Remove from Saved");
  EXPECT_EQ(unsaved, std::vector<std::string>{"s1"});
}

TEST_F(PlaylistsPageTest, LeftAndRightStepAndWrapWithThreeOrMore) {
  enter({}, {playlist("m1", true), playlist("m2", true), playlist("s1", false), playlist("s2", false),
             playlist("s3", false)});
  // Key presses reach the page only while its window is active.
  ASSERT_TRUE(activate(win));
  // Two own playlists: no carousel, the keys do nothing.
  EXPECT_EQ(app->playlists()->tab(), 0);
  // One step right and two left would end at -1 if the keys moved anything, so the 0 below can't
  // come from steps that cancel out.
  QTest::keyClick(win, Qt::Key_Right);
  QTest::keyClick(win, Qt::Key_Left);
  QTest::keyClick(win, Qt::Key_Left);
  EXPECT_EQ(app->playlists()->mineCarouselAt(), 0);

  app->playlists()->setTab(1);
  ASSERT_TRUE(until([&] { return motion() != nullptr; }));
  struct step {
    Qt::Key key;
    int at, front;
  };
  // The stored position runs on without wrapping and only the front wraps: the third step right
  // gives 3 with front 0, and the last step left gives -1 with front 2. This way a step past the
  // end is a single step and not a jump back across the ring.
  const step steps[] = {{Qt::Key_Right, 1, 1}, {Qt::Key_Right, 2, 2}, {Qt::Key_Right, 3, 0},
                        {Qt::Key_Left, 2, 2},  {Qt::Key_Left, 1, 1},  {Qt::Key_Left, 0, 0},
                        {Qt::Key_Left, -1, 2}};
  for (const step& s : steps) {
    QTest::keyClick(win, s.key);
    EXPECT_EQ(app->playlists()->savedCarouselAt(), s.at);
    EXPECT_EQ(motion()->index(), s.at);
    EXPECT_EQ(motion()->front(), s.front);
    // IDs start at 1 and the front at 0, so front 2 is "List s3".
    EXPECT_EQ(find("active-title")->property("text").toString(), QString("List s%1").arg(s.front + 1));
  }
  // Each tab keeps its own position; stepping through saved leaves mine alone.
  EXPECT_EQ(app->playlists()->mineCarouselAt(), 0);

  // The positions outlive the page.
  app->router().back();
  // The page has to be gone before going forward, so that the checks below meet a newly built
  // carousel.
  ASSERT_TRUE(until([&] { return view() == nullptr; }));
  app->router().goForward();
  ASSERT_TRUE(until([&] { return view() != nullptr; }));
  ASSERT_TRUE(until([&] { return motion() != nullptr; }));
  EXPECT_EQ(motion()->index(), -1);
  // The new carousel starts right at the stored place; it doesn't travel there from 0.
  EXPECT_EQ(motion()->position(), -1);
  EXPECT_EQ(view()->tab(), 1);
}

TEST_F(PlaylistsPageTest, EachTabLightAndDark) {
  enter({"createPlaylist", "renamePlaylist", "deletePlaylist", "savePlaylist"},
        {playlist("fav", true, true), playlist("m1", true), playlist("m2", true), playlist("m3", true),
         playlist("m4", true), playlist("m5", true), playlist("m6", true), playlist("s1", false),
         playlist("s2", false)});
  // Light comes first and dark last, so the picture of the empty tab after the loop is a dark one.
  for (bool dark : {false, true}) {
    // Dark as the user picks it, so the title bar turns too.
    app->editSettings().appearance = dark ? "dark" : "light";
    app->applyAppearance();
    const std::string look = dark ? "-dark" : "-light";
    app->playlists()->setTab(0);
    ASSERT_TRUE(until([&] { return shown("m1"); }));
    // Gives transitions time to finish before the picture is taken.
    QTest::qWait(300);
    shoot(win, "playlists", "mine" + look);
    app->playlists()->setTab(1);
    ASSERT_TRUE(until([&] { return shown("s1"); }));
    QTest::qWait(300);
    shoot(win, "playlists", "saved" + look);
  }
  // The loop ended on the saved tab, so emptying that list is what brings up the empty message.
  lib->saved.clear();
  lib->bumpMine();
  ASSERT_TRUE(until([&] { return shown("empty"); }));
  QTest::qWait(300);
  shoot(win, "playlists", "empty-dark");
}


// IDs run from m1 to mn, so the item at index i is m followed by i + 1.
std::vector<music::Playlist> mineOf(int n) {
  std::vector<music::Playlist> out;
  for (int i = 1; i <= n; ++i) out.push_back(playlist("m" + std::to_string(i), true));
  return out;
}

TEST_F(PlaylistsPageTest, CarouselBuildsOnlyWithinReachAndShowsDotsUpToTwelve) {
  enter({}, mineOf(4));
  ASSERT_TRUE(until([&] { return shown("carousel-mine") && find("m2") != nullptr; }));
  // Four: the range is 1.55, the item opposite the front is not built.
  EXPECT_NE(find("m1"), nullptr);
  // The ring closes, so the last item is the left neighbour of the first, one step away. m3 is two
  // steps away, beyond the range.
  EXPECT_NE(find("m4"), nullptr);
  EXPECT_EQ(find("m3"), nullptr);
  EXPECT_EQ(find("m2")->opacity(), 1);
  EXPECT_TRUE(shown("dots"));
  // Dots are numbered from 0, so dot-3 is the fourth and last.
  EXPECT_EQ(items(find("dots"), "dot-3").size(), 1u);

  struct row {
    int n;
    bool dots;
  };
  // Tests both sides of the limit: twelve items still get dots, thirteen get a counter in their
  // place.
  for (const row r : {row{12, true}, row{13, false}}) {
    SCOPED_TRACE(r.n);
    lib->mine = mineOf(r.n);
    lib->bumpMine();
    // The old body goes as the new one comes.
    ASSERT_TRUE(until([&] {
      // The last item is next to the first around the ring, so it is built at rest, and its ID
      // appears only once the new list is in. The other two conditions hold only when the old
      // body's dots or counter are gone.
      return find(("m" + std::to_string(r.n)).c_str()) != nullptr && shown("dots") == r.dots &&
             shown("counter") == !r.dots;
    }));
    if (!r.dots) EXPECT_EQ(find("counter")->property("text").toString(), "1 / 13");
    // Five are built at rest: the front and two each side.
    int built = 0;
    for (int i = 1; i <= r.n; ++i) built += find(("m" + std::to_string(i)).c_str()) != nullptr;
    // For twelve these are m11, m12, m1, m2 and m3.
    EXPECT_EQ(built, 5);
  }
}

TEST_F(PlaylistsPageTest, SideClickFocusesFrontClickOpensDragDoesNeither) {
  enter({"playlist"}, mineOf(7));
  ASSERT_TRUE(until([&] { return motion() != nullptr && find("m2") != nullptr; }));
  kit::CarouselMotion* m = motion();
  auto centreOf = [&](QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); };
  // The cover right of the front one shows its right part beside it.
  QQuickItem* side = find("m2");
  // A point at 80 percent of the width lies on the part the front cover doesn't hide; the centre
  // might hit the front cover instead.
  const QPoint sidePoint = side->mapToScene(QPointF(side->width() * 0.8, side->height() / 2)).toPoint();
  QTest::mouseClick(win, Qt::LeftButton, {}, sidePoint);
  EXPECT_EQ(app->playlists()->mineCarouselAt(), 1);
  // A click on a side cover only turns the ring and must not open the playlist.
  EXPECT_EQ(app->router().shown().page, Page::Playlists);
  // The covers must have stopped, or the point taken next for the drag would be out of date.
  ASSERT_TRUE(until([&] { return m->spring()->atRest(); }));
  EXPECT_EQ(find("active-title")->property("text").toString(), "List m2");

  // A drag over the front cover turns the ring and opens nothing; the title
  // keeps the front item until the release.
  const QPoint from = centreOf(find("m2"));
  bool turned = false;
  // The moves may not be taken as a drag the first time, so up to five tries are made.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int before = app->playlists()->mineCarouselAt();
    QTest::mousePress(win, Qt::LeftButton, {}, from);
    // Eight moves of 30 pixels take the pointer 240 to the left, in small steps as a hand would
    // make them.
    for (int s = 1; s <= 8; ++s) QTest::mouseMove(win, from + QPoint(-30 * s, 0));
    // Read before the release, while the drag is still on. Both variables get the same value;
    // turned keeps the last try's result for the check after the loop.
    const bool whole = turned = m->dragging();
    EXPECT_EQ(find("active-title")->property("text").toString(), QString("List m%1").arg(before + 1));
    if (attempt == 0) shoot(win, "playlists", "carousel-mid-drag-light");
    QTest::mouseRelease(win, Qt::LeftButton, {}, from + QPoint(-240, 0));
    // A press that didn't become a drag proves nothing about dragging, so the position checks are
    // skipped and the next try begins.
    if (!whole) continue;
    EXPECT_GT(app->playlists()->mineCarouselAt(), before);
    // The drag must move on by at least one item and by no more than two.
    EXPECT_LE(app->playlists()->mineCarouselAt(), before + 2);
    break;
  }
  ASSERT_TRUE(turned) << "no drag over the front cover reached the carousel";
  EXPECT_EQ(app->router().shown().page, Page::Playlists);
  ASSERT_TRUE(until([&] { return m->spring()->atRest(); }));

  // A wheel burst over the stage is consumed and settles on an item.
  const int before = app->playlists()->mineCarouselAt();
  for (int i = 0; i < 3; ++i) {
    // The pixel delta is empty and the movement is given as an angle delta of -100 sideways.
    QWheelEvent e(QPointF(from), win->mapToGlobal(from), QPoint(), QPoint(-100, 0), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Delivered at once and not queued, so the accepted flag can be read right afterwards.
    QCoreApplication::sendEvent(win, &e);
    EXPECT_TRUE(e.isAccepted());
  }
  // Three events of 100 add up to 300 and together move two items on, not one item per event.
  ASSERT_TRUE(until([&] { return app->playlists()->mineCarouselAt() == before + 2; }));

  // A click on the front cover opens it.
  ASSERT_TRUE(until([&] { return m->spring()->atRest(); }));
  // The position may have passed the end of the seven items, so it is wrapped first; position 8,
  // for example, has front 1, which is m2.
  const int front = kit::frontOfIndex(app->playlists()->mineCarouselAt(), 7);
  const std::string id = "m" + std::to_string(front + 1);
  QTest::mouseClick(win, Qt::LeftButton, {}, centreOf(find(id.c_str())));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlist; }));
  EXPECT_EQ(app->router().shown().id, id);
}

// A cover's play button and menu are made when first wanted: the button on
// the front cover's first lift, faded in as on every later one, the menu on
// its first secondary click; the side covers make neither.
TEST_F(PlaylistsPageTest, TheFrontCoverMakesItsPlayButtonOnHoverAndItsMenuOnASecondaryClick) {
  enter({"playlist"}, mineOf(7));
  ASSERT_TRUE(until([&] { return motion() != nullptr && find("m2") != nullptr; }));
  // A cover still moving could slide away from under the pointer.
  ASSERT_TRUE(until([&] { return motion()->spring()->atRest(); }));
  QQuickItem* front = find("m1");
  ASSERT_NE(front, nullptr);
  // Null here shows that the button isn't made together with the cover.
  EXPECT_EQ(item(front, "play"), nullptr);
  const QPoint centre = front->mapToScene(QPointF(front->width() / 2, front->height() / 2)).toPoint();
  QTest::mouseMove(win, centre);
  ASSERT_TRUE(until([&] { return item(front, "play") != nullptr; }));
  QQuickItem* play = item(front, "play");
  // Caught just after it was made, the button must not be fully visible yet, or the first hover
  // would skip the fade.
  EXPECT_LT(play->opacity(), 1);
  ASSERT_TRUE(until([&] { return play->opacity() == 1; }));
  EXPECT_EQ(item(find("m2"), "play"), nullptr);
  shoot(win, "playlists", "carousel-front-hovered-light");
  // Leaving fades it out and keeps it.
  QTest::mouseMove(win, QPoint(4, win->height() - 4));
  // The pointer went to the bottom left corner of the window, away from the covers.
  ASSERT_TRUE(until([&] { return play->opacity() == 0; }));
  // The same object stays for the next hover; only its opacity changes.
  EXPECT_EQ(item(front, "play"), play);

  EXPECT_EQ(front->property("menu").value<QObject*>(), nullptr);
  QTest::mouseClick(win, Qt::RightButton, {}, centre);
  QObject* menu = nullptr;
  // The menu is made by the click, so the property is read again on each try until it holds an
  // open menu.
  ASSERT_TRUE(until([&] {
    menu = front->property("menu").value<QObject*>();
    return menu && menu->property("opened").toBool();
  }));
  EXPECT_GT(menu->property("count").toInt(), 0);
  QMetaObject::invokeMethod(menu, "close");
}

TEST_F(PlaylistsPageTest, CoversAndCardsBySize) {
  enter({}, mineOf(5));
  ASSERT_TRUE(until([&] { return find("m1") != nullptr; }));
  struct row {
    QSize size;
    double cover;
  };
  // The cover shrinks with the window, from 368 at 1180 by 780 to 340 at 1000 by 760.
  for (const row r : {row{{1180, 780}, 368}, {{1000, 760}, 340}}) {
    win->resize(r.size);
    ASSERT_TRUE(until([&] { return std::abs(find("m1")->width() - r.cover) < 0.5; })) << r.size.width();
    // The stage is 56 higher than the cover, so it follows the size: 424 and then 396.
    EXPECT_NEAR(find("stage")->height(), r.cover + 56, 0.5);
  }
  // Back to the larger window, so the limits on card width below aren't met merely for lack of
  // room.
  win->resize(1180, 780);
  lib->mine = mineOf(2);
  lib->bumpMine();
  ASSERT_TRUE(until([&] { return shown("compact-mine"); }));
  EXPECT_LE(find("box-m1")->width(), 260);
  shoot(win, "playlists", "compact-two-light");
  lib->mine = mineOf(1);
  lib->bumpMine();
  // The compact body was already showing for two playlists, so only the absence of m2 tells that
  // the new one is in place.
  ASSERT_TRUE(until([&] { return shown("compact-mine") && find("m2") == nullptr; }));
  EXPECT_LE(find("box-m1")->width(), 300);
  // A single card may grow past the limit of 260 that holds for two, up to 300.
  EXPECT_GT(find("box-m1")->width(), 260);
}

}  // namespace
}  // namespace vozo::app::testing
