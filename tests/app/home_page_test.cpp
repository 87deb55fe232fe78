#include <QDir>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "app/kit/kit.h"
#include "app/core/music_folders.h"
#include "local/local.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "app/views/home/home_model.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;
using Shows = homeChoice::Shows;

music::Track song(const std::string& id) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  return t;
}

TEST(HomeDecision, FeedFallbackSkeletonErrorOrEmpty) {
  struct homeCase {
    const char* name;
    std::set<std::string> caps;
    int sections;  // -1: no feed
    bool loading, started, recent, playlists;
    std::string err;
    Shows shows;
    bool skeleton;
  };
  const homeCase cases[] = {
      {"a feed shows alone", {"home", "recent"}, 2, false, true, true, true, "", Shows::Feed, false},
      {"zero sections fall back", {"home", "recent"}, 0, false, true, true, false, "", Shows::Scroll, false},
      {"loading with home shows the skeleton", {"home", "recent"}, -1, true, true, true, true, "", Shows::Scroll, true},
      {"without home, not started, recent at once", {"recent"}, -1, false, false, true, false, "", Shows::Scroll, false},
      {"pending with nothing held", {"recent"}, -1, false, false, false, false, "", Shows::Scroll, true},
      {"a failure without fallback", {"home"}, -1, false, true, false, false, "Couldn't load this page: down",
       Shows::Error, false},
      {"a failure with fallback", {"home"}, -1, false, true, false, true, "Couldn't load this page: down",
       Shows::Scroll, false},
      {"nothing at all", {"home"}, -1, false, true, false, false, "", Shows::Empty, false},
  };
  for (const homeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Library lib(std::make_shared<FakeSource>("fake", c.caps));
    if (c.sections >= 0) {
      lib.home = music::Browse{};
      lib.home->Sections.resize(static_cast<size_t>(c.sections));
    }
    lib.homeLoading = c.loading;
    lib.started = c.started;
    if (c.recent) lib.recent = {song("a")};
    if (c.playlists) lib.saved.push_back(music::Playlist{});
    lib.homeErr = c.err;
    const homeChoice got = decideHome(&lib);
    EXPECT_EQ(got.shows, c.shows);
    EXPECT_EQ(got.skeleton, c.skeleton);
  }
  // No library at all: the empty home's "Nothing here yet".
  EXPECT_EQ(decideHome(nullptr).shows, Shows::Empty);
  EXPECT_EQ(emptyHomeState(nullptr, false), "nothing");
}

TEST(HomeDecision, EmptyHomeAdvice) {
  struct adviceCase {
    const char* id;
    std::set<std::string> caps;
    bool asked, scanning;
    const char* state;
  };
  const adviceCase cases[] = {
      {"local", {}, false, true, "scanning"},
      {"local", {}, false, false, "local"},
      {"remote", {"signIn", "account"}, true, false, "signIn"},
      {"remote", {"signIn"}, false, false, "signIn"},
      {"remote", {"signIn", "account"}, false, false, "nothing"},
      {"remote", {"search"}, false, false, "nothing"},
  };
  for (const adviceCase& c : cases) {
    Library lib(std::make_shared<FakeSource>(c.id, c.caps));
    lib.accountAsked = c.asked;
    EXPECT_EQ(emptyHomeState(&lib, c.scanning), c.state) << c.id << " " << c.asked;
  }
}

// A second of silence as a WAV file.
void writeWav(const fs::path& file) {
  const uint32_t rate = 8000, samples = 8000, bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(bytes);
  out << std::string(bytes, '\0');
}

class HomeFirstRun : public AppFixture {
 protected:
  void TearDown() override {
    pickFolders = saved;
    askFolder = savedAsk;
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(app->win()->contentItem(), name); }
  QString text(const char* name) {
    QQuickItem* it = find(name);
    return it ? it->property("text").toString() : QString();
  }
  void shoot(const char* name) {
    QDir().mkpath(VOZO_SHOTS_DIR "/home");
    QTest::qWait(150);
    app->win()->grabWindow().save(QString(VOZO_SHOTS_DIR "/home/") + name);
  }
  void click(const char* name) {
    QQuickItem* it = find(name);
    ASSERT_NE(it, nullptr) << name;
    QTest::mouseClick(app->win(), Qt::LeftButton, {}, it->mapToScene({it->width() / 2, it->height() / 2}).toPoint());
  }
  std::function<void(App&, std::function<void(std::vector<std::string>)>)> saved = pickFolders;
  std::function<std::string(const folderAsk&, const App&)> savedAsk = askFolder;
};

