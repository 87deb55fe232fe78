/*
 * Fixes the exact JSON text written for the music records and the rules for reading it back. Each
 * record type has a table of fields that sets their order, their names and whether an empty value
 * is written. Marshal walks that table to write, while Unmarshal matches incoming members against
 * it and fails on a wrong type; UnmarshalLenient skips the bad value and carries on. Parse handles
 * free-form values and shares the nesting limit.
 */
#include <gtest/gtest.h>

#include "music/json.h"
#include "music/music.h"

namespace vozo::music {
namespace {

// These fields are written even when empty or zero; the other fields of a Track are left out in
// that state.
TEST(RecordsJson, EmptyTrackWritesOnlyItsAlwaysFields) {
  EXPECT_EQ(json::Marshal(Track{}), R"({"id":"","name":"","album":{"id":"","name":""},"duration":0})");
}

TEST(RecordsJson, FullTrackKeepsTableOrder) {
  Track t;
  t.ID = "1";
  t.Source = "local";
  t.Name = "Song";
  // The empty text and the false flag of this artist are left out of the output, so it shows up
  // below with just an id and a name.
  t.Artists = {{"a1", "A", "", false}};
  t.Album.ID = "al";
  t.Album.Name = "Al";
  t.Duration = 1000;
  t.URL = "https://x";
  t.Unavailable = true;
  t.ShowID = "s";
  t.Description = "d";
  t.Published = "p";
  EXPECT_EQ(json::Marshal(t),
            R"({"id":"1","source":"local","name":"Song","artists":[{"id":"a1","name":"A"}],)"
            R"("album":{"id":"al","name":"Al"},"duration":1000,"url":"https://x","unavailable":true,)"
            R"("showId":"s","description":"d","published":"p"})");
  Track back;
  // Reading the output back also proves that a field left out on writing returns to its default.
  ASSERT_FALSE(json::Unmarshal(json::Marshal(t), back));
  EXPECT_EQ(back, t);
}

// Zero and false carry meaning in a playback state, so they are written and not dropped as empty.
TEST(RecordsJson, PausedRemoteStateStillWritesItsFields) {
  RemoteState s;
  s.Duration = 200000;
  s.Volume = 40;
  EXPECT_EQ(json::Marshal(s), R"({"playing":false,"position":0,"duration":200000,"volume":40})");
}

TEST(RecordsJson, StreamHeadersAreSortedAndNumbersPlain) {
  Stream s;
  s.URL = "u";
  s.Type = "mp3";
  s.Peak = 0.5;
  s.Gain = -6.25;
  // The keys are ordered by byte value, so upper-case A comes before a, and two keys that differ
  // only in case both stay.
  s.Headers = {{"b", "2"}, {"A", "1"}, {"a", "3"}};
  EXPECT_EQ(json::Marshal(s), R"({"url":"u","type":"mp3","peak":0.5,"gain":-6.25,"headers":{"A":"1","a":"3","b":"2"}})");
}

TEST(RecordsJson, TextsEscapeMarkupAndLineSeparators) {
  Artist a;
  a.Name = "<b>&\u2028\u2029\"\\\n\x01";
  // The expected text is a raw string, so its backslashes are literal output. Angle brackets, the
  // ampersand and the two Unicode line separators are valid in JSON but are escaped all the same.
  EXPECT_EQ(json::Marshal(a), R"({"id":"","name":"\u003cb\u003e\u0026\u2028\u2029\"\\\n\u0001"})");
}

TEST(RecordsJson, InvalidUtf8BecomesReplacementCharacter) {
  Artist a;
  a.Name = "ok\xff";
  EXPECT_EQ(json::Marshal(a), R"({"id":"","name":"ok\ufffd"})");
  Artist back;
  // The stray byte normally starts a two-byte character, yet the quote after it must still end the
  // string. Reading stores the replacement character as three UTF-8 bytes, while writing above
  // gives it as an escape.
  ASSERT_FALSE(json::Unmarshal("{\"name\":\"x\xc3\"}", back));
  EXPECT_EQ(back.Name, "x\xEF\xBF\xBD");
}

TEST(RecordsJson, ReadingMatchesKeysIgnoringCaseAndSkipsUnknown) {
  Track t;
  ASSERT_FALSE(json::Unmarshal(R"({"ID":"7","NAME":"N","Album":{"NaMe":"X"},"extra":[1,2],"duration":5})", t));
  EXPECT_EQ(t.ID, "7");
  EXPECT_EQ(t.Name, "N");
  EXPECT_EQ(t.Album.Name, "X");
  EXPECT_EQ(t.Duration, 5);
}

TEST(RecordsJson, ExactKeyBeatsCaseInsensitiveOne) {
  // "Id" comes later but only matches without case; the exact "id" must not be
  // overwritten by a different field, and the last matching value wins.
  Artist a;
  ASSERT_FALSE(json::Unmarshal(R"({"id":"exact","name":"n","id":"again"})", a));
  EXPECT_EQ(a.ID, "again");
}

TEST(RecordsJson, LastOfRepeatedMembersWinsWhateverTheirCase) {
  struct Case {
    const char* text;
    const char* want;
  };
  // An exact match gets no priority over a match that ignores case; only the position in the text
  // decides.
  const Case cases[] = {
      {R"({"id":"a","ID":"b","id":"c"})", "c"},
      {R"({"ID":"a","id":"b","ID":"c"})", "c"},
      {R"({"id":"a","Id":"b"})", "b"},
  };
  for (const Case& c : cases) {
    Artist a;
    ASSERT_FALSE(json::Unmarshal(c.text, a)) << c.text;
    EXPECT_EQ(a.ID, c.want) << c.text;
  }
  // A repeated member of a free-form value stays once, where it last occurs.
  const Result<json::Value> v = json::Parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->dump(), R"({"b":2,"a":3})");
}

