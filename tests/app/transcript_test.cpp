// The transcript cache: the two merge rules, the file's name, the file read
// back in order whatever state it was left in, and saves of one episode that
// overlap in time.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/core/transcript.h"
#include "music/files.h"
#include "music/hash.h"

namespace vozo::app::testing {
namespace {

namespace fs = std::filesystem;
using speech::Segment;
using std::chrono::seconds;

span sp(int a, int b) { return span{seconds(a), seconds(b)}; }
Segment seg(int a, int b, std::string text = "x") { return Segment{seconds(a), seconds(b), std::move(text)}; }

// Prints whole seconds as "(0,10)(20,30)", in list order and with anything smaller cut off; no
// spans give an empty string.
std::string spansText(const std::vector<span>& spans) {
  std::string out;
  for (const span& s : spans) {
    out += "(" + std::to_string(std::chrono::duration_cast<seconds>(s.start).count()) + "," +
           std::to_string(std::chrono::duration_cast<seconds>(s.end).count()) + ")";
  }
  return out;
}

// Spans join when they overlap or share an end, while a gap of one second keeps them apart. Adding
// 5 to 15 between 0 to 10 and 12 to 20 reaches both, so all three become 0 to 20. A span that ends
// at or before its start changes nothing.
TEST(TranscriptSpans, MergeTable) {
  struct Case {
    const char* name;
    std::vector<span> held;
    span add;
    std::string want;
  };
  const Case cases[] = {
      {"touching spans merge", {sp(0, 10)}, sp(10, 20), "(0,20)"},
      {"touching from the left", {sp(10, 20)}, sp(0, 10), "(0,20)"},
      {"close spans stay apart, in order", {sp(11, 20)}, sp(0, 10), "(0,10)(11,20)"},
      {"one bridging two", {sp(0, 10), sp(12, 20)}, sp(5, 15), "(0,20)"},
      {"inside one", {sp(0, 30)}, sp(5, 15), "(0,30)"},
      {"between others", {sp(0, 5), sp(50, 60)}, sp(20, 30), "(0,5)(20,30)(50,60)"},
      {"empty ignored", {sp(0, 10)}, sp(20, 20), "(0,10)"},
      {"reversed ignored", {sp(0, 10)}, sp(30, 20), "(0,10)"},
      {"empty into none", {}, sp(4, 4), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spansText(addSpan(c.held, c.add.start, c.add.end)), c.want) << c.name;
  }
}

// A new segment is dropped when a neighbour covers more than half of it. For 10 to 14 the half is
// 2 s: a held 11 to 16 covers 3 s and drops it, while 12 to 16 covers exactly 2 s and does not.
// The half is that of the new segment, not the held one: 10 to 20 stays beside 10 to 11, which it
// covers whole, since 1 s is less than 5 s.
TEST(TranscriptSegments, RepeatsDroppedTable) {
  struct Case {
    const char* name;
    std::vector<Segment> held;
    Segment add;
    bool kept;
  };
  const Case cases[] = {
      {"3 s overlap with the next, half is 2 s", {seg(11, 16)}, seg(10, 14), false},
      {"exactly 2 s overlap", {seg(12, 16)}, seg(10, 14), true},
      {"3 s overlap with the one before", {seg(7, 13)}, seg(10, 14), false},
      {"same start: compared with it", {seg(10, 14)}, seg(10, 14), false},
      {"same start, short held one, kept before it", {seg(0, 2), seg(10, 11)}, seg(10, 20), true},
      {"no neighbours", {}, seg(10, 14), true},
      {"zero length beside a held one", {seg(10, 14)}, seg(12, 12), true},
  };
  for (const Case& c : cases) {
    const std::vector<Segment> out = addSegment(c.held, c.add);
    EXPECT_EQ(out.size(), c.held.size() + (c.kept ? 1 : 0)) << c.name;
    // The strict comparison lets equal starts through, so a kept segment may stand beside one that
    // begins at the same time.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                               [](const Segment& a, const Segment& b) { return a.Start < b.Start; }))
        << c.name;
  }
  // A new segment with the same start goes before the held one.
  const std::vector<Segment> out = addSegment({seg(10, 11, "held")}, seg(10, 20, "new"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Text, "new");
}

TEST(TranscriptSegments, AnyArrivalOrderEndsSorted) {
  std::vector<Segment> parts = {seg(0, 4, "a"), seg(5, 9, "b"), seg(10, 14, "c"), seg(15, 19, "d")};
  // next_permutation returns false after the last order, so the loop sees all 24 only when it
  // starts from the first one under the same comparison. The parts lie a second apart, so none is
  // dropped as a repeat.
  std::sort(parts.begin(), parts.end(), [](const Segment& a, const Segment& b) { return a.Text < b.Text; });
  do {
    std::vector<Segment> held;
    for (const Segment& s : parts) held = addSegment(std::move(held), s);
    std::string order;
    for (const Segment& s : held) order += s.Text;
    EXPECT_EQ(order, "abcd");
  } while (std::next_permutation(parts.begin(), parts.end(),
                                 [](const Segment& a, const Segment& b) { return a.Text < b.Text; }));
}

TEST(TranscriptFile, PathIsTheDigestOfTheWholeKey) {
  // The length is given because a string built from the literal alone would stop at the NUL: 3
  // letters, the NUL and 9 more characters make 13.
  const std::string a("rss\0episode-1", 13);
  const std::string b("pod\0episode-1", 13);
  Result<fs::path> pa = transcriptPath("/c", a);
  Result<fs::path> pb = transcriptPath("/c", b);
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(*pa, fs::path("/c/transcripts") / (sha256Hex(a) + ".json"));
  // A SHA-256 digest is 32 bytes, or 64 hex digits; stem leaves out ".json".
  EXPECT_EQ(pa->stem().string().size(), 64u);
  EXPECT_NE(*pa, *pb) << "the NUL and what follows it count";
  // "rss" is what the first key would become if it were cut at its NUL, so the two paths must
  // differ.
  EXPECT_NE(*pa, *transcriptPath("/c", std::string("rss")));

  Result<fs::path> none = transcriptPath("", a);
  ASSERT_FALSE(none);
  EXPECT_TRUE(Is(none.error(), ErrNoCacheFolder()));
}

TEST(TranscriptFile, WriteHasTheFormatAndNeedsSpans) {
  transcript t;
  t.segments = {Segment{seconds(1), seconds(2), "a<b \"c\""}};
  EXPECT_FALSE(makeTranscriptWrite("/c", "k", t)) << "nothing heard yet: nothing to write";
  t.spans = {sp(0, 3)};
  EXPECT_FALSE(makeTranscriptWrite("/c", "", t)) << "no episode";
  EXPECT_FALSE(makeTranscriptWrite("", "k", t)) << "no cache folder";

  std::optional<transcriptWrite> w = makeTranscriptWrite("/c", "k", t);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->path, *transcriptPath("/c", "k"));
  // Times are whole nanoseconds, so 1 s is 1000000000, and a span is a pair of start and end. The
  // "<" in the text is written as an escape, and the order of the keys counts because the bytes
  // are compared whole.
  EXPECT_EQ(w->bytes,
            "{\"model\":\"qwen3-asr-0.6b-int8\",\"segments\":[{\"Start\":1000000000,\"End\":2000000000,"
            "\"Text\":\"a\\u003cb \\\"c\\\"\"}],\"spans\":[[0,3000000000]]}");
  Result<transcript> back = decodeTranscript(w->bytes);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, t);

