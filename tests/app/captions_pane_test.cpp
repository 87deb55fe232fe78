#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/core/captions.h"
#include "app/core/now_playing.h"
#include "app/core/settings_window.h"
#include "captions_fixture.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/timed_index.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

Duration sec(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); }

// The main window at 1180 × 780 with the now-playing view open on the
// Captions pane of an episode that plays from a file.
class CaptionsPaneTest : public AppFixture {
 protected:
  // Makes the program; a test sets the fake speech module's state first,
  // which the program reads as it starts.
  void start() {
    App::options o = options();
    o.tuneCaptions = [this](Captions& c) { speech.attach(c); };
    app = std::make_unique<App>(o);
    app->ready();
    src = std::make_shared<EpisodeSource>();
    app->addSource(src);
    c = app->captions();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->width() == 1180 && win->contentItem()->height() == 780; }));
  }
  void TearDown() override {
    if (src) src->releaseStreams();
    i18n::SetLanguage(i18n::kEnglish);
    AppFixture::TearDown();
  }
  music::Track episode(const std::string& id) {
    src->serveWav(id, silentWav(120));
    music::Track t;
    t.ID = id;
    t.Source = "pods";
    t.Name = "Harbour Talk " + id;
    t.ShowID = "show";
    t.Duration = 120000;
    return t;
  }
  std::string key(const std::string& id) { return std::string("pods") + '\0' + id; }
  void stored(const std::string& id, const transcript& t) {
    auto w = makeTranscriptWrite(root / "cache", key(id), t);
    ASSERT_TRUE(w);
    write(w->path, w->bytes);
  }
  void play(const std::string& id) {
    app->pl()->PlayQueue({episode(id)}, 0);
    ASSERT_TRUE(until([&] { return app->pl()->Ready() && app->ps()->track() && app->ps()->track()->ID == id; }));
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
    NpViews::of(*app)->choosePane(4);
    ASSERT_TRUE(until([&] { return !paneShown(); }));
    NpViews::of(*app)->choosePane(5);
    ASSERT_TRUE(until([&] { return paneShown(); }));
  }
  void seek(double s) {
    app->pl()->Seek(sec(s));
    ASSERT_TRUE(until([&] { return std::chrono::abs(app->pl()->Position() - sec(s)) < 50ms; }));
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // The pane slot names whatever it holds "paneContent".
  bool paneShown() {
    QQuickItem* p = find("paneContent");
    return p && QString(p->metaObject()->className()).startsWith("CaptionsPane");
  }
  QString text(const char* name) {
    QQuickItem* i = find(name);
    return i ? i->property("text").toString() : QString("<none>");
  }
  bool shows(const char* name) {
    QQuickItem* i = find(name);
    return i && i->isVisible();
  }
  TimedIndex* index() { return find("captions") ? item<TimedIndex>(find("captions"), "timedIndex") : nullptr; }
  void shoot(const std::string& name) {
    QTest::mouseMove(win, QPoint(600, 20));
    QTest::qWait(400);
    testing::shoot(win, "captions", name);
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, middle.toPoint());
  }

  FakeSpeech speech;
  std::shared_ptr<EpisodeSource> src;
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
  speech.reports = {{total * 2 / 5, total}};
  speech.downloadWaits = true;
  click(find("downloadModel"));
  ASSERT_TRUE(until([&] { return c->done() == total * 2 / 5 && shows("downloadBar"); }));
  QQuickItem* fill = find("barFill");
  EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 0.4, 0.002);
  EXPECT_EQ(text("progress").toStdString(), "Downloading 376 MB / 941 MB");
  EXPECT_FALSE(shows("downloadModel"));
  shoot("card-40");

  click(find("cancelDownload"));
  ASSERT_TRUE(until([&] { return !c->downloading() && shows("downloadModel"); }));
  EXPECT_FALSE(shows("cardError")) << "a cancel shows no error";
  EXPECT_EQ(find("downloadModel")->property("label").toString().toStdString(), "Download Model");

  speech.downloadWaits = false;
  speech.reports.clear();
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

  seek(0.5);
  click(find("noteButton"));
  EXPECT_TRUE(app->settings().captions);
  ASSERT_TRUE(until([&] { return speech.runList().size() == 1; }));
  ASSERT_TRUE(until([&] { return text("noteText") == "Recognizing…"; }));
  EXPECT_FALSE(shows("noteButton"));
  shoot("recognizing");

  speech.say(sec(0.5), sec(3), "Welcome back to the harbour, where the boats come in late.");
  speech.say(sec(3.5), sec(6), "Today we talk about tides.");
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
  EXPECT_NEAR(std::chrono::duration<double>(first.from).count(), 0.5, 0.06);
  EXPECT_EQ(speech.runList()[1], (captionGap{Duration::zero(), first.from}));
  speech.finish();
  ASSERT_TRUE(until([&] { return !c->working(); }));
  EXPECT_FALSE(shows("recognizing"));
}

