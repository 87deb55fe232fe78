// The home feed's own cards as a new user meets them, in the whole program:
// a fresh home over a folder of songs and three playlists, where two songs
// played make the daily card (hovered, played, opened at its day cover) and
// the playlists make the expand row; then a small script plug-in whose home
// feed, answered by a loopback server, holds a radio hero, station modes and
// a link accordion: a mode card starts its station, the pointer opens a
// panel. Once in English, once in a program started in Chinese.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <mutex>

#include "app/core/router.h"
#include "app/kit/kit.h"
#include "app/views/home/daily.h"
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

// The plug-in: its home feed and its stations' songs come from its host,
// the sound from 127.0.0.1.
std::string script(const std::string& base, const std::string& audio) {
  return fetchingScript(base) +
         "export function home() { return get(\"/home\"); }\n"
         "export function stationNext(a) { return get(\"/next?id=\" + encodeURIComponent(a.id)); }\n"
         "export function stream(a) { return { url: \"" + audio + "?id=\" + encodeURIComponent(a.id), type: \"wav\" }; }\n";
}

// Two sections of stations, the first the radio hero's, the second the
// station modes'; then three links.
constexpr const char* kHome = R"({"sections":[
  {"title":"Radio","stations":[
    {"id":"calm","name":"Calm Waves","description":"Slow songs for late nights"},
    {"id":"drive","name":"Night Drive","description":"Songs for the road"},
    {"id":"dawn","name":"Early Light","description":"Songs to wake to"}]},
  {"title":"Moods","stations":[
    {"id":"focus","name":"Deep Focus","description":"Quiet songs to work to"},
    {"id":"lift","name":"Lift Off","description":"Bright songs for the morning"},
    {"id":"rain","name":"Rain Day","description":"Soft songs for grey days"}]},
  {"title":"Explore","links":[
    {"title":"New Releases","subtitle":"Fresh this week","page":"new"},
    {"title":"Charts","subtitle":"What everyone plays","page":"charts"},
    {"title":"Genres","page":"genres"}]}]})";

struct fixtureSong {
  const char* title;
  const char* artist;
  const char* album;
};

constexpr fixtureSong kSongs[] = {
    {"Harbour Lights", "Ann Lee", "Coastline"},
    {"Paper Boats", "Bea Park", "Coastline"},
    {"Slow Tide", "Ann Lee", "Low Water"},
    {"North Road", "Cy Moss", "Low Water"},
    {"Amber Street", "Bea Park", "City Songs"},
    {"Last Tram", "Cy Moss", "City Songs"},
};

