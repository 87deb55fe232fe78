// The home feed's radio hero with its card deck and the link deck, each in a
// window of its own over a running application with a fake source: the
// front station by index, the title, following a radio started elsewhere,
// the play button's four states and their labels, the front card's art,
// the colours from the name; the deck's clicks and drag; the link deck's
// open card, Escape and navigation; and their pictures.
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/home_decks.h"
#include "app/core/radio.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/carousel_motion.h"
#include "app/kit/kit.h"
#include "app/kit/motion_value.h"
#include "app/views/home/radio_hero.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::string_literals;
using vozo::testing::FakeSource;

music::Station station(int i) {
  music::Station s;
  s.ID = "st" + std::to_string(i);
  s.Name = "Station " + std::to_string(i);
  s.Description = i == 2 ? "" : "Songs picked for station " + std::to_string(i);
  return s;
}

music::Track song(const std::string& id, const std::string& album = {}) {
  music::Track t;
  t.ID = id;
  t.Source = "fake";
  t.Name = "Song " + id;
  t.Artists = {{"", "Ann", ""}};
  t.Album.ImageURL = album;
  return t;
}

class HomeDecksTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Songs long enough that none ends mid-test: an ended one loads the next,
    // and every load may ask the station for more.
    startWindowed(300);
    ASSERT_FALSE(HasFatalFailure());
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"radio"});
    lib = app->sources()->add(src);
    app->sources()->switchTo("fake");
  }
  void TearDown() override {
    view.reset();
    src->releaseAll();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    HomeDecks::of(*app)->setHomeRadioAt(0);
    AppFixture::TearDown();
  }
  // The hero over n stations, the title given.
  void showHero(int n, const QString& title) {
    QString cards;
    for (int i = 1; i <= n; ++i) {
      const music::Station s = station(i);
      cards += QString(R"({id: "%1", title: "%2", image: "", subtitle: "%3"},)")
                   .arg(QString::fromStdString(s.ID), QString::fromStdString(s.Name),
                        QString::fromStdString(s.Description));
    }
    view = showQml(QString(R"(
Rectangle {
    width: 1180
    height: 360
    color: Kit.pal.bg
    HomeRadioHero {
        objectName: "hero"
        y: 24
        width: parent.width
        rowData: ({title: "%1", cards: [%2]})
    }
})")
                       .arg(title, cards)
                       .toUtf8(),
                   {1180, 360});
    hero = view->rootObject()->findChild<RadioHero*>();
    ASSERT_NE(hero, nullptr);
    motion = child(*view, "hero")->findChild<kit::CarouselMotion*>();
    ASSERT_NE(motion, nullptr);
  }
  QQuickItem* find(const char* name) { return child(*view, name); }
  void click(QQuickItem* it) {
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  // The deck's card of that station id.
  QQuickItem* card(const char* id) { return item(find("radio-swipe-deck"), id); }
  // What a screen reader reads for the item.
  static QString accessibleName(QQuickItem* it) {
    for (QObject* c : it->children()) {
      if (QString(c->metaObject()->className()).contains("AccessibleAttached")) return c->property("name").toString();
    }
    return {};
  }
  QString playLabel() {
    QQuickItem* play = find("home-radio-play");
    return play->property("text").toString();
  }
  void shootHero(const std::string& name) {
    QTest::qWait(600);
    shoot(view.get(), "home-decks", name);
  }
  // The radio key of the test library's station i.
  std::string key(int i) { return radioName(lib, station(i)); }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
  std::unique_ptr<QQuickView> view;
  RadioHero* hero = nullptr;
  kit::CarouselMotion* motion = nullptr;
};

TEST_F(HomeDecksTest, FrontByIndexTitleRuleAndColoursFromTheName) {
  HomeDecks* decks = HomeDecks::of(*app);
  showHero(5, "Station 1");
  EXPECT_FALSE(hero->titleShown());
  struct row {
    int at;
    const char* name;
  };
  for (const row r : {row{-1, "Station 5"}, row{7, "Station 3"}, row{0, "Station 1"}}) {
    decks->setHomeRadioAt(r.at);
    EXPECT_EQ(hero->frontName(), r.name) << r.at;
    EXPECT_EQ(find("radio-hero-name")->property("text").toString(), r.name);
    ASSERT_TRUE(until([&] { return motion->spring()->atRest(); }));
  }
  // The chip of the front station is the current one; a description left
  // empty says so.
  decks->setHomeRadioAt(1);
  EXPECT_EQ(hero->frontDescription(), "Hear something new");
  // No art: the colours come from the name.
  const auto [base, glow] = heroNameColors("Station 2");
  EXPECT_EQ(hero->baseColor(), base);
  EXPECT_EQ(hero->glowColor(), glow);
  ASSERT_TRUE(until([&] { return find("radio-hero-backdrop")->property("base").value<QColor>() == base; }));

  // Five cards at rest: all within reach; the title shows when it differs.
  view.reset();
  showHero(8, "");
  EXPECT_FALSE(hero->titleShown());
  view.reset();
  showHero(8, "Radio for you");
  EXPECT_TRUE(hero->titleShown());
  EXPECT_TRUE(find("radio-hero-title")->isVisible());
  int built = 0;
  for (int i = 1; i <= 8; ++i) built += card(("st" + std::to_string(i)).c_str()) != nullptr;
  EXPECT_EQ(built, 5);
}

