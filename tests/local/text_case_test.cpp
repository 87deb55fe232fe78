/*
 * Checks lower-casing and trimming on text beyond ASCII, including Greek letters and Unicode
 * spaces.
 */
#include <gtest/gtest.h>

#include "local/text_case.h"

namespace vozo::local {
namespace {

TEST(TextCase, LowerAndTrim) {
  EXPECT_EQ(lower("ÄBC Straße ΣΑ"), "äbc straße σα");
  // A byte that is not valid UTF-8 passes through unchanged, and the letter after it is still
  // lowered.
  EXPECT_EQ(lower(std::string("A\xFF" "B")), std::string("a\xFF" "b"));
  EXPECT_EQ(trimSpace("\u3000 x y\t\n"), "x y");
  EXPECT_EQ(trimSpace(" \u00a0 "), "");
}

}  // namespace
}  // namespace vozo::local
