// The carousels as a new user meets them, in the whole program: the
// playlists carousel over seven local playlists, turned by drag, flick,
// wheel, arrow keys and clicks, and the front one opened; then a small
// script plug-in whose host a loopback server answers, with two own
// playlists and one saved (each tab a compact gallery) and a home feed of
// eight stations and two sections of links: the hero's deck dragged, its
// chips clicked, a station started and paused, a link card opened and
// closed with Escape. Once in English (light and dark), once in Chinese.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <mutex>

#include "app/core/home_decks.h"
#include "app/core/page_loads.h"
#include "app/core/playlists.h"
#include "app/core/radio.h"
#include "app/kit/carousel_motion.h"
#include "app/kit/kit.h"
#include "app/kit/motion_value.h"
#include "app/views/home/radio_hero.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/json.h"
#include "player/player.h"
#include "new_user.h"
#include "quick_view.h"
#include "support/loopback_server.h"
#include "tagged_wav.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// A square picture: a diagonal blend of two colours.
std::string picture(QColor from, QColor to) {
  QImage img(300, 300, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 300, 300);
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  p.fillRect(img.rect(), g);
  p.end();
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes.toStdString();
}

// The plug-in: every answer comes from its host, the sound from 127.0.0.1.
std::string script(const std::string& base, const std::string& audio) {
  return fetchingScript(base) +
         "const q = encodeURIComponent;\n"
         "export function home() { return get(\"/home\"); }\n"
         "export function playlists() { return get(\"/playlists\"); }\n"
         "export function stations() { return get(\"/stations\"); }\n"
         "export function stationNext(a) { return get(\"/next?id=\" + q(a.id)); }\n"
         "export function browse(a) { return get(\"/browse?page=\" + q(a.page)); }\n"
         "export function stream(a) { return { url: \"" + audio + "?id=\" + q(a.id), type: \"wav\" }; }\n";
}

const char* const kStations[8][2] = {
    {"Calm Waves", "Slow songs for late nights"}, {"Night Drive", "Songs for the road"},
    {"Early Light", "Songs to wake to"},           {"Deep Focus", "Quiet music to work by"},
    {"Old Gold", "Songs your parents loved"},      {"Salt Air", "Summer by the sea"},
    {"Low Lamps", "Jazz after dark"},              {"Quick Steps", "Up-tempo and bright"},
};

class CarouselEndToEnd : public NewUserFixture {
 protected:
  void TearDown() override {
    if (app) app->willQuit();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  // The program of a new user, in `language`, its window at the size the
  // pictures are taken at.
  void startProgram(const std::string& language) {
    zh = language == "zh-CN";
    ASSERT_NO_FATAL_FAILURE(startAsNewUser(options(), language, QSize(1180, 780)));
  }

  // Seven playlists of the local library over eight scanned songs.
  void sevenLocalPlaylists() {
    const fs::path music = root / "Music";
    for (int i = 1; i <= 8; ++i) {
      const std::string n = std::to_string(i);
      write(music / ("song" + n + ".wav"), taggedWav("Harbour Song " + n, "Ann Lee", "Harbour", n));
    }
    ASSERT_TRUE(scanLocal(music, 8));
    auto found = app->sources()->local()->Search("Harbour Song", "tracks", 0);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Tracks.size(), 8u);
    const char* const names[] = {"Morning Run", "Deep Work", "Rainy Day", "Road Trip",
                                 "Late Night", "Sunday Slow", "Kitchen Songs"};
    for (int i = 0; i < 7; ++i) {
      auto made = app->sources()->local()->CreatePlaylist(names[i]);
      ASSERT_TRUE(made);
      std::vector<std::string> ids;
      for (int k = 0; k <= i; ++k) ids.push_back(found->Tracks[static_cast<size_t>(k)].ID);
      ASSERT_FALSE(app->sources()->local()->AddToPlaylist(made->ID, ids));
    }
    Library* lib = app->sources()->current();
    ASSERT_NE(lib, nullptr);
    app->pageLoads()->loadMine(lib);
    ASSERT_TRUE(until([&] { return lib->mine.size() == 7 && lib->mineRunning == 0; }));
  }

