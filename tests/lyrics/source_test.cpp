/*
 * Checks FromSource, which accepts either LRC text or ready lines with millisecond times and turns
 * both into the same kind of timed lines. Ready lines take precedence over the LRC text. They are
 * trimmed, sorted by start, given an end where none is known, and dropped when they have nothing
 * to show.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "lyrics/lyrics.h"

namespace vozo::lyrics {
namespace {

using namespace std::chrono_literals;

TEST(FromSource, NoneAndLRC) {
  EXPECT_TRUE(FromSource(nullptr).empty());
  music::Lyrics lrc;
  lrc.LRC = "[00:01]one\n[00:02]two\n";
  lrc.Translation = "[00:01]一\n";
  const auto lines = FromSource(&lrc);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Translation, "一");
  EXPECT_EQ(lines[0].End, 2s);
  EXPECT_TRUE(FromSource(std::make_unique<music::Lyrics>().get()).empty());
}

TEST(FromSource, TimedLines) {
  music::Lyrics src;
  src.LRC = "[00:00]ignored when lines are given";
  // An entry holds start, end, text, translation and words. An end of 0 means that it is unknown.
  src.Lines = {
      {30000, 0, "  later  ", "", {}},
      {5000, 0, "", "译文", {{5000, 5400, "Hel"}, {5400, 6000, "lo "}}},
      {1000, 3000, "first", "", {}},
      {2000, 2500, " \t", "", {{2000, 2500, "  "}}},  // nothing to show: dropped
      {5000, 9000, "same start", "", {}},
      {40000, 39000, "ends before it starts", "", {}},
  };
  const auto lines = FromSource(&src);
  ASSERT_EQ(lines.size(), 5u);

  EXPECT_EQ(lines[0].Text, "first");
  EXPECT_EQ(lines[0].At, 1s);
  EXPECT_EQ(lines[0].End, 3s);  // a known end is kept
  ASSERT_EQ(lines[0].Words.size(), 1u);
  // 85 % of the 2 s between start and end is 1.7 s, so the word ends at 2.7 s.
  EXPECT_EQ(lines[0].Words[0], (Word{"first", 1s, 2700ms}));

  // Text from the words; words kept as given; the end is the next start.
  EXPECT_EQ(lines[1].Text, "Hello");
  EXPECT_EQ(lines[1].Translation, "译文");
  EXPECT_EQ(lines[1].At, 5s);
  // The next line also starts at 5 s, so this one has no length, yet its given words keep their
  // times up to 6 s.
  EXPECT_EQ(lines[1].End, 5s);
  EXPECT_EQ(lines[1].Words, (std::vector<Word>{{"Hel", 5s, 5400ms}, {"lo ", 5400ms, 6s}}));

  EXPECT_EQ(lines[2].Text, "same start");  // source order among equal starts
  EXPECT_EQ(lines[2].End, 9s);

  EXPECT_EQ(lines[3].Text, "later");
  EXPECT_EQ(lines[3].End, 36s);  // no end: 6 s
  EXPECT_EQ(lines[4].At, 40s);
  EXPECT_EQ(lines[4].End, 46s);  // an end before the start counts as none
}

TEST(FromSource, AbsurdTimesAreClamped) {
  music::Lyrics src;
  src.Lines = {{std::numeric_limits<int64_t>::max(), 0, "far", "", {}},
               {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "before", "", {}}};
  const auto lines = FromSource(&src);
  ASSERT_EQ(lines.size(), 2u);
  // The line with the smallest time is second in the source but sorts first after clamping.
  EXPECT_EQ(lines[0].At, -kLatest);
  EXPECT_EQ(lines[0].End, kLatest);
  EXPECT_EQ(lines[1].At, kLatest);
  // This line has no end, so it gets the longest length on top of its clamped start and may pass
  // kLatest.
  EXPECT_EQ(lines[1].End, kLatest + kLongestLine);
  EXPECT_EQ(Index(lines, 0s), 0);
}

}  // namespace
}  // namespace vozo::lyrics
