#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/lyrics.h"

namespace vozo::lyrics {
namespace {

using namespace std::chrono_literals;

Line line(Span at, Span end, std::string text = "la") {
  Line l;
  l.At = at;
  l.End = end;
  l.Text = std::move(text);
  return l;
}

TEST(Index, LastLineAtOrBeforeThePosition) {
  const std::vector<Line> lines = {line(1s, 2s), line(3s, 4s), line(3s, 5s), line(9s, 10s)};
  const std::pair<Span, int> cases[] = {
      {0s, -1}, {1s - 1ns, -1}, {1s, 0}, {2500ms, 0}, {3s, 2}, {8s, 2}, {9s, 3}, {1h, 3}, {-1s, -1},
  };
  for (const auto& [position, want] : cases) EXPECT_EQ(Index(lines, position), want) << position.count();
  EXPECT_EQ(Index({}, 5s), -1);
}

TEST(Quiets, CreditsDoNotSplitTheIntro) {
  const std::vector<Line> lines = {line(20s, 26s, "作词：某人"), line(30s, 34s), line(40s, 45s)};
  EXPECT_EQ(Quiets(lines, 60s, 8s), (std::vector<Quiet>{{0s, 30s}, {45s, 60s}}));
  EXPECT_EQ(Quiets(lines, 60s, 6s), (std::vector<Quiet>{{0s, 30s}, {34s, 40s}, {45s, 60s}}));
}

TEST(Quiets, EdgesOfTheSong) {
  // Overlapping lines: the latest end seen is the mark, so the short line
  // inside the long one neither opens a stretch nor pulls the mark back.
  const std::vector<Line> overlap = {line(0s, 30s), line(10s, 12s), line(32s, 33s)};
  EXPECT_EQ(Quiets(overlap, 40s, 2s), (std::vector<Quiet>{{30s, 32s}, {33s, 40s}}));
  // Exactly the minimum counts.
  EXPECT_EQ(Quiets(std::vector<Line>{line(8s, 10s)}, 18s, 8s), (std::vector<Quiet>{{0s, 8s}, {10s, 18s}}));
  // Unknown duration: no outro.
  EXPECT_EQ(Quiets(std::vector<Line>{line(8s, 10s)}, 0s, 8s), (std::vector<Quiet>{{0s, 8s}}));
  // Only credits, or nothing: no stretches at all.
  EXPECT_TRUE(Quiets(std::vector<Line>{line(5s, 6s, "作曲: 某人")}, 60s, 8s).empty());
  EXPECT_TRUE(Quiets(std::vector<Line>{}, 60s, 8s).empty());
}

TEST(IsCredit, Labels) {
  const std::pair<std::string, bool> cases[] = {
      {"作词：某人", true},
      {"作词 : 某人", true},
      {"Producers: Someone", true},
      {"Composer:A", true},
      {"作词作曲：某人", true},
      {"曲：某人", true},
      {"词 ：某人", true},
      {"OP: Label Co.", true},
      {"曲目：三首", false},        // one-character words only as the whole label
      {"鼓手：某人", false},
      {"producer: someone", false},  // letter case matters
      {"Hello: world", false},
      {"：作词", false},
      {": Producer", false},
      {"作词", false},
      {"Composer and Lyrics: X", false},  // 21 characters before the colon
      {"Producer1234: x", true},          // 12 characters
      {"Producer12345: x", false},        // 13 characters
      {"作词作词作词作词作词作词作: x", false},
      {"  Music  :x", true},
      {"", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(IsCredit(text), want) << text;
}

TEST(Lang, KanaMakesJapanese) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"君の名は"}, "ja"},
      {{"hello", "カタカナ"}, "ja"},
      {{"ｶﾀｶﾅ"}, "ja"},
      {{"我爱你ー"}, ""},  // only the prolonged sound mark
      {{"ー・ー"}, ""},
      {{"사랑해"}, ""},
      {{"我爱你"}, ""},
      {{}, ""},
  };
  for (const auto& [texts, want] : cases) {
    std::vector<Line> lines;
    for (const std::string& t : texts) lines.push_back(line(0s, 1s, t));
    EXPECT_EQ(Lang(lines), want) << (texts.empty() ? "" : texts[0]);
  }
  Line translated = line(0s, 1s, "love");
  translated.Translation = "あい";
  EXPECT_EQ(Lang(std::vector<Line>{translated}), "");
}

}  // namespace
}  // namespace vozo::lyrics
