/*
 * Runs runScan over real files in a temporary folder, with a recording target in place of a local
 * source. The target builds a new catalog from each published entry map, so a later scan in the
 * same test compares the disk with what the one before it found. The recorded readings,
 * publications and index saves then show which work a scan did and which it skipped. The scan
 * helper clears these records but keeps the catalog, so tests call it, change the folder and call
 * it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "audio_fixtures.h"
#include "local/scan_run.h"

namespace vozo::local {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// A local source stand-in that records what the scan asks of it.
class fakeTarget : public scanTarget {
 public:
  // Starts empty and is replaced by publish. The scan gets it from currentCatalog as the state it
  // already knows.
  std::shared_ptr<const catalog> cat = buildCatalog({});
  struct publication {
    uint64_t gen;
    size_t entries;
    bool final;
  };
  std::vector<publication> published;
  // The entry count of each index save, in order: {300, 600, 650} means three saves of a growing
  // index.
  std::vector<size_t> saves;
  // Atomic, so that readings on several threads can be counted without a lock.
  std::atomic<int> reads{0};
  // A true result makes readFile return nothing after the reading was counted. It also lets a test
  // run code in the middle of a scan.
  std::function<bool(const found&)> fails = [](const found&) { return false; };
  std::function<void()> onPublish = [] {};

  std::shared_ptr<const catalog> currentCatalog() const override { return cat; }
  // Replaces cat and records the call before onPublish runs, so the callback sees both up to date.
  void publish(uint64_t gen, const entryMap& entries, bool final) override {
    std::vector<entry> list;
    for (const auto& [path, e] : entries) list.push_back(e);
    cat = buildCatalog(std::move(list));
    published.push_back({gen, entries.size(), final});
    onPublish();
  }
  // Leaves cat alone but records a final publication with its present size, so unchanged scans
  // show up in the same list.
  void publishUnchanged(uint64_t gen) override {
    published.push_back({gen, cat->items.size(), true});
    onPublish();
  }
  void saveIndex(const entryMap& entries) override { saves.push_back(entries.size()); }
  // Builds the entry from the found data and the file name without opening anything, so one-byte
  // files can stand for audio.
  std::optional<entry> readFile(const found& f) override {
    ++reads;
    if (fails(f)) return std::nullopt;
    entry e;
    e.Path = f.path;
    e.Size = f.size;
    e.Mod = f.mod;
    e.Sidecar = f.sidecar;
    e.Title = fs::path(f.path).stem().string();
    return e;
  }
};

void touch(const fs::path& p, std::string_view data = "x") {
  fs::create_directories(p.parent_path());
  writeBytes(p, data);
}

class ScanRun : public ::testing::Test {
 protected:
  // Clears the records first, so checks after a call concern that run alone. The empty stop token
  // never asks for a stop.
  void scan(uint64_t gen = 1, scanOptions options = {}) {
    target_.published.clear();
    target_.saves.clear();
    target_.reads = 0;
    runScan({}, gen, {dir_.path().string()}, target_, options);
  }
  tempDir dir_;
  fakeTarget target_;
};

TEST_F(ScanRun, UnchangedFilesAreNotReadAgain) {
  touch(dir_ / "a.mp3");
  touch(dir_ / "b/c.flac");
  scan();
  EXPECT_EQ(target_.reads, 2);
  ASSERT_EQ(target_.published.size(), 1u);
  EXPECT_TRUE(target_.published[0].final);
  EXPECT_EQ(target_.saves, std::vector<size_t>{2});

  // Nothing changed on disk, so there is no reading and no index save, but one publication still
  // reports generation 2.
  scan(2);
  EXPECT_EQ(target_.reads, 0);
  EXPECT_TRUE(target_.saves.empty());
  ASSERT_EQ(target_.published.size(), 1u);
  EXPECT_EQ(target_.published[0].gen, 2u);
  EXPECT_EQ(target_.cat->items.size(), 2u);
}

TEST_F(ScanRun, DeletedFileDropsItsTrack) {
  touch(dir_ / "a.mp3");
  touch(dir_ / "b.mp3");
  scan();
  fs::remove(dir_ / "b.mp3");
  // The remaining file is unchanged and is not read. The loss alone causes the early catalog, the
  // final one and a save of one entry.
  scan(2);
  EXPECT_EQ(target_.reads, 0);
  ASSERT_EQ(target_.published.size(), 2u);  // early, then final
  EXPECT_FALSE(target_.published[0].final);
  EXPECT_EQ(target_.saves, std::vector<size_t>{1});
  EXPECT_EQ(target_.cat->items.size(), 1u);
  EXPECT_EQ(target_.cat->byPath.count((dir_ / "b.mp3").string()), 0u);
}

TEST_F(ScanRun, NewFolderImageUpdatesSidecarsWithoutReading) {
  touch(dir_ / "a.mp3");
  scan();
  // The new image leaves the size and time of a.mp3 as they were, so its entry gets the sidecar
  // path without a reading. The mixed-case name is accepted.
  touch(dir_ / "Cover.JPG", "jpeg");
  scan(2);
  EXPECT_EQ(target_.reads, 0);
  EXPECT_EQ(target_.published.size(), 2u);
  EXPECT_EQ(target_.saves.size(), 1u);
  EXPECT_EQ(target_.cat->byPath.at((dir_ / "a.mp3").string())->Sidecar, (dir_ / "Cover.JPG").string());
}

TEST_F(ScanRun, ChangedFilesAndLostCoversAreReadAgain) {
  touch(dir_ / "a.mp3");
  touch(dir_ / "b.mp3");
  scan();
  // Give a.mp3 a kept cover that then disappears, and change b.mp3.
  std::vector<entry> list;
  for (const item* it : target_.cat->items) list.push_back(*it);
  // This path is never created, so the entry claims a missing cover although a.mp3 itself is
  // unchanged.
  list[0].Cover = (dir_ / "covers/gone.jpg").string();
  // A stale title that a fresh reading replaces with the file's stem, "a".
  list[0].Title = "old";
  target_.cat = buildCatalog(list);
  // Six bytes instead of one, so the size differs even if both writes get the same time. The
  // entry's size stays 1 below because this reading fails.
  touch(dir_ / "b.mp3", "longer");
  const std::string b = (dir_ / "b.mp3").string();
  target_.fails = [&](const found& f) { return f.path == b; };
  scan(2);
  EXPECT_EQ(target_.reads, 2);
  EXPECT_EQ(target_.cat->items.size(), 2u);  // b's failed reading keeps its old entry
  EXPECT_EQ(target_.cat->byPath.at(b)->Size, 1);
  EXPECT_EQ(target_.cat->byPath.at((dir_ / "a.mp3").string())->Title, "a");
}

TEST_F(ScanRun, CatalogsWhileReadingAndIndexSavesSpaced) {
  for (int i = 0; i < 650; ++i) touch(dir_ / ("f" + std::to_string(i) + ".mp3"));
  // With steps of 300 and no minimum times, 650 files give catalogs at 300 and 600 and a final
  // one. The index is saved at the same points.
  scan(1, scanOptions{300, std::chrono::milliseconds(0), std::chrono::milliseconds(0), 4});
  ASSERT_EQ(target_.published.size(), 3u);
  EXPECT_EQ(target_.published[0].entries, 300u);
  EXPECT_EQ(target_.published[1].entries, 600u);
  EXPECT_TRUE(target_.published[2].final);
  EXPECT_EQ(target_.saves, (std::vector<size_t>{300, 600, 650}));

  fs::remove_all(dir_.path());
  fs::create_directories(dir_.path());
  touch(dir_ / "one.mp3");
  // Emptying the catalog as well as the folder makes all 651 files new to the next scan.
  target_.cat = buildCatalog({});
  for (int i = 0; i < 650; ++i) touch(dir_ / ("g" + std::to_string(i) + ".mp3"));
  // The hour in the third option holds back index saves, while the zero in the second still lets
  // catalogs through as before.
  scan(2, scanOptions{300, std::chrono::milliseconds(0), std::chrono::hours(1), 2});
  EXPECT_EQ(target_.published.size(), 3u);
  EXPECT_EQ(target_.saves, std::vector<size_t>{651});  // only at the end
}

TEST_F(ScanRun, CatalogsAreSpacedWhileReadingsWait) {
  for (int i = 0; i < 1450; ++i) touch(dir_ / ("f" + std::to_string(i) + ".mp3"));
  // Building a catalog is slow here, so readings pile up behind the first.
  target_.onPublish = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
  // Steps of 300 would allow catalogs at 300, 600, 900 and 1200. The hour in the second option
  // leaves only the first of them, then the final one.
  scan(1, scanOptions{300, std::chrono::hours(1), std::chrono::hours(1), 4});
  ASSERT_EQ(target_.published.size(), 2u);
  EXPECT_EQ(target_.published[0].entries, 300u);
  EXPECT_TRUE(target_.published[1].final);
  EXPECT_EQ(target_.published[1].entries, 1450u);
}

TEST_F(ScanRun, NoFolders) {
  touch(dir_ / "a.mp3");
  scan();
  target_.published.clear();
  target_.saves.clear();
  // Without folders the known track is dropped: an early publication with no entries, a final one,
  // and an empty index saved over the old one.
  runScan({}, 2, {}, target_);
  ASSERT_EQ(target_.published.size(), 2u);
  EXPECT_EQ(target_.published[0].entries, 0u);
  EXPECT_EQ(target_.saves, std::vector<size_t>{0});
  EXPECT_TRUE(target_.cat->items.empty());

  target_.published.clear();
  target_.saves.clear();
  // The catalog is already empty, so this scan changes nothing and saves nothing.
  runScan({}, 3, {}, target_);
  EXPECT_TRUE(target_.saves.empty());
  ASSERT_EQ(target_.published.size(), 1u);
  EXPECT_TRUE(target_.published[0].final);
}

TEST_F(ScanRun, StoppedScanPublishesAndSavesNothingMore) {
  for (int i = 0; i < 40; ++i) touch(dir_ / ("f" + std::to_string(i) + ".mp3"));
  std::stop_source stop;
  // The stop comes from inside a reading that itself succeeds, so its entry is left out because of
  // the stop and not because of a failure.
  target_.fails = [&](const found&) {
    stop.request_stop();
    return false;
  };
  // A step of one and no minimum times would allow a catalog and a save after each file if the
  // stop were ignored.
  runScan(stop.get_token(), 1, {dir_.path().string()}, target_,
          scanOptions{1, std::chrono::milliseconds(0), std::chrono::milliseconds(0), 2});
  EXPECT_TRUE(target_.published.empty());
  EXPECT_TRUE(target_.saves.empty());
  // A second reading may already have begun when the first one asks for the stop.
  EXPECT_LE(target_.reads, 2);
}

TEST(CoverKept, AsksEachPathOnce) {
  tempDir dir;
  touch(dir / "c.jpg");
  std::unordered_map<std::string, bool> seen;
  // An empty path means there is no cover to lose, so it counts as kept.
  EXPECT_TRUE(coverKept("", seen));
  EXPECT_TRUE(coverKept((dir / "c.jpg").string(), seen));
  EXPECT_FALSE(coverKept((dir / "gone.jpg").string(), seen));
  // With the file gone, a fresh look at the disk would now give false.
  fs::remove(dir / "c.jpg");
  EXPECT_TRUE(coverKept((dir / "c.jpg").string(), seen));  // answered from seen
}

}  // namespace
}  // namespace vozo::local
