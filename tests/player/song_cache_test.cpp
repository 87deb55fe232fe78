/*
 * Checks the on-disk song cache: which songs it takes, how it names and describes them, which
 * stored quality answers a request, and what it deletes to stay within its limit. Songs go in the
 * way a finished fetch delivers them: a part file is opened, filled, handed over with keep(), and
 * the returned follow-up step is run. File times stand for last use, so tests set them by hand to
 * fix the order of removal. Each test works in a directory of its own.
 */
#include "player/song_cache.h"

#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/files.h"

namespace vozo::player {
namespace {

namespace fs = std::filesystem;

class SongCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. What an earlier run left under the
    // same name is removed before use.
    dir_ = fs::temp_directory_path() / ("vozo-cache-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Puts a song in as a complete fetch's hand-over would, and runs the
  // prune that follows it.
  kept store(Cache& c, std::string_view track, std::string_view quality, music::Stream st, size_t bytes) {
    auto p = c.part(st);
    EXPECT_TRUE(p.has_value());
    if (!p) return {};
    std::string data(bytes, 'x');
    // write() goes straight to the descriptor, so the file has its full length when keep() gets
    // the path, although it is still open.
    EXPECT_EQ(::write(p->file.get(), data.data(), data.size()), static_cast<ssize_t>(bytes));
    kept k = c.keep("src", track, quality, st, static_cast<int64_t>(bytes), p->path);
    // When keep() refuses a song, the part file stays with the caller, who must delete it.
    if (!k.taken) fs::remove(p->path);
    if (k.after) k.after();
    return k;
  }

  // Moves the file's write time back, which the cache reads as the time of last use.
  static void age(const fs::path& p, int seconds) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  }

  fs::path dir_;
};

// The address and the cookie header are there so that a test can show that neither reaches the
// stored description.
music::Stream mp3(std::string quality = "") {
  music::Stream st;
  st.URL = "http://127.0.0.1/song";
  st.Type = "mp3";
  st.Quality = std::move(quality);
  st.BitRate = 320;
  st.Gain = -3.5;
  st.Headers = {{"Cookie", "secret"}};
  return st;
}

TEST_F(SongCacheTest, HandOverNamesTheSongAndDescribesIt) {
  Cache c(dir_, 1 << 20);
  music::Stream st = mp3();
  // An empty type is stored as mp3, in the file name and in the description.
  st.Type = "";
  kept k = store(c, "t1", "high", st, 100);
  ASSERT_TRUE(k.taken);
  const std::string name = fs::path(k.path).filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{32}-high\\.mp3"))) << name;
  EXPECT_EQ(name, cacheKey("src", "t1", "high") + ".mp3");
  auto desc = readFile(dir_ / (cacheKey("src", "t1", "high") + ".json"));
  ASSERT_TRUE(desc.ok());
  // The whole text is compared, so the blank url and the absence of headers are part of the check.
  EXPECT_EQ(*desc, R"({"url":"","type":"mp3","bitRate":320,"size":100,"gain":-3.5})");
  // The directory is open to its owner only.
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);

  auto hit = c.lookup("src", "t1", "high");
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(hit->dl->onDisk());
  // A song from disk is complete from the start, so waiting for all of it returns its 100 bytes.
  EXPECT_EQ(hit->dl->waitFor(kWholeSong), 100);
  EXPECT_EQ(hit->st.Size, 100);
  hit->dl->Close();
}

TEST_F(SongCacheTest, LookupAcceptsTheSameOrABetterQuality) {
  Cache c(dir_, 1 << 20);
  store(c, "lossless-only", "lossless", mp3(), 10);
  store(c, "high-only", "high", mp3(), 10);
  store(c, "both", "standard", mp3(), 10);
  // The sizes 10 and 20 tell which of the two copies of this track was found.
  store(c, "both", "lossless", mp3(), 20);
  struct Case {
    const char* track;
    const char* quality;
    bool found;
    int64_t size;
  } cases[] = {
      {"lossless-only", "high", true, 10}, {"high-only", "lossless", false, 0}, {"high-only", "", true, 10},
      {"both", "", true, 10},              {"both", "opus", true, 10},           {"both", "high", true, 20},
  };
  // For "both", an empty or unlisted quality gets the standard copy of 10 bytes. Asking for "high"
  // rules that copy out and gets the lossless one of 20.
  for (const auto& tc : cases) {
    auto f = c.find("src", tc.track, tc.quality);
    EXPECT_EQ(f.has_value(), tc.found) << tc.track << " " << tc.quality;
    if (f && tc.found) {
      EXPECT_EQ(f->st.Size, tc.size) << tc.track << " " << tc.quality;
    }
    EXPECT_EQ(c.has("src", tc.track, tc.quality), tc.found);
  }
}

TEST_F(SongCacheTest, StoredQualityAndTypeRules) {
  Cache c(dir_, 1 << 20);
  // A stream's own listed quality wins; an unlisted one falls back.
  EXPECT_TRUE(store(c, "own", "high", mp3("lossless"), 10).taken);
  EXPECT_TRUE(c.has("src", "own", "lossless"));
  EXPECT_TRUE(store(c, "odd", "high", mp3("hires"), 10).taken);
  EXPECT_TRUE(c.has("src", "odd", "high"));
  music::Stream caps = mp3();
  // The type is compared as written, so capitals are refused here even though mp3 is accepted.
  caps.Type = "MP3";
  EXPECT_FALSE(store(c, "caps", "high", caps, 10).taken);
  music::Stream opus = mp3();
  opus.Type = "opus";
  EXPECT_FALSE(store(c, "opus", "high", opus, 10).taken);
  EXPECT_FALSE(c.has("src", "caps", "high"));
}