TEST_F(HomeDecksTest, ARadioStartedElsewhereTurnsTheDeckOthersDoNot) {
  showHero(5, "");
  auto play = [&](const std::string& k) {
    app->pl()->PlayRadio(k, {song("z1")}, [](player::Deliver d) { d({}); });
    return until([&] { return app->ps()->radio() == k; });
  };
  // Another library's key with a listed station id, an unknown station.
  ASSERT_TRUE(play("other\0st4\0Station 4"s));
  EXPECT_EQ(hero->frontIndex(), 0);
  ASSERT_TRUE(play(lib->id + "\0zz\0Nowhere"s));
  EXPECT_EQ(hero->frontIndex(), 0);
  // This library's station 4 (index 3): the short way round is back by two.
  ASSERT_TRUE(play(key(4)));
  EXPECT_EQ(hero->frontIndex(), 3);
  EXPECT_EQ(HomeDecks::of(*app)->homeRadioAt(), -2);
  EXPECT_TRUE(hero->frontIsRadio());
  // A hero built while it plays stands at it from the start.
  view.reset();
  HomeDecks::of(*app)->setHomeRadioAt(0);
  showHero(5, "");
  EXPECT_EQ(hero->frontIndex(), 3);
}

TEST_F(HomeDecksTest, FourStatesWithTheLabelTheButtonShows) {
  src->stations(std::vector<music::Station>{station(1), station(2), station(3)});
  src->stationNext(std::vector<music::Track>{song("t1", "http://127.0.0.1:9/album.png"), song("t2")});
  showHero(3, "");
  QQuickItem* play = find("home-radio-play");
  // Idle.
  EXPECT_EQ(playLabel(), "Start Listening");
  EXPECT_FALSE(find("home-radio-next")->isVisible());
  shootHero("hero-idle-light");

  // Tuning in: the start waits on the source.
  src->hold();
  click(play);
  ASSERT_TRUE(until([&] { return Radio::of(*app)->radioStarting() == key(1); }));
  EXPECT_EQ(playLabel(), "Tuning in…");
  EXPECT_EQ(accessibleName(play), playLabel());
  EXPECT_TRUE(hero->frontStarting());
  src->releaseAll();

  // Playing: the track, the bars, like and next.
  ASSERT_TRUE(until([&] { return hero->frontPlaying() && hero->hasTrack(); }));
  EXPECT_EQ(playLabel(), "Pause");
  EXPECT_EQ(find("radio-hero-track")->property("text").toString(), "Song t1");
  ASSERT_TRUE(until([&] { return find("radio-hero-bars")->isVisible(); }));
  EXPECT_TRUE(find("home-radio-next")->isVisible());
  // The front card shows the track's album art; the next one its station's.
  EXPECT_EQ(item(card("st1"), "card-art")->property("source").toString(), "http://127.0.0.1:9/album.png");
  EXPECT_EQ(item(card("st2"), "card-art")->property("source").toString(), "");
  shootHero("hero-playing-light");
  kit::Kit::instance()->setDark(true);
  shootHero("hero-playing-dark");
  kit::Kit::instance()->setDark(false);

  // Paused through the same button, without a source call.
  const int starts = src->count("StationNext:st1");
  click(play);
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  EXPECT_EQ(playLabel(), "Start Listening");
  EXPECT_EQ(accessibleName(play), "Start Listening");
  EXPECT_TRUE(find("home-radio-next")->isVisible());
  EXPECT_TRUE(find("radio-hero-track")->isVisible());
  EXPECT_FALSE(find("radio-hero-bars")->isVisible());
  shootHero("hero-paused-light");
  click(play);
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  EXPECT_EQ(src->count("StationNext:st1"), starts);

  // Another station in front shows its idle look while the radio plays.
  click(find("mode-st2"));
  EXPECT_EQ(hero->frontIndex(), 1);
  EXPECT_EQ(playLabel(), "Start Listening");
  EXPECT_FALSE(hero->hasTrack());
  EXPECT_EQ(item(card("st1"), "card-art")->property("source").toString(), "");
}

