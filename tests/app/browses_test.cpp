// The browse pages' loads over a fake source and a clock the test moves,
// and what a browse page's header and a section route make of a page.
#include <gtest/gtest.h>

#include "app/core/browses.h"
#include "app/core/router.h"
#include "app_fixture.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// The sections are default-constructed, because these tests look only at how many there are and at
// their addresses. The default of one gives an ordinary page; the header and section tests pass or
// fill in what they need.
music::Browse titled(const std::string& title, int sections = 1) {
  music::Browse b;
  b.Title = title;
  b.Sections.resize(static_cast<size_t>(sections));
  return b;
}

class BrowsesTest : public AppFixture {
 protected:
  // The app's clock is replaced before the source is added, so the loads under test read `now`
  // through the lambda, and adding seconds to it ages a page without real waiting.
  void SetUp() override {
    AppFixture::SetUp();
    start();
    now = std::chrono::steady_clock::now();
    app->setClock([this] { return now; });
    src = std::make_shared<FakeSource>("fake", std::set<std::string>{"browse", "home"});
    lib = app->sources()->add(src);
  }
  void TearDown() override {
    // A test can end early with the source still holding calls, so they are let go while the app
    // that receives the answers is still up.
    src->releaseAll();
    AppFixture::TearDown();
  }
  Browses& browses() { return *app->browses(); }
  // Loads and waits until the entry settles.
  void load(const std::string& id, bool force = false) {
    browses().loadBrowse(lib, id, force);
    // `at()` throws for a missing key, so this relies on loadBrowse making the entry before it
    // returns. When a fresh page needs no new call, the entry is already settled and the wait ends
    // at once.
    ASSERT_TRUE(until([&] { return !lib->browses.at(id).loading; }));
  }
  route at(Page page, const std::string& id, const std::string& query = {}) {
    route r;
    r.page = page;
    r.src = lib->id;
    r.id = id;
    r.query = query;
    return r;
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

// The clock starts at 0 s. Loads at 0, 0 and exactly 30 s share one call, so the limit itself
// still counts as fresh. The forced load makes the second call and the reload the third, both
// without time passing; 31 s after that, an ordinary load makes the fourth.
TEST_F(BrowsesTest, OneCallWithinThirtySecondsUnlessForcedOrReloaded) {
  src->browse("top", titled("Top"));
  load("top");
  load("top");
  now += 30s;
  load("top");
  EXPECT_EQ(src->count("Browse:top"), 1);
  load("top", true);  // Retry
  EXPECT_EQ(src->count("Browse:top"), 2);
  app->sources()->reload(at(Page::Browse, "top"));
  // The count rises when the call reaches the source, before the answer is in, so the wait also
  // needs `loading` to clear. Otherwise the next load could meet a call still in flight.
  ASSERT_TRUE(until([&] { return src->count("Browse:top") == 3 && !lib->browses.at("top").loading; }));
  now += 31s;
  load("top");
  EXPECT_EQ(src->count("Browse:top"), 4);
}

TEST_F(BrowsesTest, TheTwentyFifthPageSparesTheNewOneAndTheOneOnScreen) {
  // The page on screen sorts first among the others, so a trim in the
  // map's order would offer it first; the new one sorts before it.
  app->router().show(at(Page::Browse, "a"));
  ASSERT_TRUE(until([&] { return lib->browses.count("a") && !lib->browses.at("a").loading; }));
  // "a" and "a0" to "a22" make 24 entries, the most that are kept. Loading "0new" makes 25, and in
  // key order the candidates are "0new", "a", "a0": the first two are spared, so "a0" goes.
  for (int i = 0; i < 23; ++i) load("a" + std::to_string(i));
  ASSERT_EQ(lib->browses.size(), 24u);
  load("0new");
  EXPECT_EQ(lib->browses.size(), 24u);
  EXPECT_TRUE(lib->browses.count("0new"));
  EXPECT_TRUE(lib->browses.count("a"));
  EXPECT_FALSE(lib->browses.count("a0"));
}

TEST_F(BrowsesTest, AFailedRefreshKeepsThePageAndItsTime) {
  src->browse("top", titled("Top"));
  // The answers are used in turn: the first load gets the page and the second gets the error.
  src->browse("top", Error::New("down"));
  load("top");
  const auto page = lib->browses.at("top").page;
  const auto when = lib->browses.at("top").at;
  // 40 s is past the 30 s limit, so this unforced load does ask the source again and meets the
  // failure.
  now += 40s;
  load("top");
  const browseEntry& e = lib->browses.at("top");
  EXPECT_EQ(e.page, page);
  EXPECT_EQ(e.at, when);
  EXPECT_FALSE(e.err.empty());
  // A page on screen stays while it fails.
  EXPECT_EQ(e.page->Title, "Top");
}

TEST_F(BrowsesTest, AnAnswerFromBeforeAForgetOrAnEvictionIsDropped) {
  src->browse("top", titled("Old"));
  src->hold();
  browses().loadBrowse(lib, "top", false);
  // The call must have reached the source before the library forgets, so that the answer released
  // later really belongs to the time before.
  ASSERT_TRUE(until([&] { return src->count("Browse:top") == 1; }));
  lib->forget();
  // With an entry under the same key, checking that the key exists is not enough to reject the old
  // answer; it has to be told apart from a newer request.
  lib->browses["top"];  // asked again later, with nothing yet
  src->releaseAll();
  // A dropped answer leaves nothing to poll for, so the test gives it a fixed time to arrive and
  // do harm.
  QTest::qWait(100);
  ASSERT_TRUE(lib->browses.count("top"));
  EXPECT_FALSE(lib->browses.at("top").page);

  // Evicted while in flight: the answer makes no new entry.
  src->hold();
  browses().loadBrowse(lib, "gone", false);
  ASSERT_TRUE(until([&] { return src->count("Browse:gone") == 1; }));
  lib->browses.erase("gone");
  src->releaseAll();
  QTest::qWait(100);
  EXPECT_FALSE(lib->browses.count("gone"));
}

TEST(BrowseHeader, DescriptionLinesAndVariants) {
  // Spaces and tabs are trimmed from both ends of each line, and lines left empty are dropped.
  EXPECT_EQ(descriptionLines("\n  First line  \n\n\t Second\t \n"), (std::vector<std::string>{"First line", "Second"}));
  EXPECT_TRUE(descriptionLines(" \n \n").empty());
  struct row {
    const char* name;
    music::Browse page;
    headerKind want;
  };
  music::Browse picture = titled("T");
  picture.ImageURL = "http://127.0.0.1/p.png";
  music::Browse lines = titled("T");
  lines.Description = "one";
  music::Browse blank = titled("T");
  blank.Description = "  \n ";
  // The first three pages all have the title "T", so the table also shows the precedence: an image
  // or real description lines win over a plain heading, and a description of only whitespace
  // counts as none.
  const std::vector<row> table = {
      {"an image", picture, headerKind::Picture},
      {"description lines", lines, headerKind::Lines},
      {"a blank description with a title", blank, headerKind::Heading},
      {"nothing", titled(""), headerKind::None},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(headerOf(r.page), r.want);
  }
}

TEST_F(BrowsesTest, SectionRoutesFindTheirSectionWaitOrAreGone) {
  using State = sectionFind::State;
  src->browse("three", titled("Three", 3));
  load("three");
  struct row {
    const char* name;
    std::string id, query;
    State want;
  };
  // The query is a zero-based index, so three sections accept "0" to "2". The whole text must be a
  // number in range: "1x" is not read as 1.
  const std::vector<row> table = {
      {"the last of three", "three", "2", State::Found},
      {"3 of three", "three", "3", State::Gone},
      {"not a number", "three", "x", State::Gone},
      {"a number then text", "three", "1x", State::Gone},
      {"negative", "three", "-1", State::Gone},
      {"no page held or loading", "nowhere", "0", State::Gone},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(sectionOf(lib, at(Page::Section, r.id, r.query)).state, r.want);
  }
  // The addresses are compared, so section() must point into the held page and not at a copy. Such
  // a pointer is good only while that page stays in place.
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "three", "2")).section(), &lib->browses.at("three").page->Sections[2]);

  // Still loading for the first time: the skeleton, not "gone".
  src->hold();
  browses().loadBrowse(lib, "later", false);
  // There is no wait here: the entry has to count as loading as soon as loadBrowse returns, or the
  // page would flash as gone.
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "later", "0")).state, State::Loading);
  // An empty id means the home feed, which lives in `home` and `homeLoading` and not in `browses`.
  // The fields are set by hand to step through its states: loading, neither held nor loading, then
  // held with two sections, where index 1 is the last.
  lib->home.reset();
  lib->homeLoading = true;
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "", "0")).state, State::Loading);
  lib->homeLoading = false;
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "", "0")).state, State::Gone);
  lib->home = titled("Home", 2);
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "", "1")).state, State::Found);
  src->releaseAll();
  ASSERT_TRUE(until([&] { return !lib->browses.at("later").loading; }));
  // The page came with a failure: nothing holds it now.
  EXPECT_EQ(sectionOf(lib, at(Page::Section, "later", "0")).state, State::Gone);
}

}  // namespace
}  // namespace vozo::app::testing
