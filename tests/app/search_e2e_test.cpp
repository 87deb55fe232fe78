// The search road as a new user takes it, in the whole program over a local
// library of real sound files: the first window, the search dialog, part of
// a title, a click that plays the song, and Enter for the search page. The
// sound goes to the sound server's null sink when one runs.
#include <QProcess>

#include <cmath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_fixture.h"
#include "local/local.h"
#include "player/player.h"
#include "quick_view.h"

namespace vozo::app::testing {
namespace {

// One second of a quiet 440 Hz tone as 16-bit mono PCM at 8 kHz.
std::string wav() {
  const uint32_t rate = 8000, n = 8000;
  std::string data;
  for (uint32_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(2000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    data.push_back(static_cast<char>(v & 0xff));
    data.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string fmt = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
  return "RIFF" + le32(static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
         le32(static_cast<uint32_t>(fmt.size())) + fmt + "data" + le32(static_cast<uint32_t>(data.size())) + data;
}

bool soundServer() {
  QProcess p;
  p.start("pactl", {"info"});
  return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class SearchEndToEnd : public AppFixture {
 protected:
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
  QQuickWindow* win = nullptr;
};

TEST_F(SearchEndToEnd, PartOfATitleFindsTheSongAClickPlaysItAndEnterOpensTheSearchPage) {
  const fs::path music = root / "Music";
  for (const char* name : {"Ella - Blue Moon", "John - Blue Train", "Nina - Golden River", "Ray - Night Road"}) {
    write(music / (std::string(name) + ".wav"), wav());
  }
  App::options o = options();
  if (soundServer()) o.audio = nullptr;
  app = std::make_unique<App>(o);
  app->ready();
  win = app->win();
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  ASSERT_FALSE(app->localSource()->AddFolders({music.string()}));
  app->localSource()->Rescan();
  ASSERT_TRUE(until([&] {
    auto found = app->localSource()->Search("blue", "tracks", 0);
    return found && found->Tracks.size() == 2;
  }, 15000));
  QTest::qWait(300);
  shoot("1-first-window");

  // The header's search button and Ctrl+K both come down to this.
  app->openSpotlight();
  QQuickItem* input = wait("search-input");
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(until([&] { return input->hasActiveFocus(); }));
  for (char c : std::string("blue m")) QTest::keyClick(win, c);
  ASSERT_TRUE(until([&] { return app->quick.tracks.size() == 1 && !app->quick.loading; }));
  const std::string id = app->quick.tracks[0].ID;
  QQuickItem* row = wait(("qtr-" + id).c_str());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(item(win->contentItem(), "source-badge")->childItems().at(0)->property("text").toString(), "Vozo Music");
  QTest::qWait(300);
  shoot("2-quick-results");

  click(row);
  EXPECT_FALSE(app->searchOpen());
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->Name == "Blue Moon"; }, 10000));
  ASSERT_TRUE(until([&] { return app->ps()->playing() || !app->ps()->err().empty(); }, 10000));
  EXPECT_TRUE(app->ps()->err().empty()) << app->ps()->err();
  QTest::qWait(300);
  shoot("3-playing");

  app->openSpotlight();
  input = wait("search-input");
  ASSERT_NE(input, nullptr);
  // The text of the last search is searched again on opening.
  ASSERT_TRUE(until([&] { return !app->quick.tracks.empty(); }));
  QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
  for (char c : std::string("blue")) QTest::keyClick(win, c);
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_FALSE(app->searchOpen());
  EXPECT_EQ(app->shownRoute().page, 3);
  EXPECT_EQ(app->shownRoute().query, "blue");
  ASSERT_TRUE(until([&] { return item(win->contentItem(), "row1") != nullptr; }));
  QTest::qWait(300);
  shoot("4-search-page");

  // The search is remembered and offered when the dialog opens empty.
  app->clearSearch();
  app->openSpotlight();
  ASSERT_NE(wait("hist-blue"), nullptr);
  shoot("5-recent-searches");
}

}  // namespace
}  // namespace vozo::app::testing
