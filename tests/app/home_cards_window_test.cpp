// The home feed's own cards in a real window over a fake source: the daily
// card (its hover, its record, its play button and click), the day cover,
// the station modes, the link accordion and the playlist expand row, with
// pictures of each in both appearances and in Chinese.
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/core/accounts.h"
#include "app/core/browses.h"
#include "app/core/page_loads.h"
#include "app/core/radio.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/kit/kit.h"
#include "app/views/home/daily.h"
#include "app/views/home/daily_paint.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// Ann has an artist page, Bea none.
music::Track song(const std::string& id, const std::string& artist) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Artists = {{artist == "Ann" ? "ann" : "", artist, ""}};
  return t;
}

music::Browse feed() {
  music::Browse b;
  music::Section daily;
  daily.Title = "Made for You";
  for (int i = 0; i < 5; ++i) daily.Tracks.push_back(song("d" + std::to_string(i), i % 2 ? "Bea" : "Ann"));
  b.Sections.push_back(daily);
  music::Section lists;
  lists.Title = "Your Playlists";
  for (int i = 0; i < 12; ++i) {
    music::Playlist p;
    p.ID = "p" + std::to_string(i);
    p.Name = "Playlist " + std::to_string(i);
    p.TrackCount = 10 + i;
    p.Owner = "Ann";
    lists.Playlists.push_back(p);
  }
  b.Sections.push_back(lists);
  // The first section of stations becomes the radio hero, the second the
  // station modes.
  for (const char* prefix : {"h", "m"}) {
    music::Section st;
    st.Title = prefix == std::string("h") ? "Radio" : "Moods";
    for (int i = 0; i < (prefix == std::string("h") ? 3 : 2); ++i) {
      music::Station s;
      s.ID = std::string(prefix) + std::to_string(i);
      s.Name = "Station " + s.ID;
      s.Description = "Songs picked for " + s.ID;
      st.Stations.push_back(s);
    }
    b.Sections.push_back(st);
  }
  music::Section links;
  links.Title = "Explore";
  for (int i = 0; i < 3; ++i) {
    music::Link l;
    l.Title = "Link " + std::to_string(i);
    l.Subtitle = i == 1 ? "" : "Where link " + std::to_string(i) + " goes";
    l.Page = "page" + std::to_string(i);
    links.Links.push_back(l);
  }
  b.Sections.push_back(links);
  return b;
}

class HomeCardsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startWindowed(600));
    win->resize(1334, 860);
    src = std::make_shared<FakeSource>("fake", caps());
    src->home(feed());
    script(*src);
    lib = app->sources()->add(src);
    app->sources()->switchTo("fake");
    route home;
    home.src = lib->id;
    app->router().open(home);
    app->pageLoads()->loadHome(lib);
    ASSERT_TRUE(until([&] { return visible("dailyCard"); }));
  }
  virtual std::set<std::string> caps() const { return {"home", "browse", "radio", "artist"}; }
  // Scripts the source before the program first asks it.
  virtual void script(FakeSource&) {}
  void TearDown() override {
    src->releaseAll();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    kit::Kit::instance()->setReduceMotion(false);
    AppFixture::TearDown();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  bool visible(const char* name) {
    QQuickItem* it = find(name);
    return it != nullptr && it->isVisible();
  }
  QPoint centre(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
  void click(QQuickItem* it) { QTest::mouseClick(win, Qt::LeftButton, {}, centre(it)); }
  void hover(QQuickItem* it) { QTest::mouseMove(win, centre(it)); }
  void away() { QTest::mouseMove(win, QPoint(4, win->height() - 4)); }
  // Scrolls the feed until the item is well in view.
  QQuickItem* reveal(const char* name) {
    QQuickItem* list = find("browseRows");
    for (int i = 0; i < 40 && list; ++i) {
      QQuickItem* it = find(name);
      if (it && it->isVisible()) {
        const QRectF box = it->mapRectToItem(list, QRectF(0, 0, it->width(), it->height()));
        if (box.top() >= 90 && box.bottom() <= list->height() - 100) return it;
        list->setProperty("contentY", list->property("contentY").toDouble() + box.top() - 200);
      } else {
        list->setProperty("contentY", list->property("contentY").toDouble() + 300);
      }
      QTest::qWait(50);
    }
    return find(name);
  }
  // Runs frames on the fake clock until pred holds.
  bool ticking(const std::function<bool()>& pred) {
    return until([&] {
      now += 16ms;
      return pred();
    });
  }
  void shoot(const std::string& name) {
    QTest::qWait(300);
    testing::shoot(win, "home_cards", name);
  }
  void shootThemes(const std::string& name) {
    for (bool dark : {false, true}) {
      kit::Kit::instance()->setDark(dark);
      shoot(name + (dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(HomeCardsTest, DailyCardHoversPlaysTurnsItsRecordAndOpensItsSection) {
  QQuickItem* card = find("dailyCard");
  QQuickItem* backdrop = find("dailyBackdrop");
  QQuickItem* record = find("record");
  ASSERT_TRUE(card && backdrop && record);
  // At 1334 px the stack, the numeral and the picks all fit.
  EXPECT_TRUE(visible("picks"));
  EXPECT_TRUE(visible("stack"));
  EXPECT_EQ(find("dailyArtists")->property("text").toString(), "Ann, Bea and more · 5 songs");
  EXPECT_EQ(find("dailyPlayLabel")->property("text").toString(), "Play");
  // A still card asks for no frames.
  ASSERT_TRUE(ticking([&] { return !backdrop->property("animating").toBool(); }));
  EXPECT_FALSE(record->property("animating").toBool());
  shootThemes("daily_idle");

  // Hover starts the sweep and eases the record toward a slow turn.
  hover(find("dailyTitle"));
  ASSERT_TRUE(until([&] { return backdrop->property("sweep").toDouble() > 0.3; }));
  shootThemes("daily_sweep");
  away();
  ASSERT_TRUE(until([&] { return backdrop->property("sweep").toDouble() == 0; }));

  // Playing: the label follows, the record turns while this section plays.
  click(find("dailyPlay"));
  ASSERT_TRUE(until([&] { return app->pl()->Queue().size() == 5 && app->ps()->playing(); }));
  away();
  ASSERT_TRUE(until([&] { return find("dailyPlayLabel")->property("text").toString() == "Playing"; }));
  const double angle = record->property("angle").toDouble();
  ASSERT_TRUE(ticking([&] { return record->property("angle").toDouble() > angle + 5; }));
  EXPECT_TRUE(backdrop->property("animating").toBool());
  shootThemes("daily_playing");
  // Clicking again pauses; the record winds down and stops asking for frames.
  hover(find("dailyPlay"));
  ASSERT_TRUE(until([&] { return find("dailyPlayLabel")->property("text").toString() == "Pause"; }));
  click(find("dailyPlay"));
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  away();
  ASSERT_TRUE(until([&] { return find("dailyPlayLabel")->property("text").toString() == "Resume"; }));
  ASSERT_TRUE(ticking([&] { return !backdrop->property("animating").toBool() && !record->property("animating").toBool(); }));
  const double still = record->property("angle").toDouble();
  for (int i = 0; i < 10; ++i) {
    now += 16ms;
    QTest::qWait(20);
  }
  EXPECT_EQ(record->property("angle").toDouble(), still);

  // Under reduced motion nothing turns, even while the section plays.
  kit::Kit::instance()->setReduceMotion(true);
  click(find("dailyPlay"));
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  for (int i = 0; i < 20; ++i) {
    now += 16ms;
    backdrop->update();
    QTest::qWait(20);
  }
  EXPECT_EQ(Daily::of(*app)->spin.speed, 0);
  EXPECT_EQ(record->property("angle").toDouble(), still);
  kit::Kit::instance()->setReduceMotion(false);

  // The smallest window: neither the numeral nor the picks.
  win->resize(880, 860);
  ASSERT_TRUE(until([&] { return !visible("picks"); }));
  EXPECT_FALSE(backdrop->property("numeral").toBool());
  EXPECT_TRUE(visible("stack"));
  shootThemes("daily_880");
  win->resize(1334, 860);

  // The card's body opens the section, with the day cover.
  click(find("dailyDate"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Section; }));
  EXPECT_EQ(app->router().shown().query, "0");
  ASSERT_TRUE(until([&] { return visible("dayCoverFace"); }));
  shootThemes("day_cover");
  app->settingsWindow()->setLanguage("zh-CN");
  shoot("day_cover_zh");
  app->router().back();
  ASSERT_TRUE(until([&] { return visible("dailyCard"); }));
  shoot("daily_zh");
}

// The glow, the rings and the sweep are drawn by a shader over the painted
// still part: on the card's strip right of the stack, where nothing else
// lies, the window shows what the painter draws for the same inputs.
TEST_F(HomeCardsTest, TheDailyBackdropsLayersShowWhatItsPainterDraws) {
  QQuickItem* backdrop = find("dailyBackdrop");
  ASSERT_NE(backdrop, nullptr);
  ASSERT_TRUE(ticking([&] { return !backdrop->property("animating").toBool(); }));
  const double W = backdrop->width(), H = backdrop->height();
  // The strip as the painter draws it still, to show that the band crosses it.
  QImage still;
  for (double sweep : {0.0, 0.8}) {
    backdrop->setProperty("sweep", sweep);
    QTest::qWait(300);
    const QImage shown = win->grabWindow();
    const double cx = W - 32 - 300 + 64 + 78 + recordOut(backdrop->property("engagement").toDouble());
    // The card may sit between pixels: the painter draws it there too.
    const QPointF origin = backdrop->mapToScene(QPointF(0, 0));
    const QPoint at(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())));
    QImage drawn(static_cast<int>(W) + 2, static_cast<int>(H) + 2, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
      QPainter p(&drawn);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.translate(origin - QPointF(at));
      drawDailyBackdrop(p, nullptr, QRectF(0, 0, W, H), cx, std::floor(Daily::of(*app)->spin.ripple), sweep,
                        backdrop->property("deep").value<QColor>(), backdrop->property("mid").value<QColor>(),
                        backdrop->property("light").value<QColor>());
    }
    int worst = 0;
    for (int y = 30; y < H - 30; ++y) {
      for (int x = static_cast<int>(W) - 30; x < W - 4; ++x) {
        const QColor a = shown.pixelColor(at.x() + x, at.y() + y);
        const QColor b = drawn.pixelColor(x, y);
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
      }
    }
    EXPECT_LE(worst, 4) << "sweep " << sweep;

    const QImage strip = drawn.copy(static_cast<int>(W) - 30, 30, 26, static_cast<int>(H) - 60);
    if (still.isNull()) {
      still = strip;
    } else {
      EXPECT_NE(strip, still);
    }
  }
  backdrop->setProperty("sweep", 0.0);
}

TEST_F(HomeCardsTest, StationModesStartPauseAndResumeTheirStations) {
  src->stationNext(std::vector<music::Track>{song("r1", "Ann"), song("r2", "Bea")});
  QQuickItem* first = reveal("mode-m0");
  ASSERT_TRUE(first);
  ASSERT_TRUE(find("mode-m1"));
  QQuickItem* glow = item(first, "glow");
  // Before it glows, it paints nothing.
  EXPECT_FALSE(glow->property("lit").toBool());
  click(first);
  const std::string key = Daily::of(*app)->stationKey(QVariantMap{{"id", "m0"}, {"title", "Station m0"}}).toStdString();
  ASSERT_FALSE(key.empty());
  ASSERT_TRUE(until([&] { return app->ps()->playing() && app->ps()->radio() == key; }));
  EXPECT_GE(src->count("StationNext:m0"), 1);
  away();
  ASSERT_TRUE(until([&] { return item(first, "badgeBars")->isVisible(); }));
  ASSERT_TRUE(until([&] { return glow->property("lit").toBool(); }));
  shootThemes("station_modes_playing");
  // Over the card the badge offers a pause; a click pauses.
  hover(first);
  ASSERT_TRUE(until([&] { return item(first, "badgePause")->isVisible(); }));
  const std::string playingId = app->pl()->Current()->ID;
  click(first);
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  away();
  ASSERT_TRUE(until([&] { return item(first, "badgePlay")->isVisible(); }));
  // Again resumes without asking the source.
  click(first);
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  EXPECT_EQ(app->pl()->Current()->ID, playingId);
  EXPECT_EQ(app->ps()->radio(), key);
  // A card built while its station plays glows at once.
  QQuickItem* list = find("browseRows");
  list->setProperty("contentY", 0);
  QTest::qWait(200);
  QQuickItem* again = reveal("mode-m0");
  EXPECT_GT(item(again, "glow")->property("level").toDouble(), 0.6);
  // Another card starts its own station.
  src->stationNext(std::vector<music::Track>{song("r3", "Cy")});
  // A click that came while the feed still settled from the scroll above
  // lands nowhere; a user would click again.
  for (int attempt = 0; attempt < 3 && src->count("StationNext:m1") == 0; ++attempt) {
    click(reveal("mode-m1"));
    until([&] { return src->count("StationNext:m1") > 0; }, 5000);
  }
  // Its one song leaves the queue short, so the station may ask again.
  EXPECT_GE(src->count("StationNext:m1"), 1);
  app->settingsWindow()->setLanguage("zh-CN");
  shoot("station_modes_zh");
}

TEST_F(HomeCardsTest, AccordionKeepsTheLatestPanelAndTheExpandRowOpensOnHover) {
  QQuickItem* accordion = reveal("homeLinkAccordion");
  ASSERT_TRUE(accordion);
  EXPECT_EQ(accordion->height(), 236);  // 0.24 × 1040.52 is capped
  QQuickItem* p0 = find("panel-page0");
  QQuickItem* p1 = find("panel-page1");
  QQuickItem* p2 = find("panel-page2");
  ASSERT_TRUE(p0 && p1 && p2);
  EXPECT_NEAR(p0->width(), p1->width(), 0.5);
  hover(p0);
  ASSERT_TRUE(until([&] { return accordion->property("active").toInt() == 0; }));
  // The panels settle at 1.85 : 0.85 : 0.85.
  ASSERT_TRUE(until([&] { return std::abs(p0->width() / p1->width() - 1.85 / 0.85) < 0.01; }));
  shootThemes("accordion_hover");
  // A late exit of panel 1 leaves panel 2 active.
  QMetaObject::invokeMethod(p2, "entered");
  QMetaObject::invokeMethod(p1, "exited");
  EXPECT_EQ(accordion->property("active").toInt(), 2);
  QMetaObject::invokeMethod(p2, "exited");
  EXPECT_EQ(accordion->property("active").toInt(), -1);
  click(p2);
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse && app->router().shown().id == "page2"; }));
  app->router().back();

  QQuickItem* row = reveal("homePlaylistExpand");
  ASSERT_TRUE(row);
  // Twelve playlists give ten cards, the second open.
  EXPECT_EQ(items(row, "expand-p9").size(), 1u);
  EXPECT_EQ(find("expand-p10"), nullptr);
  QQuickItem* c1 = find("expand-p1");
  QQuickItem* c4 = find("expand-p4");
  ASSERT_TRUE(until([&] { return c1->width() > 200 && c4->width() < 80; }));
  EXPECT_NEAR(row->height(), c1->width() + 24, 0.5);
  shootThemes("expand_1334");
  // Hover opens a strip; leaving keeps it open.
  hover(c4);
  ASSERT_TRUE(until([&] { return c4->width() > 200 && c1->width() < 80; }));
  away();
  QTest::qWait(400);
  EXPECT_GT(c4->width(), 200);
  // The play button plays the playlist; a click on the open card opens it.
  QQuickItem* play = item(c4, "play");
  ASSERT_TRUE(play);
  click(play);
  ASSERT_TRUE(until([&] { return src->count("Playlist:p4") >= 1; }));
  click(item(c4, "cover"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Playlist && app->router().shown().id == "p4"; }));
  app->router().back();
  win->resize(880, 860);
  reveal("homePlaylistExpand");
  shootThemes("expand_880");
  app->settingsWindow()->setLanguage("zh-CN");
  reveal("homeLinkAccordion");
  shoot("accordion_zh");
}

