#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <dlfcn.h>

#include "app/core/captions.h"
#include "app/core/now_playing.h"
#include "app/core/settings_window.h"
#include "captions_fixture.h"
#include "i18n/i18n.h"
#include "music/hash.h"
#include "quick_view.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/timed_index.h"
#include "speech/internal.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Takes fractions such as 19.5; duration_cast cuts off whatever is finer than Duration's tick
// rather than rounding it.
Duration sec(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); }

// The main window at 1180 × 780 with the now-playing view open on the
// Captions pane of an episode that plays from a file.
class CaptionsPaneTest : public AppFixture {
 protected:
  // Makes the program; a test sets the fake speech module's state first,
  // which the program reads as it starts.
  void start(std::function<void(Captions&)> tune = {}) {
    App::options o = options();
    // The speech calls go in through the options because the program reads their state while it
    // starts. A test that passes its own tune gets no fake at all.
    o.tuneCaptions = tune ? tune : [this](Captions& c) { speech.attach(c); };
    app = std::make_unique<App>(o);
    app->ready();
    // Each start makes a new source with no addresses in it, so after a restart an episode has to
    // be served again before it can play.
    src = std::make_shared<EpisodeSource>();
    app->sources()->add(src);
    c = app->captions();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->width() == 1180 && win->contentItem()->height() == 780; }));
  }
  void TearDown() override {
    // A Stream call held by the source sleeps until it is released, so this comes before the base
    // teardown. src is null when start never got as far as making it.
    if (src) src->releaseStreams();
    // The language is set for the whole process, so a test that went to Chinese would otherwise
    // hand it on to the next one.
    i18n::SetLanguage(i18n::kEnglish);
    AppFixture::TearDown();
  }
  music::Track episode(const std::string& id) {
    // Two minutes of silence, matching the 120000 ms below. An id served earlier keeps its first
    // sound, so a test can serve real speech under an id and still call this for the track.
    src->serveWav(id, silentWav(120));
    music::Track t;
    t.ID = id;
    t.Source = "pods";
    t.Name = "Harbour Talk " + id;
    t.ShowID = "show";
    t.Duration = 120000;
    return t;
  }
  // The key is source, NUL, id: e1 gives seven characters. The NUL is added as a char because a
  // string built from a literal would stop at it.
  std::string key(const std::string& id) { return std::string("pods") + '\0' + id; }
  void stored(const std::string& id, const transcript& t) {
    // makeTranscriptWrite only works out the path and the bytes; the write is done here. Call it
    // before play, so that the episode finds its lines already on disk.
    auto w = makeTranscriptWrite(root / "cache", key(id), t);
    ASSERT_TRUE(w);
    write(w->path, w->bytes);
  }
  void play(const std::string& id) {
    app->pl()->PlayQueue({episode(id)}, 0);
    ASSERT_TRUE(until([&] { return app->pl()->Ready() && app->ps()->track() && app->ps()->track()->ID == id; }));
    // Leaves the episode paused, so the playhead stays where seek puts it. TogglePlay flips the
    // state, so it is called only while the player plays; otherwise it would start the sound.
    if (app->pl()->Playing()) app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  }
  void open() {
    app->nowPlaying()->setOpen(true);
    NpViews::of(*app)->choosePane(5);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && paneShown(); }));
  }
  // The pane made anew, as a new language needs.
  void reopen() {
    // Any other pane would do. The wait matters: the captions pane has to be gone before it is
    // chosen again, or the old one with its old texts could still be there.
    NpViews::of(*app)->choosePane(4);
    ASSERT_TRUE(until([&] { return !paneShown(); }));
    NpViews::of(*app)->choosePane(5);
    ASSERT_TRUE(until([&] { return paneShown(); }));
  }
  void seek(double s) {
    app->pl()->Seek(sec(s));
    // Anything within 50 ms counts as arrived, so checks on a time taken from the playhead need at
    // least that much room.
    ASSERT_TRUE(until([&] { return std::chrono::abs(app->pl()->Position() - sec(s)) < 50ms; }));
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // The pane slot names whatever it holds "paneContent".
  bool paneShown() {
    QQuickItem* p = find("paneContent");
    // Qt adds a suffix of its own to the class name of a type written in QML, so only the
    // beginning is compared.
    return p && QString(p->metaObject()->className()).startsWith("CaptionsPane");
  }
  QString text(const char* name) {
    QQuickItem* i = find(name);
    // A missing item gives a text of its own, so a comparison fails with something readable and a
    // wait simply goes on.
    return i ? i->property("text").toString() : QString("<none>");
  }
  bool shows(const char* name) {
    QQuickItem* i = find(name);
    // isVisible also takes the parents into account, so an item inside a hidden card does not
    // count as shown.
    return i && i->isVisible();
  }
  // Null while the list is not there, for instance while a note or the card stands in its place,
  // so waits test the pointer before they ask for its index.
  TimedIndex* index() { return find("captions") ? item<TimedIndex>(find("captions"), "timedIndex") : nullptr; }
  void shoot(const std::string& name) {
    // Moves the pointer off whatever was clicked last, so that no hover look gets into the
    // picture, and then lets the view settle.
    QTest::mouseMove(win, QPoint(600, 20));
    QTest::qWait(400);
    testing::shoot(win, "captions", name);
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    // The click goes to the window at the item's centre, not to the item, so something lying over
    // the item would take it as it would from a user.
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, middle.toPoint());
  }

  // Belongs to the fixture and not to the program, so its runs and makes go on adding up when a
  // test starts the program a second time.
  FakeSpeech speech;
  std::shared_ptr<EpisodeSource> src;
  // Borrowed from app and set again by each start; it must not be used between app.reset() and the
  // next start.
  Captions* c = nullptr;
};

