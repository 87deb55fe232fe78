/*
 * Checks how captions are written for an episode: which stretch is worked on next, when a run goes
 * on, is replaced or cancelled, and how the speech model is downloaded and deleted. Two tests call
 * the gap rule and the size text directly; the others run a real App with a fake speech engine
 * attached. In those, start() comes before anything that uses the app, then audio and a stored
 * transcript are put in place before play(). The test then acts as the engine, saying what was
 * heard, and reads back the runs and events the fake recorded. Results that arrive later are
 * awaited with until().
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "app/core/captions.h"
#include "app/core/transcript.h"
#include "captions_fixture.h"
#include "music/files.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

Duration sec(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); }

// The ShowID is what sets an episode apart from song(), apart from its name and length. `ms` is in
// milliseconds, so a 240 second file goes with 240000; 0 means the track tells no length.
music::Track episode(const std::string& id, int64_t ms) {
  music::Track t;
  t.ID = id;
  t.Source = "pods";
  t.Name = "Episode " + id;
  t.ShowID = "show";
  t.Duration = ms;
  return t;
}

music::Track song(const std::string& id) {
  music::Track t;
  t.ID = id;
  t.Source = "pods";
  t.Name = "Song " + id;
  t.Duration = 240000;
  return t;
}

class CaptionsTest : public AppFixture {
 protected:
  // Streams are released first, so a test that stopped at a failed assertion after holdStreams()
  // does not enter the base teardown with streams still held. `src` is null when start() was not
  // reached.
  void TearDown() override {
    if (src) src->releaseStreams();
    AppFixture::TearDown();
  }
  // Faults and states the app reads while starting, such as `installed`, must be set on `speech`
  // before this call. The fake is attached through tuneCaptions, so the options have to be
  // complete before the App is made from them.
  void start(bool captionsOn = true, bool withData = true) {
    App::options o = options();
    if (!withData) o.folders.data.reset();
    o.tuneCaptions = [this](Captions& c) { speech.attach(c); };
    app = std::make_unique<App>(o);
    app->ready();
    src = std::make_shared<EpisodeSource>();
    app->sources()->add(src);
    app->editSettings().captions = captionsOn;
    c = app->captions();
  }
  // An episode `id` of `seconds` of silence.
  void file(const std::string& id, int seconds) { src->serveWav(id, silentWav(seconds)); }
  // Plays the track and pauses it once it is ready.
  void play(const music::Track& t) {
    // Pausing keeps the playhead from drifting while a test compares exact gaps. The toggle is
    // guarded because on a paused player it would start playback. A failed assertion here leaves
    // only this helper, not the calling test.
    app->pl()->PlayQueue({t}, 0);
    ASSERT_TRUE(until([&] { return app->pl()->Ready(); })) << app->pl()->Err();
    if (app->pl()->Playing()) app->pl()->TogglePlay();
  }
  // Waits until the player reports the new place to within 50 ms, then syncs by hand, so the
  // decision about the run is made from the new position before the caller checks it.
  void seek(double s) {
    app->pl()->Seek(sec(s));
    ASSERT_TRUE(until([&] { return std::chrono::abs(app->pl()->Position() - sec(s)) < 50ms; }));
    app->captions()->syncCaptions();
  }
  // The source and the id joined by a NUL byte, appended as a char because a C string literal
  // would end at it. For "e1" that is 4 + 1 + 2 = 7 bytes. "pods" must match the Source set in
  // episode().
  std::string key(const std::string& id) { return std::string("pods") + '\0' + id; }
  // Stores a transcript for the episode as an earlier run left it.
  void stored(const std::string& id, const transcript& t) {
    auto w = makeTranscriptWrite(root / "cache", key(id), t);
    ASSERT_TRUE(w);
    write(w->path, w->bytes);
  }
  fs::path storedPath(const std::string& id) { return *transcriptPath(root / "cache", key(id)); }
  // The list keeps ended runs too, so `n` is the total started since the beginning, not the number
  // now active.
  bool runs(size_t n) {
    return until([&] { return speech.runList().size() == n; });
  }

  FakeSpeech speech;
  std::shared_ptr<EpisodeSource> src;
  // Borrowed from `app`: null until start(), and valid only as long as the app lives.
  Captions* c = nullptr;
};

TEST(CaptionsRules, WorkGoesAfterThePlayheadThenToTheEarliestGap) {
  const std::vector<span> spans = {{sec(10), sec(20)}, {sec(30), sec(40)}};
  // An end of zero in `want` means "to the end of the episode". With these spans the gaps are
  // 0-10, 20-30 and 40 onwards: moment 15 lies in 10-20, moves to 20 and stops at 30, where the
  // next span begins. At 99.5 of 100 less than a second is left, so the choice falls back to 0-10.
  struct row {
    const char* name;
    double moment, duration;
    std::optional<captionGap> want;
  } rows[] = {
      {"before the first span", 5, 100, captionGap{sec(5), sec(10)}},
      {"inside a span moves to its end", 15, 100, captionGap{sec(20), sec(30)}},
      {"at a span's end", 20, 100, captionGap{sec(20), sec(30)}},
      {"after the last span runs to the end", 45, 100, captionGap{sec(45), Duration::zero()}},
      {"no duration runs to the end", 45, 0, captionGap{sec(45), Duration::zero()}},
      {"within a second of the end: the earliest gap", 99.5, 100, captionGap{Duration::zero(), sec(10)}},
      {"inside the last span reaching the end", 35, 40, captionGap{Duration::zero(), sec(10)}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(captionStart(spans, sec(r.moment), sec(r.duration)), r.want) << r.name;
  }
  const std::vector<span> all = {{Duration::zero(), sec(100)}};
  EXPECT_EQ(captionStart(all, sec(50), sec(100)), std::nullopt) << "everything written";
}

TEST(CaptionsRules, MegabytesTurnToGigabytesAtOneGiB) {
  // Whole megabytes are cut, not rounded: 1048575 bytes is one short of 1 MiB and gives 0, and
  // 1073741823 stays at 1023 MB. From 2^30 on, two decimals are shown, so 1610612736 / 2^30 gives
  // 1.50 GB.
  struct row {
    int64_t bytes;
    const char* want;
  } rows[] = {
      {1048575, "0 MB"},       {1048576, "1 MB"},         {1073741823, "1023 MB"},
      {1073741824, "1.00 GB"}, {986710016, "941 MB"},     {1610612736, "1.50 GB"},
  };
  for (const row& r : rows) EXPECT_EQ(megabytes(r.bytes), r.want) << r.bytes;
  EXPECT_EQ(megabytes(speech::ModelSize()), "941 MB") << "the Linux download";
}

TEST_F(CaptionsTest, ARunKeepsGoingForNearMovesAndIsReplacedForFarOnes) {
  start();
  file("e1", 240);
  transcript t;
  // This span gives later runs a fixed end: work started anywhere from 150 to 200 must stop at
  // 200.
  t.spans = {{sec(200), sec(210)}};
  stored("e1", t);
  play(episode("e1", 240000));
  ASSERT_TRUE(runs(1));
  seek(100);
  ASSERT_TRUE(runs(2));
  EXPECT_EQ(speech.runList()[1], (captionGap{sec(100), sec(200)}));
  // Puts the run's position at 150, from which the rows below are reckoned: up to 180 counts as
  // near, so 170 keeps the run and 190 does not.
  speech.hear(sec(150));
  ASSERT_TRUE(until([&] { return c->workAt() == sec(150); }));

  struct row {
    double to;
    std::optional<captionGap> replaced;  // none: the run goes on
  } rows[] = {
      {170, std::nullopt},                   // 170 <= 150 + 30
      {120, std::nullopt},                   // inside what it heard: from 150
      {190, captionGap{sec(190), sec(200)}},  // up to the next span
      {50, captionGap{sec(50), sec(100)}},    // up to what the first run heard
  };
  // The rows depend on their order, as each seek meets the run the row before left behind. The
  // jump to 50 ends at 100 because 100-150 has been heard by then.
  for (const row& r : rows) {
    const size_t before = speech.runList().size();
    seek(r.to);
    if (!r.replaced) {
      EXPECT_EQ(speech.runList().size(), before) << r.to;
      EXPECT_TRUE(c->working()) << r.to;
      continue;
    }
    ASSERT_TRUE(runs(before + 1)) << r.to;
    EXPECT_EQ(speech.runList().back(), *r.replaced) << r.to;
  }
  EXPECT_EQ(speech.makes, 1) << "one recogniser for every run";
  EXPECT_EQ(speech.count("close"), 0);
  // The runs from 190 and 50 heard nothing before they were replaced or the test ended, so they
  // add no spans.
  ASSERT_EQ(c->tr()->spans, (std::vector<span>{{sec(100), sec(150)}, {sec(200), sec(210)}}));
}

TEST_F(CaptionsTest, WithEverythingAfterThePlayheadWrittenTheEarliestGapRunsThenTheRecogniserGoes) {
  start();
  file("e1", 240);
  transcript t;
  // The one gap is 60-90, and from 200 to the end all is written, so the seek below has to send
  // the work backwards.
  t.spans = {{Duration::zero(), sec(60)}, {sec(90), sec(240)}};
  t.segments = {{sec(100), sec(102), "held before"}};
  stored("e1", t);
  play(episode("e1", 240000));
  seek(200);
  // Only the latest run is compared, not the count: a playhead near 0 lies in the span 0-60 and
  // already leads to the gap 60-90 before the seek.
  ASSERT_TRUE(until([&] { return !speech.runList().empty() && speech.runList().back() == captionGap{sec(60), sec(90)}; }));
  speech.say(sec(61), sec(63), "hello there");
  speech.hear(sec(90));
  speech.finish();
  ASSERT_TRUE(until([&] { return speech.count("close") == 1; }));
  EXPECT_TRUE(c->captionsWritten());
  EXPECT_FALSE(c->working());
  // Hearing up to 90 fills the gap, and the touching spans 0-60, 60-90 and 90-240 become one.
  EXPECT_EQ(c->tr()->spans, (std::vector<span>{{Duration::zero(), sec(240)}}));
  ASSERT_EQ(c->lines().size(), 2u);
  // The new line starts at 61 and the held one at 100, so lines are ordered by time, not by when
  // they were added.
  EXPECT_EQ(c->lines()[0].Text, "hello there");
  EXPECT_EQ(c->paneState(QString::fromStdString(key("e1"))), 3);
  // The end of the run is saved.
  c->waitTasks();
  auto saved = loadTranscript(storedPath("e1"));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->spans, c->tr()->spans);
  EXPECT_EQ(saved->segments.size(), 2u);
}

TEST_F(CaptionsTest, PausingKeepsTheRunAndLosingTheOutputCancelsItButKeepsTheRecogniser) {
  start();
  file("e1", 240);
  // Queued directly, since play() would pause before the run could be seen starting during
  // playback.
  app->pl()->PlayQueue({episode("e1", 240000)}, 0);
  ASSERT_TRUE(runs(1));
  ASSERT_TRUE(app->pl()->Playing());
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return !app->pl()->Playing(); }));
  app->captions()->syncCaptions();
  EXPECT_TRUE(c->working()) << "paused: the run goes on";
  EXPECT_EQ(speech.count("cancelled"), 0);

  // Loading the episode again drops the output for a while.
  src->holdStreams();
  app->pl()->PlayQueue({episode("e1", 240000)}, 0);
  ASSERT_FALSE(app->pl()->Ready());
  app->captions()->syncCaptions();
  // The run counts as stopped right after the sync, while the engine's own "cancelled" event comes
  // later and has to be awaited.
  EXPECT_FALSE(c->working());
  ASSERT_TRUE(until([&] { return speech.count("cancelled") == 1; }));
  src->releaseStreams();
  ASSERT_TRUE(runs(2));
  EXPECT_EQ(speech.makes, 1) << "the recogniser stayed";
  EXPECT_EQ(speech.count("close"), 0);
}

TEST_F(CaptionsTest, ARecogniserThatCannotBeMadeMarksTheEpisodeFailedUntilAnotherFails) {
  start();
  file("e1", 60);
  file("s1", 60);
  speech.makeError = Error::New("speech: no engine here");
  play(episode("e1", 60000));
  ASSERT_TRUE(until([&] { return c->failed() == key("e1"); }));
  EXPECT_EQ(c->status(QString::fromStdString(key("e1"))).toStdString(), "Couldn't make captions");
  EXPECT_EQ(c->paneState(QString::fromStdString(key("e1"))), 2);
  EXPECT_TRUE(c->modelReady()) << "another failure leaves the model alone";

  play(song("s1"));
  ASSERT_TRUE(until([&] { return c->program().empty(); }));
  play(episode("e1", 60000));
  // Waits for the transcript as well as the program, so that the missing second attempt cannot be
  // put down to a transcript still loading.
  ASSERT_TRUE(until([&] { return c->program() == key("e1") && c->tr(); }));
  app->captions()->syncCaptions();
  EXPECT_EQ(speech.makes, 1) << "not tried again";
  EXPECT_FALSE(c->working());
  // Nothing was heard: the failure had nothing to save.
  EXPECT_FALSE(fs::exists(storedPath("e1")));
}

TEST_F(CaptionsTest, DamagedModelFilesClearInstalledSoTheCardOffersTheDownload) {
  start();
  file("e1", 60);
  speech.makeError = speech::ErrDamagedModel();
  play(episode("e1", 60000));
  ASSERT_TRUE(until([&] { return c->failed() == key("e1"); }));
  EXPECT_FALSE(c->modelReady());
  // The episode is marked failed here too, yet the pane gives 0, the same as with no model
  // installed, and not the 2 of other failures.
  EXPECT_EQ(c->paneState(QString::fromStdString(key("e1"))), 0);
  EXPECT_FALSE(c->facts().modelReady);
}

TEST_F(CaptionsTest, ASongStopsEverything) {
  start();
  file("e1", 60);
  file("s1", 60);
  play(episode("e1", 60000));
  ASSERT_TRUE(runs(1));
  app->pl()->PlayQueue({song("s1")}, 0);
  // The close follows the cancel, so once it is seen the remaining checks need no waiting.
  ASSERT_TRUE(until([&] { return speech.count("close") == 1; }));
  EXPECT_EQ(speech.count("cancelled"), 1);
  EXPECT_TRUE(c->program().empty());
  EXPECT_FALSE(c->working());
  EXPECT_FALSE(c->tr());
}

TEST_F(CaptionsTest, WithoutADurationAnEmptyTailRunsOnceThenNotAgain) {
  testkit::LoopbackServer server;
  // Streamed: neither the track nor the audio tells its length.
  const std::string wav = silentWav(10, true);
  server.Handle("/e1.wav", [wav](const httplib::Request&, httplib::Response& res) {
    // Chunked sending gives no Content-Length. The inner lambda holds its own copy of the audio
    // because the provider is called after the handler has returned.
    res.set_chunked_content_provider("audio/wav", [wav](size_t offset, httplib::DataSink& sink) {
      if (offset >= wav.size()) {
        sink.done();
        return true;
      }
      sink.write(wav.data() + offset, std::min<size_t>(65536, wav.size() - offset));
      return true;
    });
  });
  start();
  src->serve("e1", server.Url("/e1.wav"));
  transcript t;
  // Covers all 10 seconds of sound, but with no known length the app cannot tell, so a run from 10
  // to the open end is still due.
  t.spans = {{Duration::zero(), sec(10)}};
  stored("e1", t);
  play(episode("e1", 0));
  ASSERT_EQ(app->pl()->Duration(), Duration::zero());
  ASSERT_TRUE(runs(1));
  EXPECT_EQ(speech.runList()[0], (captionGap{sec(10), Duration::zero()}));
  // Nothing is left to hear: the run ends where it began.
  speech.finish();
  ASSERT_TRUE(until([&] { return speech.count("close") == 1; }));
  // Two more syncs at the same place show that the finished tail is remembered; without that, each
  // would start the same empty run again.
  app->captions()->syncCaptions();
  app->captions()->syncCaptions();
  EXPECT_EQ(speech.runList().size(), 1u);
  EXPECT_TRUE(c->captionsWritten());
  EXPECT_EQ(c->status(QString::fromStdString(key("e1"))).toStdString(), "No speech found in this episode");
}

TEST_F(CaptionsTest, DownloadProgressArrivesAtMostOncePerMiBAndTheEndTurnsCaptionsOn) {
  speech.installed = false;
  const int64_t total = speech::ModelSize();
  const int64_t MiB = 1 << 20;
  // Measured from the last report let through: 0 passes, 0.5 MiB is held back, 1 passes, 1.5 is
  // only 0.5 further and is held back, 2.5 passes. The final report passes as the total.
  speech.reports = {{0, total}, {MiB / 2, total}, {MiB, total}, {MiB + MiB / 2, total}, {2 * MiB + MiB / 2, total},
                    {total, total}};
  start(false);
  std::vector<int64_t> seen;
  // Declared after `seen`, so it disconnects before the vector it writes to is destroyed.
  const ScopedConnection reports(QObject::connect(c, &Captions::revChanged, [&] {
    if (c->downloading()) seen.push_back(c->done());
  }));
  EXPECT_EQ(c->paneState("x"), 0);
  c->startModelDownload();
  EXPECT_TRUE(c->downloading());
  EXPECT_EQ(c->total(), total);
  ASSERT_TRUE(until([&] { return !c->downloading(); }));
  EXPECT_EQ(seen, (std::vector<int64_t>{0, MiB, 2 * MiB + MiB / 2, total}));
  EXPECT_TRUE(c->modelReady());
  EXPECT_TRUE(c->error().empty());
  EXPECT_TRUE(app->settings().captions) << "a finished download turns captions on";
  EXPECT_NE(read(data / "settings.json").find("\"captions\": true"), std::string::npos);
}

TEST_F(CaptionsTest, ACancelShowsNoErrorAndAFailureShowsOne) {
  speech.installed = false;
  start();
  speech.downloadWaits = true;
  c->startModelDownload();
  ASSERT_TRUE(until([&] {
    // The flag is set by the download's thread, hence the lock. Waiting for it makes sure the
    // cancel meets a download that is really under way.
    std::lock_guard l(speech.mu);
    return speech.downloadStarted;
  }));
  c->startModelDownload();  // one at a time
  c->cancelModelDownload();
  ASSERT_TRUE(until([&] { return !c->downloading(); }));
  EXPECT_EQ(c->error(), "");
  EXPECT_FALSE(c->modelReady());

  speech.downloadWaits = false;
  speech.downloadError = Error::New("fetch: connection refused");
  c->startModelDownload();
  ASSERT_TRUE(until([&] { return !c->downloading(); }));
  EXPECT_EQ(c->error(), "The download failed. Check your network and try again.");
  EXPECT_FALSE(c->modelReady());
  // start() switched the setting on, so this holds if either the setting went off or captionsOn()
  // is false while the model is missing.
  EXPECT_FALSE(app->settings().captions && c->captionsOn());
}

TEST_F(CaptionsTest, WithoutAUserDataFolderTheModelCannotBeSaved) {
  speech.installed = false;
  start(true, false);
  EXPECT_FALSE(c->modelDir().ok());
  EXPECT_FALSE(c->modelReady());
  c->startModelDownload();
  EXPECT_FALSE(c->downloading());
  EXPECT_EQ(c->error(), "Couldn't save the model");
}

TEST_F(CaptionsTest, DeletingTheModelDuringARunCancelsItAndRemovesOnlyOnceTheRunLetGo) {
  start();
  file("e1", 60);
  play(episode("e1", 60000));
  ASSERT_TRUE(runs(1));
  c->deleteModel();
  EXPECT_FALSE(c->modelReady());
  EXPECT_FALSE(c->working());
  ASSERT_TRUE(until([&] { return speech.count("remove") == 1; }));
  const auto ev = speech.eventList();
  // An event that is absent gives the list's size, which is larger than any real index, so a
  // missing "cancelled" or "close" fails the order checks below.
  const auto at = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
  EXPECT_LT(at("cancelled"), at("close"));
  EXPECT_LT(at("close"), at("remove"));
  EXPECT_EQ(speech.count("close"), 1) << "closed once, by whichever came first";
  EXPECT_EQ(c->paneState(QString::fromStdString(key("e1"))), 0);
}

TEST_F(CaptionsTest, QuitEndsTheRunAndClosesTheRecogniserBeforeThePlayerGoes) {
  start();
  file("e1", 60);
  play(episode("e1", 60000));
  ASSERT_TRUE(runs(1));
  app->willQuit();
  // Checked without until(): willQuit() must have ended the run and closed the recogniser by the
  // time it returns.
  EXPECT_EQ(speech.count("cancelled"), 1);
  EXPECT_EQ(speech.count("close"), 1);
  EXPECT_NE(app->pl(), nullptr);
}

}  // namespace
}  // namespace vozo::app::testing
