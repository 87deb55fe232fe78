/*
 * Checks how files are replaced, read, set aside and hashed, working in a fresh temporary folder
 * for each FilesTest. writeAtomic puts the content in a hidden temporary file beside the target
 * and renames it into place, so a target holds either the old or the new content. The tests count
 * folder entries to prove that no temporary file stays behind, and use a rename hook to force a
 * failure. Separate tests cover the digest helpers and the path containment check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "music/files.h"
#include "music/hash.h"
#include "music/platform.h"

namespace vozo {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vozo-files-" + randomHex(6));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The hook is process-wide, so a test that stops early at an assertion must not leave later
    // writes failing.
    SetRenameHookForTest(nullptr);
    fs::remove_all(dir);
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  fs::path dir;
};

TEST_F(FilesTest, WritesWithModeAndLeavesNoTemporaryFile) {
  const fs::path p = dir / "a.json";
  ASSERT_FALSE(writeAtomic(p, "hello", 0600));
  EXPECT_EQ(*readFile(p), "hello");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The mask drops the file type bits, leaving just the permissions to compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FilesTest, FailedRenameKeepsTheOldFile) {
  const fs::path p = dir / "a.json";
  ASSERT_FALSE(writeAtomic(p, "old"));
  // The hook returns an errno value in place of the real rename. The write thus fails at its last
  // step, when the temporary file already exists and has to be cleaned up.
  SetRenameHookForTest([](const fs::path&, const fs::path&) { return EIO; });
  const Error err = writeAtomic(p, "new");
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("rename"), std::string::npos);
  SetRenameHookForTest(nullptr);
  EXPECT_EQ(*readFile(p), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FilesTest, ConcurrentWritersNeverShareATemporaryFile) {
  const fs::path p = dir / "c.json";
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      // Each thread writes one letter, from a to h, so any mix of two writes would show as
      // differing letters in the result.
      for (int k = 0; k < 20; ++k) EXPECT_FALSE(writeAtomic(p, std::string(1000, static_cast<char>('a' + i))));
    });
  }
  for (auto& t : threads) t.join();
  const std::string got = *readFile(p);
  ASSERT_EQ(got.size(), 1000u);
  EXPECT_EQ(got, std::string(1000, got[0]));  // one writer's whole content, never a mix
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FilesTest, StaleTemporaryFilesOfOurNamingAreRemoved) {
  // The age is set after the write because writing gives the file a current time.
  const auto make = [&](const std::string& name, std::chrono::minutes age) {
    ASSERT_FALSE(writeAtomic(dir / name, "x"));
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - age);
  };
  const std::string digits = "0123456789abcdef";
  make(".index.json." + digits + ".tmp", std::chrono::minutes(11));         // stale: goes
  make(".library.json." + digits + ".tmp", std::chrono::minutes(60 * 24));  // stale: goes
  // Age is what protects a write in progress: one minute is kept, while eleven minutes is removed.
  // A name must also have the leading dot, sixteen hex digits and the .tmp ending to qualify.
  make(".index.json.fedcba9876543210.tmp", std::chrono::minutes(1));        // a write under way
  make(".index.json.0123.tmp", std::chrono::minutes(60));                   // not our naming
  make("index.json." + digits + ".tmp", std::chrono::minutes(60));
  make(".index.json." + digits + ".bak", std::chrono::minutes(60));
  // The first make call already used up the automatic clearing for this folder while it was empty,
  // so this explicit call is what removes the stale files.
  removeStaleTemps(dir);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // Directory iteration has no set order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".index.json.0123.tmp", ".index.json." + digits + ".bak",
                                            ".index.json.fedcba9876543210.tmp", "index.json." + digits + ".tmp"}));

  // The first write into a folder in this process clears it too.
  const fs::path other = dir / "other";
  fs::create_directories(other);
  // This is written with a plain stream because writeAtomic would count as the first write into
  // the folder and clear it too early.
  std::ofstream(other / (".a." + digits + ".tmp")) << "x";
  fs::last_write_time(other / (".a." + digits + ".tmp"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_FALSE(writeAtomic(other / "a", "new", 0644, Durability::Unsynced));
  EXPECT_EQ(*readFile(other / "a"), "new");
  EXPECT_FALSE(fs::exists(other / (".a." + digits + ".tmp")));
}

TEST_F(FilesTest, ReadingAMissingFileFails) {
  EXPECT_FALSE(readFile(dir / "none").ok());
}

// None of these may block: a pipe with no writer is the case that would.
TEST_F(FilesTest, OnlyRegularFilesUpToTheLimitAreRead) {
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink("/dev/null", dir / "device");
  ASSERT_FALSE(writeAtomic(dir / "ten", "0123456789"));
  struct readCase {
    const char* name;
    size_t limit;
    const Error* kind;  // none: read whole
  };
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. An oversized file
  // is refused outright, not cut short.
  const readCase cases[] = {
      {"pipe", kReadLimit, &ErrNotAFile()},   {"folder", kReadLimit, &ErrNotAFile()},
      {"device", kReadLimit, &ErrNotAFile()}, {"ten", 9, &ErrTooLarge()},
      {"ten", 10, nullptr},
  };
  for (const readCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
    const Result<std::string> got = readFile(dir / c.name, c.limit);
    if (!c.kind) {
      EXPECT_EQ(got.value_or("<failed>"), "0123456789");
      continue;
    }
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(Is(got.error(), *c.kind)) << got.error().Message();
    EXPECT_NE(got.error().Message().find(c.name), std::string::npos) << got.error().Message();
  }
  // A missing file is neither.
  const Result<std::string> missing = readFile(dir / "none");
  EXPECT_FALSE(Is(missing.error(), ErrNotAFile()) || Is(missing.error(), ErrTooLarge()));
}

TEST_F(FilesTest, SettingAsideKeepsEveryEarlierCopy) {
  const fs::path p = dir / "a.json";
  for (const char* text : {"one", "two", "three"}) {
    ASSERT_FALSE(writeAtomic(p, text));
    // asideName only predicts the free name, so it must be asked before setAside moves the file
    // and takes that name.
    const fs::path next = asideName(p);
    EXPECT_EQ(setAside(p).value_or("<failed>"), next);
  }
  // A pipe can be set aside too, since the move renames the entry and does not need to read it.
  // The first copy has no number, so this fourth one ends in .bad.4.
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  EXPECT_EQ(setAside(p).value_or("<failed>"), dir / "a.json.bad.4");
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(*readFile(dir / "a.json.bad"), "one");
  EXPECT_EQ(*readFile(dir / "a.json.bad.2"), "two");
  EXPECT_EQ(*readFile(dir / "a.json.bad.3"), "three");
  EXPECT_TRUE(fs::is_fifo(dir / "a.json.bad.4"));
  EXPECT_FALSE(setAside(dir / "none").ok());
}

TEST(Hash, DigestsAndIds) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The short id is the start of the SHA-256 digest, cut to the given number of hex digits.
  EXPECT_EQ(shortId("abc", 16), "ba7816bf8f01cfea");
  const std::string r = randomHex(8);
  // The argument counts bytes, and each byte gives two hex digits.
  EXPECT_EQ(r.size(), 16u);
  EXPECT_NE(r, randomHex(8));
}

TEST(Hash, PieceByPieceEqualsAtOnceAndResetStartsOver) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  Sha256 sum;
  sum.Add("unrelated");
  sum.Reset();
  // The text has 43 characters, so this adds eight pieces of five and a last one of three, which
  // substr shortens by itself.
  for (size_t at = 0; at < text.size(); at += 5) sum.Add(std::string_view(text).substr(at, 5));
  EXPECT_EQ(sum.Hex(), sha256Hex(text));
  sum.Add("!");  // a digest read midway goes on
  EXPECT_EQ(sum.Hex(), sha256Hex(text + "!"));
  EXPECT_EQ(Sha256().Hex(), sha256Hex(""));
}

// Containment goes by whole path components and is case-sensitive, so /musicbox is not inside
// /music. A path that climbs out through .. is outside although its text starts with the folder.
TEST(Platform, Within) {
  EXPECT_TRUE(platform::Within("/music", "/music/a/b.mp3"));
  EXPECT_TRUE(platform::Within("/music/", "/music/a"));
  EXPECT_TRUE(platform::Within("/music", "/music"));
  EXPECT_FALSE(platform::Within("/music", "/musicbox/a"));
  EXPECT_FALSE(platform::Within("/music", "/Music/a"));
  EXPECT_FALSE(platform::Within("/music", "/music/../etc/passwd"));
}

}  // namespace
}  // namespace vozo