TEST_F(CaptionsPaneTest, TheCardDownloadsWithItsBarAndOffersRetryAfterAFailure) {
  speech.installed = false;
  start();
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return shows("modelCard"); }));
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "Download Model");
  EXPECT_TRUE(text("cardText").contains("941 MB"));
  EXPECT_FALSE(shows("cardError"));
  shoot("card");

  const int64_t total = speech::ModelSize();
  // The fake reads its reports when the download begins, so they are set before the click. After
  // this one report it waits for its cancel, which holds the bar at two fifths: 941 MB × 0.4 is
  // 376.4, shown as 376 MB.
  speech.reports = {{total * 2 / 5, total}};
  speech.downloadWaits = true;
  click(find("downloadModel"));
  ASSERT_TRUE(until([&] { return c->done() == total * 2 / 5 && shows("downloadBar"); }));
  QQuickItem* fill = find("barFill");
  EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 0.4, 0.002);
  EXPECT_EQ(text("progress").toStdString(), "Downloading 376 MB / 941 MB");
  EXPECT_FALSE(shows("downloadModel"));
  shoot("card-40");

  // The fake looks at its cancel token every 2 ms and answers with the cancelled error, which the
  // card must tell from a failure: no error text, and the button does not turn to Retry.
  click(find("cancelDownload"));
  ASSERT_TRUE(until([&] { return !c->downloading() && shows("downloadModel"); }));
  EXPECT_FALSE(shows("cardError")) << "a cancel shows no error";
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "Download Model");

  speech.downloadWaits = false;
  speech.reports.clear();
  // This text must not reach the card, which shows its own sentence for a failed download.
  speech.downloadError = Error::New("fetch: connection refused");
  click(find("downloadModel"));
  ASSERT_TRUE(until([&] { return !c->downloading() && shows("cardError"); }));
  EXPECT_EQ(text("cardError").toStdString(), "The download failed. Check your network and try again.");
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "Retry");
  EXPECT_EQ(find("cardError")->property("color").value<QColor>(), QColor("#f28b8d"));
  shoot("card-error");

  app->settingsWindow()->setLanguage("zh-CN");
  reopen();
  ASSERT_TRUE(until([&] { return shows("cardError"); }));
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "重试");
  EXPECT_EQ(text("cardError").toStdString(), "下载失败。请检查网络后重试。") << "a failure standing over a language change";
  shoot("card-error-zh");
}