TEST_F(CaptionsPaneTest, NotesForAFailedEpisodeAndOneWithoutSpeech) {
  start();
  app->editSettings().captions = true;
  speech.makeError = Error::New("speech: no engine here");
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return text("noteText") == "Couldn't make captions"; }));
  shoot("failed");

  speech.makeError = {};
  transcript t;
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
  t.spans = {{Duration::zero(), sec(20)}};
  t.segments = {{sec(1), sec(3), "The first thing said."}, {sec(5), sec(7), "And then the second."}};
  stored("e1", t);
  play("e1");
  open();
  ASSERT_TRUE(until([&] { return index() != nullptr; }));
  ASSERT_TRUE(until([&] { return speech.runList().size() == 1; })) << "the rest is written";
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
  EXPECT_EQ(speech.runList().size(), 1u);
}

TEST_F(CaptionsPaneTest, ANewEpisodeStartsAtTheTop) {
  start();
  app->editSettings().captions = true;
  transcript t;
  t.spans = {{Duration::zero(), sec(120)}};
  for (int i = 0; i < 60; ++i) t.segments.push_back({sec(i * 2), sec(i * 2 + 1.5), "Line number " + std::to_string(i) + "."});
  stored("e1", t);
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
  EXPECT_EQ(c->lines()[1].Text, "Today we talk about tides");
  shoot("e2e-lines");
  // To the end; then any part before where the run began, and nothing is
  // left.
  speech.hear(sec(120));
  speech.finish();
  ASSERT_TRUE(until([&] { return speech.runList().size() == 2 || (!c->working() && c->captionsWritten()); }));
  if (speech.runList().size() == 2) speech.finish();
  ASSERT_TRUE(until([&] { return !c->working() && c->captionsWritten(); }));
  const fs::path file = *transcriptPath(root / "cache", key("e1"));
  ASSERT_TRUE(until([&] { return read(file).find("tides") != std::string::npos; })) << file;
  const int made = speech.makes;
  const size_t runs = speech.runList().size();

  app->willQuit();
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
  auto help = [&] { return item(w->contentItem(), "help-model")->property("text").toString().toStdString(); };
  EXPECT_EQ(help(), "Qwen3-ASR, about 941 MB, which captions need");
  EXPECT_EQ(item(w->contentItem(), "model")->property("label").toString().toStdString(), "Download");

  const int64_t total = speech::ModelSize();
  speech.reports = {{total / 4, total}};
  speech.downloadWaits = true;
  sw.press("model");
  ASSERT_TRUE(until([&] { return c->done() == total / 4; }));
  EXPECT_TRUE(until([&] { return help() == "Downloading 235 MB / 941 MB"; })) << help();
  EXPECT_EQ(item(w->contentItem(), "model")->property("label").toString().toStdString(), "Cancel");
  sw.press("model");
  ASSERT_TRUE(until([&] { return !c->downloading(); }));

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
  EXPECT_FALSE(c->modelReady());
  EXPECT_TRUE(until([&] { return speech.count("remove") == 1; }));
  EXPECT_TRUE(sw.isDisabled("captions"));
}

}  // namespace
}  // namespace vozo::app::testing
