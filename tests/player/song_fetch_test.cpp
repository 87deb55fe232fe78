// Downloads and saves against a loopback server started by each test.
#include <future>
#include <regex>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "music/fetch.h"
#include "music/files.h"
#include "player/player.h"
#include "player/song.h"
#include "player/song_cache.h"
#include "support/loopback_server.h"

namespace vozo::player {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::spit;
using testing::tempDir;
using testkit::LoopbackServer;

// Letters step by 7 modulo 26, giving a, h, o, v, c and so on. All 26 occur before the run
// repeats, so data misplaced by a 1000-byte piece does not match: 1000 modulo 26 is 12.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>('a' + i * 7 % 26);
  return s;
}

// Sends `first` bytes of an announced `size`, then goes quiet until the
// server stops.
void serveStalling(LoopbackServer& server, const std::string& path, size_t first, size_t size) {
  // The handler keeps a reference to the server, which therefore has to outlive it.
  server.Handle(path, [&server, first, size](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(size, "application/octet-stream",
                             [&server, first](size_t offset, size_t, httplib::DataSink& sink) {
                               // The library asks again with the new offset once the first piece
                               // is written. The pause holds the connection open without data, and
                               // returning false then gives the response up.
                               if (offset >= first) {
                                 server.Pause(20s);
                                 return false;
                               }
                               const std::string bytes = pattern(first);
                               return sink.write(bytes.data(), first);
                             });
  });
}

// A size of 0 means that the length is not known in advance. Tests that need a short stall time
// pass their own limits.
std::shared_ptr<download> fetch(const std::string& url, int64_t size, downloadLimits limits = {}) {
  return download::startDownload(url, size, {}, std::nullopt, nullptr, limits);
}

TEST(SongFetchTest, ReaderWaitsForTricklingBytes) {
  LoopbackServer server;
  const std::string body = pattern(6000);
  server.Trickle("/song", body, 1000, 40ms);
  auto d = fetch(server.Url("/song"), static_cast<int64_t>(body.size()));

  downloadReader r(d);
  std::string got;
  char buf[4096];
  while (got.size() < body.size()) {
    // The buffer is larger than a piece, yet Read returns what is there and waits only when
    // nothing new has arrived.
    auto n = r.Read(buf);
    ASSERT_TRUE(n.ok()) << n.error().Message();
    EXPECT_LE(*n, 1000u);  // never more than has arrived
    got.append(buf, *n);
  }
  EXPECT_EQ(got, body);
  // The end is reported as an error value, not as a count of zero.
  EXPECT_TRUE(Is(r.Read(buf).error(), ErrEOF()));
  EXPECT_EQ(d->Progress(), 1);
  d->Close();
}

TEST(SongFetchTest, SeekFromTheEndOnceTheLengthIsKnown) {
  LoopbackServer server;
  const std::string body = pattern(5000);
  server.Trickle("/song", body, 1000, 30ms);
  // Unknown size: the seeker waits for the end and counts from it.
  auto d = fetch(server.Url("/song"), 0);
  downloadSeeker seeker(d);
  // 5000 minus 10 gives 4990, which can only be worked out after the last byte has come. That is
  // why the download is done right afterwards.
  auto at = seeker.Seek(-10, whence::end);
  ASSERT_TRUE(at.ok());
  EXPECT_EQ(*at, 4990);
  EXPECT_TRUE(d->done());
  char buf[10];
  EXPECT_EQ(*seeker.ReadFull(buf), 10u);
  EXPECT_EQ(std::string(buf, 10), body.substr(4990));
  d->Close();

  // Announced size: a file seek from the end answers at once.
  auto sized = fetch(server.Url("/song"), 5000);
  downloadFile file(sized);
  EXPECT_EQ(*file.Seek(-10, whence::end), 4990);
  auto read = file.ReadAt(buf, 4990);  // waits for the bytes
  EXPECT_EQ(std::string(buf, read.n), body.substr(4990));
  sized->Close();
}

TEST(SongFetchTest, CloseWakesABlockedReader) {
  LoopbackServer server;
  serveStalling(server, "/song", 100, 100000);
  auto d = fetch(server.Url("/song"), 100000);
  downloadReader r(d);
  char buf[200];
  // The span is cut to the 100 bytes the server sends; a full read of all 200 would block here.
  EXPECT_EQ(*r.ReadFull(std::span(buf, 100)), 100u);
  auto pending = std::async(std::launch::async, [&] { return r.Read(buf); });
  // The timeout shows that the reader is really blocked before Close is called. Otherwise the test
  // could pass without waking anything.
  EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);
  const auto start = std::chrono::steady_clock::now();
  d->Close();
  EXPECT_TRUE(Is(pending.get().error(), ErrCancelled()));
  d.reset();  // the fetching thread ends promptly too
  // Five seconds is far below the server's pause of 20 s, so the end must come from Close and not
  // from the connection breaking off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(SongFetchTest, StalledServerFailsTheDownload) {
  LoopbackServer server;
  serveStalling(server, "/song", 100, 100000);
  downloadLimits limits;
  limits.stall = 300ms;
  auto d = fetch(server.Url("/song"), 100000, limits);
  // A failed download still returns the count that arrived, 100, so callers have to look at err()
  // to tell it from a complete one.
  EXPECT_EQ(d->waitFor(kWholeSong), 100);
  EXPECT_EQ(d->err(), ErrStalled());
  // The reader starts behind the last byte received, so its first read has no data to return and
  // meets the stored error.
  downloadReader r(d, 100);
  char buf[4];
  EXPECT_EQ(r.Read(buf).error(), ErrStalled());
  d->Close();
}