TEST_F(HomeCardsTest, APickPlaysFromItsSongAndItsArtistLinkOpensTheArtist) {
  QQuickItem* ann = find("pick-d0");
  QQuickItem* bea = find("pick-d1");
  ASSERT_TRUE(ann && bea);
  EXPECT_FALSE(find("pick-d3")->isVisible());  // three picks only
  QQuickItem* annLinks = item(ann, "pickArtists");
  QQuickItem* beaLinks = item(bea, "pickArtists");
  ASSERT_TRUE(annLinks && beaLinks);
  EXPECT_EQ(annLinks->property("text").toString(), "Ann");
  int at = -1;
  QMetaObject::invokeMethod(annLinks, "spanAt", Q_RETURN_ARG(int, at), Q_ARG(double, 4), Q_ARG(double, annLinks->height() / 2));
  bool link = false;
  QMetaObject::invokeMethod(annLinks, "isLink", Q_RETURN_ARG(bool, link), Q_ARG(int, at));
  EXPECT_TRUE(link);
  // Bea has no page: her name is plain, and a click on it plays her song.
  QMetaObject::invokeMethod(beaLinks, "isLink", Q_RETURN_ARG(bool, link), Q_ARG(int, 0));
  EXPECT_FALSE(link);
  QTest::mouseClick(win, Qt::LeftButton, {}, beaLinks->mapToScene(QPointF(4, beaLinks->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == "d1"; }));
  EXPECT_EQ(app->pl()->Queue().size(), 5u);
  EXPECT_EQ(app->router().shown().page, Page::Home);

  // Ann's name goes to her page, and plays nothing new.
  QTest::mouseMove(win, annLinks->mapToScene(QPointF(4, annLinks->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return annLinks->property("hoveredLink").toInt() == 0; }));
  QTest::mouseClick(win, Qt::LeftButton, {}, annLinks->mapToScene(QPointF(4, annLinks->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Artist; }));
  EXPECT_EQ(app->router().shown().id, "ann");
  EXPECT_EQ(app->router().shown().src, "fake");
  EXPECT_EQ(app->ps()->track()->ID, "d1");
}

