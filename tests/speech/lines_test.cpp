// Caption lines: where a segment's text is cut, what is glued back, which
// marks a line sheds, and how the segment's time is shared out.
#include <gtest/gtest.h>

#include "speech/speech.h"

namespace vozo::speech::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Want {
  std::string text;
  Duration at, end;
};

}  // namespace

TEST(Lines, CutsGluesAndTimesEachSegment) {
  struct Case {
    std::string text;
    Duration start, end;
    std::vector<Want> lines;
  };
  const Case cases[] = {
      // The full stop is cut, the exclamation mark stays; weights 6 and 6.
      {"今天天气很好。我们去公园吧！", seconds(0), seconds(6),
       {{"今天天气很好", seconds(0), seconds(3)}, {"我们去公园吧！", seconds(3), seconds(6)}}},
      // The comma comes too early to cut; the 32nd character is the space after "go".
      {"Well, I think that we should go now because it is getting late.", seconds(10), seconds(20),
       {{"Well, I think that we should go", seconds(10), seconds(15)},
        {"now because it is getting late", seconds(15), seconds(20)}}},
      // A short second sentence joins the first, with nothing between.
      {"That is all for today! Thanks!", seconds(0), seconds(4), {{"That is all for today!Thanks!", seconds(0), seconds(4)}}},
      {"非常感谢大家的支持。好的。", seconds(0), seconds(2), {{"非常感谢大家的支持。好的", seconds(0), seconds(2)}}},
      // No cut before a closing mark: the cut follows it.
      // Weights 4 and 5 share 2 s.
      {"他说：“走吧。”然后离开了。", seconds(0), seconds(2),
       {{"他说：“走吧。”", seconds(0), Duration(888888888)}, {"然后离开了", Duration(888888888), seconds(2)}}},
      {"", seconds(0), seconds(5), {}},
      {"  \t ", seconds(0), seconds(5), {}},
      // Pieces that weigh nothing start and end at the segment's start.
      {"!!! ???", seconds(7), seconds(9), {{"!!!???", seconds(7), seconds(7)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Segment seg{c.start, c.end, c.text};
    const std::vector<lyrics::Line> lines = Lines(std::span<const Segment>(&seg, 1));
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i].Text, c.lines[i].text);
      EXPECT_EQ(lines[i].At, c.lines[i].at);
      EXPECT_EQ(lines[i].End, c.lines[i].end);
      EXPECT_TRUE(lines[i].Translation.empty());
      EXPECT_TRUE(lines[i].Words.empty());
    }
  }
}

TEST(Lines, SplitsAndWeighsTexts) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case splits[] = {
      {"……今天天气很好我们去公园吧", {"……", "今天天气很好我们去公园吧"}},
      {"一。二", {"一。二"}},
      {"Dr. Smith went to Washington to meet a. b. c. and others there", {"Dr. Smith went to Washington to", "meet a. b. c. and others there"}},
      {"One two three four five six, seven", {"One two three four five six,", "seven"}},
      {"。", {"。"}},
  };
  for (const Case& c : splits) EXPECT_EQ(split(c.text), c.pieces) << c.text;

  const std::pair<std::string, int> weights[] = {
      {"Hello, world!", 4}, {"2026年", 3}, {"你好，世界。", 4}, {"", 0}, {"ab", 1}, {"abcd", 2}, {"こんにちは", 5}, {"한국어", 3},
      {"Ünïcödé", 3},
  };
  for (const auto& [text, w] : weights) EXPECT_EQ(spoken(text), w) << text;
}

TEST(Lines, AMarkOnlyPieceGivesNoLineAndTheNextStartsWhereTheLastEnded) {
  const std::vector<Segment> segs = {{seconds(0), seconds(8), "。"}, {seconds(8), milliseconds(8800), "。今天天气很好"}};
  const std::vector<lyrics::Line> lines = Lines(segs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, "今天天气很好");
  EXPECT_EQ(lines[0].At, seconds(8));
  EXPECT_EQ(lines[0].End, milliseconds(8800));
}

}  // namespace vozo::speech::testing