TEST_F(HomeDecksTest, DeckClicksAndDrag) {
  showHero(5, "");
  ASSERT_TRUE(until([&] { return card("st2") != nullptr; }));
  // A click on the card behind brings it forward; it does not play.
  QQuickItem* deck = find("radio-swipe-deck");
  const QPointF centre = deck->mapToScene(QPointF(deck->width() / 2, deck->height() / 2));
  // The next card peeks out 24 px to the right of the front card.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, deck->mapToScene(QPointF(55 + 206 + 14, 120)).toPoint());
  ASSERT_TRUE(until([&] { return hero->frontIndex() == 1; }));
  EXPECT_TRUE(Radio::of(*app)->radioStarting().empty());
  ASSERT_TRUE(until([&] { return motion->spring()->atRest(); }));

  // A drag of two widths that starts on the front card moves one station at
  // most, and starts nothing.
  bool whole = false;
  for (int attempt = 0; attempt < 5 && !whole; ++attempt) {
    const int before = HomeDecks::of(*app)->homeRadioAt();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre.toPoint());
    for (int s = 1; s <= 10; ++s) QTest::mouseMove(view.get(), (centre + QPointF(-30 * s, 0)).toPoint());
    whole = motion->dragging();
    if (whole) shootHero("deck-mid-turn-light");
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, (centre + QPointF(-300, 0)).toPoint());
    if (whole) EXPECT_EQ(HomeDecks::of(*app)->homeRadioAt(), before + 1);
  }
  ASSERT_TRUE(whole) << "no drag reached the deck";
  EXPECT_EQ(hero->frontIndex(), 2);
  EXPECT_TRUE(Radio::of(*app)->radioStarting().empty());
  EXPECT_EQ(src->count("StationNext:st3"), 0);
}

class LinkDeckTest : public HomeDecksTest {
 protected:
  void showDeck(const char* topTitle) {
    view = showQml(QString(R"(
Rectangle {
    width: 1180
    height: 420
    color: Kit.pal.bg
    HomeLinkDeck {
        objectName: "deck"
        y: 24
        // As the feed pads it: the inside of the row is the content width.
        x: (parent.width - width) / 2
        width: LinkDeckLayout.contentWidth(parent.width) + 24
        rowData: ({
            cards: [
                {title: "Recent", subtitle: "What you played", image: "", page: "recent"},
                {title: "Charts", subtitle: "", image: "", page: "charts"},
                {title: "New Releases", subtitle: "This week", image: "", page: "new"},
                {title: "Moods", subtitle: "For any moment", image: "", page: "moods"},
                {title: "Lists", subtitle: "Made by editors", image: "", page: "lists"}
            ],
            leftSection: {title: "%1", linkCount: 2},
            rightSection: {title: "Explore", linkCount: 3}
        })
    }
})")
                       .arg(topTitle)
                       .toUtf8(),
                   {1180, 420});
    deck = find("deck");
    ASSERT_NE(deck, nullptr);
  }
  int openIndex() { return deck->property("openIndex").toInt(); }
  QQuickItem* part(const char* page, const char* name) { return item(find(page), name); }
  QQuickItem* deck = nullptr;
};

TEST_F(LinkDeckTest, OpenSwapNavigateAndEscapeUnlessAnOverlayIsOpen) {
  showDeck("For You");
  shoot(view.get(), "home-decks", "links-closed-light");
  // The icons: clock, then bars; then the cycle of three.
  const char* const pages[] = {"recent", "charts", "new", "moods", "lists"};
  const char* const icons[] = {"clock", "chart-bar", "calendar", "compass", "playlist"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(part(pages[i], "deck-icon")->property("name").toString(), icons[i]);

  click(part("moods", "expand"));
  EXPECT_EQ(openIndex(), 3);
  // No card goes below 40 px while moving, and the others share one row
  // once the springs rest (each on its own: one may land a frame later).
  ASSERT_TRUE(until([&] {
    EXPECT_GE(find("recent")->height(), 40);
    return std::abs(find("moods")->height() - 204) < 0.5 && std::abs(find("recent")->y() - 218) < 0.5;
  }));
  shoot(view.get(), "home-decks", "links-open-light");
  kit::Kit::instance()->setDark(true);
  QTest::qWait(300);
  shoot(view.get(), "home-decks", "links-open-dark");
  kit::Kit::instance()->setDark(false);

  // Escape is the overlay's while one is open, else the deck's.
  app->shell()->setSearchOpen(true);
  app->shell()->escape();
  EXPECT_EQ(openIndex(), 3);
  app->shell()->setSearchOpen(false);
  app->shell()->escape();
  EXPECT_EQ(openIndex(), -1);
  // Closed, Escape is no longer the deck's.
  EXPECT_FALSE(HomeDecks::of(*app)->takeEscape());

  // A compact card swaps in on the first click and opens on the second.
  click(part("moods", "expand"));
  ASSERT_TRUE(until([&] { return std::abs(find("charts")->height() - 114) < 0.5; }));
  click(part("charts", "body"));
  EXPECT_EQ(openIndex(), 1);
  EXPECT_NE(app->router().shown().page, Page::Browse);
  ASSERT_TRUE(until([&] { return std::abs(find("charts")->height() - 204) < 0.5; }));
  click(part("charts", "body"));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Browse; }));
  EXPECT_EQ(app->router().shown().id, "charts");
  EXPECT_EQ(openIndex(), 1);
}

TEST_F(LinkDeckTest, PicturesInChinese) {
  app->settingsWindow()->setLanguage("zh-CN");
  showDeck("");
  click(part("new", "expand"));
  QTest::qWait(800);
  shoot(view.get(), "home-decks", "links-open-zh");
  view.reset();
  showHero(5, "电台");
  shootHero("hero-idle-zh");
}

}  // namespace
}  // namespace vozo::app::testing