TEST(SongFetchTest, StatusOtherThan200IsAnError) {
  LoopbackServer server;
  server.Handle("/partial", [](const httplib::Request&, httplib::Response& res) {
    // 206 is a success code in HTTP, but a partial body is not the whole song, so it is refused
    // and none of its bytes are counted.
    res.status = 206;
    res.set_content("abc", "audio/mpeg");
  });
  server.Fail("/missing", 404);
  for (auto [path, line] : {std::pair{"/partial", "206 Partial Content"}, std::pair{"/missing", "404 Not Found"}}) {
    auto d = fetch(server.Url(path), 0);
    EXPECT_EQ(d->waitFor(kWholeSong), 0);
    EXPECT_EQ(d->err().Message(), line);
    d->Close();
  }
}

TEST(SongFetchTest, UserAgentAndStreamHeaders) {
  LoopbackServer server;
  server.Serve("/song", "abc");
  auto plain = download::startDownload(server.Url("/song"), 0, {}, std::nullopt, nullptr);
  // Waiting before the close makes sure the request has reached the server, and keeps the two
  // requests in a known order.
  plain->waitFor(kWholeSong);
  plain->Close();
  // The name is in lower case on purpose: header names ignore case, so this one must replace the
  // default agent.
  auto own = download::startDownload(server.Url("/song"), 0, {{"user-agent", "Plugin/2"}, {"X-Token", "t"}},
                                     std::nullopt, nullptr);
  own->waitFor(kWholeSong);
  own->Close();
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("User-Agent"), "VozoMusic/1.0");
  EXPECT_EQ(seen[1].Header("User-Agent"), "Plugin/2");
  EXPECT_EQ(seen[1].Header("X-Token"), "t");
}

// A test's own caches and downloads are destroyed before these members, so the server and
// directory outlive them. The server then goes before the directory.
class CacheFetchTest : public ::testing::Test {
 protected:
  tempDir dir_;
  LoopbackServer server_;
};

TEST_F(CacheFetchTest, FinishedDownloadIsHandedToTheCache) {
  const std::string body = pattern(20000);
  server_.Trickle("/song", body, 4000, 10ms);
  Cache cache(dir_.path() / "songs", 1 << 20);
  music::Stream st;
  st.URL = server_.Url("/song");
  st.Type = "mp3";
  st.Size = static_cast<int64_t>(body.size());
  st.Headers = {{"Cookie", "c"}};
  auto d = cache.download("src", "t1", "high", st);
  EXPECT_EQ(d->waitFor(kWholeSong), 20000);
  EXPECT_FALSE(d->err());
  // Peeks at the last ten bytes, which must still be readable from a finished download.
  EXPECT_EQ(d->peek(19990, 10), body.substr(19990));
  d->Close();
  // The handle is dropped before the directory is listed, so that the fetch is no longer at work
  // on the files.
  d.reset();

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path() / "songs")) names.push_back(e.path().filename().string());
  // Directory order is not defined. After sorting, json comes before mp3 for the same key.
  std::sort(names.begin(), names.end());
  // Exactly two files, the song and its description, so no part file is left over.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9a-f]{32}-high\\.json")));
  EXPECT_TRUE(std::regex_match(names[1], std::regex("[0-9a-f]{32}-high\\.mp3")));
  EXPECT_EQ(*readFile(dir_.path() / "songs" / names[1]), body);
  // Bit rate and gain were not set and are left out. The url is blank and the cookie is missing.
  EXPECT_EQ(*readFile(dir_.path() / "songs" / names[0]), R"({"url":"","type":"mp3","size":20000})");
  auto hit = cache.lookup("src", "t1", "standard");  // a better quality is fine
  ASSERT_TRUE(hit);
  hit->dl->Close();
}

