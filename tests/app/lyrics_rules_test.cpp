/*
 * Checks when synced lyrics, word fills and the comments shown in stretches without lyrics change,
 * and how long each waits for its next change. Table tests hand positions to plain functions and
 * compare the results with literal values. Fixture tests give the objects that arm timers a clock
 * moved by hand: a requested timer lands in a queue, advance() runs it when due, and its callback
 * may queue the next. The app's timer hook has to be replaced before such an object arms a timer,
 * or the wait would not reach that queue.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app/views/nowplaying/lyric_lines.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/quiet.h"
#include "app/views/nowplaying/quiet_view.h"
#include "app/views/nowplaying/timed_index.h"
#include "app/views/nowplaying/word_fill.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

lyrics::Line line(nanoseconds at, nanoseconds end, std::string text = "la la") {
  lyrics::Line l;
  l.At = at;
  l.End = end;
  l.Text = std::move(text);
  return l;
}

// An application record whose view timers run on the test's clock.
struct FakeClock : AppFixture {
  nanoseconds now{0};
  // Keyed by due time, so begin() is the next one due, and two timers may share a time. Nothing
  // here cancels an entry, so a superseded timer still runs and counts in advance().
  std::multimap<nanoseconds, std::function<void()>> timers;
  std::vector<nanoseconds> asked;

  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(options());
    app->setRunLater([this](nanoseconds d, std::function<void()> f) {
      asked.push_back(d);
      timers.emplace(now + d, std::move(f));
    });
  }
  // Runs the timers due up to now + d, moving the clock to each.
  int advance(nanoseconds d) {
    // Fixed before the loop, because now moves with each timer. A timer armed by a callback runs
    // in the same call if it is due by then: over 10 s, a chain of 3 s waits fires three times.
    const nanoseconds end = now + d;
    int fired = 0;
    while (!timers.empty() && timers.begin()->first <= end) {
      // The callback is moved out and its entry erased before it runs, since it may insert a timer
      // that becomes the new begin(). The clock is set first, so a new delay counts from this
      // timer's due time.
      auto f = std::move(timers.begin()->second);
      now = timers.begin()->first;
      timers.erase(timers.begin());
      f();
      ++fired;
    }
    now = end;
    return fired;
  }
};

TEST(TimedWait, WakesTwentyMillisecondsAfterTheNextLineThatStartsAhead) {
  const std::vector<lyrics::Line> sorted = {line(2s, 4s), line(5s, 8s), line(9s, 12s)};
  const std::vector<lyrics::Line> unsorted = {line(5s, 6s), line(2s, 3s), line(3s, 4s), line(8s, 9s)};
  struct waitCase {
    const char* name;
    const std::vector<lyrics::Line>* lines;
    nanoseconds position;
    std::optional<nanoseconds> wait;
  };
  // The wait is the distance to the next start plus 20 ms: at 1 s, the start at 2 s gives 1020 ms.
  // A line starting exactly at the position isn't ahead, so at 5 s the wait aims at 9 s and is
  // 4020 ms.
  const std::vector<waitCase> cases = {
      {"before the first line", &sorted, 1s, 1020ms},
      {"inside the second line", &sorted, 6s, 3020ms},
      {"on a line's start", &sorted, 5s, 4020ms},
      {"after the last start", &sorted, 10s, std::nullopt},
      {"no lines", nullptr, 1s, std::nullopt},
      // Index gives 2 at 4.5 s; line 3 at 8 s is the next start ahead.
      {"unsorted: a passed start is skipped", &unsorted, 4500ms, 3520ms},
      {"unsorted: nothing ahead", &unsorted, 8500ms, std::nullopt},
  };
  for (const waitCase& c : cases) {
    const std::span<const lyrics::Line> lines = c.lines ? std::span<const lyrics::Line>(*c.lines) : std::span<const lyrics::Line>{};
    EXPECT_EQ(timedWait(lines, lyrics::Index(lines, c.position), c.position), c.wait) << c.name;
  }
}

TEST_F(FakeClock, TheIndexMovesByOneTimerPerLineAndAtOnceOnASeek) {
  LyricLines lines;
  lines.setLines({line(2s, 4s), line(5s, 8s), line(9s, 12s)}, true);
  nanoseconds position = 1s;
  TimedIndex at;
  PlayerState mirror;
  at.setPlayer(&mirror);
  at.position = [&] { return position + now; };
  at.setLines(&lines);
  EXPECT_EQ(at.index(), -1);
  EXPECT_FALSE(at.armed()) << "paused: no timer";

  at.setPlaying(true);
  EXPECT_EQ(at.index(), -1);
  ASSERT_TRUE(at.armed());
  EXPECT_EQ(asked.back(), 1020ms);

  // The timer moves it 20 ms after the line starts.
  EXPECT_EQ(advance(1020ms), 1);
  EXPECT_EQ(at.index(), 0);
  // The position is now 2.02 s, so the start at 5 s is 2.98 s away, and 20 ms more make 3000 ms.
  EXPECT_EQ(asked.back(), 3000ms);

  // A seek moves it at once, without waiting for a timer.
  position = 9500ms - now;
  // The signal makes the index read the position again. The base had now subtracted and the
  // position function adds it back, so the index sees exactly 9.5 s, inside the last line.
  Q_EMIT mirror.seeked();
  EXPECT_EQ(at.index(), 2);
  EXPECT_FALSE(at.armed()) << "after the last start";

  position = 3s - now;
  Q_EMIT mirror.seeked();
  EXPECT_EQ(at.index(), 0);
  EXPECT_TRUE(at.armed());
  at.setPlaying(false);
  EXPECT_FALSE(at.armed());
  EXPECT_EQ(at.tick(), 1);
}

TEST_F(FakeClock, UnsortedLinesWakeOncePerLaterStartAtMost) {
  LyricLines lines;
  lines.setLines({line(5s, 6s), line(2s, 3s), line(3s, 4s), line(8s, 9s)}, true);
  TimedIndex at;
  at.position = [&] { return now; };
  at.setLines(&lines);
  at.setPlaying(true);
  // Ten seconds of playing: every wake is for a start still ahead.
  const int fired = advance(10s);
  // Four lines allow four wakes at most. A wait aimed at a start already passed would come out too
  // short and could fire over and over within the ten seconds.
  EXPECT_LE(fired, 4);
  EXPECT_FALSE(at.armed());
}

TEST(WordFill, StepsAndWaits) {
  const std::vector<lyrics::Word> words = {
      {"one ", 1s, 1400ms}, {"two ", 1400ms, 1400ms}, {"three", 2s, 3s}};
  struct wordCase {
    const char* name;
    nanoseconds position;
    std::vector<int> steps;
    std::optional<nanoseconds> wait;
  };
  // A word fills in 20 steps: at 1.2 s the first is 200 of its 400 ms in, which gives step 10. The
  // word of no length counts as 50 ms long, so 25 ms in it also stands at 10. While a word fills,
  // the wait is 50 ms; in a gap it runs exactly to the next start, as from 1.5 s to 2 s.
  const std::vector<wordCase> cases = {
      {"before every word", 500ms, {0, 0, 0}, 500ms},
      {"half through the first", 1200ms, {10, 0, 0}, 50ms},
      {"a word of no length fills over 50 ms", 1425ms, {20, 10, 0}, 50ms},
      {"between words, until the next starts", 1500ms, {20, 20, 0}, 500ms},
      {"the last word sounding", 2950ms, {20, 20, 19}, 50ms},
      {"all over", 3s, {20, 20, 20}, std::nullopt},
  };
  for (const wordCase& c : cases) {
    std::vector<int> steps;
    for (const lyrics::Word& w : words) steps.push_back(wordStep(w, c.position));
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(wordNextWait(words, c.position), c.wait) << c.name;
  }
}

TEST_F(FakeClock, TheWordClockSleepsWhenPausedOrQuietAndFillsAZeroWordIn50ms) {
  const std::vector<lyrics::Word> words = {{"ah", 1s, 1s}};
  int moved = 0;
  wordClock clock([&] { ++moved; });
  clock.position = [&] { return now; };
  clock.woke = [&] { clock.run(words, true, false); };
  now = 1s;
  // The two flags are playing and quiet. The word starts at this very moment, so its step is still
  // 0, and the wait is 5 ms longer than the 50 ms it takes to fill.
  clock.run(words, true, false);
  EXPECT_EQ(asked.back(), 55ms);
  EXPECT_EQ(wordStep(words[0], clock.at()), 0);
  advance(55ms);
  EXPECT_EQ(wordStep(words[0], clock.at()), 20) << "filled 55 ms after its start";
  EXPECT_FALSE(clock.armed()) << "nothing left to fill";

  asked.clear();
  // Set back to before the word, where there is still something to wait for, so that only the
  // flags can keep the clock from arming.
  now = 500ms;
  clock.run(words, true, true);
  EXPECT_FALSE(clock.armed()) << "quiet";
  clock.run(words, false, false);
  EXPECT_FALSE(clock.armed()) << "paused";
  EXPECT_TRUE(asked.empty());
  EXPECT_GE(moved, 3);
}

music::Track song(nanoseconds length, std::string id = "s1", std::string source = "fake") {
  music::Track t;
  t.ID = std::move(id);
  t.Source = std::move(source);
  t.Duration = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  return t;
}

music::Comment comment(std::string id, int64_t likes, std::string text = "Lovely") {
  music::Comment c;
  c.ID = std::move(id);
  c.Author = "Ann";
  c.Likes = likes;
  c.Text = std::move(text);
  return c;
}

commentState commentsOf(const music::Track& t, std::vector<music::Comment> list) { return {trackKey(t), std::move(list)}; }

// The id of the comment due, "" for none, and the wait.
std::pair<std::string, nanoseconds> due(const music::Track& t, const std::vector<lyrics::Line>& lines, bool loaded,
                                        nanoseconds p, const commentState& cs, bool on = true) {
  quietState cache;
  const quietDue d = quietComment(cache, on, t, lines, loaded, p, cs);
  return {d.cm ? d.cm->ID : std::string(), d.next};
}

TEST(QuietComment, SlotsOfAStretch) {
  const std::vector<music::Comment> three = {comment("a", 30), comment("b", 20), comment("c", 10)};
  struct slotCase {
    const char* name;
    nanoseconds intro;  // the first line's start; the song goes on to 60 s
    nanoseconds position;
    std::string cm;
    nanoseconds next;
  };
  // A stretch is usable from 1.2 s after its start to 1 s before its end, split into equal slots
  // that the comments take by likes. A 20 s intro leaves 17.8 s, so two slots of 8.9 s and a
  // change at 10.1 s; 25 s leaves 22.8 s, still two slots, while 27.2 s leaves 25 s and gets
  // three. While a comment shows, next is the time left in its slot; at 7 s it reaches to 53.2 s,
  // 1.2 s into the outro.
  const std::vector<slotCase> cases = {
      {"8 s intro, before 1.2 s", 8s, 1100ms, "", 100ms},
      {"8 s intro, from 1.2 s", 8s, 1200ms, "a", 5800ms},
      {"8 s intro, until 7 s", 8s, 6999ms, "a", 1ms},
      {"8 s intro, gone at 7 s", 8s, 7s, "", 53200ms - 7s},
      {"20 s: first of two slots of 8.9 s", 20s, 10099ms, "a", 1ms},
      {"20 s: second slot", 20s, 10100ms, "b", 8900ms},
      {"27.2 s: third slot", 27200ms, 1200ms + 16667ms, "c", 26200ms - 17867ms},
      {"25 s: first until 12.6 s", 25s, 12599ms, "a", 1ms},
      {"25 s: second from 12.6 s", 25s, 12600ms, "b", 11400ms},
  };
  for (const slotCase& c : cases) {
    // A line from the intro's end to 52 s leaves an 8 s outro.
    const music::Track t = song(60s);
    const std::vector<lyrics::Line> lines = {line(c.intro, 52s)};
    const auto [cm, next] = due(t, lines, true, c.position, commentsOf(t, three));
    EXPECT_EQ(cm, c.cm) << c.name;
    EXPECT_NEAR(std::chrono::duration<double>(next).count(), std::chrono::duration<double>(c.next).count(), 0.001)
        << c.name;
  }
}

TEST(QuietComment, WhichCommentsRotateAndWhich) {
  const music::Track t = song(30s);
  // Two stretches of one slot each: 0-9 s and 12-21 s; the outro is 6 s.
  const std::vector<lyrics::Line> two = {line(9s, 12s), line(21s, 24s)};
  const commentState three = commentsOf(t, {comment("a", 30), comment("b", 20), comment("c", 10)});
  EXPECT_EQ(due(t, two, true, 2s, three).first, "a");
  EXPECT_EQ(due(t, two, true, 14s, three).first, "b") << "the second stretch goes on with the next";

  // Eleven comments: the least liked never shows, over twelve slots.
  std::vector<music::Comment> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(comment("c" + std::to_string(i), 100 - i));
  const music::Track long_ = song(120s);
  std::set<std::string> shown;
  // The positions run from 1.2 s to 118.2 s, inside the usable span that ends at 119 s. One
  // outside it would add an empty id to the set and spoil the count of ten.
  for (nanoseconds p = 1200ms; p < 119s; p += 1s) shown.insert(due(long_, {}, true, p, commentsOf(long_, eleven)).first);
  EXPECT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.count("c10"), 0u);

  // Code points, not bytes: 140 emoji show, 141 never, nor an empty text.
  std::string emoji140;
  // Each emoji is one code point of four bytes, so this text is 560 bytes long and a limit of 140
  // bytes would refuse it.
  for (int i = 0; i < 140; ++i) emoji140 += "\xF0\x9F\x98\x80";
  struct textCase {
    const char* name;
    std::string text;
    bool shown;
  };
  const std::vector<textCase> texts = {
      {"140 emoji", emoji140, true}, {"141 emoji", emoji140 + "\xF0\x9F\x98\x80", false}, {"empty", "", false}};
  for (const textCase& c : texts) {
    const commentState one = commentsOf(t, {comment("x", 5, c.text)});
    EXPECT_EQ(due(t, two, true, 2s, one).first, c.shown ? "x" : "") << c.name;
  }
  // A comment without likes is no top comment.
  EXPECT_EQ(due(t, two, true, 2s, commentsOf(t, {comment("x", 0)})).first, "");
}

TEST(QuietComment, WhenNothingShows) {
  const music::Track t = song(30s);
  const commentState mine = commentsOf(t, {comment("a", 3)});
  // No lyrics once loaded: the whole song, from 1.2 s to 1 s before its end.
  EXPECT_EQ(due(t, {}, true, 1200ms, mine).first, "a");
  EXPECT_EQ(due(t, {}, true, 28900ms, mine).first, "a");
  EXPECT_EQ(due(t, {}, true, 29s, mine).first, "");
  // Still loading: nothing.
  EXPECT_EQ(due(t, {}, false, 5s, mine), std::make_pair(std::string(), 0ns));
  // The setting off.
  EXPECT_EQ(due(t, {}, true, 5s, mine, false), std::make_pair(std::string(), 0ns));
  // Another track's comments, or the same id from another source.
  EXPECT_EQ(due(t, {}, true, 5s, commentsOf(song(30s, "s2"), {comment("a", 3)})).first, "");
  EXPECT_EQ(due(t, {}, true, 5s, commentsOf(song(30s, "s1", "other"), {comment("a", 3)})).first, "");
  // A song shorter than 8 s, and gaps all shorter than 8 s.
  EXPECT_EQ(due(song(7s), {}, true, 2s, commentsOf(song(7s), {comment("a", 3)})).first, "");
  EXPECT_EQ(due(t, {line(7s, 23s)}, true, 2s, mine).first, "");
}

TEST(QuietComment, TheCacheTellsSourcesApart) {
  quietState cache;
  const music::Track a = song(60s, "same", "one");
  const music::Track b = song(20s, "same", "two");
  // This call fills the cache. The next track has the same id, so a key without the source would
  // hand back 0 to 60 s for a song of 20 s.
  ASSERT_EQ(quietStretches(cache, a, {}, true), (std::vector<lyrics::Quiet>{{0s, 60s}}));
  EXPECT_EQ(quietStretches(cache, b, {}, true), (std::vector<lyrics::Quiet>{{0s, 20s}}));
  // The loaded flag and the line count are part of the key too.
  EXPECT_TRUE(quietStretches(cache, b, {}, false).empty());
}

// The quiet watch over a playing player, its timers on the test's clock.
struct QuietWatch : FakeClock {
  void SetUp() override {
    // Skips FakeClock::SetUp, which would make the app with other options, and so has to hook up
    // the timers itself. That comes before ready(), so waits requested during start-up are queued
    // as well.
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(60));
    app->setRunLater([this](nanoseconds d, std::function<void()> f) {
      asked.push_back(d);
      timers.emplace(now + d, std::move(f));
    });
    app->ready();
  }
};

TEST_F(QuietWatch, ArmsAtTheNextSlotAndKeepsItsTimerForTheSameResult) {
  music::Track t = song(30s, "s1", "local");
  app->pl()->PlayTrack({t}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->playing(); }));
  app->editSettings().hotComments = true;
  NpViews::of(*app)->comments = commentsOf(t, {comment("", 4, "No id here")});

  LyricLines lines;
  // Loaded with no lines makes the whole song one stretch; with false here, no comment would be
  // due.
  lines.setLines({}, true);
  QuietView view;
  view.track = t;
  view.position = [&] { return 500ms; };
  view.setLines(&lines);
  view.evaluate();
  EXPECT_FALSE(view.quiet());
  ASSERT_TRUE(view.armed());
  EXPECT_EQ(asked.back(), 720ms) << "1.2 s + 20 ms";

  const size_t before = asked.size();
  view.evaluate();
  EXPECT_EQ(asked.size(), before) << "the same result keeps the armed timer";
  EXPECT_TRUE(view.armed());

  view.position = [&] { return 2s; };
  view.evaluate();
  EXPECT_TRUE(view.quiet());
  EXPECT_EQ(view.comment()["text"].toString(), "No id here");
  EXPECT_EQ(view.commentKey(), "text:No id here") << "a comment without an id is told by its text";

  app->editSettings().hotComments = false;
  Q_EMIT app->settingsChanged();
  EXPECT_FALSE(view.quiet());
  EXPECT_EQ(view.comment()["text"].toString(), "No id here") << "kept for the fade-out";
  EXPECT_FALSE(view.armed());
}

}  // namespace
}  // namespace vozo::app::testing
