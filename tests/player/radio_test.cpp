/*
 * Tests radio playback from two sides. The player tests attach a station whose answers the test
 * gives by hand, and check when the player asks for more, what it queues and how it stops. The
 * feed tests run radioFeed against a scripted library, with worker threads for the requests and a
 * pumped UI loop for the deliveries. In both, a request is finished only by calling its Deliver
 * callback, even when there is nothing to deliver.
 */
#include <gtest/gtest.h>

#include "player/radio_feed.h"
#include "player_fixture.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::playerFixture;
using testing::track;
using testing::tracks;

// A station feed whose deliveries the test makes by hand.
struct manualFeed {
  // One callback for each request, in order, so the size counts the requests and calling asks[i]
  // answers one at a moment the test picks. The feed captures this object and must not be called
  // after it is gone.
  std::vector<Deliver> asks;
  Feed feed() {
    return [this](Deliver d) { asks.push_back(std::move(d)); };
  }
};

std::vector<music::Track> named(std::initializer_list<const char*> ids) {
  std::vector<music::Track> list;
  for (auto id : ids) list.push_back(track(id));
  return list;
}

std::vector<std::string> ids(const std::vector<music::Track>& list) {
  std::vector<std::string> out;
  for (auto& t : list) out.push_back(t.ID);
  return out;
}

using radioTest = playerFixture;

TEST_F(radioTest, StationIsAskedWhenTheFourthOfFiveLoads) {
  manualFeed station;
  // The s suffix keeps the zero bytes that separate library, station and name in the key; a plain
  // literal would end at "lib".
  p->PlayRadio("lib\0st\0Jazz"s, tracks(5), station.feed());
  EXPECT_EQ(p->Radio(), "lib\0st\0Jazz"s);
  for (int place = 1; place <= 2; place++) {
    waitLoaded();
    // Places count from 0: the two steps here lead to places 1 and 2, where at least two songs
    // still follow. The step after the loop reaches place 3 of 5, one of the last two, and asks at
    // once.
    p->Next();
    EXPECT_TRUE(station.asks.empty()) << place;
  }
  waitLoaded();
  p->Next();
  EXPECT_EQ(p->PlayOrder().second, 3);
  ASSERT_EQ(station.asks.size(), 1u);
  p->Next();  // still asking: no second request
  EXPECT_EQ(station.asks.size(), 1u);
  waitLoaded();
  auto s = p->Session();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Radio, "lib\0st\0Jazz"s);
}

