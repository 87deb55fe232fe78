// Transcribe over the stand-in engine: moments counted from the run's start,
// the span's limit, progress, skipped empty texts, cancelling and read
// errors.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "speech_support.h"

namespace vozo::speech::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int64_t kLag = 8;  // a 16 kHz source comes out `half` samples late

// The moment a number of 16 kHz samples after from. One sample is exactly 62500 ns, so nothing is
// rounded: 8 samples are 0.5 ms.
Duration at(Duration from, int64_t samples) { return from + Duration(samples * 1'000'000'000 / 16000); }

// Control functions looked up in the loaded library at run time, so that they act on the same
// state as the engine calls made through the API table.
struct standin {
  void (*script)(const int64_t*, const int64_t*, const char* const*, int) = nullptr;
  int64_t (*fed)() = nullptr;
  int32_t (*largest)() = nullptr;
  int32_t (*threads)() = nullptr;
};

class Transcribe : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path dir = VOZO_STANDIN_DIR;
    std::vector<NativeFile> natives;
    for (const char* name : {"libsherpa-onnx-c-api.so", "libonnxruntime.so"}) {
      natives.push_back({name, static_cast<int64_t>(fs::file_size(dir / name)), digest(dir / name)});
    }
    SetNativesForTest(natives, dir);
    Result<std::unique_ptr<const sherpaApi>> api = loadLibs(dir);
    ASSERT_TRUE(api.ok()) << api.error().Message();
    table = std::move(*api);
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so the symbols come from
    // the copy loadLibs opened and not from a second one with its own state.
    void* lib = ::dlopen((dir / "libsherpa-onnx-c-api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    ctl.script = reinterpret_cast<decltype(ctl.script)>(::dlsym(lib, "standin_script"));
    ctl.fed = reinterpret_cast<decltype(ctl.fed)>(::dlsym(lib, "standin_fed"));
    ctl.largest = reinterpret_cast<decltype(ctl.largest)>(::dlsym(lib, "standin_largest_block"));
    ctl.threads = reinterpret_cast<decltype(ctl.threads)>(::dlsym(lib, "standin_threads"));
    recognizerOptions o;
    o.api = table.get();
    o.modelDir = models.path;
    o.libDir = dir;
    o.files = {};
    Result<Recognizer> r = newRecognizer(o);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    rec = std::move(*r);
  }
  void TearDown() override { SetNativesForTest(std::nullopt, std::nullopt); }

  // Stretches as (start, length, text); a null text gives no result at all.
  void script(std::vector<std::tuple<int64_t, int64_t, const char*>> plan) {
    std::vector<int64_t> starts, lengths;
    std::vector<const char*> texts;
    for (auto& [s, n, t] : plan) {
      starts.push_back(s);
      lengths.push_back(n);
      texts.push_back(t);
    }
    ctl.script(starts.data(), lengths.data(), texts.data(), static_cast<int>(plan.size()));
  }

  // Segments and progress are appended, not replaced, so a test that runs more than once clears
  // what it compares. A segment is stored before onSegment is called, so one whose callback
  // cancels is still in the list.
  Error run(Source& src, Duration from, Duration until) {
    return rec.Transcribe(
        cancel, src, from, until, [&](const Segment& s) { segments.push_back(s); if (onSegment) onSegment(s); },
        [&](Duration d) { progress.push_back(d); });
  }

  tempDir models;
  std::unique_ptr<const sherpaApi> table;  // outlives the recogniser made with it
  standin ctl;
  Recognizer rec;
  http::CancelToken cancel;
  std::vector<Segment> segments;
  std::vector<Duration> progress;
  std::function<void(const Segment&)> onSegment;
};

std::vector<float> quiet(int rate, int channels, double secondsLong) {
  return std::vector<float>(static_cast<size_t>(rate * secondsLong) * channels, 0.0f);
}

}  // namespace

TEST_F(Transcribe, MomentsCountFromTheRunsStart) {
  // Sample 16000 is 1 s and 8000 samples are 0.5 s, which on a start of 600 s gives 601 s to 601.5
  // s. An until of 0 lies before from, so the run has no limit.
  script({{16000, 8000, "hello"}});
  bufferSource src(16000, 1, quiet(16000, 1, 4));
  ASSERT_FALSE(run(src, seconds(600), Duration(0)));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], (Segment{seconds(601), milliseconds(601500), "hello"}));
  // The detector takes its windows whole, never more at once.
  EXPECT_EQ(ctl.largest(), 512);
  EXPECT_EQ(ctl.threads(), decoderThreads(std::thread::hardware_concurrency()));
}

