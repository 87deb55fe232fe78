// The search road as a new user takes it, in the whole program over a local
// library of real sound files: the first window, the search dialog, part of
// a title, a click that plays the song, and Enter for the search page. The
// sound goes to the sound server's null sink when one runs.
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/kit/kit.h"
#include "app_fixture.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "local/local.h"
#include "player/player.h"
#include "quick_view.h"
#include "tagged_wav.h"

namespace vozo::app::testing {
namespace {

// Qt's own warnings, kept while a test of the road runs: a handler left
// holding a press in a popup that closed under it says so only here.
std::vector<std::string>& qtWarnings() {
  static std::vector<std::string> kept;
  return kept;
}
QtMessageHandler passOn = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext& where, const QString& text) {
  if (type == QtWarningMsg) qtWarnings().push_back(text.toStdString());
  if (passOn) passOn(type, where, text);
}

class SearchEndToEnd : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    qtWarnings().clear();
    passOn = qInstallMessageHandler(keepWarning);
  }
  void TearDown() override {
    qInstallMessageHandler(passOn);
    for (const std::string& w : qtWarnings()) EXPECT_EQ(w.find("QObject::"), std::string::npos) << w;
    AppFixture::TearDown();
  }
  void shoot(const std::string& name) { testing::shoot(win, "search-e2e", name); }
  QQuickItem* wait(const char* name) {
    QQuickItem* found = nullptr;
    until([&] { return (found = item(win->contentItem(), name)) != nullptr && found->isVisible(); });
    return found;
  }
  void click(QQuickItem* it) {
    const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, c.toPoint());
  }
  // The whole program over a local library of four songs, found by a scan.
  void startOverFourSongs() {
    const fs::path music = root / "Music";
    for (const char* name : {"Ella - Blue Moon", "John - Blue Train", "Nina - Golden River", "Ray - Night Road"}) {
      write(music / (std::string(name) + ".wav"), toneWav());
    }
    App::options o = options();
    if (soundServer()) o.audio = nullptr;
    app = std::make_unique<App>(o);
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    ASSERT_TRUE(scanLocal(music, 4));
  }
  QQuickWindow* win = nullptr;
};

TEST_F(SearchEndToEnd, PartOfATitleFindsTheSongAClickPlaysItAndEnterOpensTheSearchPage) {
  startOverFourSongs();
  QTest::qWait(300);
  shoot("1-first-window");

  // The header's search button and Ctrl+K both come down to this.
  app->search()->openSpotlight();
  QQuickItem* input = wait("search-input");
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(until([&] { return input->hasActiveFocus(); }));
  for (char c : std::string("blue m")) QTest::keyClick(win, c);
  ASSERT_TRUE(until([&] { return app->search()->quick().tracks.size() == 1 && !app->search()->quick().loading; }));
  const std::string id = app->search()->quick().tracks[0].ID;
  QQuickItem* row = wait(("qtr-" + id).c_str());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(item(win->contentItem(), "source-badge")->childItems().at(0)->property("text").toString(), "Vozo Music");
  QTest::qWait(300);
  shoot("2-quick-results");

  click(row);
  EXPECT_FALSE(app->shell()->searchOpen());
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->Name == "Blue Moon"; }, 10000));
  ASSERT_TRUE(until([&] { return app->ps()->playing() || !app->ps()->err().empty(); }, 10000));
  EXPECT_TRUE(app->ps()->err().empty()) << app->ps()->err();
  QTest::qWait(300);
  shoot("3-playing");

  app->search()->openSpotlight();
  input = wait("search-input");
  ASSERT_NE(input, nullptr);
  // The text of the last search is searched again on opening.
  ASSERT_TRUE(until([&] { return !app->search()->quick().tracks.empty(); }));
  QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
  for (char c : std::string("blue")) QTest::keyClick(win, c);
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_FALSE(app->shell()->searchOpen());
  EXPECT_EQ(app->router().shown().page, Page::Search);
  EXPECT_EQ(app->router().shown().query, "blue");
  ASSERT_TRUE(until([&] { return item(win->contentItem(), "row1") != nullptr; }));
  QTest::qWait(300);
  shoot("4-search-page");

  // The search is remembered and offered when the dialog opens empty.
  app->search()->clear();
  app->search()->openSpotlight();
  ASSERT_NE(wait("hist-blue"), nullptr);
  shoot("5-recent-searches");
}

// Played from the search page's own rows, the page keeps its heading, its
// tabs and its rows in the window.
TEST_F(SearchEndToEnd, PlayingFromThePagesOwnRowsKeepsThePage) {
  startOverFourSongs();
  app->search()->openSpotlight();
  ASSERT_NE(wait("search-input"), nullptr);
  for (char c : std::string("blue")) QTest::keyClick(win, c);
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_EQ(app->router().shown().page, Page::Search);
  // In the window: shown, and with its middle inside the window's box.
  auto inView = [&](const char* name) {
    QQuickItem* it = item(win->contentItem(), name);
    if (!it || !it->isVisible() || it->opacity() < 0.99 || it->width() < 1 || it->height() < 1) return false;
    const QPointF mid = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    return QRectF(0, 0, win->width(), win->height()).contains(mid);
  };
  const char* const shown[] = {"searchTitle", "searchKinds", "row0", "row1"};
  auto allInView = [&] { return std::all_of(std::begin(shown), std::end(shown), inView); };
  ASSERT_TRUE(until(allInView));
  QQuickItem* first = item(win->contentItem(), "row0");
  QTest::mouseClick(win, Qt::LeftButton, {}, first->mapToScene(QPointF(first->width() / 2, 27)).toPoint());
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->playing(); }, 10000));
  // The bar rises and the library records the play; the page stays.
  ASSERT_TRUE(until([&] { return item(win->contentItem(), "playbar-dock") && item(win->contentItem(), "playbar-dock")->isVisible(); }));
  QTest::qWait(500);
  for (const char* name : shown) EXPECT_TRUE(inView(name)) << name;
  EXPECT_EQ(app->router().shown().page, Page::Search);
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    QTest::qWait(150);
    shoot(std::string("6-played-from-the-page-") + (dark ? "dark" : "light"));
  }
  kit::Kit::instance()->setDark(false);
}

}  // namespace
}  // namespace vozo::app::testing