TEST_F(SongCacheTest, QuarterOfTheLimitRule) {
  // A quarter of 1000 is 250, and a song of exactly that size still fits. The announced size is
  // tested before the fetch and the real one at hand-over.
  Cache c(dir_, 1000);
  music::Stream big = mp3();
  big.Size = 251;
  EXPECT_FALSE(c.part(big).has_value());
  big.Size = 250;
  EXPECT_TRUE(c.part(big).has_value());
  // Unknown size, but the final count is over the quarter: fetched, not kept.
  music::Stream unknown = mp3();
  EXPECT_FALSE(store(c, "big", "high", unknown, 251).taken);
  EXPECT_TRUE(store(c, "fits", "high", unknown, 250).taken);

  // A limit of 0 turns storing off, so even a stream of unknown size gets no part file.
  Cache none(dir_ / "none", 0);
  EXPECT_FALSE(none.part(mp3()).has_value());
}

TEST_F(SongCacheTest, TruncatedSongIsNotFound) {
  Cache c(dir_, 1 << 20);
  kept k = store(c, "t", "high", mp3(), 100);
  fs::resize_file(k.path, 50);
  // The description says 100 bytes and the file has 50, so the song is not offered. Size() goes by
  // the real file length.
  EXPECT_FALSE(c.has("src", "t", "high"));
  EXPECT_EQ(c.Size(), 50);  // still listed and counted
}

TEST_F(SongCacheTest, PruneRemovesLeastRecentlyUsedFirst) {
  Cache c(dir_, 1 << 20);
  std::vector<std::string> paths;
  for (int i = 0; i < 4; i++) paths.push_back(store(c, "t" + std::to_string(i), "high", mp3(), 100).path);
  // Ages: t2 oldest, then t0, t3, t1.
  age(paths[2], 400);
  age(paths[0], 300);
  age(paths[3], 200);
  age(paths[1], 100);
  // Four songs make 400 bytes. Removing t2 leaves 300 and removing t0 leaves 200, which is under
  // 250, so pruning stops there.
  c.SetLimit(250);
  EXPECT_FALSE(fs::exists(paths[2]));
  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_TRUE(fs::exists(paths[3]));
  EXPECT_TRUE(fs::exists(paths[1]));
  EXPECT_FALSE(fs::exists(fs::path(paths[2]).replace_extension(".json")));
  // Two songs of 100 bytes each: the descriptions are not counted.
  EXPECT_EQ(c.Size(), 200);

  // A lookup marks a song used, so the other one goes first.
  auto hit = c.lookup("src", "t3", "high");
  ASSERT_TRUE(hit);
  hit->dl->Close();
  // By the set ages t3 would go before t1. The lookup made t3 the more recent, so t1 is removed
  // and 100 bytes stay.
  c.SetLimit(150);
  EXPECT_TRUE(fs::exists(paths[3]));
  EXPECT_FALSE(fs::exists(paths[1]));

  c.SetLimit(0);
  EXPECT_EQ(c.Size(), 0);
  EXPECT_TRUE(c.songs().empty());
}

TEST_F(SongCacheTest, NewSongIsNeverTheOnePruned) {
  // A 100-byte song is exactly a quarter of 400, the largest this cache will take.
  Cache c(dir_, 400);
  std::string older = store(c, "a", "high", mp3(), 100).path;
  age(older, 100);
  std::string newer = store(c, "b", "high", mp3(), 100).path;
  age(newer, 1000);  // looks oldest, yet it is the one just stored
  std::string third = store(c, "c", "high", mp3(), 100).path;
  EXPECT_TRUE(fs::exists(third));
  age(third, 5000);
  std::string fourth = store(c, "d", "high", mp3(), 100).path;
  c.prune(fourth);
  EXPECT_TRUE(fs::exists(fourth));
  // Four songs fill the limit exactly, which is not over it, so nothing is removed.
  EXPECT_EQ(c.Size(), 400);
  // One byte less forces a removal. No song is shielded now, and the third, aged 5000 s, is the
  // oldest.
  c.SetLimit(399);
  EXPECT_FALSE(fs::exists(third));
}

TEST_F(SongCacheTest, OldPartFilesAreDropped) {
  Cache c(dir_, 1 << 20);
  auto young = c.part(mp3());
  auto hourOld = c.part(mp3());
  auto old = c.part(mp3());
  ASSERT_TRUE(young && hourOld && old);
  // The cut-off is one hour, 3600 s; these two ages lie ten seconds on either side of it.
  age(hourOld->path, 3590);
  age(old->path, 3610);
  c.dropParts();
  EXPECT_TRUE(fs::exists(young->path));
  EXPECT_TRUE(fs::exists(hourOld->path));
  EXPECT_FALSE(fs::exists(old->path));
  EXPECT_TRUE(c.songs().empty());  // part files are never listed
}

TEST_F(SongCacheTest, ClearRemovesEverySong) {
  Cache c(dir_, 1 << 20);
  store(c, "a", "high", mp3(), 10);
  store(c, "b", "lossless", mp3(), 10);
  c.Clear();
  EXPECT_EQ(c.Size(), 0);
  EXPECT_FALSE(c.has("src", "a", "high"));
}

}  // namespace
}  // namespace vozo::player
