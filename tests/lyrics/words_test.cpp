/*
 * Checks SpreadWords, which splits a line into words and shares 85 % of its time among them by
 * character count, each word starting where the previous one ends. Chinese characters, kana and
 * Hangul syllables become words of their own, while other text is split at white space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/lyrics.h"

namespace vozo::lyrics {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> textsOf(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.Text);
  return out;
}

TEST(SpreadWords, LatinWordsByLength) {
  const auto words = SpreadWords("Hello world", 0s, 10s);
  ASSERT_EQ(words.size(), 2u);
  // The trailing space has no weight, so both words count five characters and get half of the 8.5
  // s.
  EXPECT_EQ(words[0], (Word{"Hello ", 0s, 4250ms}));
  EXPECT_EQ(words[1], (Word{"world", 4250ms, 8500ms}));

  const auto offset = SpreadWords("a bbb", 2s, 4s);  // 1.7 s over 4 characters
  ASSERT_EQ(offset.size(), 2u);
  EXPECT_EQ(offset[0], (Word{"a ", 2s, 2s + 425ms}));
  EXPECT_EQ(offset[1], (Word{"bbb", 2s + 425ms, 3700ms}));
}

TEST(SpreadWords, SplittingRules) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  // A run of white space shrinks to one space, kept at the end of a Latin word. After a CJK
  // character it vanishes.
  const Case cases[] = {
      {"你好 world", {"你", "好", "world"}},
      {"love你", {"love", "你"}},          // no trailing space before a CJK character
      {"  many   spaces\there ", {"many ", "spaces ", "here "}},
      {"사랑해 love", {"사", "랑", "해", "love"}},
      {"きみのコト", {"き", "み", "の", "コ", "ト"}},
      {"𠀀𪚥 x", {"𠀀", "𪚥", "x"}},        // Han outside the basic block
      {"ﾃｽﾄ", {"ﾃ", "ｽ", "ﾄ"}},            // half-width katakana
      {"a\u3000b", {"a ", "b"}},           // ideographic space is white space
      {"don't-stop", {"don't-stop"}},
      {"", {}},
      {" \t\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(textsOf(SpreadWords(c.text, 0s, 1s)), c.want) << c.text;
}

TEST(SpreadWords, WeighsWordsByCharactersWithoutGaps) {
  // 15 characters over 85 % of 3 s: 170 ms each; the trailing spaces weigh nothing.
  const auto words = SpreadWords("我们 都是 good people 啊", 1s, 4s);
  ASSERT_EQ(words.size(), 7u);
  // "good" has four characters and "people" six, hence 4 and 6 times 170 ms.
  const std::vector<Span> lengths = {170ms, 170ms, 170ms, 170ms, 680ms, 1020ms, 170ms};
  Span cursor = 1s;
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].Start, cursor) << i;
    EXPECT_EQ(words[i].End - words[i].Start, lengths[i]) << i;
    cursor = words[i].End;
  }
  EXPECT_EQ(cursor, 1s + 2550ms);
}

TEST(SpreadWords, TruncatesToWholeNanoseconds) {
  const auto words = SpreadWords("a b c", 0ns, 10ns);  // 8.5 ns spread over 3
  // Each share is cut down to 2 ns and the remainders are not handed on, so the last word ends at
  // 6 ns.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], (Word{"a ", 0ns, 2ns}));
  EXPECT_EQ(words[1], (Word{"b ", 2ns, 4ns}));
  EXPECT_EQ(words[2], (Word{"c", 4ns, 6ns}));
}

}  // namespace
}  // namespace vozo::lyrics