  t.segments.clear();
  // With no segments the field is written as null rather than as an empty list; the spans alone
  // are enough to make a write.
  EXPECT_EQ(makeTranscriptWrite("/c", "k", t)->bytes,
            "{\"model\":\"qwen3-asr-0.6b-int8\",\"segments\":null,\"spans\":[[0,3000000000]]}");
}

class TranscriptDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps test programs that run at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("vozo-transcript-" + randomHex(6));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The hook is shared by the whole program and may refer to a test's local variables, so it
    // must go before the next test even when this one stopped at a failed ASSERT.
    SetRenameHookForTest(nullptr);
    fs::remove_all(dir);
  }
  void put(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // writeAtomic returns an error, which is false when the write worked. The parent folder is
    // made first, so tests can name files in folders that do not exist yet.
    ASSERT_FALSE(writeAtomic(p, text));
  }
  std::string read(const fs::path& p) {
    Result<std::string> text = readFile(p);
    // A failed read comes back as its message in angle brackets, so a comparison fails with the
    // reason in view instead of with an empty string.
    return text ? *text : "<" + text.error().Message() + ">";
  }
  size_t files(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::path dir;
};

TEST_F(TranscriptDisk, LoadGivesAnErrorForWhatCannotBeUsed) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty file", ""},
      {"not JSON", "{\"model\":\"qwen3-asr-0.6b-int8\",\"spans\":[[0,"},
      {"another model", "{\"model\":\"other-model\",\"spans\":[[0,1]]}"},
      {"no model", "{\"spans\":[[0,1]]}"},
      {"a span of three", "{\"model\":\"qwen3-asr-0.6b-int8\",\"spans\":[[0,1,2]]}"},
      {"a fraction for a time", "{\"model\":\"qwen3-asr-0.6b-int8\",\"segments\":[{\"Start\":0.5}]}"},
      {"a list for the whole", "[1,2]"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has a file name of its own, so the case without text finds no file rather than the
    // one a previous case left.
    const fs::path p = dir / ("t" + std::to_string(n++) + ".json");
    if (c.text) put(p, *c.text);
    Result<transcript> t = loadTranscript(p);
    EXPECT_FALSE(t) << c.name;
    if (!t) {
      EXPECT_FALSE(t.error().Message().empty()) << c.name;
    }
  }
  put(dir / "other.json", "{\"model\":\"other-model\",\"spans\":[[0,1]]}");
  // A file from another model has its own error, so a caller can tell it from a damaged one.
  EXPECT_TRUE(Is(loadTranscript(dir / "other.json").error(), ErrOtherModel()));
}