TEST_F(CaptionsPaneTest, CaptionsOffTurnOnRecognizeThenTheLinesWithTheFooter) {
  start();
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return shows("captionsNote"); }));
  EXPECT_EQ(text("noteText").toStdString(), "Captions are off");
  ASSERT_TRUE(shows("noteButton"));
  EXPECT_EQ(find("noteButton")->property("label").toString().toStdString(), "Turn On Captions");
  shoot("off");

  // The run takes its start from the playhead, so moving off zero leaves half a second unwritten
  // for a second run to fill.
  seek(0.5);
  click(find("noteButton"));
  EXPECT_TRUE(app->settings().captions);
  // The fake notes a run as it enters Transcribe and then waits for steps, so the recognizing note
  // stays up until the first line is said.
  ASSERT_TRUE(until([&] { return speech.runList().size() == 1; }));
  ASSERT_TRUE(until([&] { return text("noteText") == "Recognizing…"; }));
  EXPECT_FALSE(shows("noteButton"));
  shoot("recognizing");

  speech.say(sec(0.5), sec(3), "Welcome back to the harbour, where the boats come in late.");
  speech.say(sec(3.5), sec(6), "Today we talk about tides.");
  // Steps are handed out in the order given: both lines arrive before the progress to 8 s, and the
  // run then waits again with the footer showing.
  speech.hear(sec(8));
  ASSERT_TRUE(until([&] { return find("captions") != nullptr && find("lyricRow1") != nullptr; }));
  EXPECT_TRUE(shows("recognizing")) << "the footer while the run works";
  seek(4);
  // The long first sentence takes two lines: 4 s lights the last one.
  ASSERT_TRUE(until([&] { return index() && index()->index() == find("captions")->property("count").toInt() - 1; }));
  shoot("lines");

  speech.finish();
  // The run began where the playhead stood, half a second in: the gap
  // before it is written next, and then nothing is left.
  ASSERT_TRUE(until([&] { return speech.runList().size() == 2; }));
  const captionGap first = speech.runList()[0];
  // seek accepts up to 50 ms either way, and the tolerance is a little wider than that.
  EXPECT_NEAR(std::chrono::duration<double>(first.from).count(), 0.5, 0.06);
  // Compared with the first run's own start and not with 0.5: the two runs must meet exactly, with
  // nothing between them left out or written twice.
  EXPECT_EQ(speech.runList()[1], (captionGap{Duration::zero(), first.from}));
  speech.finish();
  ASSERT_TRUE(until([&] { return !c->working(); }));
  EXPECT_FALSE(shows("recognizing"));
}

TEST_F(CaptionsPaneTest, NotesForAFailedEpisodeAndOneWithoutSpeech) {
  start();
  app->editSettings().captions = true;
  // Making the recogniser fails, so Transcribe is never entered and no run is noted; the check for
  // an empty run list at the end therefore covers both episodes.
  speech.makeError = Error::New("speech: no engine here");
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return text("noteText") == "Couldn't make captions"; }));
  shoot("failed");

  speech.makeError = {};
  transcript t;
  // A span over the whole episode with no segments means it was all heard and nothing was said,
  // which is not the same as an episode with nothing written yet.
  t.spans = {{Duration::zero(), sec(120)}};
  stored("e2", t);
  play("e2");
  ASSERT_TRUE(until([&] { return paneShown() && text("noteText") == "No speech found in this episode"; }));
  EXPECT_TRUE(speech.runList().empty()) << "everything written: no run";
}

