/*
 * Covers the way from folders on disk to entries: walk lists the audio files with their sidecar
 * pictures, nameOfFile guesses title and artist from a path, and fileReaders turns the found files
 * into entries on several threads. The walk tests create real trees in a tempDir and compare full
 * paths in order. The reader test needs no files, as it passes its own reading function.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio_fixtures.h"
#include "local/file_readers.h"
#include "local/folder_walk.h"

namespace vozo::local {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// The default content is one byte because walk leaves out empty audio files.
void touch(const fs::path& p, std::string_view data = "x") {
  fs::create_directories(p.parent_path());
  writeBytes(p, data);
}

std::vector<std::string> paths(const std::vector<found>& list) {
  std::vector<std::string> out;
  for (const auto& f : list) out.push_back(f.path);
  return out;
}

TEST(FolderWalk, OrderHiddenNamesAndOverlappingRoots) {
  tempDir dir;
  const std::string root = (dir / "Music").string();
  touch(dir / "Music/b.mp3");
  touch(dir / "Music/A/z.FLAC");
  touch(dir / "Music/a.ogg");
  touch(dir / "Music/.hidden/x.mp3");
  touch(dir / "Music/.track.mp3");
  touch(dir / "Music/empty.mp3", "");
  touch(dir / "Music/notes.txt");
  touch(dir / "Music/Rock/r.m4a");
  fs::create_directories(dir / "Music/folder.mp3");  // a folder with an audio name
  touch(dir / ".music/h.wav");
  fs::create_symlink(dir / "Music/Rock", dir / "Music/Link");  // a link to a folder is not followed

  // Rock lies inside the first root and must not be listed twice. A hidden name is skipped inside
  // a root, but a root that is itself hidden is walked, and a missing root adds nothing.
  auto got = walk({}, {root, root + "/Rock", (dir / ".music").string(), (dir / "missing").string()});
  // Names sort by byte value, so the capitals A and Rock come before a.ogg and b.mp3.
  EXPECT_EQ(paths(got), (std::vector<std::string>{root + "/A/z.FLAC", root + "/Rock/r.m4a", root + "/a.ogg",
                                                  root + "/b.mp3", (dir / ".music/h.wav").string()}));
  EXPECT_EQ(got[3].size, 1);
  // Above 10^18, so the time is in nanoseconds since 1970 and not in a coarser unit.
  EXPECT_GT(got[3].mod, 1'000'000'000'000'000'000);
}

TEST(FolderWalk, SidecarsByRank) {
  tempDir dir;
  touch(dir / "a/1.mp3");
  touch(dir / "a/Folder.png");
  touch(dir / "a/Cover.JPG");
  touch(dir / "a/cover.gif");
  touch(dir / "b/2.mp3");
  touch(dir / "b/album.jpeg");
  touch(dir / "b/sub/3.mp3");
  auto got = walk({}, {dir.path().string()});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].sidecar, (dir / "a/Cover.JPG").string());
  EXPECT_EQ(got[1].sidecar, (dir / "b/album.jpeg").string());
  EXPECT_EQ(got[2].sidecar, "");  // only the file's own folder counts

  // The ranks fit three per base name, with jpg, jpeg and png adding 0, 1 and 2: FOLDER.png is 3 +
  // 2 = 5 and album.png is 9 + 2 = 11. A name that cannot be a sidecar gives -1.
  const std::pair<const char*, int> ranks[] = {{"cover.jpg", 0}, {"Cover.JPG", 0}, {"cover.jpeg", 1},
                                               {"FOLDER.png", 5}, {"front.jpg", 6}, {"album.png", 11},
                                               {"cover.gif", -1}, {"covers.jpg", -1}, {".jpg", -1}};
  for (auto [name, rank] : ranks) EXPECT_EQ(sidecarRank(name), rank) << name;
}

TEST(FolderWalk, StopsWhenAsked) {
  tempDir dir;
  touch(dir / "a.mp3");
  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(walk(stop.get_token(), {dir.path().string()}).empty());
}

TEST(FolderWalk, NameOfFile) {
  struct Case {
    const char* path;
    const char* title;
    const char* artist;
  };
  // The split is at the first " - ". When the part before it is empty or a number, the whole name
  // becomes the title and the artist stays empty.
  const Case cases[] = {
      {"/m/Artist - Title.mp3", "Title", "Artist"},
      {"/m/01 - Title.mp3", "01 - Title", ""},
      {"/m/A - B - C.flac", "B - C", "A"},
      {"/m/Title.mp3", "Title", ""},
      {"/m/1.2 - x.mp3", "1.2 - x", ""},
      {"/m/٣ - x.mp3", "٣ - x", ""},  // digits of any script
      {"/m/ - x.mp3", " - x", ""},
      {"/m.d/noext", "noext", ""},
  };
  for (const auto& c : cases) {
    auto got = nameOfFile(c.path);
    EXPECT_EQ(got.title, c.title) << c.path;
    EXPECT_EQ(got.artist, c.artist) << c.path;
  }
}

TEST(FileReaders, ReadsEveryFileOnceAndStops) {
  std::vector<found> files;
  for (int i = 0; i < 200; ++i) files.push_back(found{"/f/" + std::to_string(i), 1, 1, ""});
  std::set<std::string> seen;
  {
    fileReaders readers({}, files, [](const found& f) -> std::optional<entry> {
      if (f.path == "/f/7") return std::nullopt;  // a failed reading is left out
      entry e;
      e.Path = f.path;
      return e;
    }, 4);
    while (auto e = readers.next()) EXPECT_TRUE(seen.insert(e->Path).second);
  }
  // 200 files less the one whose reading failed.
  EXPECT_EQ(seen.size(), 199u);

  std::stop_source stop;
  // The reading function runs on other threads and refers to stop and reads; both are declared
  // before readers and so outlive it.
  std::atomic<int> reads{0};
  fileReaders readers(stop.get_token(), files, [&](const found& f) -> std::optional<entry> {
    if (++reads == 10) stop.request_stop();
    entry e;
    e.Path = f.path;
    return e;
  }, 3);
  int delivered = 0;
  while (readers.next()) ++delivered;
  // Each reading that was begun is still delivered after the stop. With 3 threads a few may be
  // under way at the tenth, so the limit below is a loose 20 out of 200.
  EXPECT_EQ(delivered, reads.load());
  EXPECT_LT(reads.load(), 20);
  EXPECT_GE(readerCount(), 1);
  EXPECT_LE(readerCount(), 4);
}

}  // namespace
}  // namespace vozo::local
