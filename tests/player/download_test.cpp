/*
 * Runs song downloads against a scripted fetch and checks what readers, seekers and the part file
 * show while bytes arrive, after the fetch ends and after a close. The test thread queues chunks
 * in a feeder, whose callback hands them to the download on the fetching thread. The results are
 * read back through waitFor, peek and the reader, file, seeker and window types. The callback
 * points at its feeder, so a test declares the feeder before the download and it is destroyed
 * after it.
 */
#include "player/download.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vozo::player {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fetch that the test drives: it answers with `status`, then hands over
// each chunk the test pushes, and ends when told.
class feeder {
 public:
  void push(std::string chunk) {
    std::lock_guard lk(mu_);
    chunks_.push_back(std::move(chunk));
    cv_.notify_all();
  }
  // Chunks still queued are delivered first, since the fetch looks at ended_ only when the queue
  // is empty; err then becomes the fetch's result.
  void end(Error err = {}) {
    std::lock_guard lk(mu_);
    ended_ = true;
    err_ = std::move(err);
    cv_.notify_all();
  }
  // The fetching thread reads code and line without the lock, so set them before startWith.
  int code = 200;
  std::string line = "200 OK";

  download::fetchFunc fetch() {
    return [this](const download::fetchCalls& c) -> Error {
      // A refused status ends the fetch without an error of its own; the download then reports the
      // status line.
      if (!c.status(code, line)) return {};
      for (;;) {
        std::unique_lock lk(mu_);
        // Setting the cancelled flag does not notify cv_, so the 5 ms limit is what lets an idle
        // fetch notice a close.
        cv_.wait_for(lk, 5ms, [&] { return !chunks_.empty() || ended_; });
        // Checked before the queue, so a cancelled download is not given chunks that were still
        // waiting.
        if (c.cancelled->load()) return ErrCancelled();
        if (!chunks_.empty()) {
          std::string chunk = std::move(chunks_.front());
          chunks_.pop_front();
          // Unlocked so that the test can go on pushing while the download takes this chunk.
          lk.unlock();
          if (!c.body(chunk)) return ErrCancelled();
          continue;
        }
        if (ended_) return err_;
      }
    };
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> chunks_;
  bool ended_ = false;
  Error err_;
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() / ("vozo-dl-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  partFile makePart() {
    std::string path = (dir_ / "XXXXXX.part").string();
    // mkstemps writes the chosen name over the six X's in place, so path is right only after this
    // call; 5 is the length of ".part".
    int fd = ::mkstemps(path.data(), 5);
    return partFile{fileHandle(fd), path};
  }

  fs::path dir_;
};

// A read asking for 10 bytes returns the 3 that are there instead of filling the buffer; the next
// one goes on at offset 3 and blocks until "de" comes.
TEST_F(DownloadTest, ReaderReturnsWhatIsThereAndWaitsAtTheEnd) {
  feeder f;
  auto d = download::startWith(f.fetch(), 0, std::nullopt, nullptr);
  downloadReader r(d);
  f.push("abc");
  char buf[10];
  auto got = r.Read(buf);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buf, *got), "abc");

  auto pending = std::async(std::launch::async, [&] { return r.Read(buf); });
  EXPECT_EQ(pending.wait_for(50ms), std::future_status::timeout);
  f.push("de");
  got = pending.get();
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buf, *got), "de");

  EXPECT_EQ(d->Progress(), 0);  // unknown size
  f.end();
  // This read blocks until the end of the fetch is known, which puts the Progress check below
  // after it.
  EXPECT_TRUE(Is(r.Read(buf).error(), ErrEOF()));
  EXPECT_EQ(d->Progress(), 1);
  d->Close();
}

// Nothing is ever pushed, so the read can only be woken by the close, and it must report a
// cancellation, not an end of file.
TEST_F(DownloadTest, CloseWakesABlockedReaderWithTheCancellation) {
  feeder f;
  auto d = download::startWith(f.fetch(), 100, std::nullopt, nullptr);
  downloadReader r(d);
  char buf[4];
  auto pending = std::async(std::launch::async, [&] { return r.Read(buf); });
  EXPECT_EQ(pending.wait_for(30ms), std::future_status::timeout);
  d->Close();
  d->Close();  // a second close releases nothing
  EXPECT_TRUE(Is(pending.get().error(), ErrCancelled()));
}