  // The plug-in's host: a home feed of eight stations and two sections of
  // links, two own playlists and a saved one, pictures and sound.
  void serve() {
    server.Serve("/audio.wav", toneWav(30), "audio/wav");
    const QColor colours[] = {"#2b5876", "#b24592", "#f7971e", "#11998e", "#8e2de2", "#e65c00", "#283c86", "#ee0979"};
    for (int i = 0; i < 8; ++i) {
      server.Serve("/art/" + std::to_string(i) + ".png", picture(colours[i], colours[(i + 3) % 8].darker(160)),
                   "image/png");
    }
    auto art = [this](int i) { return server.Url("/art/" + std::to_string(i) + ".png"); };
    json::Value stations = json::Value::array();
    for (int i = 0; i < 8; ++i) {
      // Two stations without a picture show their name's colours.
      json::Value s = {{"id", "st" + std::to_string(i + 1)}, {"name", kStations[i][0]}, {"description", kStations[i][1]}};
      if (i != 2 && i != 6) s["imageUrl"] = art(i);
      stations.push_back(s);
    }
    auto links = [](std::initializer_list<std::pair<const char*, const char*>> titles) {
      json::Value out = json::Value::array();
      for (const auto& [title, page] : titles) out.push_back({{"title", title}, {"subtitle", "Open " + std::string(title)}, {"page", page}});
      return out;
    };
    const json::Value home = {
        {"sections", json::Value::array({
                         {{"title", "Radio for you"}, {"stations", stations}},
                         {{"title", "For You"}, {"links", links({{"Recently Played", "recent"}, {"Top Charts", "charts"}})}},
                         {{"title", "Explore"},
                          {"links", links({{"New Releases", "new"}, {"Moods", "moods"}, {"Editors' Lists", "lists"}})}},
                     })}};
    server.Serve("/home", home.dump(), "application/json");
    server.Serve("/stations", stations.dump(), "application/json");
    const json::Value lists = json::Value::array({
        {{"id", "p1"}, {"name", "Cloud Walk"}, {"mine", true}, {"trackCount", 12}, {"imageUrl", art(1)}},
        {{"id", "p2"}, {"name", "Harbour Lights"}, {"mine", true}, {"trackCount", 30}, {"imageUrl", art(3)}},
        {{"id", "s1"}, {"name", "Editors' Picks"}, {"saved", true}, {"owner", "Wave"}, {"trackCount", 50}, {"imageUrl", art(5)}},
    });
    server.Serve("/playlists", lists.dump(), "application/json");
    server.Handle("/next", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard l(mu);
      const std::string id = req.get_param_value("id");
      json::Value out = json::Value::array();
      for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(++fed);
        json::Value artist = json::Value::object();
        artist["id"] = "";
        artist["name"] = "Ann Lee";
        out.push_back({{"id", id + "-" + n}, {"name", "Tide " + n}, {"artists", json::Value::array({artist})},
                       {"album", {{"id", ""}, {"name", "Tides"}, {"imageUrl", server.Url("/art/7.png")}}},
                       {"duration", 30000}});
      }
      res.set_content(out.dump(), "application/json");
    });
    server.Handle("/browse", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(json::Value{{"title", req.get_param_value("page")}}.dump(), "application/json");
    });
  }

  // The plug-in installed and chosen from the sources menu.
  void choosePlugin() {
    serve();
    write(data / "plugins" / "wave" / "plugin.json",
          R"({"id":"wave","name":"Wave","permissions":{"network":["wave.test"]}})");
    write(data / "plugins" / "wave" / "index.js", script(server.Url("", "wave.test"), server.Url("/audio.wav")));
  }

  QPoint centreOf(QQuickItem* it, double fx = 0.5) {
    return it->mapToScene(QPointF(it->width() * fx, it->height() / 2)).toPoint();
  }
  void click(QQuickItem* it, double fx = 0.5) {
    ASSERT_NE(it, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, centreOf(it, fx));
  }
  // A drag from `from` by dx in `steps` moves; `during` runs before the
  // release. Redone when another window cut the grab; true when whole.
  bool drag(kit::CarouselMotion* m, QPoint from, int dx, int steps, const std::function<void()>& during = {}) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      QTest::mousePress(win, Qt::LeftButton, {}, from);
      for (int s = 1; s <= steps; ++s) QTest::mouseMove(win, from + QPoint(dx * s / steps, 0));
      const bool whole = m->dragging();
      if (whole && during) during();
      QTest::mouseRelease(win, Qt::LeftButton, {}, from + QPoint(dx, 0));
      if (whole) return true;
    }
    return false;
  }
  // Pictures in both themes in English, in the light one in Chinese; the
  // pointer stays where it is when `keepPointer` (mid-drag).
  void shoot(const std::string& area, const std::string& name, bool keepPointer = false) {
    if (!keepPointer) QTest::mouseMove(win, QPoint(1170, 770));
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      QTest::qWait(keepPointer ? 60 : 400);
      testing::shoot(win, area, name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }
  // The playlists carousel's motion and its front index.
  kit::CarouselMotion* motion() {
    QQuickItem* carousel = find("carousel-mine");
    return carousel ? carousel->findChild<kit::CarouselMotion*>("carouselMotion") : nullptr;
  }
  int mineAt() { return app->playlists()->mineCarouselAt(); }

  // The playlists carousel from the header, turned every way, and the
  // front playlist opened.
  void carouselRoad() {
    click(navButton(i18n::T("Playlists")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlists; }));
    ASSERT_TRUE(until([&] { return motion() != nullptr; }));
    kit::CarouselMotion* m = motion();
    const std::vector<music::Playlist>& mine = app->sources()->current()->mine;
    auto cover = [&](int at) { return find(mine[static_cast<size_t>(kit::frontOfIndex(at, 7))].ID.c_str()); };
    auto front = [&] { return cover(mineAt()); };
    auto rest = [&] { return until([&] { return m->spring()->atRest(); }); };
    ASSERT_TRUE(until([&] { return front() != nullptr && find("dots") && find("dots")->isVisible(); }));
    EXPECT_EQ(find("active-title")->property("text").toString().toStdString(), mine[0].Name);
    shoot("carousel-e2e", "1-carousel-at-rest");

    // A slow drag of one cover's width turns the ring by one; the title
    // keeps the front playlist until the release.
    QQuickItem* stage = find("stage");
    ASSERT_NE(stage, nullptr);
    const QPoint mid = centreOf(stage);
    int before = mineAt();
    ASSERT_TRUE(drag(m, mid, -190, 10, [&] {
      EXPECT_EQ(find("active-title")->property("text").toString().toStdString(), mine[0].Name);
      shoot("carousel-e2e", "2-carousel-mid-drag", true);
    }));
    EXPECT_GE(mineAt(), before + 1);
    EXPECT_LE(mineAt(), before + 2);
    EXPECT_EQ(app->router().shown().page, Page::Playlists);
    ASSERT_TRUE(rest());

    // A short fast flick moves on, two at most.
    before = mineAt();
    ASSERT_TRUE(drag(m, mid, -120, 3));
    EXPECT_GE(mineAt(), before + 1);
    EXPECT_LE(mineAt(), before + 2);
    ASSERT_TRUE(rest());

    // A burst of horizontal wheel steps settles on a cover; a vertical one
    // is the page's.
    before = mineAt();
    for (int i = 0; i < 2; ++i) {
      QWheelEvent e(QPointF(mid), win->mapToGlobal(mid), QPoint(), QPoint(95, 0), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(win, &e);
      EXPECT_TRUE(e.isAccepted());
    }
    ASSERT_TRUE(until([&] { return mineAt() == before - 1; }));
    ASSERT_TRUE(rest());
    QWheelEvent down(QPointF(mid), win->mapToGlobal(mid), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win, &down);
    QTest::qWait(200);
    EXPECT_EQ(mineAt(), before - 1);

    // The arrow keys step it.
    ASSERT_TRUE(activate(win));
    before = mineAt();
    QTest::keyClick(win, Qt::Key_Right);
    EXPECT_EQ(mineAt(), before + 1);
    QTest::keyClick(win, Qt::Key_Left);
    QTest::keyClick(win, Qt::Key_Left);
    EXPECT_EQ(mineAt(), before - 1);
    ASSERT_TRUE(rest());

    // A click on the cover to the right brings it forward and opens nothing.
    before = mineAt();
    QQuickItem* side = cover(before + 1);
    ASSERT_NE(side, nullptr);
    click(side, 0.85);
    EXPECT_EQ(mineAt(), before + 1);
    EXPECT_EQ(app->router().shown().page, Page::Playlists);
    ASSERT_TRUE(rest());
    const music::Playlist& opened = mine[static_cast<size_t>(kit::frontOfIndex(mineAt(), 7))];
    ASSERT_TRUE(until([&] { return find("active-title")->property("text").toString().toStdString() == opened.Name; }));
    shoot("carousel-e2e", "3-carousel-side-cover-forward");

    // A click on the front cover opens it.
    const std::string id = opened.ID;
    click(front());
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlist; }));
    EXPECT_EQ(app->router().shown().id, id);
    ASSERT_NE(wait("row0"), nullptr);
    shoot("carousel-e2e", "4-front-playlist-opened");
  }

  // Both tabs of the plug-in's playlists, each a compact gallery.
  void galleryRoad() {
    click(navButton(i18n::T("Playlists")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlists; }));
    QQuickItem* own = wait("compact-mine");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(wait("p2"), nullptr);
    EXPECT_EQ(find("carousel-mine"), nullptr);
    EXPECT_LE(find("p1")->width(), 260.5);
    shoot("carousel-e2e", "5-gallery-mine");
    QQuickItem* tabs = wait("playlists-tab");
    ASSERT_NE(tabs, nullptr);
    const double w = tabs->property("segmentWidth").toDouble();
    QTest::mouseClick(win, Qt::LeftButton, {}, tabs->mapToScene(QPointF(4 + w * 1.5, tabs->height() / 2)).toPoint());
    ASSERT_NE(wait("compact-saved"), nullptr);
    QQuickItem* alone = wait("s1");
    ASSERT_NE(alone, nullptr);
    EXPECT_LE(alone->width(), 300.5);
    shoot("carousel-e2e", "6-gallery-saved");
  }

  // The home feed's hero: its deck dragged, its chips clicked, the front
  // station started and paused.
  void heroRoad() {
    // The playlists page is a detail over the home feed: Escape leaves it.
    ASSERT_TRUE(activate(win));
    QTest::keyClick(win, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Home; }));
    QQuickItem* deck = wait("radio-swipe-deck");
    ASSERT_NE(deck, nullptr);
    RadioHero* hero = find("home-radio-hero")->findChild<RadioHero*>();
    auto* m = find("home-radio-hero")->findChild<kit::CarouselMotion*>();
    ASSERT_TRUE(hero && m);
    HomeDecks* decks = HomeDecks::of(*app);
    auto rest = [&] { return until([&] { return m->spring()->atRest(); }); };
    EXPECT_EQ(hero->frontName(), kStations[0][0]);
    // The title differs from the first station's name: it shows.
    EXPECT_TRUE(wait("radio-hero-title") != nullptr);
    // Eight chips wrap within the left column: none lies beneath the deck.
    const double deckLeft = deck->mapToScene(QPointF(0, 0)).x();
    for (int i = 1; i <= 8; ++i) {
      QQuickItem* chip = find(("mode-st" + std::to_string(i)).c_str());
      ASSERT_NE(chip, nullptr);
      EXPECT_LT(chip->mapToScene(QPointF(chip->width(), 0)).x(), deckLeft - 20) << i;
    }
    shoot("carousel-e2e", "7-hero-idle");

    // A drag leftwards over the deck brings the next station forward, one
    // at most, and starts nothing.
    const int before = decks->homeRadioAt();
    ASSERT_TRUE(drag(m, centreOf(deck), -120, 8, [&] { shoot("carousel-e2e", "8-deck-mid-turn", true); }));
    EXPECT_EQ(decks->homeRadioAt(), before + 1);
    EXPECT_EQ(hero->frontName(), kStations[1][0]);
    EXPECT_TRUE(Radio::of(*app)->radioStarting().empty());
    EXPECT_FALSE(app->ps()->hasTrack());
    ASSERT_TRUE(rest());

    // The chips bring their station forward the short way round.
    click(wait("mode-st7"));
    EXPECT_EQ(hero->frontIndex(), 6);
    EXPECT_EQ(decks->homeRadioAt(), before + 1 - 3);
    ASSERT_TRUE(rest());
    click(wait("mode-st4"));
    EXPECT_EQ(hero->frontIndex(), 3);
    EXPECT_EQ(find("radio-hero-name")->property("text").toString().toStdString(), kStations[3][0]);
    ASSERT_TRUE(rest());

    // Start Listening plays the front station; the button then pauses it.
    QQuickItem* play = wait("home-radio-play");
    EXPECT_EQ(play->property("text").toString().toStdString(), i18n::T("Start Listening"));
    click(play);
    ASSERT_TRUE(until([&] {
      return hero->frontPlaying() && app->ps()->track() && app->ps()->track()->ID.starts_with("st4-") &&
             app->pl()->Position() > 300ms;
    })) << app->ps()->err();
    EXPECT_EQ(play->property("text").toString().toStdString(), i18n::T("Pause"));
    ASSERT_NE(wait("radio-hero-bars"), nullptr);
    EXPECT_EQ(find("radio-hero-track")->property("text").toString().toStdString(), app->ps()->track()->Name);
    shoot("carousel-e2e", "9-hero-playing");

    click(play);
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
    EXPECT_EQ(play->property("text").toString().toStdString(), i18n::T("Start Listening"));
    EXPECT_TRUE(find("radio-hero-track")->isVisible());
    shoot("carousel-e2e", "10-hero-paused");
  }

  // The link deck: a card opened in place, and Escape closing it.
  void linkDeckRoad() {
    QQuickItem* rows = wait("browseRows");
    ASSERT_NE(rows, nullptr);
    // Scrolled until the deck stands whole in the window.
    QQuickItem* deck = nullptr;
    ASSERT_TRUE(until([&] {
      deck = find("home-link-deck");
      if (deck && deck->isVisible()) {
        const double bottom = deck->mapToScene(QPointF(0, deck->height())).y();
        if (bottom <= win->height() - 90) return true;
      }
      rows->setProperty("contentY", std::min(rows->property("contentY").toDouble() + 40, listEnd(rows)));
      QTest::qWait(30);
      return deck && deck->isVisible() && rows->property("contentY").toDouble() >= listEnd(rows) - 0.5;
    }));
    QTest::qWait(300);
    shoot("carousel-e2e", "11-links-closed");

    QQuickItem* moods = item(deck, "moods");
    ASSERT_NE(moods, nullptr);
    click(item(moods, "expand"));
    ASSERT_TRUE(until([&] { return deck->property("openIndex").toInt() == 3; }));
    QTest::qWait(600);
    shoot("carousel-e2e", "12-links-card-open");

    ASSERT_TRUE(activate(win));
    QTest::keyClick(win, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return deck->property("openIndex").toInt() == -1; }));
    EXPECT_EQ(app->router().shown().page, Page::Home);
  }

  testkit::LoopbackServer server{testkit::LoopbackServer::Scheme::Http, {"wave.test"}};
  std::mutex mu;
  int fed = 0;
  bool zh = false;
};