class HomeCardsEndToEnd : public NewUserFixture {
 protected:
  void TearDown() override {
    if (app) app->willQuit();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  void serve() {
    server.Serve("/audio.wav", toneWav(30), "audio/wav");
    server.Serve("/home", kHome, "application/json");
    server.Handle("/next", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard l(mu);
      const std::string id = req.get_param_value("id");
      json::Value one = json::Value::object();
      one["id"] = "";
      one["name"] = "Tide Band";
      json::Value out = json::Value::array();
      for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(++fed);
        out.push_back({{"id", id + "-" + n}, {"name", "Current " + n}, {"artists", json::Value::array({one})},
                       {"duration", 30000}});
      }
      res.set_content(out.dump(), "application/json");
    });
  }

  // A new user's program in `language`, with a folder of songs scanned,
  // three playlists made and the plug-in installed.
  void startNewUser(const std::string& language) {
    zh = language == "zh-CN";
    serve();
    const fs::path music = root / "music";
    int n = 0;
    for (const fixtureSong& s : kSongs) {
      ++n;
      write(music / (std::to_string(n) + ".wav"), taggedWav(s.title, s.artist, s.album, std::to_string(n), 20));
    }
    write(data / "plugins" / "tide" / "plugin.json",
          R"({"id":"tide","name":"Tide","permissions":{"network":["tide.test"]}})");
    write(data / "plugins" / "tide" / "index.js", script(server.Url("", "tide.test"), server.Url("/audio.wav")));
    ASSERT_NO_FATAL_FAILURE(startAsNewUser(options(), language, QSize(1334, 860)));
    ASSERT_TRUE(scanLocal(music, std::size(kSongs)));

    // Three playlists of two songs each.
    auto local = app->sources()->local();
    Result<music::Browse> songs = local->Browse("songs");
    ASSERT_TRUE(songs && !songs->Sections.empty());
    const auto& tracks = songs->Sections[0].Tracks;
    ASSERT_EQ(tracks.size(), std::size(kSongs));
    int k = 0;
    for (const char* name : {"Evening", "Workout", "Sunday Morning"}) {
      Result<music::Playlist> p = local->CreatePlaylist(name);
      ASSERT_TRUE(p);
      ASSERT_FALSE(local->AddToPlaylist(p->ID, {tracks[k].ID, tracks[k + 1].ID}));
      k += 2;
    }
  }

  bool visible(const char* name) {
    QQuickItem* it = find(name);
    return it != nullptr && it->isVisible();
  }
  QPoint centre(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
  void click(QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, centre(it));
  }
  void hover(QQuickItem* it) { QTest::mouseMove(win, centre(it)); }
  void away() { QTest::mouseMove(win, QPoint(4, win->height() - 4)); }
  // Scrolls the feed until the item is well in view.
  QQuickItem* reveal(const char* name) {
    QQuickItem* list = nullptr;
    for (int i = 0; i < 60; ++i) {
      list = find("browseRows");
      QQuickItem* it = find(name);
      if (list && it && it->isVisible()) {
        const QRectF box = it->mapRectToItem(list, QRectF(0, 0, it->width(), it->height()));
        if (box.top() >= 90 && box.bottom() <= list->height() - 100) return it;
        list->setProperty("contentY", list->property("contentY").toDouble() + box.top() - 200);
      } else if (list) {
        list->setProperty("contentY", list->property("contentY").toDouble() + 300);
      }
      QTest::qWait(50);
    }
    return find(name);
  }
  void toTop() {
    if (QQuickItem* list = find("browseRows")) list->setProperty("contentY", list->property("originY"));
    QTest::qWait(100);
  }
  // Pictures in both appearances in English, in the light one in Chinese;
  // the pointer stays where the test left it.
  void shoot(const std::string& name) {
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      QTest::qWait(400);
      testing::shoot(win, "home-cards-e2e", name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }
  // The daily card caught mid-sweep, in each appearance.
  void shootSweep(const std::string& name) {
    QQuickItem* backdrop = find("dailyBackdrop");
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      away();
      ASSERT_TRUE(until([&] { return backdrop->property("sweep").toDouble() == 0; }));
      QTest::qWait(300);
      hover(find("dailyTitle"));
      ASSERT_TRUE(until([&] { return backdrop->property("sweep").toDouble() >= 0.35; }));
      testing::shoot(win, "home-cards-e2e", name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  // Two songs played from the Songs page make Recently Played, the home
  // feed's daily card; it sweeps under the pointer, plays with its record
  // turning, opens its section at the day cover; the playlists are the
  // expand row.
  void localRoad() {
    click(navButton(i18n::T("Songs")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse && app->router().shown().id == "songs"; }));
    std::vector<std::string> played;
    for (const char* row : {"row0", "row1"}) {
      QQuickItem* r = wait(row);
      ASSERT_NE(r, nullptr);
      const std::string was = app->ps()->track() ? app->ps()->track()->ID : "";
      click(r);
      // Heard for a moment, so that it counts as played.
      ASSERT_TRUE(until([&] {
        return app->ps()->track() && app->ps()->track()->ID != was && app->ps()->playing() && app->pl()->Position() > 500ms;
      }));
      played.push_back(app->ps()->track()->ID);
    }
    const std::string second = played[1];
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));

    click(wait("detail-close"));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Home; }));
    ASSERT_NE(wait("dailyCard"), nullptr);
    QQuickItem* title = find("dailyTitle");
    ASSERT_TRUE(until([&] { return title->property("text").toString().toStdString() == i18n::T("Recently Played"); }));
    // Both songs, the last played first.
    QQuickItem* picks = find("picks");
    ASSERT_NE(picks, nullptr);
    ASSERT_TRUE(until([&] {
      QQuickItem* a = item(picks, ("pick-" + played[0]).c_str());
      QQuickItem* b = item(picks, ("pick-" + played[1]).c_str());
      return a && b && a->isVisible() && b->isVisible() && b->y() < a->y();
    }));
    EXPECT_TRUE(visible("picks"));
    EXPECT_TRUE(find("dailyBackdrop")->property("numeral").toBool());
    away();
    ASSERT_TRUE(until([&] { return !find("dailyBackdrop")->property("animating").toBool(); }));
    shoot("1-daily-1334-idle");

    shootSweep("2-daily-mid-sweep");
    ASSERT_FALSE(HasFatalFailure());

    // Played from the card: the section is the queue and the record turns.
    QQuickItem* record = find("record");
    ASSERT_NE(record, nullptr);
    click(find("dailyPlay"));
    ASSERT_TRUE(until([&] { return app->ps()->playing() && app->pl()->Queue().size() == 2; }));
    EXPECT_EQ(app->ps()->track()->ID, second);
    away();
    const double angle = record->property("angle").toDouble();
    ASSERT_TRUE(until([&] { return std::fmod(record->property("angle").toDouble() - angle + 360, 360) > 20; }));
    EXPECT_TRUE(find("dailyBackdrop")->property("animating").toBool());
    ASSERT_TRUE(until([&] {
      return find("dailyPlayLabel")->property("text").toString().toStdString() == i18n::T("Playing");
    }));
    shoot("3-daily-playing");

    // The smallest window keeps the stack but drops the numeral and picks.
    win->resize(880, 860);
    ASSERT_TRUE(until([&] { return !visible("picks"); }));
    EXPECT_FALSE(find("dailyBackdrop")->property("numeral").toBool());
    shoot("4-daily-880");
    win->resize(1334, 860);
    ASSERT_TRUE(until([&] { return visible("picks"); }));

    // The card's body opens its section, with the day cover.
    click(find("dailyDate"));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Section; }));
    ASSERT_NE(wait("dayCoverFace"), nullptr);
    shoot("5-day-cover");
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));

    click(wait("detail-close"));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Home; }));
    QQuickItem* row = reveal("homePlaylistExpand");
    ASSERT_NE(row, nullptr);
    // Three playlists: three cards, the second open.
    Result<std::vector<music::Playlist>> lists = app->sources()->local()->Playlists();
    ASSERT_TRUE(lists && lists->size() == 3u);
    std::vector<QQuickItem*> cards;
    for (const music::Playlist& p : *lists) cards.push_back(item(row, ("expand-" + p.ID).c_str()));
    ASSERT_TRUE(cards[0] && cards[1] && cards[2]);
    const QVariantMap widths = Daily::of(*app)->expandWidths(win->width(), 3);
    ASSERT_TRUE(until([&] {
      return std::abs(cards[1]->width() - widths["open"].toDouble()) < 1 &&
             std::abs(cards[0]->width() - widths["strip"].toDouble()) < 1;
    }));
    away();
    QTest::qWait(600);
    shoot("6-expand-1334");
    win->resize(880, 860);
    QTest::qWait(300);
    reveal("homePlaylistExpand");
    shoot("7-expand-880");
    win->resize(1334, 860);
    toTop();
  }

  // The plug-in's feed: the first stations are the radio hero, the second
  // the station modes, one of which starts its station; the pointer opens
  // an accordion panel.
  void pluginRoad() {
    ASSERT_NO_FATAL_FAILURE(chooseSource("tide"));
    ASSERT_NE(wait("home-radio-hero"), nullptr);
    QQuickItem* modes = reveal("homeStationModes");
    ASSERT_NE(modes, nullptr);
    QQuickItem* card = item(modes, "mode-lift");
    ASSERT_NE(card, nullptr);
    EXPECT_NE(item(modes, "mode-focus"), nullptr);
    EXPECT_EQ(item(modes, "mode-calm"), nullptr);
    click(card);
    ASSERT_TRUE(until([&] {
      return app->ps()->track() && app->ps()->track()->ID.starts_with("lift-") && app->ps()->playing() &&
             app->pl()->Position() > 300ms;
    })) << app->ps()->err();
    EXPECT_GE(server.Hits("/next"), 1);
    away();
    ASSERT_TRUE(until([&] { return item(card, "badgeBars")->isVisible(); }));
    ASSERT_TRUE(until([&] { return item(card, "glow")->property("lit").toBool(); }));
    shoot("8-station-modes-playing");
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));

    QQuickItem* accordion = reveal("homeLinkAccordion");
    ASSERT_NE(accordion, nullptr);
    QQuickItem* charts = find("panel-charts");
    ASSERT_NE(charts, nullptr);
    QQuickItem* other = find("panel-new");
    // The pointer is moved again until the panel holds it: another window on
    // the shared display can take the hover away mid-way.
    ASSERT_TRUE(until([&] {
      hover(charts);
      return QTest::qWaitFor([&] {
        return accordion->property("active").toInt() == 1 &&
               std::abs(charts->width() / other->width() - 1.85 / 0.85) < 0.02;
      }, 2000);
    }));
    shoot("9-accordion-hover");
  }

  testkit::LoopbackServer server{testkit::LoopbackServer::Scheme::Http, {"tide.test"}};
  std::mutex mu;
  int fed = 0;
  bool zh = false;
};

TEST_F(HomeCardsEndToEnd, ANewUserMeetsTheDailyCardThePlaylistsAndAPluginsFeed) {
  startNewUser("en");
  ASSERT_FALSE(HasFatalFailure());
  localRoad();
  ASSERT_FALSE(HasFatalFailure());
  pluginRoad();
}

TEST_F(HomeCardsEndToEnd, TheSameRoadInAProgramStartedInChinese) {
  startNewUser("zh-CN");
  ASSERT_FALSE(HasFatalFailure());
  localRoad();
  ASSERT_FALSE(HasFatalFailure());
  pluginRoad();
}

}  // namespace
}  // namespace vozo::app::testing
