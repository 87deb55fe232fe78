/*
 * Checks that a failure keeps its kind and its reason however often it is wrapped. Fail attaches a
 * reason to a kind, Errorf adds outer context through %w, and Is and Reason look back through
 * those layers to recover both. The rest covers the capability list, a BasicSource used as it
 * stands, and the Sprintf verbs.
 */
#include <gtest/gtest.h>

#include "music/format.h"
#include "music/source.h"

namespace vozo::music {
namespace {

TEST(SourceErrors, FailWithoutReasonIsTheKindItself) {
  const Error e = Fail(ErrSetup, "");
  EXPECT_EQ(e, ErrSetup);
  EXPECT_EQ(e.Message(), "the plugin needs setting up");
}

TEST(SourceErrors, FailWithReasonWrapsTheKind) {
  const Error e = Fail(ErrSetup, "enter your key");
  EXPECT_EQ(e.Message(), "the plugin needs setting up: enter your key");
  EXPECT_TRUE(Is(e, ErrSetup));
  EXPECT_FALSE(Is(e, ErrSignIn));
  EXPECT_EQ(Reason(e), "enter your key");
}

// Only text given to Fail counts as a reason, so the "loading" context is not returned. A default
// Error can be asked too and gives an empty text.
TEST(SourceErrors, ReasonIsEmptyWithoutAFailure) {
  EXPECT_EQ(Reason(ErrUnavailable), "");
  EXPECT_EQ(Reason(Errorf("loading: %w", ErrUnavailable)), "");
  EXPECT_EQ(Reason(Error()), "");
}

TEST(SourceErrors, WrappingTwiceKeepsKindAndReason) {
  const Error inner = Fail(ErrSetup, "no token");
  const Error outer = Errorf("source %s: %s: %w", "p", "home", Errorf("starting plugin %s: %w", "p", inner));
  EXPECT_EQ(outer.Message(), "source p: home: starting plugin p: the plugin needs setting up: no token");
  EXPECT_TRUE(Is(outer, ErrSetup));
  EXPECT_EQ(Reason(outer), "no token");
}

// Kinds match by identity, so a new error made from text is a different kind whatever it says.
TEST(SourceErrors, IdentityNotText) {
  const Error lookalike = Error::New("sign in first");
  EXPECT_FALSE(Is(lookalike, ErrSignIn));
  EXPECT_TRUE(Is(ErrSignIn, ErrSignIn));
}

TEST(SourceErrors, CapabilityTable) {
  EXPECT_EQ(kCapabilities.size(), 36u);
  EXPECT_EQ(kCapabilities.front(), "signIn");
  EXPECT_EQ(kCapabilities.back(), "stream");
}

TEST(SourceErrors, BasicSourceOffersNothing) {
  BasicSource s;
  auto acc = s.Account();
  ASSERT_TRUE(acc.ok());
  EXPECT_FALSE(acc->has_value());
  EXPECT_TRUE(Is(s.Search("q", "tracks", 0).error(), ErrUnsupported));
  EXPECT_TRUE(Is(s.RemotePause(), ErrUnsupported));
  EXPECT_FALSE(s.Can("search"));
}

TEST(Format, Verbs) {
  struct Case {
    std::string got, want;
  };
  // 2.25 is exactly halfway in binary, so %.1f rounds to the even digit and gives 2.2. A missing
  // argument leaves a marker in the text.
  const Case cases[] = {
      {Sprintf("%s|%d|%v", "a", 42, true), "a|42|true"},
      {Sprintf("%q", "a\"b\\c\n"), R"("a\"b\\c\n")"},
      {Sprintf("%q", "中文"), "\"中文\""},
      {Sprintf("%02d:%02d", 3, 7), "03:07"},
      {Sprintf("%.1f", 2.25), "2.2"},
      {Sprintf("%v", 0.5), "0.5"},
      {Sprintf("%x", 255), "ff"},
      {Sprintf("100%%"), "100%"},
      {Sprintf("%v", Error::New("boom")), "boom"},
      {Sprintf("%d"), "%!d(MISSING)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace vozo::music