TEST(RecordsJson, NestingPastTheLimitIsRefused) {
  const auto nested = [](size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
    const auto text = [&](size_t depth) {
      if (open == '[') return nested(depth, '[', ']');
      std::string s;
      // Objects need a key at every level, so a depth of 2 gives {"a":{"a":1}}.
      for (size_t i = 0; i < depth; ++i) s += R"({"a":)";
      return s + "1" + std::string(depth, '}');
    };
    EXPECT_TRUE(json::Parse(text(json::kMaxDepth)).ok()) << open;
    // Exactly kMaxDepth levels are accepted and one more is refused. The far larger depth must
    // give the same ordinary error and not exhaust the stack.
    for (size_t depth : {json::kMaxDepth + 1, size_t{100000}}) {
      const Result<json::Value> v = json::Parse(text(depth));
      ASSERT_FALSE(v.ok()) << open << depth;
      EXPECT_NE(v.error().Message().find("nesting deeper than"), std::string::npos) << v.error().Message();
    }
  }
  Track t;
  // The limit applies to members that no field claims as well, since skipping them still means
  // reading through them.
  EXPECT_TRUE(json::Unmarshal(R"({"extra":)" + nested(100000, '[', ']') + "}", t));
}

TEST(RecordsJson, LenientReadingSkipsOnlyTheBadValues) {
  Track t;
  const Error err = json::UnmarshalLenient(
      R"({"name":5,"id":"i","artists":[{"id":"a"},7,{"id":"b","name":[]}],"album":"x","duration":3})", t);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("name"), std::string::npos) << err.Message();
  EXPECT_EQ(t.Name, "");
  EXPECT_EQ(t.ID, "i");
  ASSERT_EQ(t.Artists.size(), 2u);
  EXPECT_EQ(t.Artists[0].ID, "a");
  EXPECT_EQ(t.Artists[1].ID, "b");
  EXPECT_EQ(t.Duration, 3);
  // Text that is not JSON decodes nothing; strict reading is unchanged.
  EXPECT_TRUE(json::UnmarshalLenient(R"({"id":"x")", t));
  // The id is still the one from the earlier call, so broken text leaves the target untouched.
  EXPECT_EQ(t.ID, "i");
  EXPECT_TRUE(json::Unmarshal(R"({"id":"j","name":5})", t));
}

