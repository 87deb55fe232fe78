#include <gtest/gtest.h>

#include "local/tag_text.h"

namespace vozo::local {
namespace {

// The UTF-8 text of every byte read as a Latin-1 character.
std::string asLatin1(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

TEST(DecodeLegacy, RepairsOrKeepsTexts) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"Caf\xC3\x83\xC2\xA9", "Caf\xC3\xA9"},                       // "CafÃ©": UTF-8 read as Latin-1
      {"Beyonc\xC3\xA9", "Beyonc\xC3\xA9"},                         // Latin-1 letter alone stays
      {"M\xC3\xB6tley Cr\xC3\xBC" "e", "M\xC3\xB6tley Cr\xC3\xBC" "e"},
      {"plain ascii", "plain ascii"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},     // "中文" above U+00FF stays
      {asLatin1("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87"},   // GBK "中文" read as Latin-1
      {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},             // raw GBK bytes
      {"\xC3\xA0\xC3\xA9", "\xE5\x9A\x85"},                         // "àé" forms a GBK pair: 嚅
      {"\xE9", "\xC3\xA9"},                                         // invalid, lone lead: Latin-1
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeLegacy(c.in), c.want) << c.in;
}

TEST(CleanTag, TrimsAndRepairsOnlyLegacyText) {
  EXPECT_EQ(cleanTag(std::string_view("  Intro\0", 8)), "Intro");
  EXPECT_EQ(cleanTag(std::string_view("\t\r\nCaf\xC3\x83\xC2\xA9 ")), "Caf\xC3\xA9");
  // A correct UTF-8 text from a Vorbis comment or a UTF ID3v2 frame is never "repaired".
  const std::string groesse = "Gr\xC3\xB6\xC3\x9F" "e";
  EXPECT_EQ(cleanTag(tagText{" " + groesse + " ", false}), groesse);
  EXPECT_NE(cleanTag(tagText{groesse, true}), groesse);
  EXPECT_EQ(cleanTag(tagText{"Caf\xC3\x83\xC2\xA9", true}), "Caf\xC3\xA9");
}

TEST(YearOf, ReaderYearThenRawTags) {
  EXPECT_EQ(yearOf(1999, {}), 1999);
  EXPECT_EQ(yearOf(0, {{"date", tagText{"2019-05-04"}}}), 2019);
  EXPECT_EQ(yearOf(0, {{"date", tagText{"19"}}}), 0);
  EXPECT_EQ(yearOf(12, {{"date", tagText{"abcd"}}, {"TDRC", tagText{"2001"}}}), 2001);
  EXPECT_EQ(yearOf(0, {{"TYER", tagComment{"eng", "x", "2001"}}}), 0);
  EXPECT_EQ(yearOf(0, {{"year", tagText{"0999"}}}), 0);
}

TEST(ParseGain, Table) {
  const std::pair<const char*, double> cases[] = {
      {"-6.48 dB", -6.48}, {"abc", 0}, {"+3.1", 3.1}, {" 0.988 ", 0.988}, {"nan", 0}, {"1e999", 0}, {"", 0},
  };
  for (const auto& [in, want] : cases) EXPECT_DOUBLE_EQ(parseGain(in), want) << in;
}

TEST(ReplayGain, TrackValuesFromTextsAndComments) {
  const rawTags raw = {
      {"REPLAYGAIN_TRACK_GAIN", tagText{"-6.48 dB"}},
      {"replaygain_album_gain", tagText{"-9 dB"}},
      {"TXXX", tagComment{"", "replaygain_track_peak", "0.98"}},
      {"TXXX_1", tagComment{"", "REPLAYGAIN_ALBUM_PEAK", "1.0"}},
  };
  const auto [gain, peak] = replayGain(raw);
  EXPECT_DOUBLE_EQ(gain, -6.48);
  EXPECT_DOUBLE_EQ(peak, 0.98);
  EXPECT_EQ(replayGain({}), std::make_pair(0.0, 0.0));
}

}  // namespace
}  // namespace vozo::local
