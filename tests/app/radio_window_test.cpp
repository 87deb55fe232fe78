// The radio page in a real window over a fake source: the card, switch and
// grid by the number of stations, the switch against the radio playing,
// the covers following the player, and pictures of each.
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/core/radio.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/kit.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "window_fixture.h"

namespace vozo::app::testing {
namespace {

using namespace std::string_literals;
using vozo::testing::FakeSource;

music::Station station(int i, const std::string& name = {}) {
  music::Station s;
  s.ID = "st" + std::to_string(i);
  s.Name = name.empty() ? "Station " + std::to_string(i) : name;
  s.Description = "Songs picked for station " + std::to_string(i);
  return s;
}

std::vector<music::Station> stations(int n) {
  std::vector<music::Station> out;
  for (int i = 0; i < n; ++i) out.push_back(station(i));
  return out;
}

music::Track song(const std::string& id) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Artists = {{"", "Ann", ""}};
  return t;
}

class RadioWindowTest : public WindowFixture {
 protected:
  RadioWindowTest() : WindowFixture("radio") {}
  void SetUp() override {
    WindowFixture::SetUp();
    startOver({});
    ASSERT_FALSE(HasFatalFailure());
    app->sources()->switchTo("fake");
    radio = Radio::of(*app);
  }
  void openStations() { open(Page::Stations); }
  // Drops the held stations; the page shown fetches them again.
  void refetch(int n) {
    lib->forget();
    ASSERT_TRUE(until([&] { return lib->stationsOnce && static_cast<int>(lib->stations.size()) == n; }));
  }
  // The segment i of the station switch.
  void chooseSegment(int i) {
    QQuickItem* sw = find("stationSwitch");
    const double w = sw->property("segmentWidth").toDouble();
    click(sw, QPointF(4 + w * (i + 0.5), sw->height() / 2));
  }

  Radio* radio = nullptr;
};

TEST_F(RadioWindowTest, OneThreeAndSixStationsInBothThemesAndChinese) {
  for (int n : {1, 1, 3, 6}) src->stations(stations(n));
  src->hold();
  openStations();
  ASSERT_TRUE(shows("stationsSkeleton"));
  shoot("loading");
  src->releaseAll();
  ASSERT_TRUE(shows("radio-card"));
  EXPECT_EQ(src->count("Stations"), 1);
  struct Case {
    int n;
    bool sw, grid;
  };
  for (const Case c : {Case{1, false, false}, Case{3, true, false}, Case{6, false, true}}) {
    SCOPED_TRACE(c.n);
    const int before = src->count("Stations");
    refetch(c.n);
    // Forgotten while shown: one fetch, no failure in between.
    EXPECT_EQ(src->count("Stations"), before + 1);
    ASSERT_TRUE(shows("radio-card"));
    EXPECT_EQ(!hidden("stationSwitch"), c.sw);
    EXPECT_EQ(!hidden("stationsGrid"), c.grid);
    EXPECT_EQ(!hidden("stationsTitle"), c.grid);
    for (bool dark : {false, true}) {
      kit::Kit::instance()->setDark(dark);
      shoot("stations" + std::to_string(c.n) + (dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }
  app->settingsWindow()->setLanguage("zh-CN");
  shoot("stations6_zh");
}

TEST_F(RadioWindowTest, TheSwitchStartsAStationOnlyWhileThisSourcesRadioPlays) {
  src->stations(std::vector<music::Station>{station(0), station(1, "<b>x</b>"), station(2)});
  src->stationNext(std::vector<music::Track>{song("t1"), song("t2")});
  src->stationNext(std::vector<music::Track>{});
  openStations();
  ASSERT_TRUE(shows("stationSwitch"));
  // It stands at the right end of the heading's row.
  QQuickItem* sw = find("stationSwitch");
  QQuickItem* column = sw->parentItem()->parentItem();
  EXPECT_NEAR(sw->mapToScene(QPointF(sw->width(), 0)).x(), column->mapToScene(QPointF(column->width(), 0)).x(), 1);
  EXPECT_GT(sw->mapToScene(QPointF(0, 0)).x(), column->mapToScene(QPointF(column->width() / 2, 0)).x());
  chooseSegment(1);
  ASSERT_TRUE(until([&] { return radio->stationAt() == 1; }));
  // The name comes from the source and shows as typed.
  EXPECT_EQ(find("stationName")->property("text").toString(), "<b>x</b>");
  EXPECT_EQ(find("stationName")->property("textFormat").toInt(), Qt::PlainText);
  EXPECT_EQ(src->count("StationNext:st1"), 0);
  shoot("chosen_light");

  click(find("start-radio"));
  ASSERT_TRUE(until([&] { return app->pl()->Radio() == radioName(lib, station(1, "<b>x</b>")) && app->ps()->hasTrack(); }));
  ASSERT_TRUE(shows("play"));
  // The next track stands behind.
  ASSERT_TRUE(shows("backCard"));
  shoot("playing_light");
  kit::Kit::instance()->setDark(true);
  shoot("playing_dark");
  kit::Kit::instance()->setDark(false);

  // Pausing shrinks the front card; playing again brings it back.
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return find("frontCard")->scale() < 0.95; }));
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return find("frontCard")->scale() > 0.99; }));

  // At the last track, with the feed giving nothing more, no back card.
  app->pl()->Next();
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack() && app->pl()->Current()->ID == "t2"; }));
  ASSERT_TRUE(until([&] { return hidden("backCard"); }));

  // This source's radio plays: the switch starts the station chosen.
  chooseSegment(2);
  ASSERT_TRUE(until([&] { return src->count("StationNext:st2") > 0; }));
  // A station not in the list leaves the selection alone.
  app->pl()->PlayRadio("fake\0zz\0Elsewhere"s, {song("z1")}, [](player::Deliver d) { d({}); });
  ASSERT_TRUE(until([&] { return app->ps()->radio() == "fake\0zz\0Elsewhere"s; }));
  EXPECT_EQ(radio->stationAt(), 2);
}

TEST_F(RadioWindowTest, AFailedFetchShowsItsTextWithRetry) {
  src->stations(Error::New("the server is down"));
  src->stations(stations(2));
  openStations();
  ASSERT_TRUE(shows("centered"));
  ASSERT_TRUE(shows("retry"));
  shoot("failed_light");
  click(find("retry"));
  ASSERT_TRUE(shows("radio-card"));
  EXPECT_EQ(src->count("Stations"), 2);
}

}  // namespace
}  // namespace vozo::app::testing