TEST_F(CaptionsPaneTest, SilenceInsideTheWrittenPartKeepsTheLastLineLitAndPastItNone) {
  start();
  app->editSettings().captions = true;
  transcript t;
  // The written part ends at 20 s although the last line ends at 7 s; that leaves 13 s known to be
  // silent and everything after 20 s unknown.
  t.spans = {{Duration::zero(), sec(20)}};
  t.segments = {{sec(1), sec(3), "The first thing said."}, {sec(5), sec(7), "And then the second."}};
  stored("e1", t);
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return index() != nullptr; }));
  ASSERT_TRUE(until([&] { return speech.runList().size() == 1; })) << "the rest is written";
  // An end of zero stands for the end of the episode, so this gap is everything from 20 s on.
  EXPECT_EQ(speech.runList()[0], (captionGap{sec(20), Duration::zero()}));
  struct row {
    double at;
    int lit;
  } rows[] = {{2, 0}, {6, 1}, {12, 1}, {19.5, 1}, {25, -1}};
  for (const row& r : rows) {
    seek(r.at);
    EXPECT_TRUE(until([&] { return index()->index() == r.lit; })) << r.at << " lit " << index()->index();
    if (r.at > 20) {
      // Within 30 s of what the run from 20 s has heard: it goes on, still
      // writing where the playhead is.
      ASSERT_TRUE(c->working());
      EXPECT_EQ(c->workGap()->from, sec(20));
    }
  }
  // None of the seeks, the one past the written part included, may start a second run.
  EXPECT_EQ(speech.runList().size(), 1u);
}

TEST_F(CaptionsPaneTest, ANewEpisodeStartsAtTheTop) {
  start();
  app->editSettings().captions = true;
  transcript t;
  t.spans = {{Duration::zero(), sec(120)}};
  for (int i = 0; i < 60; ++i) t.segments.push_back({sec(i * 2), sec(i * 2 + 1.5), "Line number " + std::to_string(i) + "."});
  stored("e1", t);
  // Both episodes get the same lines, so the text cannot tell which one is on; the wait after the
  // change goes by the program's key.
  stored("e2", t);
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return index() != nullptr; }));
  seek(100);
  ASSERT_TRUE(until([&] { return index()->index() == 50 && find("captions")->property("contentY").toDouble() > 500; }));
  shoot("lines-far");
  play("e2");
  ASSERT_TRUE(until([&] { return index() != nullptr && c->program() == key("e2"); }));
  EXPECT_EQ(NpViews::of(*app)->lyricTrack, key("e2"));
  EXPECT_TRUE(until([&] { return find("captions")->property("contentY").toDouble() < 1; }));
  EXPECT_TRUE(speech.runList().empty());
}

// An episode that plays through the player is recognised once: its lines
// show as they are said and its transcript is written; played again in a
// program started anew, the lines come from that file with no run.
TEST_F(CaptionsPaneTest, ARecognisedEpisodeIsReadFromItsTranscriptWhenPlayedAgain) {
  start();
  app->editSettings().captions = true;
  // Unlike play, this leaves the sound running, so where the run begins is not known beforehand;
  // it is read back below and the lines are placed from it.
  app->pl()->PlayQueue({episode("e1")}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->playing() && app->pl()->Position() > 200ms; }));
  open();
  ASSERT_TRUE(until([&] { return speech.runList().size() == 1; }));
  ASSERT_TRUE(until([&] { return text("noteText") == "Recognizing…"; }));
  const Duration from = speech.runList()[0].from;
  speech.say(from + sec(0.1), from + sec(2), "Welcome back to the harbour.");
  speech.say(from + sec(2.5), from + sec(4), "Today we talk about tides.");
  ASSERT_TRUE(until([&] { return find("lyricRow1") != nullptr && find("lyricRow1")->isVisible(); }));
  ASSERT_EQ(c->lines().size(), 2u);
  // A line's closing full stop is not kept in its text.
  EXPECT_EQ(c->lines()[1].Text, "Today we talk about tides");
  shoot("e2e-lines");
  // To the end; then any part before where the run began, and nothing is
  // left.
  speech.hear(sec(120));
  speech.finish();
  // Whether a second run comes depends on whether the first began at zero, so either outcome is
  // accepted.
  ASSERT_TRUE(until([&] { return speech.runList().size() == 2 || (!c->working() && c->captionsWritten()); }));
  // Given only when a second run is there to take it; a spare finish would stay queued and end
  // some later run at once.
  if (speech.runList().size() == 2) speech.finish();
  ASSERT_TRUE(until([&] { return !c->working() && c->captionsWritten(); }));
  const fs::path file = *transcriptPath(root / "cache", key("e1"));
  // Waited for separately, since captionsWritten tells what the program holds and this looks at
  // the file itself.
  ASSERT_TRUE(until([&] { return read(file).find("tides") != std::string::npos; })) << file;
  const int made = speech.makes;
  const size_t runs = speech.runList().size();

  app->willQuit();
  // Reset before start: the assignment there builds the new App before it drops the old one, so
  // without this two programs would stand side by side on one cache.
  app.reset();
  start();
  app->editSettings().captions = true;
  app->pl()->PlayQueue({episode("e1")}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->playing(); }));
  open();
  ASSERT_TRUE(until([&] { return c->program() == key("e1") && c->lines().size() == 2 && find("lyricRow1") != nullptr; }));
  EXPECT_EQ(c->lines()[1].Text, "Today we talk about tides");
  EXPECT_EQ(speech.runList().size(), runs) << "no run again";
  EXPECT_EQ(speech.makes, made);
  EXPECT_FALSE(c->working());
}