TEST_F(DownloadTest, FinishedPartFileIsHandedOver) {
  feeder f;
  auto part = makePart();
  // Copied because part is moved into the download below.
  const std::string partPath = part.path;
  const fs::path final = dir_ / "song.mp3";
  bool afterRan = false;
  // The announced 6 bytes match "abc" plus "def", which is the condition for calling this hook
  // with the part's path and length.
  auto d = download::startWith(f.fetch(), 6, std::move(part), [&](const std::string& p, int64_t n) {
    EXPECT_EQ(p, partPath);
    EXPECT_EQ(n, 6);
    fs::rename(p, final);
    return kept{final.string(), true, [&] { afterRan = true; }};
  });
  f.push("abc");
  f.push("def");
  f.end();
  EXPECT_EQ(d->waitFor(kWholeSong), 6);
  EXPECT_FALSE(d->err());
  EXPECT_EQ(d->peek(2, 3), "cde");
  d->Close();
  d.reset();  // joins the fetching thread
  EXPECT_TRUE(afterRan);
  EXPECT_TRUE(fs::exists(final));
  EXPECT_FALSE(fs::exists(partPath));
}

// The fetch never ends here: closing after 3 bytes must skip the hook and remove the part, even
// though no size was announced that could show it is incomplete.
TEST_F(DownloadTest, ClosedStreamLeavesNoPartFile) {
  feeder f;
  auto part = makePart();
  const std::string partPath = part.path;
  bool keepRan = false;
  auto d = download::startWith(f.fetch(), 0, std::move(part), [&](const std::string& p, int64_t) {
    keepRan = true;
    return kept{p, false, {}};
  });
  f.push("abc");
  // Makes sure that bytes had arrived before the close.
  EXPECT_EQ(d->waitFor(3), 3);
  d->Close();
  d.reset();
  EXPECT_FALSE(keepRan);
  EXPECT_FALSE(fs::exists(partPath));
}

// The fetch ends without an error but brings 3 of the announced 10 bytes, so the length alone
// rules out the handover.
TEST_F(DownloadTest, WrongSizeIsNotHandedOverAndPartGoesAtTheEnd) {
  feeder f;
  auto part = makePart();
  const std::string partPath = part.path;
  bool keepRan = false;
  auto d = download::startWith(f.fetch(), 10, std::move(part), [&](const std::string& p, int64_t) {
    keepRan = true;
    return kept{p, false, {}};
  });
  f.push("abc");
  f.end();
  EXPECT_EQ(d->waitFor(kWholeSong), 3);
  EXPECT_EQ(d->peek(0, 10), "abc");  // still served from the part file
  EXPECT_TRUE(fs::exists(partPath));
  d->Close();
  d.reset();
  EXPECT_FALSE(keepRan);
  EXPECT_FALSE(fs::exists(partPath));
}

// 206 counts as a failure too, although it is a success code in HTTP. Waiting for the whole song
// returns 0 instead of blocking.
TEST_F(DownloadTest, StatusOtherThan200EndsWithTheStatusLine) {
  for (auto [code, line] : {std::pair{206, "206 Partial Content"}, std::pair{404, "404 Not Found"}}) {
    feeder f;
    f.code = code;
    f.line = line;
    auto d = download::startWith(f.fetch(), 0, std::nullopt, nullptr);
    EXPECT_EQ(d->waitFor(kWholeSong), 0);
    EXPECT_EQ(d->err().Message(), line);
    downloadReader r(d);
    char buf[4];
    EXPECT_EQ(r.Read(buf).error().Message(), line);
    d->Close();
  }
}

