/*
 * Runs the real scanning source and readFile on small audio files in temporary folders. A hook
 * records the paths that get opened, which tells a real reading from a rescan answered by the
 * catalog or the saved index. Scans run in the background, so a test starts one with AddFolders or
 * Rescan, waits until the source is idle and only then looks at the catalog. One test swaps in a
 * blocking hook to hold a scan halfway, and the last two call readFile directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "audio_fixtures.h"
#include "local/catalog.h"
#include "local/local.h"
#include "local/scan.h"

namespace vozo::local {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two valid frames back to back are enough for the file to be accepted and given a duration.
void audio(const fs::path& p) {
  fs::create_directories(p.parent_path());
  writeBytes(p, mp3Frame() + mp3Frame());
}

// Opens the protected catalog pointer for checks.
class testSource : public Source {
 public:
  using Source::Source;
  // Returns shared ownership, so a test's copy stays alive when a later scan replaces the catalog.
  std::shared_ptr<const catalog> current() const { return cat.load(); }
};

// Polls every 2 ms and returns false after the limit, so a stuck scan fails the test instead of
// hanging it. Start the scan first: an idle source gives true at once.
bool waitIdle(Source& s, std::chrono::milliseconds limit = 20s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (s.Scanning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class Scan : public ::testing::Test {
 protected:
  // The hook may run on a scan's thread while the test reads the list, so each access to opened_
  // takes the lock.
  void SetUp() override {
    SetOpenHookForTest([this](const std::string& path) {
      std::lock_guard lock(mu_);
      opened_.push_back(path);
    });
  }
  // The hook captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { SetOpenHookForTest({}); }
  // Returns a copy made under the lock, which the caller can inspect while a scan goes on.
  std::vector<std::string> opened() {
    std::lock_guard lock(mu_);
    return opened_;
  }
  void forget() {
    std::lock_guard lock(mu_);
    opened_.clear();
  }

  // Music and data have separate folders, so the index and covers do not land among the scanned
  // files.
  tempDir music_;
  tempDir data_;
  std::mutex mu_;
  std::vector<std::string> opened_;
};

TEST_F(Scan, TreeRulesAndRescanWithoutOpening) {
  audio(music_ / "Artist - Song.mp3");
  audio(music_ / "Rock/b.mp3");
  // Neither this file in a dot folder nor the empty zero.mp3 below may become a track, which
  // leaves two.
  audio(music_ / ".hidden/x.mp3");
  writeBytes(music_ / "zero.mp3", "");
  // Both images could serve as the folder's sidecar. Cover.JPG is expected to win over folder.png.
  writeBytes(music_ / "Rock/Cover.JPG", "\xFF\xD8\xFF");
  writeBytes(music_ / "Rock/folder.png", "png");

  testSource src(data_.path());
  // Rock also lies inside the first root, so its file is reachable twice but must be read and
  // listed once.
  src.AddFolders({music_.path().string(), (music_ / "Rock").string()});
  ASSERT_TRUE(waitIdle(src));
  auto cat = src.current();
  ASSERT_EQ(src.TrackCount(), 2u);
  const item* song = cat->byPath.at((music_ / "Artist - Song.mp3").string());
  EXPECT_EQ(song->Title, "Song");
  EXPECT_EQ(song->Artist, "Artist");
  // Two frames of 417 bytes at 128 kbit/s: 834 * 8 / 128 gives 52 ms in whole numbers.
  EXPECT_EQ(song->Duration, int64_t(2 * 417) * 8 / 128);
  EXPECT_EQ(cat->byPath.at((music_ / "Rock/b.mp3").string())->Sidecar, (music_ / "Rock/Cover.JPG").string());
  EXPECT_EQ(opened().size(), 2u);  // each file once, though under two roots
  EXPECT_TRUE(fs::exists(data_ / "index.json"));

  forget();
  // An equal time after the rescan shows that the index was not written again.
  auto indexTime = fs::last_write_time(data_ / "index.json");
  src.Rescan();
  ASSERT_TRUE(waitIdle(src));
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(fs::last_write_time(data_ / "index.json"), indexTime);
  EXPECT_EQ(src.TrackCount(), 2u);

  // A new source over the same folder starts from the saved index.
  forget();
  testSource again(data_.path());
  EXPECT_EQ(again.TrackCount(), 2u);
  // The index holds enough to recognise unchanged files, so the first scan of this source opens
  // none of them.
  again.Rescan();
  ASSERT_TRUE(waitIdle(again));
  EXPECT_TRUE(opened().empty());
}

TEST_F(Scan, DeletedFileDropsItsTrack) {
  audio(music_ / "a.mp3");
  audio(music_ / "b.mp3");
  testSource src(data_.path());
  std::atomic<int> changes{0};
  // Registered before the first scan, so the count covers both scans.
  src.OnChange([&] { ++changes; });
  src.AddFolders({music_.path().string()});
  ASSERT_TRUE(waitIdle(src));
  ASSERT_EQ(src.TrackCount(), 2u);
  fs::remove(music_ / "b.mp3");
  src.Rescan();
  ASSERT_TRUE(waitIdle(src));
  EXPECT_EQ(src.TrackCount(), 1u);
  EXPECT_EQ(src.current()->byPath.count((music_ / "b.mp3").string()), 0u);
  // Only a lower bound, since a scan may publish before its end as well as at it.
  EXPECT_GE(changes.load(), 3);
}

TEST_F(Scan, OnlyTheNewestOfTwoQuickRescansPublishes) {
  for (int i = 0; i < 12; ++i) audio(music_ / ("t" + std::to_string(i) + ".mp3"));
  testSource src(data_.path());
  src.AddFolders({music_.path().string()});
  ASSERT_TRUE(waitIdle(src));
  // With the index gone, finding it at the end proves that the second rescan saved one.
  fs::remove(data_ / "index.json");
  // Files the catalog does not know yet, so the rescan has to open them and reaches the hook.
  for (int i = 0; i < 12; ++i) audio(music_ / ("n" + std::to_string(i) + ".mp3"));

  // Hold the first scan inside its first file reading.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  // Blocks only the first call. held stays true, so later readings, those of the second scan
  // included, pass straight through.
  SetOpenHookForTest([&](const std::string&) {
    std::unique_lock lock(m);
    if (held) return;
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  std::atomic<int> changes{0};
  src.OnChange([&] { ++changes; });
  src.Rescan();
  {
    std::unique_lock lock(m);
    // Without this wait the second Rescan could come before the first had begun reading, and no
    // scan would be caught halfway.
    ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return held; }));
  }
  src.Rescan();
  EXPECT_TRUE(src.Scanning());
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(waitIdle(src));
  // The first scan stopped without publishing; the second published once, at its end.
  EXPECT_EQ(changes.load(), 1);
  // The 12 files of the first scan and the 12 added since.
  EXPECT_EQ(src.TrackCount(), 24u);
  EXPECT_TRUE(fs::exists(data_ / "index.json"));
}

TEST_F(Scan, ReadFileTakesTagsDurationAndRefusesUnplayable) {
  std::string adts;
  for (int i = 0; i < 10; ++i) adts += adtsFrame(0, 4, 20);  // Main profile
  writeBytes(music_ / "main.aac", adts);
  // The length 12 keeps the leading zero bytes, which would otherwise end the string. The literal
  // is split so that the f of ftyp is not taken as a hex digit of \x14.
  writeBytes(music_ / "junk.m4a", std::string("\0\0\0\x14" "ftypM4A ", 12) + std::string(1000, 'j'));
  audio(music_ / "01 - Intro.mp3");
  auto size = [&](const char* n) { return static_cast<int64_t>(fs::file_size(music_ / n)); };
  // Three kinds of refusal, each an empty result: a profile that is not playable, an MP4 start
  // followed by junk, and a missing file.
  EXPECT_FALSE(readFile(found{(music_ / "main.aac").string(), size("main.aac"), 1, ""}, data_ / "covers"));
  EXPECT_FALSE(readFile(found{(music_ / "junk.m4a").string(), size("junk.m4a"), 1, ""}, data_ / "covers"));
  EXPECT_FALSE(readFile(found{(music_ / "gone.mp3").string(), 10, 1, ""}, data_ / "covers"));
  // The time 7 and the sidecar path are made up, which shows that both are taken from the found
  // record and not from the disk.
  auto e = readFile(found{(music_ / "01 - Intro.mp3").string(), size("01 - Intro.mp3"), 7, "/c.jpg"},
                    data_ / "covers");
  ASSERT_TRUE(e);
  // A leading number is not taken for an artist, so the whole stem stays the title, unlike "Artist
  // - Song" above.
  EXPECT_EQ(e->Title, "01 - Intro");
  EXPECT_EQ(e->Artist, "");
  EXPECT_EQ(e->Mod, 7);
  EXPECT_EQ(e->Sidecar, "/c.jpg");

  auto tagged = music_ / "tagged.flac";
  if (!ffmpeg("-f lavfi -i sine=duration=1:sample_rate=8000 -metadata title=Named -metadata artist=Someone "
              "-metadata album=Rec -metadata track=4 \"" + tagged.string() + "\"")) {
    GTEST_SKIP() << "the ffmpeg command cannot encode FLAC";
  }
  e = readFile(found{tagged.string(), static_cast<int64_t>(fs::file_size(tagged)), 1, ""}, data_ / "covers");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Title, "Named");
  EXPECT_EQ(e->Artist, "Someone");
  EXPECT_EQ(e->Album, "Rec");
  EXPECT_EQ(e->Track, 4);
  // One second of sound, as durations are in milliseconds.
  EXPECT_EQ(e->Duration, 1000);
}

TEST_F(Scan, MP4FilesOnlyOfCodecsThePlayerDecodes) {
  struct Case {
    const char* codec;
    bool indexed;
  };
  // The four files share the .m4a extension and the MP4 container, so only the codec inside can
  // decide.
  const Case cases[] = {{"aac", true}, {"alac", true}, {"ac3", false}, {"eac3", false}};
  for (const Case& c : cases) {
    const fs::path file = music_ / (std::string(c.codec) + ".m4a");
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.3:sample_rate=48000 -ac 2 -c:a " + std::string(c.codec) +
                       " -metadata title=T -f mp4 \"" + file.string() + "\""))
        << c.codec;
    const auto e = readFile(found{file.string(), static_cast<int64_t>(fs::file_size(file)), 1, ""}, data_ / "covers");
    EXPECT_EQ(e.has_value(), c.indexed) << c.codec;
  }
}

}  // namespace
}  // namespace vozo::local