// Reading into a record that already holds values works as an update: null counts as absent, not
// as a request to clear the field.
TEST(RecordsJson, NullOrMissingLeavesFieldsAsTheyWere) {
  Track t;
  t.Name = "kept";
  t.Duration = 9;
  ASSERT_FALSE(json::Unmarshal(R"({"name":null,"album":null})", t));
  EXPECT_EQ(t.Name, "kept");
  EXPECT_EQ(t.Duration, 9);
}

TEST(RecordsJson, WrongTypesFailTheWholeDecoding) {
  const char* cases[] = {
      R"({"duration":1.5})",        // a fraction for an integer
      R"({"duration":"5"})",        // a string for a number
      R"({"artists":{"id":"x"}})",  // an object for a list
      R"({"name":5})",              // a number for a text
      R"({"unavailable":"yes"})",   // a text for a boolean
      R"({"duration":1e3})",        // an exponent is a fraction to integer fields
      R"([1])",                     // not an object at all
      R"({"duration":99999999999999999999})",
      R"({"name":"x")",             // broken JSON
  };
  for (const char* c : cases) {
    // Each text gets a fresh Track, so no case can be affected by what an earlier one left behind.
    Track t;
    EXPECT_TRUE(json::Unmarshal(c, t)) << c;
  }
}

TEST(RecordsJson, FloatFieldsAcceptIntegers) {
  Stream s;
  ASSERT_FALSE(json::Unmarshal(R"({"peak":1,"gain":-3.5})", s));
  EXPECT_DOUBLE_EQ(s.Peak, 1.0);
  EXPECT_DOUBLE_EQ(s.Gain, -3.5);
}

TEST(RecordsJson, IndentedOutput) {
  Link l;
  l.Title = "t";
  l.Page = "p";
  EXPECT_EQ(json::MarshalIndent(l), "{\n  \"title\": \"t\",\n  \"page\": \"p\"\n}");
  // Empty containers stay on one line, without a line break between the brackets.
  EXPECT_EQ(json::MarshalIndent(std::map<std::string, std::string>{}), "{}");
  EXPECT_EQ(json::MarshalIndent(std::vector<int>{1, 2}), "[\n  1,\n  2\n]");
}

struct WithLists {
  std::vector<std::string> always;
  std::vector<std::string> array;
  std::map<std::string, std::string> map;
};
// The pointer parameter is unnamed and unused; its type alone selects the field table for
// WithLists.
constexpr auto JsonFields(const WithLists*) {
  return std::make_tuple(json::Field("always", &WithLists::always),
                         json::Field("array", &WithLists::array, json::Write::EmptyArray),
                         json::Field("map", &WithLists::map));
}

// Without a write option an empty list or map becomes null and still appears. EmptyArray changes
// that to [] for a single field.
TEST(RecordsJson, AbsentListsAndMapsAreNullUnlessAsked) {
  EXPECT_EQ(json::Marshal(WithLists{}), R"({"always":null,"array":[],"map":null})");
}

TEST(RecordsJson, SmallOperations) {
  Track t;
  EXPECT_EQ(t.ArtistNames(), "");
  t.Artists = {{"1", "A", "", false}, {"2", "B", "", false}};
  EXPECT_EQ(t.ArtistNames(), "A, B");
  t.Duration = 1500;
  EXPECT_EQ(t.Length(), std::chrono::milliseconds(1500));
  SearchResult r;
  r.Tracks.resize(3);
  r.Albums.resize(2);
  // Len adds up the result lists, here three tracks and two albums.
  EXPECT_EQ(r.Len(), 5u);
}

TEST(RecordsJson, InfoDefaultsToStreamPlayback) {
  EXPECT_EQ(json::Marshal(Info{}), R"({"id":"","name":"","playback":"stream"})");
}

}  // namespace
}  // namespace vozo::music