TEST_F(TranscriptDisk, DamagedOrderIsNormalised) {
  const fs::path p = dir / "t.json";
  put(p,
      "{\"model\":\"qwen3-asr-0.6b-int8\","
      "\"segments\":[{\"Start\":30000000000,\"End\":31000000000,\"Text\":\"c\"},"
      "{\"Start\":10000000000,\"End\":11000000000,\"Text\":\"a\"},"
      "{\"Start\":20000000000,\"End\":21000000000,\"Text\":\"b\"}],"
      "\"spans\":[[50000000000,60000000000],[0,10000000000],[5000000000,20000000000],"
      "[70000000000,70000000000],[90000000000,80000000000],[20000000000,25000000000]]}");
  Result<transcript> t = loadTranscript(p);
  ASSERT_TRUE(t) << t.error().Message();
  std::string order;
  for (const Segment& s : t->segments) order += s.Text;
  EXPECT_EQ(order, "abc");
  // Put in order, 0 to 10, 5 to 20 and 20 to 25 overlap or touch and become 0 to 25, while 50 to
  // 60 stays apart. The span 70 to 70 is empty and 90 to 80 is reversed, so neither is kept.
  EXPECT_EQ(spansText(t->spans), "(0,25)(50,60)");
}

// Tasks the test starts itself, in the order they were handed over.
struct heldTasks {
  std::vector<std::function<void()>> tasks;
  transcriptSaver::Runner runner() {
    // Captures this, so the struct must stay in place and outlive any saver that uses the runner.
    // Nothing is written until the test calls a task itself.
    return [this](std::function<void()> f) { tasks.push_back(std::move(f)); };
  }
};

TEST_F(TranscriptDisk, SavesOfOnePathRunOnOneTaskAndTheLaterLands) {
  heldTasks held;
  transcriptSaver saver(held.runner());
  const fs::path a = dir / "transcripts" / "a.json";
  const fs::path b = dir / "transcripts" / "b.json";
  saver.save({a, "first"});
  // The first task for this path has not run yet, so this save joins it instead of asking the
  // runner for another; b is a different path and gets its own.
  saver.save({a, "second"});
  saver.save({b, "other"});
  ASSERT_EQ(held.tasks.size(), 2u) << "one task per path";
  held.tasks[0]();
  EXPECT_EQ(read(a), "second");
  held.tasks[1]();
  EXPECT_EQ(read(b), "other");

  // With the lane drained, a new save starts a new task.
  saver.save({a, "third"});
  ASSERT_EQ(held.tasks.size(), 3u);
  held.tasks[2]();
  EXPECT_EQ(read(a), "third");
  EXPECT_EQ(files(dir / "transcripts"), 2u) << "no temporary file left";
}

TEST_F(TranscriptDisk, TwoSavesHeldOpenTogetherLeaveTheLaterSnapshot) {
  // The first write is held at its rename while the second save comes in.
  std::promise<void> entered;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::atomic<int> renames{0};
  // Stands in for the rename and returns 0 or errno. The counter makes just the first call
  // announce itself and wait; a second set_value on the same promise would throw.
  SetRenameHookForTest([&](const fs::path& from, const fs::path& to) {
    if (renames++ == 0) {
      entered.set_value();
      open.wait();
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  });
  // Declared outside the block so that the threads can still be counted after the saver is gone.
  // Each is joined inside it, while the saver their tasks use is alive.
  std::vector<std::thread> threads;
  {
    transcriptSaver saver([&](std::function<void()> f) { threads.emplace_back(std::move(f)); });
    const fs::path p = dir / "transcripts" / "t.json";
    const std::string older(100000, 'a');
    const std::string newer(50000, 'b');
    saver.save({p, older});
    // Once this returns, the first write has its bytes ready and stands at its rename, so the next
    // save is sure to arrive while the path is busy.
    entered.get_future().wait();
    saver.save({p, newer});
    gate.set_value();
    for (std::thread& t : threads) t.join();
    // The newer text is half as long as the older one, so leftovers of a longer file would show
    // too. Two renames show that both snapshots were written, one after the other, on a single
    // thread.
    EXPECT_EQ(read(p), newer);
    EXPECT_EQ(renames.load(), 2);
    EXPECT_EQ(files(p.parent_path()), 1u);
  }
  EXPECT_EQ(threads.size(), 1u);
}

TEST_F(TranscriptDisk, AFolderThatCannotBeMadeIsDroppedAndTheNextSaveWrites) {
  heldTasks held;
  transcriptSaver saver(held.runner());
  put(dir / "blocked", "a file where the folder should be");
  saver.save({dir / "blocked" / "t.json", "x"});
  ASSERT_EQ(held.tasks.size(), 1u);
  held.tasks[0]();
  // With the file out of the way the folder can be made. The failed write must also have released
  // the path, or the next save would wait for a task that has already ended and no second one
  // would start.
  fs::remove(dir / "blocked");
  saver.save({dir / "blocked" / "t.json", "y"});
  ASSERT_EQ(held.tasks.size(), 2u);
  held.tasks[1]();
  EXPECT_EQ(read(dir / "blocked" / "t.json"), "y");
}

}  // namespace
}  // namespace vozo::app::testing