TEST_F(HomeFirstRun, AddAMusicFolderThenTheLocalFeed) {
  kit::Kit::instance()->setDark(false);
  start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // The first scan of no folders ends with the advice.
  ASSERT_TRUE(until([&] { return text("emptyTitle") == "Add a music folder"; }));
  ASSERT_NE(find("add-folder"), nullptr);
  shoot("empty-home.png");

  // A cancelled chooser changes nothing.
  int asked = 0;
  pickFolders = [&](App&, std::function<void(std::vector<std::string>)>) { ++asked; };
  QSignalSpy told(app->sources(), &Sources::localMusicChanged);
  QQuickItem* button = find("add-folder");
  QTest::mouseClick(app->win(), Qt::LeftButton, {},
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return asked == 1; }));
  QTest::qWait(100);
  EXPECT_EQ(told.count(), 0);
  EXPECT_EQ(text("emptyTitle"), "Add a music folder");

  const fs::path music = root / "music";
  fs::create_directories(music);
  for (const char* name : {"one.wav", "two.wav", "three.wav"}) writeWav(music / name);
  pickFolders = [&](App& a, std::function<void(std::vector<std::string>)> done) {
    a.post([done, folder = music.string()] { done({folder}); });
  };
  QTest::mouseClick(app->win(), Qt::LeftButton, {},
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
  bool sawScanning = false;
  ASSERT_TRUE(until(
      [&] {
        if (text("emptyTitle") == "Looking for music…") sawScanning = true;
        return find("empty-home") == nullptr && find("homeHello") != nullptr;
      },
      15000));
  EXPECT_EQ(app->sources()->local()->Folders().size(), 1u);
  // The pointer leaves the rows, which would show hovered.
  QTest::mouseMove(app->win(), QPoint(4, app->win()->height() - 4));
  shoot("local-feed-light.png");
  // Dark as the user picks it, so the title bar turns too.
  app->editSettings().appearance = "dark";
  app->applyAppearance();
  shoot("local-feed-dark.png");
  app->editSettings().appearance = "light";
  app->applyAppearance();
  RecordProperty("sawScanning", sawScanning);
}

// The button asks the desktop's chooser once per click, titled and opening
// in a folder that exists; a cancel adds nothing, a choice adds that folder.
TEST_F(HomeFirstRun, TheChooserIsAskedOncePerClickAndItsFolderAdded) {
  start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // The button is built hidden while the first scan runs; a click then would miss.
  ASSERT_TRUE(until([&] { return text("emptyTitle") == "Add a music folder"; }));
  ASSERT_TRUE(until([&] { return find("add-folder") != nullptr && find("add-folder")->isVisible(); }));
  const fs::path music = root / "music";
  fs::create_directories(music);
  writeWav(music / "one.wav");
  struct answer {
    std::string folder;
    std::vector<std::string> folders;
  };
  std::vector<folderAsk> asked;
  for (const answer& a : {answer{"", {}}, answer{music.string(), {music.string()}}}) {
    SCOPED_TRACE(a.folder);
    const size_t before = asked.size();
    askFolder = [&](const folderAsk& ask, const App&) {
      asked.push_back(ask);
      return a.folder;
    };
    click("add-folder");
    ASSERT_TRUE(until([&] { return asked.size() > before; }));
    QTest::qWait(50);
    EXPECT_EQ(asked.size(), before + 1);
    EXPECT_EQ(app->sources()->local()->Folders(), a.folders);
  }
  for (const folderAsk& ask : asked) {
    EXPECT_EQ(ask.title, "Add a Music Folder");
    EXPECT_EQ(ask.accept, "Add");
    EXPECT_TRUE(fs::is_directory(ask.start)) << ask.start;
  }
}

// The feed's Recently Played shows its songs on a start with a saved recent
// list, and goes on showing them when the library tells of a change (as
// after adding a folder) and after a song plays from them.
TEST_F(HomeFirstRun, RecentlyPlayedKeepsItsSongsFromTheStart) {
  const fs::path music = root / "music";
  fs::create_directories(music);
  for (const char* name : {"one.wav", "two.wav", "three.wav"}) writeWav(music / name);
  // A first run finds the songs and remembers one as played.
  app = std::make_unique<App>(toneOptions());
  app->ready();
  ASSERT_TRUE(scanLocal(music, 3));
  auto found = app->sources()->local()->Search("one", "tracks", 0);
  ASSERT_TRUE(found && !found->Tracks.empty());
  const music::Track one = found->Tracks[0];
  app->sources()->local()->Played(one);
  ASSERT_EQ(app->sources()->local()->Recent()->size(), 1u);
  app.reset();

  app = std::make_unique<App>(toneOptions());
  app->ready();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // The daily card over the recent songs, whole in the window.
  auto shownCards = [&] {
    int n = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
      if (it->objectName() == "dailyCard" && it->isVisible() && it->height() > 50) {
        const QRectF box = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        if (box.bottom() <= app->win()->height()) ++n;
      }
      for (QQuickItem* c : it->childItems()) walk(c);
    };
    if (QQuickItem* rows = find("browseRows")) walk(rows);
    return n;
  };
  auto firstCard = [&]() -> QQuickItem* {
    QQuickItem* found = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
      if (!found && it->objectName() == "dailyPlay" && it->isVisible()) found = it;
      for (QQuickItem* c : it->childItems()) walk(c);
    };
    if (QQuickItem* rows = find("browseRows")) walk(rows);
    return found;
  };
  ASSERT_TRUE(until([&] { return shownCards() == 1; }, 15000)) << shownCards();
  Q_EMIT app->sources()->localMusicChanged();
  EXPECT_EQ(shownCards(), 1);
  for (const bool dark : {false, true}) {
    kit::Kit::instance()->setDark(dark);
    shoot(dark ? "recent-on-start-dark.png" : "recent-on-start-light.png");
  }
  kit::Kit::instance()->setDark(false);

  QQuickItem* row = firstCard();
  ASSERT_NE(row, nullptr);
  QSignalSpy homeTold(app->sources()->current(), &Library::homeRevChanged);
  QTest::mouseClick(app->win(), Qt::LeftButton, {}, row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  // The play is recorded, and the home loads again and shows the answer.
  ASSERT_TRUE(until([&] { return homeTold.count() >= 2 && !app->sources()->current()->homeLoading; }));
  EXPECT_EQ(shownCards(), 1);
}