TEST_F(Transcribe, ASpanFeedsExactlyItsSamplesAndAnEmptySpanRunsToTheEnd) {
  struct Case {
    Duration from, until;
    int64_t fed;
  };
  // The first span is 2.5 s, or 40000 samples, and the source is long enough to fill it despite
  // the lag. An until equal to or before from reads all 5 s: 80000 samples less the lag, 79992.
  const Case cases[] = {
      {seconds(10), milliseconds(12500), 40000},
      {seconds(10), seconds(10), 16000 * 5 - kLag},
      {seconds(10), seconds(3), 16000 * 5 - kLag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.until.count());
    progress.clear();
    bufferSource src(44100, 2, quiet(44100, 2, 5.0));
    bufferSource mono(16000, 1, quiet(16000, 1, 5.0));
    // The limited span also goes through stereo at 44.1 kHz; the open ones use 16 kHz mono, whose
    // lag is kLag.
    ASSERT_FALSE(run(c.until > c.from ? static_cast<Source&>(src) : mono, c.from, c.until));
    // The count restarts with each detector reset, so it covers this run alone.
    EXPECT_EQ(ctl.fed(), c.fed);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), at(c.from, c.fed));
  }
}

TEST_F(Transcribe, ProgressNeedsMoreThanTwoSecondsAndComesOnceMoreAtTheEnd) {
  // The stretch ends at exactly 2 s, which is not enough; an empty text is
  // not reported but progress passes it.
  script({{16000, 16000, ""}});
  bufferSource src(16000, 1, quiet(16000, 1, 4), 4000);
  // The expected moments are 35992 samples, 2.2495 s, and 63992 samples, 3.9995 s. The last comes
  // although only 1.75 s have passed since the one before.
  ASSERT_FALSE(run(src, Duration(0), Duration(0)));
  EXPECT_TRUE(segments.empty());
  // Reads of 4000: the stretch is queued by the ninth, whose end of silence
  // is reported by the tenth.
  EXPECT_EQ(progress, (std::vector<Duration>{at(Duration(0), 9 * 4000 - kLag), at(Duration(0), 16 * 4000 - kLag)}));
}

TEST_F(Transcribe, ANullResultIsNoTextAndHeardStillMoves) {
  // The first stretch uses up the null, so "later" belongs to the second. Its end at 48000 samples
  // is the 3 s expected as the first progress, though no segment was reported for it.
  script({{0, 48000, nullptr}, {64000, 8000, "later"}});
  bufferSource src(16000, 1, quiet(16000, 1, 6));
  ASSERT_FALSE(run(src, Duration(0), Duration(0)));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].Text, "later");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), seconds(3));
}

TEST_F(Transcribe, ACancelReturnsItsErrorWithoutALastProgress) {
  script({{0, 8000, "one"}, {8000, 8000, "two"}});
  // Cancels from inside the first segment's callback, when "two" is still to come. Both stretches
  // end within the first second, so the only progress that could appear is the closing one, which
  // a cancelled run leaves out.
  onSegment = [&](const Segment&) { cancel.Cancel(); };
  bufferSource src(16000, 1, quiet(16000, 1, 2));
  EXPECT_EQ(run(src, Duration(0), Duration(0)), http::ErrCancelled());
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].Text, "one");
  EXPECT_TRUE(progress.empty());
}

TEST_F(Transcribe, AReadErrorDrainsWhatCameWithItFirst) {
  script({{0, 16000, "said"}});
  bufferSource src(16000, 1, quiet(16000, 1, 4), 16000);
  // The stretch ends at sample 16000, well ahead of the failure, so its text has to be delivered
  // before the error is returned. As with a cancel, no closing progress follows.
  src.failAt_ = 32000;
  src.failure = Error::New("disk gone");
  EXPECT_EQ(run(src, Duration(0), Duration(0)), src.failure);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].Text, "said");
  EXPECT_TRUE(progress.empty());
}

TEST_F(Transcribe, ARateOfZeroIsAnErrorAndCloseTwiceIsHarmless) {
  // The buffer holds real samples; only the declared rate is 0, and the run has to report it as an
  // error naming the sample rate.
  bufferSource src(0, 2, quiet(16000, 2, 1));
  const Error err = run(src, Duration(0), Duration(0));
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("sample rate"), std::string::npos) << err.Message();
  rec.Close();
  rec.Close();
  EXPECT_FALSE(rec.Open());
  EXPECT_TRUE(run(src, Duration(0), Duration(0)));
}

TEST(DecoderThreads, HalfTheLogicalProcessorsFromOneToFour) {
  // Halves round down and are then held between 1 and 4: 5 gives 2, while 64 gives 32 and is cut
  // to 4. The 0 matters because hardware_concurrency may return it when the count is unknown.
  const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {5, 2}, {8, 4}, {64, 4}};
  for (const auto& [logical, threads] : cases) EXPECT_EQ(decoderThreads(logical), threads) << logical;
}

}  // namespace vozo::speech::testing