TEST_F(CarouselEndToEnd, ANewUserTurnsSevenLocalPlaylistsAndOpensOne) {
  startProgram("en");
  ASSERT_FALSE(HasFatalFailure());
  sevenLocalPlaylists();
  ASSERT_FALSE(HasFatalFailure());
  carouselRoad();
}

TEST_F(CarouselEndToEnd, APluginsGalleriesHeroAndLinkDeck) {
  choosePlugin();
  startProgram("en");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(chooseSource("wave"));
  galleryRoad();
  ASSERT_FALSE(HasFatalFailure());
  heroRoad();
  ASSERT_FALSE(HasFatalFailure());
  linkDeckRoad();
}

TEST_F(CarouselEndToEnd, BothRoadsInAProgramStartedInChinese) {
  choosePlugin();
  startProgram("zh-CN");
  ASSERT_FALSE(HasFatalFailure());
  sevenLocalPlaylists();
  ASSERT_FALSE(HasFatalFailure());
  carouselRoad();
  ASSERT_FALSE(HasFatalFailure());
  // Back from the playlist and the playlists to the home feed.
  ASSERT_TRUE(activate(win));
  ASSERT_TRUE(until([&] {
    if (app->router().shown().page != Page::Home) QTest::keyClick(win, Qt::Key_Escape);
    return app->router().shown().page == Page::Home;
  }));
  ASSERT_NO_FATAL_FAILURE(chooseSource("wave"));
  galleryRoad();
  ASSERT_FALSE(HasFatalFailure());
  heroRoad();
  ASSERT_FALSE(HasFatalFailure());
  linkDeckRoad();
}

}  // namespace
}  // namespace vozo::app::testing