TEST_F(HomeFirstRun, EightRecentSongsPlayAsTheirOwnList) {
  app = std::make_unique<App>(toneOptions());
  app->ready();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  ASSERT_TRUE(until([&] { return text("emptyTitle") == "Add a music folder"; }));
  Library* lib = app->sources()->current();
  ASSERT_NE(lib, nullptr);
  for (int i = 1; i <= 11; ++i) lib->recent.push_back(song(std::to_string(i)));
  lib->bumpHome();
  ASSERT_TRUE(until([&] { return find("recentRows") != nullptr && find("row7") != nullptr; }));
  EXPECT_EQ(find("row8"), nullptr);
  EXPECT_EQ(find("homeDivider")->isVisible(), false);  // no playlists, no divider
  QQuickItem* fifth = find("row4");
  QTest::mouseClick(app->win(), Qt::LeftButton, {}, fifth->mapToScene({fifth->width() / 2, 27}).toPoint());
  ASSERT_TRUE(until([&] { return app->pl()->Current().has_value(); }));
  EXPECT_EQ(app->pl()->Queue().size(), 8u);
  EXPECT_EQ(app->pl()->Current()->ID, "5");
}

}  // namespace
}  // namespace vozo::app::testing

namespace vozo::app::testing {
namespace {

// Scrolled so that song rows pass beneath it, the home header frosts them,
// light and dark: a title under its band shows no sharp edge, though the page
// layer it blurs is clear between the rows.
TEST_F(HomeFirstRun, TheHeaderFrostsTheRowsScrolledBeneathIt) {
  const fs::path music = root / "music";
  fs::create_directories(music);
  for (int i = 0; i < 12; ++i) writeWav(music / ("Song Number " + std::to_string(i) + ".wav"));
  app = std::make_unique<App>(toneOptions());
  app->ready();
  // A playlist comes first, so the songs are a grid of cards rather than
  // the daily card.
  ASSERT_TRUE(app->sources()->local()->CreatePlaylist("Mix"));
  QQuickWindow* win = app->win();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  win->resize(1180, 780);
  ASSERT_FALSE(app->sources()->local()->AddFolders({music.string()}));
  app->sources()->local()->Rescan();
  // The feed's songs section: its newest songs, two to a row.
  auto card = [&](int i) -> QQuickItem* {
    QQuickItem* grid = item(find("browseRows"), "trackGrid");
    int n = 0;
    for (QQuickItem* c : grid ? grid->childItems() : QList<QQuickItem*>()) {
      if (c->objectName().startsWith("card-") && n++ == i) return c;
    }
    return nullptr;
  };
  ASSERT_TRUE(until([&] { return find("browseRows") && card(5); }, 15000));
  QQuickItem* scroll = find("browseRows");
  QQuickItem* row = card(2);
  ASSERT_TRUE(scroll && row);
  QTest::mouseMove(win, QPoint(4, win->height() - 4));
  // The second row's title about 52 down, under the opaque part of the blur.
  scroll->setProperty("contentY", scroll->property("contentY").toDouble() + row->mapToScene({0, 0}).y() + 34 - 52);
  // The widest step between neighbours along the rows of the box.
  auto roughness = [](const QImage& img, QRect box) {
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left() + 1; x <= box.right(); ++x)
        most = std::max(most, std::abs(qGray(img.pixel(x, y)) - qGray(img.pixel(x - 1, y))));
    return most;
  };
  QQuickItem* wash = find("headerWash");
  QQuickItem* header = find("categoryHeader");
  ASSERT_TRUE(wash && header);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    kit::Kit::instance()->setDark(dark);
    shoot(dark ? "header-over-rows-dark.png" : "header-over-rows-light.png");
    // The blur alone, the header's own buttons and wash put aside.
    wash->setVisible(false);
    header->setVisible(false);
    QImage shot;
    EXPECT_TRUE(until([&] {
      shot = win->grabWindow();
      return roughness(shot, QRect(215, 44, 130, 16)) < 40;
    })) << roughness(shot, QRect(215, 44, 130, 16));
    // A title further down stays sharp.
    QQuickItem* below = card(4);
    const int y = int(below->mapToScene({0, 34}).y());
    EXPECT_GT(roughness(shot, QRect(215, y - 8, 130, 16)), 100);
    wash->setVisible(true);
    header->setVisible(true);
  }
  kit::Kit::instance()->setDark(false);
}

}  // namespace
}  // namespace vozo::app::testing