TEST_F(CaptionsPaneTest, ThePodcastsRowsFollowTheModel) {
  speech.installed = false;
  start();
  app->settingsWindow()->open();
  ASSERT_TRUE(until([&] { return app->settingsWindow()->window() != nullptr; }));
  SettingsWindow& sw = *app->settingsWindow();
  sw.choose("podcasts");
  ASSERT_EQ(sw.shown().toStdString(), "podcasts");
  EXPECT_TRUE(sw.isDisabled("captions")) << "no model, no switch";
  QQuickWindow* w = sw.window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // Reads the item afresh at each call, because the text changes while the download moves.
  auto help = [&] { return item(w->contentItem(), "help-model")->property("text").toString().toStdString(); };
  EXPECT_EQ(help(), "Qwen3-ASR, about 941 MB, which captions need");
  EXPECT_EQ(item(w->contentItem(), "model")->property("label").toString().toStdString(), "Download");

  const int64_t total = speech::ModelSize();
  // A quarter of 941 MB is 235.25, shown as 235 MB.
  speech.reports = {{total / 4, total}};
  speech.downloadWaits = true;
  // One button is Download, Cancel and Delete in turn, so what a press does depends on the state
  // it finds.
  sw.press("model");
  ASSERT_TRUE(until([&] { return c->done() == total / 4; }));
  EXPECT_TRUE(until([&] { return help() == "Downloading 235 MB / 941 MB"; })) << help();
  EXPECT_EQ(item(w->contentItem(), "model")->property("label").toString().toStdString(), "Cancel");
  sw.press("model");
  ASSERT_TRUE(until([&] { return !c->downloading(); }));

  // With no error set the fake download succeeds at once. Its installed flag stays false, so
  // modelReady turns true through the download's answer, not through a new look at the disk.
  speech.downloadWaits = false;
  speech.reports.clear();
  sw.press("model");
  ASSERT_TRUE(until([&] { return c->modelReady() && !c->downloading(); }));
  EXPECT_TRUE(app->settings().captions);
  EXPECT_FALSE(sw.isDisabled("captions"));
  EXPECT_TRUE(sw.isOn("captions"));
  EXPECT_TRUE(until([&] { return help() == "Qwen3-ASR, downloaded, taking 941 MB"; })) << help();
  struct scene {
    const char* language;
    const char* appearance;
    const char* suffix;
  } scenes[] = {{"en", "light", "light"}, {"en", "dark", "dark"}, {"zh-CN", "light", "zh"}};
  for (const scene& s : scenes) {
    sw.setLanguage(s.language);
    app->editSettings().appearance = s.appearance;
    app->changed();
    QTest::qWait(200);
    testing::shoot(w, "captions", std::string("settings-") + s.suffix);
  }
  sw.setLanguage("en");
  sw.flip("captions", false);
  EXPECT_FALSE(app->settings().captions);
  sw.press("model");  // Delete
  // The model counts as gone as soon as the press returns, while the removal itself is waited for
  // on the next line.
  EXPECT_FALSE(c->modelReady());
  EXPECT_TRUE(until([&] { return speech.count("remove") == 1; }));
  EXPECT_TRUE(sw.isDisabled("captions"));
}

