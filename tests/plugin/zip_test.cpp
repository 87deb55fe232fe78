/*
 * Checks how a plug-in gets into its folder, either unpacked from a zip archive by unzip or copied
 * from a source folder by copyPlugin. Each test builds its input in a fresh temporary folder, runs
 * one or both and looks at the files, their modes and the error message. Both return an error that
 * converts to true on failure, so ASSERT_FALSE around a call means that it succeeded. The limits
 * on count and size are shared state that a test may lower, and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "music/files.h"
#include "music/hash.h"
#include "plugin/zip.h"
#include "support/zip_maker.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;
using testkit::MakeZip;
using testkit::ZipEntry;
using Kind = ZipEntry::Kind;

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps test processes that run at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("vozo-zip-" + randomHex(6));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The limits outlive a single test, so they are reset even where a test did not touch them.
    // Zero does not mean that nothing is allowed: the size test passes 0 for the count and still
    // unpacks two files.
    SetPluginLimitsForTest(0, 0);
    fs::remove_all(dir);
  }
  static mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    // Drops the file type and keeps the permission bits. lstat looks at a link itself, and a path
    // that does not exist leaves the zeroed struct, so the mode is 0.
    return st.st_mode & 07777;
  }
  size_t Count(const fs::path& p) const {
    // The iterator would throw on a missing folder. Otherwise folders count as entries too, at
    // every depth.
    if (!fs::exists(p)) return 0;
    return static_cast<size_t>(std::distance(fs::recursive_directory_iterator(p), fs::recursive_directory_iterator()));
  }
  fs::path dir;
};

TEST_F(ZipTest, UnpacksFilesFoldersAndModes) {
  // bin and lib/deep have no entries of their own, so unzip has to create the parents of a file.
  MakeZip(dir / "a.zip", {{"top/", "", 0755, Kind::Folder},
                          {"top/plugin.json", R"({"id":"x"})", 0600},
                          {"top/bin/tool", "#!/bin/sh\n", 0700},
                          {"top/lib/deep/file.js", "js"}});
  ASSERT_FALSE(unzip(dir / "a.zip", dir / "out"));
  EXPECT_EQ(*readFile(dir / "out/top/plugin.json"), R"({"id":"x"})");
  EXPECT_EQ(*readFile(dir / "out/top/lib/deep/file.js"), "js");
  // The stored modes are not kept as they are. A file that is executable for its owner becomes
  // 0755 and another 0644, so 0700 and 0600 both open up for reading.
  EXPECT_EQ(ModeOf(dir / "out/top/plugin.json"), 0644u);
  EXPECT_EQ(ModeOf(dir / "out/top/bin/tool"), 0755u);
}

TEST_F(ZipTest, FoldersAre0755WhateverTheUmask) {
  MakeZip(dir / "a.zip", {{"top/", "", 0777, Kind::Folder}, {"top/lib/deep/file.js", "js"}});
  const fs::path src = dir / "src";
  fs::create_directories(src / "lib");
  ASSERT_FALSE(writeAtomic(src / "lib/file.js", "js"));
  // Under this mask a plain mkdir with 0777 would leave 0775, so 0755 shows that the mode is set
  // explicitly. The mask belongs to the whole process. Both results are kept and the mask is
  // restored before the first ASSERT, which could leave the function.
  const mode_t old = ::umask(002);
  const Error unzipped = unzip(dir / "a.zip", dir / "out");
  const Error copied = copyPlugin(src, dir / "copy");
  ::umask(old);
  ASSERT_FALSE(unzipped);
  ASSERT_FALSE(copied);
  for (const char* folder : {"out", "out/top", "out/top/lib", "out/top/lib/deep", "copy", "copy/lib"}) {
    EXPECT_EQ(ModeOf(dir / folder), 0755u) << folder;
  }
}

// Entries are handled in order, and the first bad one ends the work. What came before it stays on
// disk, and what follows is not written.
TEST_F(ZipTest, RefusesEntriesThatBreakTheRules) {
  struct Case {
    std::vector<ZipEntry> entries;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{{"ok.txt", "1"}, {"a/../../evil.txt", "2"}, {"late.txt", "3"}}, "a file outside the plugin: a/../../evil.txt"},
      {{{"ok.txt", "1"}, {"/etc/evil", "2"}}, "a file outside the plugin: /etc/evil"},
      {{{"ok.txt", "1"}, {"..\\evil", "2"}}, "a file outside the plugin: ..\\evil"},
      {{{"ok.txt", "1"}, {"link", "/etc/passwd", 0777, Kind::Link}, {"late.txt", "3"}}, "a link in the plugin: link"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path archive = dir / ("bad" + std::to_string(i) + ".zip");
    const fs::path out = dir / ("out" + std::to_string(i));
    MakeZip(archive, cases[i].entries);
    EXPECT_EQ(unzip(archive, out).Message(), cases[i].want);
    EXPECT_TRUE(fs::exists(out / "ok.txt"));
    EXPECT_FALSE(fs::exists(out / "late.txt"));
    // From inside the output folder, a/../../evil.txt would land exactly here, one level above it.
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists(out / "link"));
  }
  // An inner ".." that stays inside is fine.
  MakeZip(dir / "inner.zip", {{"a/../b.txt", "b"}});
  ASSERT_FALSE(unzip(dir / "inner.zip", dir / "inner"));
  EXPECT_TRUE(fs::exists(dir / "inner/b.txt"));
}

TEST_F(ZipTest, FileCountLimitIsCheckedBeforeWriting) {
  std::vector<ZipEntry> entries;
  // The loop includes 50000 and so makes 50001 entries. They are empty, so the size limit cannot
  // be what stops them.
  for (int i = 0; i <= 50000; ++i) entries.push_back({"f" + std::to_string(i), ""});
  MakeZip(dir / "over.zip", entries);
  EXPECT_EQ(unzip(dir / "over.zip", dir / "over").Message(), "too many files");
  // Not even the output folder exists: the count is checked before anything is created.
  EXPECT_FALSE(fs::exists(dir / "over"));

  // The boundary, with a smaller limit: the limit itself passes.
  SetPluginLimitsForTest(10, 0);
  entries.resize(10);
  MakeZip(dir / "max.zip", entries);
  ASSERT_FALSE(unzip(dir / "max.zip", dir / "max"));
  EXPECT_EQ(Count(dir / "max"), 10u);
  fs::create_directories(dir / "src");
  // Eleven files against the limit of ten. Copying obeys the same limit as unpacking.
  for (int i = 0; i < 11; ++i) ASSERT_FALSE(writeAtomic(dir / "src" / ("f" + std::to_string(i)), ""));
  EXPECT_EQ(copyPlugin(dir / "src", dir / "copy").Message(), "too many files");
}

TEST_F(ZipTest, SizeLimitCountsEveryByte) {
  SetPluginLimitsForTest(0, 1000);
  // 600 + 400 is exactly 1000 and passes, while one more byte in the second file fails. The sizes
  // add up over all files; neither file alone is over the limit.
  MakeZip(dir / "exact.zip", {{"a", std::string(600, 'a')}, {"b", std::string(400, 'b')}});
  MakeZip(dir / "over.zip", {{"a", std::string(600, 'a')}, {"b", std::string(401, 'b')}});
  EXPECT_FALSE(unzip(dir / "exact.zip", dir / "exact"));
  EXPECT_EQ(unzip(dir / "over.zip", dir / "over").Message(), "the plugin is too large");

  fs::create_directories(dir / "src");
  ASSERT_FALSE(writeAtomic(dir / "src/a", std::string(600, 'a')));
  ASSERT_FALSE(writeAtomic(dir / "src/b", std::string(401, 'b')));
  EXPECT_EQ(copyPlugin(dir / "src", dir / "copy").Message(), "the plugin is too large");
}

TEST_F(ZipTest, NotAZipIsTheReadersError) {
  ASSERT_FALSE(writeAtomic(dir / "fake.zip", "not a zip at all"));
  // A broken archive and a missing one just have to fail. The wording of the message is left open.
  EXPECT_TRUE(unzip(dir / "fake.zip", dir / "out"));
  EXPECT_TRUE(unzip(dir / "missing.zip", dir / "out"));
}

// Names that start with a dot and special files are left out silently, at the top as well as in
// subfolders, and the copy still succeeds.
TEST_F(ZipTest, CopySkipsHiddenAndSpecialEntries) {
  const fs::path src = dir / "src";
  fs::create_directories(src / ".git/objects");
  fs::create_directories(src / "lib");
  ASSERT_FALSE(writeAtomic(src / "plugin.json", "{}", 0600));
  ASSERT_FALSE(writeAtomic(src / ".origin.json", "{}"));
  ASSERT_FALSE(writeAtomic(src / ".git/objects/x", "obj"));
  ASSERT_FALSE(writeAtomic(src / "lib/run.sh", "#!/bin/sh", 0750));
  ASSERT_FALSE(writeAtomic(src / "lib/.hidden", "h"));
  // Opening a pipe for reading normally blocks until someone writes, so a copy that treated it as
  // a file would hang here.
  ASSERT_EQ(::mkfifo((src / "lib/pipe").c_str(), 0600), 0);
  ASSERT_FALSE(copyPlugin(src, dir / "copy"));
  EXPECT_TRUE(fs::exists(dir / "copy/plugin.json"));
  EXPECT_TRUE(fs::exists(dir / "copy/lib/run.sh"));
  EXPECT_FALSE(fs::exists(dir / "copy/.origin.json"));
  EXPECT_FALSE(fs::exists(dir / "copy/.git"));
  EXPECT_FALSE(fs::exists(dir / "copy/lib/.hidden"));
  EXPECT_FALSE(fs::exists(dir / "copy/lib/pipe"));
  EXPECT_EQ(ModeOf(dir / "copy/plugin.json"), 0644u);
  EXPECT_EQ(ModeOf(dir / "copy/lib/run.sh"), 0755u);

  // Added after the first copy because a link is not skipped: it makes the whole copy fail. The
  // message gives its path relative to the source folder.
  fs::create_symlink("/etc/passwd", src / "lib/link");
  EXPECT_EQ(copyPlugin(src, dir / "copy2").Message(), "a link in the plugin: lib/link");
}

}  // namespace
}  // namespace vozo::plugin
