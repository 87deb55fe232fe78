/*
 * Pins down how the icon table hands out drawings. Names lists what the table holds, Find and Must
 * look a name up, and Solid and Outline reach the same entries by a plain name. Equal handles mean
 * one shared value, and unequal handles mean separate values even when the source text matches.
 * parse goes past the table, reads a file afresh and reports trouble in its Result.
 */
#include "app/icon/icon_set.h"

#include <gtest/gtest.h>

#include <set>

namespace vozo::app::icon {
namespace {

TEST(IconSet, OneSharedValuePerName) {
  EXPECT_EQ(Must("heart"), Must("heart"));
  EXPECT_NE(Must("outline/heart"), Must("heart"));
  EXPECT_EQ(Solid("heart"), Must("heart"));
  EXPECT_EQ(Outline("heart"), Must("outline/heart"));
  // The outline repeat has the very bytes of the solid one, yet is its own value.
  EXPECT_NE(Outline("repeat"), Must("repeat"));
  // source() gives the text rather than the handle, so it can match where the handles differ.
  EXPECT_EQ(Outline("repeat")->source(), Must("repeat")->source());
  EXPECT_EQ(Outline("shuffle")->source(), Must("shuffle")->source());
}

TEST(IconSet, HoldsTheSixtyFourNames) {
  const std::set<std::string> want = {
      "arrow-right", "bookmark", "calendar", "chart-bar", "check", "chevron-down", "chevron-left", "clock",
      "compass", "database", "disc", "download", "flask", "folder", "globe", "heart", "history", "laptop",
      "log-out", "maximize", "message-circle", "message-square-text", "minimize", "monitor", "moon",
      "more-horizontal", "music-2", "pause", "play", "playlist", "plus", "podcast", "puzzle", "qr-code",
      "radio-tower", "repeat", "repeat-1", "rotate-cw", "rows", "search", "settings", "shuffle", "skip-back",
      "skip-forward", "sparkle", "star", "store", "subtitles", "sun", "terminal", "thumbs-up", "user", "volume",
      "volume-1", "volume-2", "volume-x", "x", "zap", "outline/heart", "outline/message-square-text",
      "outline/repeat", "outline/rows", "outline/shuffle", "outline/thumbs-up"};
  std::vector<std::string> names = Names();
  // A set drops order and repeats, so the order needs its own check on the next line.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(Find("heart.svg"), nullptr);
}

TEST(IconSetDeathTest, UnknownNamesStopTheProgram) {
  EXPECT_DEATH(Must("heart.svg"), "unknown Vezuv icon \"heart.svg\"");
  EXPECT_DEATH(Must("svg/heart"), "unknown Vezuv icon \"svg/heart\"");
  // The name play exists, but outline/play does not; the message shows that Outline puts the
  // prefix on before the lookup.
  EXPECT_DEATH(Outline("play"), "unknown Vezuv icon \"outline/play\"");
}

TEST(IconSet, ParseNamesTheFileThatFailed) {
  Result<SvgRef> missing = parse("svg/nothing.svg");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().Message().find("svg/nothing.svg"), std::string::npos);
  Result<SvgRef> good = parse("svg/heart.svg");
  ASSERT_TRUE(good) << good.error().Message();
  // Parsing again makes a new value; only the table shares them.
  EXPECT_NE(*good, Must("heart"));
}

}  // namespace
}  // namespace vozo::app::icon