// A new user's captions from end to end: the real speech module over the
// stand-in engine libraries, the model fetched from a loopback mirror with
// digests of the test's own, and an episode of synthesised speech.
class CaptionsEndToEnd : public CaptionsPaneTest {
 protected:
  void SetUp() override {
    CaptionsPaneTest::SetUp();
    const fs::path dir = VOZO_STANDIN_DIR;
    std::vector<speech::NativeFile> natives;
    for (const char* name : {"libsherpa-onnx-c-api.so", "libonnxruntime.so"}) {
      const std::string bytes = read(dir / name);
      ASSERT_FALSE(bytes.empty()) << dir / name;
      natives.push_back({name, static_cast<int64_t>(bytes.size()), hex(bytes)});
    }
    ::unsetenv("SHERPA_ONNX_DIR");
    // This holds for the whole process and not for one program, so TearDown takes it back.
    speech::SetNativesForTest(natives, dir);
    // The model's six files, small, one of them trickling so that the card
    // is seen part way.
    for (const speech::ModelFile& real : speech::ModelFiles()) {
      // 3 MiB in pieces of 64 KiB makes 48 pieces; at 40 ms apart that is about two seconds in
      // which the bar can be seen part way.
      const bool slow = real.name == "decoder.int8.onnx";
      // files.size() is the number of entries so far, so each body is filled with its own letter
      // and no two digests agree; a file saved under another's name would not pass for it.
      std::string body(slow ? 3 << 20 : 64 << 10, static_cast<char>('a' + files.size()));
      // Size and digest have to be taken here, before the body is moved into the mirror below.
      files.push_back({real.name, static_cast<int64_t>(body.size()), hex(body), real.mirrorPath});
      if (slow) mirror.Trickle("/m/" + real.mirrorPath, std::move(body), 64 << 10, 40ms);
      else mirror.Serve("/m/" + real.mirrorPath, std::move(body));
    }
  }
  void TearDown() override {
    speech::SetNativesForTest(std::nullopt, std::nullopt);
    CaptionsPaneTest::TearDown();
  }
  static std::string hex(std::string_view bytes) {
    Sha256 h;
    h.Add(bytes);
    return h.Hex();
  }

