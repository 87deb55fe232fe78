/*
 * Drives the radio logic against scripted fake sources inside an App with its player, checking
 * which station ends up playing, what the queue holds and which toast explains a failed start.
 * Answers come back from workers, so their effects are awaited, while what Radio does within the
 * call is checked directly. Holding a fake's calls lets a test put a second start or a forget
 * between a question and its answer. Scripts and holds must therefore be set before the call they
 * are meant for.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/radio.h"
#include "app/core/router.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "player/radio_feed.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::string_literals;
using vozo::testing::FakeSource;
using tracks = std::vector<music::Track>;

music::Track song(const std::string& id, bool unavailable = false) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  t.Unavailable = unavailable;
  return t;
}

// The name is part of the radio key, so a test that builds the expected key must get the same
// filled-in name, such as Station a.
music::Station station(const std::string& id, const std::string& name = {}) {
  music::Station s;
  s.ID = id;
  s.Name = name.empty() ? "Station " + id : name;
  return s;
}

// Four playable tracks: enough that the player asks the feed for no more.
tracks four(const std::string& p) { return {song(p + "1"), song(p + "2"), song(p + "3"), song(p + "4")}; }
std::vector<std::string> fourIds(const std::string& p) { return {p + "1", p + "2", p + "3", p + "4"}; }

class RadioTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    radio = Radio::of(*app);
  }
  // A held call would keep its worker waiting, so the fakes are released before the fixture takes
  // the program down.
  void TearDown() override {
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  // Sources are named fake0, fake1 and so on, which keeps their radio keys apart. fake() then
  // means the one added last, and needs at least one.
  Library* add(std::set<std::string> caps = {}) {
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake() { return *fakes.back(); }
  std::string toast() { return app->shell()->toast(); }
  bool playingRadio(const std::string& key) {
    return until([&] { return app->pl()->Radio() == key && app->pl()->Playing(); });
  }
  std::vector<std::string> queueIds() {
    std::vector<std::string> out;
    for (const auto& t : app->pl()->Queue()) out.push_back(t.ID);
    return out;
  }

  Radio* radio = nullptr;
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST(RadioKeys, OneFormatBothWays) {
  auto src = std::make_shared<FakeSource>("lib");
  Library lib(src);
  // The s suffix keeps the NULs between library, station and name; a plain literal would end at
  // the first.
  EXPECT_EQ(radioName(&lib, station("st", "Morning Jazz")), "lib\0st\0Morning Jazz"s);
  EXPECT_EQ(radioLabel(radioName(&lib, station("st", "Morning Jazz"))), "Morning Jazz");
  // A NUL in the name is dropped, so the key still splits into its three parts.
  const std::string key = radioName(&lib, station("st", "Night\0Shift"s));
  EXPECT_EQ(player::splitRadioKey(key).station, "st");
  EXPECT_EQ(radioLabel(key), "NightShift");
  EXPECT_EQ(radioLabel("lib\0st\0"s), "");
  // An empty key, one of two parts and one of four give no label.
  for (const std::string& bad : {""s, "lib\0st"s, "lib\0st\0name\0more"s}) EXPECT_EQ(radioLabel(bad), "");
  // The order is kept: of a to d, with a and c unavailable, b and then d remain.
  const tracks got = playable({song("a", true), song("b"), song("c", true), song("d")});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ID, "b");
  EXPECT_EQ(got[1].ID, "d");
  EXPECT_TRUE(playable({song("a", true)}).empty());
}

// Each start on a source of its own; answers held and released in the
// order given when `release` is set.
TEST_F(RadioTest, StartsPlayTheRightStationOrSayWhyNot) {
  struct Case {
    const char* name;
    std::set<std::string> caps;
    std::vector<Result<tracks>> answers;
    std::vector<std::string> starts;
    std::vector<std::string> release;  // stations whose held answers go, in order
    std::string plays;  // the station that ends up playing; empty for none
    // How many StationNext calls are expected; 0 also means that one sign-in prompt is.
    int calls;
    std::vector<std::string> queue;
    std::string toast;
  };
  const std::string cant = "This station can't play right now. Try again later.";
  // An answer of u1 alone has nothing to play, so the station is asked again, and the second
  // answer leaves p1 to p4 with u2 dropped: two calls. Three such answers end the start with the
  // toast, while an error ends it after one call. With signIn alone the start stops at the prompt;
  // with account as well, and its state unknown, it goes through.
  const std::vector<Case> cases{
      {"signed out prompts and asks nothing", {"signIn"}, {four("x")}, {"a"}, {}, "", 0, {}, ""},
      {"account not asked yet goes through", {"signIn", "account"}, {four("x")}, {"a"}, {}, "a", 1, fourIds("x"), ""},
      {"A then B, B answers first", {}, {four("a"), four("b")}, {"a", "b"}, {"b", "a"}, "b", 2, fourIds("b"), ""},
      {"A then B, A answers first", {}, {four("a"), four("b")}, {"a", "b"}, {"a", "b"}, "b", 2, fourIds("b"), ""},
      {"unavailable first, then playable",
       {},
       {tracks{song("u1", true)}, tracks{song("u2", true), song("p1"), song("p2"), song("p3"), song("p4")}},
       {"a"},
       {},
       "a",
       2,
       fourIds("p"),
       ""},
      {"three answers without a playable track", {}, {tracks{song("u1", true)}}, {"a"}, {}, "", 3, {}, cant},
      {"a failing station", {}, {Error::New("offline")}, {"a"}, {}, "", 1, {}, cant},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one program, so a radio or toast left by the one before could pass for this
    // one's result.
    app->pl()->EndRadio();
    app->shell()->setToast({});
    Library* lib = add(c.caps);
    for (const auto& a : c.answers) fake().stationNext(a);
    QSignalSpy prompted(app->sources(), &Sources::signInRequested);
    if (!c.release.empty()) fake().hold();
    // Still unknown, whatever the account's own fetch did meanwhile.
    lib->accountAsked = false;
    for (const std::string& s : c.starts) {
      radio->playStation(lib, station(s));
      // A held call takes its scripted answer as it arrives, and each start
      // asks from a worker of its own: let each arrive before the next.
      if (!c.release.empty()) {
        ASSERT_TRUE(until([&] {
          const auto calls = fake().calls();
          return std::find(calls.begin(), calls.end(), "StationNext:" + s) != calls.end();
        }));
      }
    }
    if (!c.release.empty()) {
      ASSERT_TRUE(until([&] { return fake().calls().size() >= c.release.size(); }));
      for (const std::string& st : c.release) {
        const auto calls = fake().calls();
        const auto at = std::find(calls.begin(), calls.end(), "StationNext:" + st);
        ASSERT_NE(at, calls.end());
        // The fake releases by the call's index: with calls for a and then b, letting b go first
        // means index 1.
        fake().release(static_cast<int>(at - calls.begin()));
        // The last start's answer lands before the earlier one is let go.
        if (st == c.starts.back()) {
          ASSERT_TRUE(until([&] { return radio->radioStarting().empty(); }));
        }
      }
    }
    if (!c.plays.empty()) {
      ASSERT_TRUE(playingRadio(radioName(lib, station(c.plays))));
      EXPECT_EQ(queueIds(), c.queue);
    } else if (!c.toast.empty()) {
      ASSERT_TRUE(until([&] { return toast() == c.toast; }));
    }
    EXPECT_TRUE(radio->radioStarting().empty());
    const std::vector<std::string> made = fake().calls();
    // The fake may have recorded other kinds of call, so the count goes by prefix.
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& call) { return call.starts_with("StationNext:"); }),
              c.calls);
    EXPECT_EQ(prompted.count(), c.calls == 0 ? 1 : 0);
    if (c.plays.empty()) {
      EXPECT_TRUE(app->pl()->Radio().empty());
    }
  }
}

TEST_F(RadioTest, TheSameStationResumesWithoutACallAndLeavingNamesIt) {
  Library* lib = add();
  fake().stationNext(four("s"));
  const music::Station st = station("st", "100%s Jazz");
  radio->playStation(lib, st);
  // The key is set before playStation returns, ahead of the answer; an empty value is how the
  // tests know that a start is over.
  EXPECT_EQ(radio->radioStarting(), radioName(lib, st));
  ASSERT_TRUE(playingRadio(radioName(lib, st)));
  const size_t asked = fake().calls().size();
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return !app->pl()->Playing(); }));
  radio->playStation(lib, st);
  // No wait here: resuming happens inside the call, with the queue the player still holds.
  EXPECT_TRUE(app->pl()->Playing());
  EXPECT_TRUE(radio->radioStarting().empty());
  EXPECT_EQ(fake().calls().size(), asked);
  // Playing already: nothing at all.
  radio->playStation(lib, st);
  EXPECT_TRUE(app->pl()->Playing());
  EXPECT_EQ(fake().calls().size(), asked);

  EXPECT_EQ(radio->labelText(), "100%s Jazz");
  radio->exitRadio();
  EXPECT_TRUE(app->pl()->Radio().empty());
  // The name is a value, never the format.
  EXPECT_EQ(toast(), "Left 100%s Jazz");
  // Cleared so that a toast from the second exit, with no radio playing, would show.
  app->shell()->setToast({});
  radio->exitRadio();
  EXPECT_EQ(toast(), "");
}

TEST_F(RadioTest, StationsWithNulBytes) {
  Library* lib = add();
  fake().stationNext(four("n"));
  // A NUL in the name is dropped and the station plays under that name.
  radio->playStation(lib, station("st", "Late\0Night"s));
  ASSERT_TRUE(playingRadio("fake0\0st\0LateNight"s));
  EXPECT_EQ(radio->labelText(), "LateNight");
  // One in the id names no station: the start's toast, and no call.
  const size_t asked = fake().calls().size();
  // With a NUL in the id the key would have four parts and no longer split. The refusal comes
  // within the call, so nothing is awaited.
  radio->playStation(lib, station("s\0t"s));
  EXPECT_EQ(toast(), "This station can't play right now. Try again later.");
  EXPECT_EQ(fake().calls().size(), asked);
  EXPECT_TRUE(radio->radioStarting().empty());
}

TEST_F(RadioTest, ADisabledSourceToasts) {
  // A library the application does not hold among its enabled ones.
  Library gone(std::make_shared<FakeSource>("gone"));
  radio->playStation(&gone, station("st"));
  EXPECT_EQ(toast(), "This station can't play right now. Try again later.");
  EXPECT_TRUE(radio->radioStarting().empty());
  EXPECT_TRUE(app->pl()->Radio().empty());
}

TEST_F(RadioTest, StationsLoadOnceAndALateAnswerAfterForgetChangesNothing) {
  Library* lib = add();
  fake().stations(Error::New("offline"));
  fake().stations(std::vector<music::Station>{station("a")});
  // The failure leaves stationsOnce false, so the next load asks again; the success sets it, so
  // the third load makes no call and the count stays at 2.
  radio->loadStations(lib);
  ASSERT_TRUE(until([&] { return !lib->stationsBusy; }));
  EXPECT_NE(lib->stationsErr.find("offline"), std::string::npos);
  EXPECT_FALSE(lib->stationsOnce);
  radio->loadStations(lib);
  ASSERT_TRUE(until([&] { return lib->stationsOnce; }));
  EXPECT_TRUE(lib->stationsErr.empty());
  radio->loadStations(lib);
  EXPECT_EQ(fake().count("Stations"), 2);

  // An answer asked for before forget clears its busy flag and nothing else.
  lib->forget();
  fake().hold();
  fake().stations(std::vector<music::Station>{station("old")});
  radio->loadStations(lib);
  // The load is still held at this point, so its answer belongs to what was dropped and `old` must
  // not appear.
  lib->forget();
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !lib->stationsBusy; }));
  EXPECT_TRUE(lib->stations.empty());
  EXPECT_FALSE(lib->stationsOnce);
  EXPECT_TRUE(lib->stationsErr.empty());
}

TEST_F(RadioTest, AStartAskedBeforeForgetPlaysNothing) {
  Library* lib = add();
  fake().stationNext(tracks{song("old")});
  fake().hold();
  radio->playStation(lib, station("st"));
  // Waits until the call has reached the source, so that forget falls between the question and its
  // answer.
  ASSERT_TRUE(until([&] { return fake().calls().size() == 1; }));
  lib->forget();
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return radio->radioStarting().empty(); }));
  // Runs what is still queued on this thread, so that a late play would show in the checks below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(app->pl()->Radio().empty());
  EXPECT_TRUE(app->pl()->Queue().empty());
}

}  // namespace
}  // namespace vozo::app::testing