TEST_F(radioTest, ShuffleStaysOnButTheStationPlaysInOrder) {
  p->ToggleShuffle();
  manualFeed station;
  p->PlayRadio("k", tracks(6), station.feed());
  EXPECT_TRUE(p->Shuffle());
  // With shuffle on, the play order is still 0 to 5, and the setting itself is kept.
  EXPECT_EQ(p->PlayOrder().first, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(currentId(), "t0");
}

TEST_F(radioTest, DeliveriesDropDuplicatesAndAppendInOrder) {
  manualFeed station;
  p->PlayRadio("k", named({"a", "b"}), station.feed());
  ASSERT_EQ(station.asks.size(), 1u);  // place 0 of 2 is one of the last two
  auto other = track("a", "another-source");
  // "b" is already queued and the second "d" repeats within the delivery, so both are dropped. The
  // other "a" stays, because a track is told apart by its source as well as its id.
  station.asks[0]({track("b"), track("d"), track("d"), other, track("e")});
  EXPECT_EQ(ids(p->Queue()), (std::vector<std::string>{"a", "b", "d", "a", "e"}));
  EXPECT_EQ(p->PlayOrder().first, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(p->Queue()[3].Source, "another-source");
}

TEST_F(radioTest, LateAnswerForAnOlderStationIsDropped) {
  manualFeed first, second;
  p->PlayRadio("one", named({"a", "b"}), first.feed());
  ASSERT_EQ(first.asks.size(), 1u);
  p->PlayRadio("two", named({"x", "y"}), second.feed());
  // The test still holds the first station's callback after the second took over. Answering it
  // must leave the new queue untouched.
  first.asks[0]({track("late")});
  EXPECT_EQ(ids(p->Queue()), (std::vector<std::string>{"x", "y"}));
  // A new plain queue detaches the station too.
  p->PlayQueue(named({"q"}), 0);
  EXPECT_EQ(p->Radio(), "");
  ASSERT_EQ(second.asks.size(), 1u);
  second.asks[0]({track("late")});
  EXPECT_EQ(ids(p->Queue()), (std::vector<std::string>{"q"}));
}

TEST_F(radioTest, RunningOutWaitsForTheStation) {
  manualFeed station;
  p->PlayRadio("k", named({"a", "b"}), station.feed());
  waitLoaded();
  // An empty answer still completes the request. Without it the player would count as asking, and
  // the next load would send no second request.
  station.asks[0]({});  // nothing new yet
  p->Next();
  waitLoaded();
  EXPECT_EQ(station.asks.size(), 2u);  // asked again on the load of the last place
  station.asks[1]({});
  // The order is exhausted: Next waits for the station instead of wrapping.
  p->Next();
  EXPECT_TRUE(p->Loading());
  EXPECT_FALSE(p->Ready());
  ASSERT_EQ(station.asks.size(), 3u);
  // A delivery that arrives while the player waits starts playing at once. "c" is then the last
  // place, so its load asks a fourth time.
  station.asks[2]({track("c")});
  EXPECT_EQ(currentId(), "c");
  waitLoaded();
  EXPECT_TRUE(p->Playing());

  // The natural end with nothing new: stopped with the station's message.
  ASSERT_EQ(station.asks.size(), 4u);
  station.asks[3]({track("a"), track("b")});  // all already queued
  playToEnd();
  ASSERT_EQ(station.asks.size(), 5u);
  // "c" is in the queue already, so this answer adds nothing and the wait ends in a stop instead
  // of another request.
  station.asks[4]({track("c")});
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(p->Err(), "The station has nothing more right now");
  EXPECT_EQ(currentId(), "c");
  EXPECT_EQ(p->Radio(), "k");  // still attached
}

TEST_F(radioTest, EndRadioCutsTheQueueToWhatWasPlayed) {
  manualFeed station;
  player::Session s;
  s.Queue = tracks(10);
  // Queue and play order run in opposite directions, so a cut by queue index would keep the wrong
  // songs. Place 3 holds index 6, which makes "t6" the current song, with t9, t8 and t7 played
  // before it.
  s.Order = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  s.At = 3;
  p->Restore(s);
  p->AttachRadio("k", station.feed());
  waitLoaded();
  p->TogglePlay();
  // Place 3 of 10 is not among the last two, so attaching and playing ask for nothing.
  EXPECT_TRUE(station.asks.empty());
  auto out = audio->last();
  p->EndRadio();
  EXPECT_EQ(p->Radio(), "");
  // The songs played so far, current one included, are kept in the order they were heard, and the
  // play order is renumbered to 0 to 3. The output must be the same object as before, since the
  // song goes on without being reopened.
  EXPECT_EQ(ids(p->Queue()), (std::vector<std::string>{"t9", "t8", "t7", "t6"}));
  EXPECT_EQ(p->PlayOrder().first, (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(p->PlayOrder().second, 3);
  EXPECT_EQ(currentId(), "t6");
  EXPECT_TRUE(p->Playing());
  EXPECT_EQ(audio->last(), out);
  p->EndRadio();  // nothing attached: nothing happens
  EXPECT_EQ(p->Queue().size(), 4u);
}

TEST_F(radioTest, EndRadioWhileWaitingStops) {
  manualFeed station;
  p->PlayRadio("k", named({"a"}), station.feed());
  waitLoaded();
  // The only song is used up and its request is unanswered, so Loading() here means waiting for
  // the station. EndRadio has to end that wait too.
  p->Next();
  EXPECT_TRUE(p->Loading());
  p->EndRadio();
  EXPECT_FALSE(p->Playing());
  EXPECT_FALSE(p->Loading());
  EXPECT_EQ(p->Queue().size(), 1u);
}

// A library whose station answers from a script.
class stationSource : public music::BasicSource {
 public:
  // Takes the next answer from the script and records the station asked. The lock is needed
  // because requests run on worker threads. A used-up script answers with an empty list, which
  // counts as success, not as an error.
  Result<std::vector<music::Track>> StationNext(const std::string& id) override {
    std::lock_guard lock(mu);
    asked.push_back(id);
    if (answers.empty()) return std::vector<music::Track>{};
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::mutex mu;
  std::vector<std::string> asked;
  std::deque<Result<std::vector<music::Track>>> answers;
};

music::Track unavailable(const char* id) {
  auto t = track(id);
  t.Unavailable = true;
  return t;
}

struct radioFeedTest : ::testing::Test {
  testing::uiLoop ui;
  tasks workers;
  std::shared_ptr<stationSource> lib = std::make_shared<stationSource>();
  std::vector<std::string> problems;

  radioHooks hooks() {
    radioHooks h;
    h.library = [this](const std::string& id) -> std::shared_ptr<music::Source> {
      // Ids other than "lib" give null, the case of a library that no longer exists.
      return id == "lib" ? lib : nullptr;
    };
    h.go = [this](Task t) { workers.go(std::move(t)); };
    h.post = ui.runner();
    h.problem = [this](const std::string& id, const Error& err, const std::string& message) {
      problems.push_back(id + ": " + message + ": " + err.Message());
    };
    return h;
  }

  // Calls the feed once and collects its deliveries.
  std::vector<std::vector<std::string>> run(const std::string& key) {
    // Waits for the first delivery, then for the workers, then pumps the loop a little longer, so
    // that a wrongly repeated delivery would show up in the result. Once the workers are done,
    // tests can read the library's records without its lock.
    std::vector<std::vector<std::string>> got;
    radioFeed(key, hooks())([&](std::vector<music::Track> list) { got.push_back(ids(list)); });
    ui.until([&] { return !got.empty(); });
    workers.wait();
    ui.settle(5ms);
    return got;
  }
};

TEST_F(radioFeedTest, AsksAtMostThreeTimesForAPlayableTrack) {
  std::string key = makeRadioKey("lib", "st", "Name");
  lib->answers = {std::vector{unavailable("u1")}, std::vector{unavailable("u2")}, std::vector{unavailable("u3")},
                  std::vector{track("never")}};
  // The inner braces stand for one delivery of an empty list, not for no delivery. The fourth
  // answer holds a playable track but is never asked for.
  EXPECT_EQ(run(key), (std::vector<std::vector<std::string>>{{}}));
  EXPECT_EQ(lib->asked, (std::vector<std::string>{"st", "st", "st"}));

  lib->asked.clear();
  // The second answer has playable tracks, so asking stops there; "u2" is filtered out and the
  // other two are delivered together.
  lib->answers = {std::vector{unavailable("u1")}, std::vector{unavailable("u2"), track("ok"), track("ok2")}};
  EXPECT_EQ(run(key), (std::vector<std::vector<std::string>>{{"ok", "ok2"}}));
  EXPECT_EQ(lib->asked.size(), 2u);
  EXPECT_TRUE(problems.empty());
}

TEST_F(radioFeedTest, ErrorIsReportedAndStillDeliversOnce) {
  lib->answers = {std::vector{unavailable("u1"), track("kept")}};
  lib->answers.clear();
  lib->answers.push_back(std::vector{unavailable("u1")});
  lib->answers.push_back(Result<std::vector<music::Track>>(music::ErrSignIn));
  EXPECT_EQ(run(makeRadioKey("lib", "st", "Name")), (std::vector<std::vector<std::string>>{{}}));
  // The first answer has nothing playable, so the feed asks again and gets the error. That ends
  // the asking before the third try, and the empty delivery lets a waiting player go on.
  EXPECT_EQ(lib->asked.size(), 2u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "lib: The station didn't answer: sign in first");
}

TEST_F(radioFeedTest, UnknownLibraryOrBadKeyDeliversNothingAtOnce) {
  // The first key is well formed but names an unknown library. The others have one, two and four
  // parts, where exactly three are needed.
  for (std::string key : {makeRadioKey("gone", "st", "x"), std::string("lib"), "lib\0st"s, "lib\0st\0n\0x"s}) {
    int calls = 0;
    radioFeed(key, hooks())([&](std::vector<music::Track> list) {
      calls++;
      EXPECT_TRUE(list.empty());
    });
    // The count is read without pumping the loop or waiting for workers, so the callback must have
    // run before the feed call returned. The key's size labels a failure, as the key itself may
    // hold zero bytes.
    EXPECT_EQ(calls, 1) << key.size();
  }
  EXPECT_TRUE(lib->asked.empty());
  auto parts = splitRadioKey(makeRadioKey("lib", "st", "Jazz FM"));
  EXPECT_EQ(parts.library, "lib");
  EXPECT_EQ(parts.station, "st");
  EXPECT_EQ(parts.name, "Jazz FM");
}

}  // namespace
}  // namespace vozo::player