  // The program with the real speech calls, pointed at the mirror and the
  // test's model table.
  void startReal() {
    start([this](Captions& c) {
      // Only three calls are replaced; the others stay as the program made them. speech:: still
      // means the namespace although the fixture has a member speech, since lookup before ::
      // passes over data members.
      c.speech.Installed = [this](const fs::path& m) { return speech::Installed(m, files); };
      c.speech.Download = [this](const http::CancelToken& cancel, const fs::path& m,
                                 const speech::DownloadProgress& progress) {
        speech::ModelSource source;
        source.mirror = mirror.Url("/m/");
        // The second address is on the same loopback server with nothing served under it, so the
        // model can only come from the mirror and no request leaves the machine.
        source.hub = mirror.Url("/hub/");
        source.files = files;
        return speech::Download(cancel, m, source, progress);
      };
      c.speech.NewRecognizer = [this](const fs::path& m) -> Result<std::unique_ptr<transcriber>> {
        Result<const speech::sherpaApi*> api = speech::load(speech::LibDir());
        if (!api) return api.error();
        speech::recognizerOptions ro;
        ro.api = *api;
        ro.modelDir = speech::ModelDir(m);
        ro.libDir = speech::LibDir();
        ro.files = files;
        Result<speech::Recognizer> r = speech::newRecognizer(ro);
        if (!r) return r.error();
        return transcriberOf(std::move(*r));
      };
    });
  }
  // Two sentences, a pause between them, then quiet to about a minute.
  std::string spokenEpisode() {
    const fs::path a = root / "a.wav", b = root / "b.wav", pause = root / "pause.wav", out = root / "episode.wav";
    // Needs espeak-ng and sox on the path; a tool that is missing or fails gives a status other
    // than zero and fails the expectation.
    auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
    EXPECT_TRUE(run("espeak-ng -w " + a.string() + " 'Welcome back to the harbour.'"));
    EXPECT_TRUE(run("espeak-ng -w " + b.string() + " 'Today we talk about tides.'"));
    // sox joins files only when rate and channels agree, so the pause is made in the form
    // espeak-ng writes: mono at 22050 Hz.
    EXPECT_TRUE(run("sox -n -r 22050 -c 1 -b 16 " + pause.string() + " trim 0 1.5"));
    EXPECT_TRUE(run("sox " + a.string() + " " + pause.string() + " " + b.string() + " " + out.string() + " pad 0 55"));
    return read(out);
  }
  // The engine's detector answers these stretches (16 kHz sample indexes
  // counted from this call) with these texts. The stand-in is opened here
  // by the path the speech module opens it by, so both hold one library.
  void script(std::vector<int64_t> starts, std::vector<int64_t> lengths, std::vector<const char*> texts) {
    using fn = void (*)(const int64_t*, const int64_t*, const char* const*, int);
    if (!engineLib) engineLib = ::dlopen((fs::path(VOZO_STANDIN_DIR) / "libsherpa-onnx-c-api.so").c_str(), RTLD_NOW);
    ASSERT_NE(engineLib, nullptr) << ::dlerror();
    auto f = reinterpret_cast<fn>(::dlsym(engineLib, "standin_script"));
    ASSERT_NE(f, nullptr);
    // The one count comes from texts, so the three lists must be equally long.
    f(starts.data(), lengths.data(), texts.data(), static_cast<int>(texts.size()));
  }
  void clickIn(QQuickWindow* w, QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, {}, middle.toPoint());
  }
  void look(const std::string& appearance) {
    app->editSettings().appearance = appearance;
    app->changed();
    QTest::qWait(200);
  }

  testkit::LoopbackServer mirror;
  std::vector<speech::ModelFile> files;
  void* engineLib = nullptr;  // kept open: the program may still hold it
};

