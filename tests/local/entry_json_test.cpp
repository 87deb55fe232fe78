/*
 * Checks the JSON text of an entry byte for byte, then that reading it back gives an equal entry.
 */
#include <gtest/gtest.h>

#include "local/entry.h"
#include "local/file_tags.h"
#include "music/json.h"

namespace vozo::local {
namespace {

TEST(EntryJson, WritesMembersInOrderAndLeavesOutEmptyOnes) {
  entry e;
  e.Path = "/m/a&b.mp3";
  e.Size = 10;
  // Too large for a double to hold exactly (above 2^53), so it must be written and read as an
  // integer.
  e.Mod = 1700000000123456789;
  e.Title = "T";
  EXPECT_EQ(json::Marshal(e), R"({"path":"/m/a\u0026b.mp3","size":10,"mod":1700000000123456789,"title":"T"})");
  e.Artist = "A";
  e.Year = 2019;
  e.Duration = 5;
  e.Sidecar = "/m/cover.jpg";
  e.Gain = -6.48;
  e.Peak = 0.98;
  EXPECT_EQ(json::Marshal(e),
            R"({"path":"/m/a\u0026b.mp3","size":10,"mod":1700000000123456789,"title":"T","artist":"A",)"
            R"("year":2019,"duration":5,"sidecar":"/m/cover.jpg","gain":-6.48,"peak":0.98})");
  // The folder picture serves only until an embedded one is set.
  EXPECT_EQ(e.image(), "/m/cover.jpg");
  e.Cover = "/c/1.jpg";
  EXPECT_EQ(e.image(), "/c/1.jpg");

  entry back;
  ASSERT_FALSE(json::Unmarshal(json::Marshal(e), back));
  EXPECT_EQ(back, e);
}

}  // namespace
}  // namespace vozo::local
