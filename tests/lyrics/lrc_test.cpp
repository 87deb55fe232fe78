/*
 * Checks how LRC text becomes timed lines. parseLRC turns time tags into lines sorted by time, and
 * Build goes on to drop lines without text, set their ends, spread their words and attach
 * translations. Most of the cases are short literals with exact results. Very large input is
 * generated to check the limits, which are reported through the log, and scrambled input is
 * checked only against rules that must hold for any text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lyrics/lyrics.h"
#include "music/log.h"

namespace vozo::lyrics {
namespace {

using namespace std::chrono_literals;

std::vector<Span> startsOf(const std::vector<Line>& lines) {
  std::vector<Span> out;
  for (const Line& l : lines) out.push_back(l.At);
  return out;
}

TEST(ParseLRC, EveryTagMakesALineWithTheTextAfterTheLastTag) {
  // Both tags of the last line get "y", and the "x" between them is lost. The [ar:] tag makes no
  // line, the carriage return is trimmed, and the double space inside the text stays.
  const auto lines = parseLRC("[ar:Someone]\n\n[00:30.5][00:01]Hello  world \r\n[00:05]x[00:06]y\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].At, 1s);
  EXPECT_EQ(lines[0].Text, "Hello  world");
  EXPECT_EQ(lines[1].At, 5s);
  EXPECT_EQ(lines[1].Text, "y");
  EXPECT_EQ(lines[2].At, 6s);
  EXPECT_EQ(lines[2].Text, "y");
  EXPECT_EQ(lines[3].At, 30500ms);
  EXPECT_EQ(lines[3].Text, "Hello  world");
}

// Texts made from time tags, in bytes.
size_t textBytes(const std::vector<Line>& lines) {
  size_t n = 0;
  for (const Line& l : lines) n += l.Text.size();
  return n;
}

TEST(ParseLRC, ManyTagsOnALongLineStayWithinAShareOfTheText) {
  std::vector<std::string> logged;
  // The sink refers to the local vector, so it has to be reset with nullptr before the vector goes
  // away.
  log::SetSinkForTest([&](std::string_view line) { logged.emplace_back(line); });
  std::string tags;
  // With a full copy of the text for each of the 10,000 tags, the 100,000 characters would grow to
  // about 1 GB.
  for (int i = 0; i < 10000; ++i) tags += "[" + std::to_string(i / 60) + ":" + std::to_string(10 + i % 50) + "]";
  const std::string lrc = tags + std::string(100000, 'x') + "\n[00:01]next\n";
  const auto lines = Build(lrc, "");
  log::SetSinkForTest(nullptr);

  // The input is about 173,000 bytes, so the bound is about 933,000, room for nine copies of the
  // long text.
  EXPECT_LE(textBytes(lines), 5 * lrc.size() + 64 * 1024);
  EXPECT_GE(lines.size(), 2u);
  // Reaching the limit on one line must not stop the lines after it from being read.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.Text == "next"; }));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("lyrics: ", 0), 0u) << logged[0];

  // Lyrics larger than 1 MiB are read up to the last whole line before it.
  logged.clear();
  log::SetSinkForTest([&](std::string_view line) { logged.emplace_back(line); });
  std::string big;
  while (big.size() < (size_t{1} << 20)) big += "[00:01]" + std::string(993, 'y') + "\n";
  big += "[00:02]after\n";
  const auto cut = parseLRC(big);
  log::SetSinkForTest(nullptr);
  // A line is 1001 bytes: 7 of tag, 993 of text and the line break. 1047 of them take 1,048,047
  // bytes and fit into the 1,048,576 of 1 MiB, while the next one crosses the limit and is left
  // out whole.
  EXPECT_EQ(cut.size(), 1047u);
  EXPECT_TRUE(std::none_of(cut.begin(), cut.end(), [](const Line& l) { return l.Text == "after"; }));
  EXPECT_EQ(logged.size(), 1u);
}

TEST(ParseLRC, RepeatedLinesOfRealLyricsKeepEveryTag) {
  std::string lrc;
  for (int verse = 0; verse < 60; ++verse) lrc += "[0" + std::to_string(verse % 10) + ":1" + std::to_string(verse % 6) + "]verse line\n";
  std::string chorus;
  for (int i = 0; i < 40; ++i) chorus += "[1" + std::to_string(i % 10) + ":2" + std::to_string(i % 6) + "]";
  lrc += chorus + "a chorus line that comes back forty times in the song, as long as a chorus line gets\n";
  // 60 verse lines and 40 chorus tags make 100 lines. Their times repeat after 30, so this also
  // shows that lines with equal time and text are not merged. The 40 short copies stay far below
  // the text limit.
  EXPECT_EQ(parseLRC(lrc).size(), 100u);
}

TEST(ParseLRC, TimeTagForms) {
  struct Case {
    std::string tag;
    Span want;
  };
  // Digits after the seconds are a decimal fraction and not a count of units, so 5, 50 and 500 all
  // mean half a second, after a dot as well as after a colon.
  const Case cases[] = {
      {"[00:01.5]", 1500ms},
      {"[00:01.50]", 1500ms},
      {"[00:01.500]", 1500ms},
      {"[00:01:5]", 1500ms},
      {"[00:01:50]", 1500ms},
      {"[00:01:500]", 1500ms},
      {"[01:02]", 62s},
      {"[1:2]", 62s},
      {"[00:75]", 75s},                        // seconds past 59 count in full
      {"[125:00.01]", 125min + 10ms},
      {"[00:00.000000001]", 1ns},
      {"[00:01.123456789012]", 1s + 123456789ns},  // below a nanosecond is cut off
      {"[00:01.99999999999999999999]", 1s + 999999999ns},
  };
  for (const Case& c : cases) {
    const auto lines = parseLRC(c.tag + "la");
    ASSERT_EQ(lines.size(), 1u) << c.tag;
    EXPECT_EQ(lines[0].At, c.want) << c.tag;
    EXPECT_EQ(lines[0].Text, "la") << c.tag;
  }
}

TEST(ParseLRC, NotTimeTags) {
  // Each part needs at least one ASCII digit, and the bracket must be closed. Full-width digits do
  // not count.
  for (const char* text : {"[00:01.]la", "[00:01.5.5]la", "[a:01]la", "[00.01]la", "[:01]la", "[00:]la", "(00:01)la",
                           "[００:01]la", "[00:01", "la"}) {
    EXPECT_TRUE(parseLRC(text).empty()) << text;
  }
  // A failed bracket does not hide a real tag after it.
  const auto lines = parseLRC("[x][00:02]la");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].At, 2s);
}

TEST(ParseLRC, TimesNoTrackReachesMakeNoLine) {
  // A number too large drops only its own tag. The first line still has [00:03], while "lo" has no
  // other tag and disappears.
  const auto lines = parseLRC("[99999999999999999999:00][00:03]la\n[00:99999999999999999999]lo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].At, 3s);
  EXPECT_EQ(lines[0].Text, "la");
}

TEST(ParseLRC, SortsByTimeKeepingTextOrderAmongEqualTimes) {
  // The sort must be stable: c and d share 9 s and have to come out in the order they were
  // written.
  const auto lines = parseLRC("[00:09]c\n[00:02]a\n[00:09]d\n[00:02]b");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Text, "a");
  EXPECT_EQ(lines[1].Text, "b");
  EXPECT_EQ(lines[2].Text, "c");
  EXPECT_EQ(lines[3].Text, "d");
}

TEST(Build, EmptyLinesAreDroppedBeforeEndsAreSet) {
  const auto lines = Build("[00:01]one\n[00:03]\n[00:05]two\n[00:20]three\n[00:22]  \n", "");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(startsOf(lines), (std::vector<Span>{1s, 5s, 20s}));
  EXPECT_EQ(lines[0].End, 5s);   // the bare tag at 3 s does not end it
  EXPECT_EQ(lines[1].End, 11s);  // the next line is further than 6 s
  EXPECT_EQ(lines[2].End, 26s);  // the last line
  ASSERT_EQ(lines[0].Words.size(), 1u);
  // Words fill 85 % of a line. This one lasts from 1 s to 5 s, so its single word gets 3.4 of the
  // 4 s.
  EXPECT_EQ(lines[0].Words[0], (Word{"one", 1s, 1s + 3400ms}));
}

TEST(Build, TranslationsPairWithTheNearestLine) {
  const std::string lrc = "[00:10]ten\n[00:20]twenty\n[00:20]twenty again\n[00:30]thirty\n[00:40]forty\n";
  // 9 s and 10.5 s both point at the line at 10 s; the first one wins though
  // the second is nearer.
  // 18.5 s is exactly 1.5 s from 20 s: too far; so is 25 s from everything.
  // 39.9 s pairs with 40 s; a blank translation line pairs with nothing.
  const std::string tr = "[00:09]九\n[00:10.5]十\n[00:18.5]远\n[00:25]二十五\n[00:39.9]四十\n[00:30]   \n";
  const auto lines = Build(lrc, tr);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].Translation, "九");
  EXPECT_EQ(lines[1].Translation, "");
  EXPECT_EQ(lines[2].Translation, "");
  EXPECT_EQ(lines[3].Translation, "");
  EXPECT_EQ(lines[4].Translation, "四十");

  // The translation is half a second from both 20 s and 21 s. The earlier time wins the tie, and
  // of the two lines at 20 s the first one gets it.
  const auto halfway = Build("[00:20]a\n[00:20]b\n[00:21]c\n", "[00:20.5]中\n");
  EXPECT_EQ(halfway[0].Translation, "中");
  EXPECT_EQ(halfway[1].Translation, "");
  EXPECT_EQ(halfway[2].Translation, "");

  // Both translations are 1.4 s away, just inside the limit of 1.5 s, so the first one in time
  // takes the line.
  const auto before = Build("[00:05]a\n", "[00:03.6]早\n[00:06.4]晚\n");
  EXPECT_EQ(before[0].Translation, "早");
}

TEST(Build, NoLyricsNoLines) {
  // A translation cannot stand alone: without a timed lyric line there is nothing to attach it to.
  EXPECT_TRUE(Build("", "[00:01]译").empty());
  EXPECT_TRUE(Build("[ti:Title]\nplain words\n", "").empty());
}

TEST(Build, HoldsItsRulesOnScrambledText) {
  // Pieces of tags, text and broken UTF-8, shuffled: whatever comes out must
  // be sorted, end after it starts and keep its words inside the line.
  const std::string pieces[] = {"[", "]", ":", ".", "0", "7", "59", "99999999999", "\n", "\r", " ", "a", "你",
                                "\xE4", "\xFF", "[00:01]", "[1:2.3]", "ー", "作词："};
  // The seed is fixed, so a failing round comes back on the next run.
  std::mt19937 random(1234);
  for (int round = 0; round < 500; ++round) {
    std::string lrc, translation;
    for (int i = 0; i < 60; ++i) lrc += pieces[random() % std::size(pieces)];
    for (int i = 0; i < 30; ++i) translation += pieces[random() % std::size(pieces)];
    const auto lines = Build(lrc, translation);
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      ASSERT_FALSE(l.Text.empty());
      ASSERT_GE(l.End, l.At);
      ASSERT_LE(l.End, l.At + kLongestLine);
      if (i > 0) {
        ASSERT_LE(lines[i - 1].At, l.At);
      }
      for (const Word& w : l.Words) {
        ASSERT_GE(w.Start, l.At);
        ASSERT_LE(w.End, l.End);
      }
    }
    // The results do not matter here. These calls only have to cope with whatever lines the
    // scrambled text produced.
    Lang(lines);
    Quiets(lines, std::chrono::minutes(3), std::chrono::seconds(8));
  }
}

}  // namespace
}  // namespace vozo::lyrics