TEST_F(CaptionsEndToEnd, ANewUserDownloadsTheModelReadsTheLinesAndTurnsCaptionsOffOnAndAway) {
  startReal();
  const std::string sound = spokenEpisode();
  // Served before episode is called, which would otherwise put two minutes of silence under this
  // id.
  src->serveWav("spoken", sound);
  music::Track ep = episode("spoken");
  ep.Duration = 60000;
  app->pl()->PlayQueue({ep}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->playing(); }));
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  seek(0);

  // Now playing's Captions tab: no model yet, so the card.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(until([&] { return shows("modelCard") && shows("downloadModel"); }));
  EXPECT_FALSE(c->modelReady());
  shoot("e2e-card");
  // Set before the download, whose end starts the run by itself. At 16 kHz the stretches are 0.5
  // to 2 s and 3 to 4.5 s, so playing from 3 s lights the second line.
  script({8000, 48000}, {24000, 24000}, {"Welcome back to the harbour.", "Today we talk about tides."});
  click(find("downloadModel"));
  // The five quick files make 320 KiB of 3392 KiB, less than two fifths, so this point is reached
  // only while the slow file is still coming in.
  ASSERT_TRUE(until([&] { return shows("downloadBar") && c->done() >= speech::ModelSize(files) * 2 / 5; }));
  shoot("e2e-card-part");

  // The finished download turns captions on and the engine runs.
  ASSERT_TRUE(until([&] { return c->modelReady() && !c->downloading(); }, 60000)) << text("cardError").toStdString();
  EXPECT_TRUE(app->settings().captions);
  EXPECT_TRUE(speech::Installed(*c->modelDir(), files));
  ASSERT_TRUE(until([&] { return c->lines().size() == 2 && find("lyricRow1") != nullptr; }, 60000));
  EXPECT_EQ(c->lines()[0].Text, "Welcome back to the harbour");
  EXPECT_EQ(c->lines()[1].Text, "Today we talk about tides");
  // Played, the second line lights once its time comes.
  app->pl()->Seek(sec(3));
  app->pl()->TogglePlay();
  ASSERT_TRUE(until([&] { return index() && index()->index() == 1; }));
  app->pl()->TogglePlay();
  shoot("e2e-lines-light");
  look("dark");
  shoot("e2e-lines-dark");
  look("light");

  // The whole episode heard, its transcript is on disk.
  ASSERT_TRUE(until([&] { return !c->working() && c->captionsWritten(); }, 60000));
  const fs::path file = *transcriptPath(root / "cache", key("spoken"));
  ASSERT_TRUE(until([&] { return read(file).find("tides") != std::string::npos; })) << file;

  // Played again in a program started anew: the lines at once, no run.
  app->willQuit();
  app.reset();
  ASSERT_NO_FATAL_FAILURE(startReal());
  src->serveWav("spoken", sound);
  // A run now would hear this one other line, so the two old lines still standing show that they
  // came from the transcript.
  script({0}, {1600}, {"Heard again."});
  app->pl()->PlayQueue({ep}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->playing(); }));
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(until([&] { return c->lines().size() == 2 && find("lyricRow1") != nullptr; }));
  EXPECT_FALSE(c->working());
  app->pl()->TogglePlay();
  // That nothing happens cannot be waited for, so an unwanted run is given this long to show
  // itself.
  QTest::qWait(300);
  EXPECT_EQ(c->lines().size(), 2u) << "no run heard anything again";

  // Settings, Podcasts: captions off, then on, then the model deleted.
  app->settingsWindow()->open();
  ASSERT_TRUE(until([&] { return app->settingsWindow()->window() != nullptr; }));
  SettingsWindow& sw = *app->settingsWindow();
  sw.choose("podcasts");
  QQuickWindow* w = sw.window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  auto control = [&](const char* key) { return item(w->contentItem(), key); };
  ASSERT_TRUE(until([&] { return control("captions") && control("captions")->isVisible(); }));
  QTest::qWait(300);
  testing::shoot(w, "captions", "e2e-settings");
  ASSERT_NO_FATAL_FAILURE(clickIn(w, control("captions")));
  ASSERT_TRUE(until([&] { return !app->settings().captions; }));
  ASSERT_TRUE(until([&] { return shows("captionsNote") && text("noteText") == "Captions are off"; }));
  ASSERT_NO_FATAL_FAILURE(clickIn(w, control("captions")));
  ASSERT_TRUE(until([&] { return app->settings().captions; }));
  // The lines return although the engine's script now holds another text: they are the ones
  // already written.
  ASSERT_TRUE(until([&] { return !shows("captionsNote") && find("lyricRow1") != nullptr; }));
  EXPECT_EQ(control("model")->property("label").toString().toStdString(), "Delete");
  ASSERT_NO_FATAL_FAILURE(clickIn(w, control("model")));
  // Looks at the directory as well as the captions' state, since this program removes real files.
  ASSERT_TRUE(until([&] { return !c->modelReady() && !fs::exists(speech::ModelDir(*c->modelDir())); }));
  EXPECT_TRUE(until([&] { return sw.isDisabled("captions"); })) << "no model, no switch";
  ASSERT_TRUE(until([&] { return shows("modelCard") && shows("downloadModel"); }));

  // The card again, in Chinese.
  sw.setLanguage("zh-CN");
  // The language was changed while the pane stood open, so it is made anew to show the card in
  // Chinese.
  reopen();
  ASSERT_TRUE(until([&] { return shows("downloadModel"); }));
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "下载模型");
  shoot("e2e-card-zh");
}

}  // namespace
}  // namespace vozo::app::testing