TEST_F(CacheFetchTest, ClosedStreamLeavesNoPartFile) {
  serveStalling(server_, "/song", 100, 100000);
  Cache cache(dir_.path(), 1 << 20);
  music::Stream st;
  st.URL = server_.Url("/song");
  st.Type = "mp3";
  auto d = cache.download("src", "t1", "high", st);
  // Waits until data has arrived, so the close interrupts a fetch that is under way.
  d->waitFor(100);
  d->Close();
  d.reset();
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A source that answers one stream.
class oneStream : public music::BasicSource {
 public:
  explicit oneStream(music::Stream st) : st_(std::move(st)) {}
  // Gives the same stream whatever id and quality are asked for.
  Result<music::Stream> Stream(const std::string&, const std::string&) override { return st_; }

 private:
  music::Stream st_;
};

// The id and source match the key that the tests store under, so a cached copy of this track can
// be found.
music::Track track() {
  music::Track t;
  t.ID = "t1";
  t.Source = "src";
  return t;
}

TEST_F(CacheFetchTest, SavingFromEachPlace) {
  const std::string body = pattern(3000);
  server_.Serve("/song", body);
  Cache cache(dir_.path() / "songs", 1 << 20);
  const fs::path target = dir_ / "out.mp3";

  // Fetched, with the type in capitals.
  music::Stream st;
  st.URL = server_.Url("/song");
  st.Type = "MP3";
  oneStream src(st);
  auto song = findSong(&cache, &src, "high", track());
  ASSERT_TRUE(song.ok()) << song.error().Message();
  EXPECT_EQ(song->Type, "mp3");
  // An existing target is replaced in full by a successful save.
  spit(target, "old");
  // An Error converts to true when something failed, so false means that the save worked.
  ASSERT_FALSE(song->SaveTo(target));
  EXPECT_EQ(*readFile(target), body);

  // A local file answer is copied from disk; a missing one fails at once.
  spit(dir_ / "local.flac", "local bytes");
  st.URL = music::FileURL(dir_ / "local.flac");
  st.Type = "opus";
  oneStream local(st);
  // Same track and quality as before, yet the local file answers. The save above has therefore put
  // nothing in the cache.
  song = findSong(&cache, &local, "high", track());
  ASSERT_TRUE(song.ok());
  // "opus" is not a type that is kept as it is, so it becomes mp3, whatever the suffix of the
  // file.
  EXPECT_EQ(song->Type, "mp3");
  ASSERT_FALSE(song->SaveTo(dir_ / "copy"));
  EXPECT_EQ(*readFile(dir_ / "copy"), "local bytes");
  st.URL = music::FileURL(dir_ / "gone.flac");
  oneStream gone(st);
  // The missing file is noticed while the song is being looked up, before any save.
  EXPECT_FALSE(findSong(&cache, &gone, "high", track()).ok());

  // Cached at "lossless": found for "high" without asking the source.
  auto part = cache.part(music::Stream{});
  ASSERT_TRUE(part);
  ASSERT_EQ(::write(part->file.get(), "cached", 6), 6);
  music::Stream flac;
  flac.Type = "flac";
  // The size passed is the 6 bytes written; a song whose length differs from its description would
  // not be found.
  ASSERT_TRUE(cache.keep("src", "t1", "lossless", flac, 6, part->path).taken);
  // The null source proves that the cache alone gave the answer.
  song = findSong(&cache, nullptr, "high", track());
  ASSERT_TRUE(song.ok());
  EXPECT_EQ(song->Type, "flac");
  ASSERT_FALSE(song->SaveTo(dir_ / "cached.flac"));
  EXPECT_EQ(*readFile(dir_ / "cached.flac"), "cached");

  // No source and nothing cached; an empty answer.
  EXPECT_EQ(findSong(&cache, nullptr, "high", music::Track{}).error(), ErrNoSuchSource);
  oneStream empty{music::Stream{}};
  // Both the cache and the source may be null. A source that answers without an address counts as
  // unavailable.
  EXPECT_EQ(findSong(nullptr, &empty, "high", track()).error(), music::ErrUnavailable);

  EXPECT_EQ(songType("FLAC"), "flac");
  EXPECT_EQ(songType("m4a"), "m4a");
  EXPECT_EQ(songType(""), "mp3");
}

TEST_F(CacheFetchTest, FailedSaveLeavesNothingBehind) {
  server_.Fail("/forbidden", 403);
  serveStalling(server_, "/stall", 100, 100000);
  const fs::path target = dir_ / "out.mp3";
  spit(dir_ / "keep.mp3", "old");
  struct Case {
    const char* path;
    fs::path target;
    // Null stands for the stall case, which is compared with ErrStalled instead of a message.
    const char* want;
  } cases[] = {
      {"/forbidden", target, "403 Forbidden"},
      {"/stall", target, nullptr},
      {"/forbidden", dir_ / "keep.mp3", "403 Forbidden"},  // the old file stays
  };
  for (const auto& c : cases) {
    music::Stream st;
    st.URL = server_.Url(c.path);
    oneStream src(st);
    auto song = findSong(nullptr, &src, "high", track());
    // Finding the song succeeds even for a bad address, because the request is made only by
    // SaveTo.
    ASSERT_TRUE(song.ok());
    // Shortens the wait so that the stalled case fails quickly.
    song->stall = 300ms;
    Error err = song->SaveTo(c.target);
    if (c.want) {
      EXPECT_EQ(err.Message(), c.want);
    } else {
      EXPECT_EQ(err, ErrStalled());
    }
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_.path())) left.push_back(e.path().filename().string());
  // Only the file that was there before remains: no half-written target and no temporary file.
  EXPECT_EQ(left, std::vector<std::string>{"keep.mp3"});
  EXPECT_EQ(*readFile(dir_ / "keep.mp3"), "old");
}

}  // namespace
}  // namespace vozo::player
