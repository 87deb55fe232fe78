/*
 * Checks how embedded pictures are typed and stored, and how the file writer below that behaves
 * when a step fails. coverExt picks the extension, keepCover stores the picture under a covers
 * folder and returns its path, and writeAtomic does the writing. An Error that tests false means
 * success, hence ASSERT_FALSE around writes that must work. The log sink and the rename hook stay
 * installed until set back to nullptr, so each test that sets one clears it before it ends.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "local/atomic_file.h"
#include "local/covers.h"
#include "music/files.h"
#include "music/log.h"
#include "temp_dir.h"

namespace vozo::local {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The lengths are given because the signatures contain NUL bytes, at which a plain literal would
// end. The filler after them only adds size.
const std::string kJPEG = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(200, 'j');
const std::string kPNG = std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16) + std::string(100, 'p');
const std::string kGIF = "GIF89a" + std::string(50, 'g');
const std::string kWEBP = std::string("RIFF\x20\x00\x00\x00WEBPVP8 ", 16) + std::string(40, 'w');

// Temporary files count too, so a total of 1 also proves that none was left behind. A folder that
// cannot be opened counts as 0.
size_t filesIn(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(CoverExt, BytesDecideOverTheDeclaredType) {
  struct Case {
    std::string mime, data, want;
  };
  const Case cases[] = {
      {"image/jpeg", kJPEG, "jpg"},
      {"image/jpeg", kPNG, "png"},          // declared JPEG, really PNG
      {"image/png", kWEBP, "webp"},
      {"image/jpeg", kGIF, ""},             // a GIF is never kept
      {"IMAGE/JPG", "unknown bytes", "jpg"},  // no signature: the declared type counts
      {"image/gif", "unknown bytes", ""},
      {"image/jpeg", "", ""},
      {"", std::string("BM") + std::string(20, 'b'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(coverExt(tagPicture{c.mime, c.data}), c.want) << c.mime;
}

TEST(KeepCover, OneFilePerDistinctPicture) {
  TempDir dir;
  const fs::path covers = dir / "covers";
  std::vector<std::string> paths(100);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread takes every fourth index, so no two write the same element of the presized
      // vector and no lock is needed. All 100 calls race to keep the same bytes.
      for (int i = t; i < 100; i += 4) paths[i] = keepCover(covers, tagPicture{"image/jpeg", kJPEG});
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& p : paths) EXPECT_EQ(p, paths[0]);
  EXPECT_EQ(fs::path(paths[0]).parent_path(), covers);
  // 16 characters of name plus ".jpg".
  EXPECT_EQ(fs::path(paths[0]).filename().string().size(), 16u + 4u);
  EXPECT_EQ(*readFile(paths[0]), kJPEG);
  EXPECT_EQ(filesIn(covers), 1u);

  const std::string png = keepCover(covers, tagPicture{"image/jpeg", kPNG});
  EXPECT_EQ(fs::path(png).extension(), ".png");
  EXPECT_EQ(keepCover(covers, tagPicture{"image/gif", kGIF}), "");
  // One JPEG and one PNG; the refused GIF added nothing.
  EXPECT_EQ(filesIn(covers), 2u);
}

TEST(KeepCover, AMissingOrEmptyFileIsMadeAgain) {
  TempDir dir;
  const fs::path covers = dir / "covers";
  const std::string path = keepCover(covers, tagPicture{"image/jpeg", kJPEG});
  ASSERT_FALSE(path.empty());
  // Removed, or left empty by a crash of an unsynced write, since it was kept.
  for (const std::string& left : {std::string("<gone>"), std::string()}) {
    if (left == "<gone>") {
      fs::remove(path);
    } else {
      ASSERT_FALSE(writeAtomic(path, left));
    }
    EXPECT_EQ(keepCover(covers, tagPicture{"image/jpeg", kJPEG}), path);
    EXPECT_EQ(*readFile(path), kJPEG);
  }
}

TEST(KeepCover, StoreFailureIsLoggedAndGivesNoPath) {
  TempDir dir;
  // A regular file stands where the parent folder should be, so the covers folder cannot be
  // created.
  ASSERT_FALSE(writeAtomic(dir / "file", "x"));
  std::vector<std::string> lines;
  log::SetSinkForTest([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(keepCover(dir / "file" / "covers", tagPicture{"image/jpeg", kJPEG}), "");
  // The sink refers to the local vector and must go before that vector does.
  log::SetSinkForTest(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("local: keeping cover: ", 0), 0u) << lines[0];
}

TEST(WriteAtomic, MakesFoldersAndLeavesNoTemporaryFile) {
  TempDir dir;
  ASSERT_FALSE(writeAtomic(dir / "a" / "b" / "x.json", "one"));
  EXPECT_EQ(*readFile(dir / "a" / "b" / "x.json"), "one");
  // Compares the whole mode, so rights for group or others would fail as well.
  EXPECT_EQ(fs::status(dir / "a" / "b" / "x.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A folder that cannot be made (a file stands in its way).
  EXPECT_TRUE(writeAtomic(dir / "a" / "b" / "x.json" / "y.json", "two"));
  EXPECT_EQ(filesIn(dir / "a" / "b"), 1u);

  // A rename that fails (as a crash before it would) keeps the old file whole.
  SetRenameHookForTest([](const fs::path&, const fs::path&) { return EIO; });
  EXPECT_TRUE(writeAtomic(dir / "a" / "b" / "x.json", "three"));
  SetRenameHookForTest(nullptr);
  EXPECT_EQ(*readFile(dir / "a" / "b" / "x.json"), "one");
  EXPECT_EQ(filesIn(dir / "a" / "b"), 1u);
}

}  // namespace
}  // namespace vozo::local