// The announced size is 8 but 10 bytes come. The file seeks by the announced size, 8 - 2 = 6,
// while the seeker waits for the real end, 10 - 1 = 9.
TEST_F(DownloadTest, SeekersAndPositionalReads) {
  feeder f;
  auto d = download::startWith(f.fetch(), 8, std::nullopt, nullptr);
  f.push("0123");
  d->waitFor(4);

  downloadFile file(d);
  EXPECT_EQ(*file.Seek(-2, whence::end), 6);  // known size, no waiting
  EXPECT_EQ(file.Seek(-9, whence::end).error().Message(), "player: seek before the start");

  downloadSeeker seeker(d);
  auto fromEnd = std::async(std::launch::async, [&] { return seeker.Seek(-1, whence::end); });
  EXPECT_EQ(fromEnd.wait_for(30ms), std::future_status::timeout);
  // Fails at once on the same seeker whose other seek is still waiting, so a waiting seek must not
  // hold up this one.
  EXPECT_EQ(seeker.Seek(-1, whence::start).error().Message(), "ogg: seek before the start");
  f.push("4567");
  f.push("89");
  f.end();
  EXPECT_EQ(*fromEnd.get(), 9);

  char buf[4];
  // Two of the four bytes asked for exist past offset 8, so the result carries both the bytes and
  // an error.
  auto at = file.ReadAt(buf, 8);
  EXPECT_EQ(std::string(buf, at.n), "89");
  EXPECT_TRUE(Is(at.err, ErrUnexpectedEOF()));
  d->Close();
}

TEST_F(DownloadTest, UnknownSizeSeeksFromTheLargestOffset) {
  feeder f;
  auto d = download::startWith(f.fetch(), 0, std::nullopt, nullptr);
  downloadFile file(d);
  // Nothing is pushed or ended, so a seek that waited for the length would hang here.
  EXPECT_EQ(*file.Seek(-5, whence::end), std::numeric_limits<int64_t>::max() - 5);
  d->Close();
}

TEST_F(DownloadTest, MemoryDownloadSpillsPastItsBound) {
  feeder f;
  downloadLimits limits;
  // 50 chunks of 97 bytes make 4850. The bound falls inside the eleventh chunk, as 10 * 97 = 970,
  // and the changing letters show up bytes lost or misplaced there.
  limits.memory = 1000;
  auto d = download::startWith(f.fetch(), 0, std::nullopt, nullptr, limits);
  std::string want;
  for (int i = 0; i < 50; i++) {
    std::string chunk(97, static_cast<char>('a' + i % 26));
    want += chunk;
    f.push(chunk);
  }
  f.end();
  ASSERT_EQ(d->waitFor(kWholeSong), static_cast<int64_t>(want.size()));
  EXPECT_EQ(d->peek(0, 1 << 20), want);
  d->Close();
}

TEST_F(DownloadTest, OpenedFileIsCompleteAndClosesOnce) {
  const fs::path p = dir_ / "song.bin";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is opened for reading.
  std::ofstream(p) << "hello";
  auto fh = fileHandle::openRead(p);
  ASSERT_TRUE(fh.ok());
  auto d = download::opened(std::move(*fh), 5);
  EXPECT_TRUE(d->onDisk());
  EXPECT_EQ(d->Progress(), 1);
  // Takes a second reference; release and Close below drop both, after which share refuses.
  EXPECT_FALSE(d->share() == false);
  downloadFile file(d);
  EXPECT_EQ(*file.Seek(0, whence::end), 5);
  d->release();
  d->Close();
  EXPECT_FALSE(d->share());  // every reference gone
}

TEST_F(DownloadTest, WindowHoldsAndRefills) {
  feeder f;
  auto d = download::startWith(f.fetch(), 0, std::nullopt, nullptr);
  f.push("abcdef");
  d->waitFor(6);
  window w(d.get());
  EXPECT_EQ(w.at(1, 3), "bcd");
  EXPECT_EQ(w.at(4, 4), "ef");  // not all there yet
  f.push("gh");
  d->waitFor(8);
  // Same request as the short answer above: the window must load again rather than repeat the "ef"
  // it held.
  EXPECT_EQ(w.at(4, 4), "efgh");
  d->Close();
}

}  // namespace
}  // namespace vozo::player