// A source that wants a sign-in and has no account yet.
class HomeCardsSignInTest : public HomeCardsTest {
 protected:
  std::set<std::string> caps() const override { return {"home", "browse", "radio", "signIn", "account"}; }
  void script(FakeSource& s) override { s.account(std::optional<music::Account>()); }
};

TEST_F(HomeCardsSignInTest, ThePillFollowsTheAccountOnTheCardShown) {
  QPointer<QQuickItem> card = find("dailyCard");
  QQuickItem* pill = find("dailySignIn");
  ASSERT_TRUE(card && pill);
  ASSERT_TRUE(until([&] { return pill->isVisible(); }));
  shootThemes("daily_signin");
  const music::Account ann{"u1", "Ann", "", ""};
  // The account's changes reach the card shown, which stays.
  struct Step {
    const char* name;
    std::optional<music::Account> account;
    bool pill;
  };
  for (const Step& s : {Step{"an account arrives", ann, false}, Step{"the account goes", std::nullopt, true}}) {
    SCOPED_TRACE(s.name);
    lib->account = s.account;
    lib->bumpAccount();
    EXPECT_EQ(pill->isVisible(), s.pill);
    EXPECT_EQ(find("dailyCard"), card.data());
  }

  // The pill opens the sign-in; signed in, the feed comes back without it.
  Accounts* acc = Accounts::of(*app);
  src->signIn(ann);
  click(pill);
  ASSERT_TRUE(until([&] { return acc->dialog()->isOpen(); }));
  EXPECT_EQ(acc->dialog()->attempt().lib, lib);
  acc->startSignIn();
  ASSERT_TRUE(until([&] { return lib->account.has_value() && !acc->dialog()->isOpen(); }));
  ASSERT_TRUE(until([&] {
    QQuickItem* now = find("dailySignIn");
    return visible("dailyCard") && now && !now->isVisible();
  }));
}

}  // namespace
}  // namespace vozo::app::testing
