// The lyrics stage in the main window at 1180 × 780: its states, the three
// styles, the interlude, the bottom block, the pill and its menu. The
// stage's clock reads a position the test holds still.
#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "app/core/now_playing.h"
#include "app/kit/kit.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/quiet.h"
#include "app/views/stage/stage_clock.h"
#include "app/views/stage/stage_sparks.h"
#include "app/views/stage/stage_style_menu.h"
#include "app_fixture.h"
#include "artwork_fixtures.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "player/player.h"
#include "quick_view.h"
#include "tagged_wav.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// Lines at 2, 5 and 9 s, each ending at the next or 6 s on, then a break
// of 5 s before 20 s; the library spreads the words.
constexpr const char* kLrc =
    "[00:02.00]Morning light on the harbour\n"
    "[00:05.00]Every boat is coming home\n"
    "[00:09.00]Sing it slow\n"
    "[00:20.00]Over the water we go\n";
// Only the first two lines have a translation. The times match those of the lyrics, which is how
// the two are paired.
constexpr const char* kTranslation =
    "[00:02.00]港口上的晨光\n"
    "[00:05.00]每条船都在回家\n";
// The kana mark the text as Japanese, which decides the font family tested below.
constexpr const char* kJapanese =
    "[00:02.00]こんにちは 世界の うた\n"
    "[00:06.00]ありがとう\n";

// Runs the whole app with a fake source, so each test chooses the lyrics. A test first sets the
// answer, then opens the stage, which leaves the player paused, and then moves through the song
// with at(), which swaps the player's position for the held one. From then on, only a call to at()
// moves the words.
struct StageWindow : AppFixture {
  void SetUp() override { setUpWith(""); }
  void setUpWith(const std::string& settingsJson) {
    AppFixture::SetUp();
    // Written after the base SetUp, which provides the data folder, and before the App is made, so
    // that it starts with these settings.
    if (!settingsJson.empty()) write(data / "settings.json", settingsJson);
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    src = std::make_shared<vozo::testing::FakeSource>("fake", std::set<std::string>{"lyrics", "comments"});
    app->sources()->add(src);
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    // A resize takes effect only once the window system has answered, and the layout follows later
    // still, so both sizes are awaited.
    ASSERT_TRUE(until([&] { return win->width() == 1180 && win->contentItem()->height() == 780; }));
    cover = (root / "cover.png").string();
    // A plain cover makes the stage's tint predictable. Red leads green by 140 here, which
    // reddish() counts on.
    plain(600, 600, QColor(200, 60, 90)).save(QString::fromStdString(cover));
  }
  void TearDown() override {
    // A call still held by a test must be let go before the app is torn down, or it would stay
    // blocked.
    src->releaseAll();
    AppFixture::TearDown();
  }

  music::Track track(const std::string& id) const {
    music::Track t;
    t.ID = id;
    // Must equal the fake source's name, so that the lyrics and comments are asked from it.
    t.Source = "fake";
    t.Name = "Harbour Song";
    music::Artist a;
    a.Name = "Ada Lane";
    t.Artists = {a};
    t.Album.ImageURL = QUrl::fromLocalFile(QString::fromStdString(cover)).toString().toStdString();
    t.Duration = 60000;
    return t;
  }
  void answer(const std::string& lrc, const std::string& trans = "") {
    music::Lyrics l;
    l.LRC = lrc;
    l.Translation = trans;
    src->lyrics(l);
  }
  // Plays the track paused on the stage.
  void openStage(const std::string& id) {
    // The track must really play before it is toggled; an earlier toggle could start it instead of
    // pausing it.
    app->pl()->PlayTrack({track(id)}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id && app->ps()->playing(); }));
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
    // The pane is chosen before the view opens, so the stage is the first one shown. The wait
    // below also covers the opening slide, which ends at t() = 1.
    NpViews::of(*app)->choosePane(2);
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && find("stage") != nullptr; }));
  }
  StageClock* clock() { return item<StageClock>(win->contentItem(), "stageClock"); }
  // Holds the stage's position at p.
  void at(nanoseconds p) {
    // The clock exists only while the stage shows lyrics, so it may still be on its way.
    ASSERT_TRUE(until([&] { return clock() != nullptr; }));
    pos = p;
    // Reads the member on each call, so a later at() only has to change pos. The clock sleeps
    // between words, and schedule() makes it look at the new position at once. The short wait lets
    // the items follow.
    clock()->playerPosition = [this] { return pos; };
    clock()->schedule();
    QTest::qWait(80);
  }
  // Changes the settings directly and announces it through changed(), which is what makes the open
  // stage rebuild its lines.
  void style(const std::string& key, bool sparks) {
    app->editSettings().stageStyle = key;
    app->editSettings().stageSparks = sparks;
    app->changed();
    QTest::qWait(30);
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  void shot(const std::string& name) {
    // Parks the pointer at a fixed place and waits for hover effects and fades, so that pictures
    // from different runs are alike.
    QTest::mouseMove(win, QPoint(600, 400));
    QTest::qWait(400);
    testing::shoot(win, "stage", name);
  }
  // Pixels in the item's box grown by `grow`, where red leads green by 40.
  int reddish(QQuickItem* it, int grow) {
    const QImage img = win->grabWindow();
    const QRectF box = it->mapRectToScene(QRectF(0, 0, it->width(), it->height())).adjusted(-grow, -grow, grow, grow);
    int n = 0;
    // The grown box may leave the window; both ends are held to the picture so that no pixel
    // outside it is read.
    for (int y = std::max(0, int(box.top())); y < std::min(img.height(), int(box.bottom())); ++y)
      for (int x = std::max(0, int(box.left())); x < std::min(img.width(), int(box.right())); ++x) {
        const QColor c = img.pixelColor(x, y);
        // The lower bound on red keeps dark pixels out, where a small tint is hard to tell from
        // the background.
        if (c.red() - c.green() > 40 && c.red() > 120) ++n;
      }
    return n;
  }

  std::shared_ptr<vozo::testing::FakeSource> src;
  std::string cover;
  // The position that the clock reads once at() has been called.
  nanoseconds pos{0};
};

TEST_F(StageWindow, TheSkeletonThenTheLinesInEachStyle) {
  // The answer is taken when the held call is made.
  answer(kLrc);
  // Held before the track starts, otherwise the lyrics could arrive before the skeleton is seen.
  src->hold();
  openStage("a");
  ASSERT_TRUE(until([&] { return find("stageLoading") != nullptr; }));
  EXPECT_NE(find("stage-style"), nullptr);
  shot("skeleton");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));

  // Flow, mid-line, sparks on.
  style("", true);
  // Inside the first line, which runs from 2 to 5 s.
  at(3200ms);
  ASSERT_TRUE(until([&] { return find("flowLine0") != nullptr; }));
  QQuickItem* line = find("flowLine0");
  EXPECT_NE(item<StageSparks>(line, "sparks"), nullptr);
  EXPECT_NE(find("next"), nullptr);
  EXPECT_TRUE(find("next")->isVisible());
  shot("flow-sparks");

  // The glow: the sung word is ringed in the cover's light tint; a word
  // long done is not.
  QQuickItem* sungWord = nullptr;
  // The library spreads the word times, so the test searches the line's five words for the glowing
  // one and doesn't fix its index.
  for (int i = 0; i < 5 && !sungWord; ++i) {
    QQuickItem* w = item(line, ("word" + std::to_string(i)).c_str());
    if (w && item(w, "glow") && item(w, "glow")->opacity() > 0.5) sungWord = w;
  }
  ASSERT_NE(sungWord, nullptr);
  // The first grab may come before the glow is drawn, so it is repeated until enough pixels show.
  ASSERT_TRUE(until([&] { return reddish(sungWord, 8) > 20; })) << reddish(sungWord, 8);
  const int lit = reddish(sungWord, 8);
  // Still the first line, but its first word is long over. The count is compared with the lit
  // word's and not with 0, because the background carries some of the cover's tint too.
  at(4900ms);
  QQuickItem* done = item(find("flowLine0"), "word0");
  ASSERT_NE(done, nullptr);
  EXPECT_LT(reddish(done, 8), lit / 2);

  // A new line with the old one fading.
  at(5150ms);
  ASSERT_TRUE(until([&] { return find("flowLine0") && find("flowLine1"); }));
  EXPECT_LT(find("flowLine0")->opacity(), 1);
  shot("flow-new-line");
  // 500 ms in, past the fade: the old line's item must be gone, not just invisible.
  at(5500ms);
  ASSERT_TRUE(until([&] { return find("flowLine0") == nullptr; }));

  // Steps and Tilt mid-line.
  style("partita", true);
  at(3200ms);
  ASSERT_TRUE(until([&] { return find("partitaLine0") != nullptr; }));
  EXPECT_NE(find("row0"), nullptr);
  shot("steps-sparks");
  // No new at() is needed. The position is still 3.2 s, and the style alone swaps the line's item.
  style("tilt", true);
  ASSERT_TRUE(until([&] { return find("tiltLine0") != nullptr; }));
  EXPECT_NE(find("part0"), nullptr);
  shot("tilt-sparks");

  // The interlude: the third line ends at 15 s, the next starts at 20 s;
  // the break shows from 16 s.
  style("", false);
  // 0.9 s after the third line's end, so its words still stand.
  at(15900ms);
  ASSERT_TRUE(until([&] { return find("flowLine2") != nullptr; }));
  at(17000ms);
  ASSERT_TRUE(until([&] { return find("interlude") != nullptr; }));
  // 2 s into the 5 s break each dot has 1.67 s to fill, so the first is full at 0.9 and the third
  // still waits at 0.2.
  EXPECT_GT(find("dot0")->property("color").value<QColor>().alphaF(), find("dot2")->property("color").value<QColor>().alphaF());
  shot("interlude");
  // After the last line: its words, no next line.
  at(30000ms);
  ASSERT_TRUE(until([&] { return find("flowLine3") != nullptr; }));
  EXPECT_FALSE(find("next")->isVisible());
}

TEST_F(StageWindow, TheTranslationAndTheNextLine) {
  answer(kLrc, kTranslation);
  openStage("b");
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
  style("", false);
  at(2600ms);
  ASSERT_TRUE(until([&] { return find("translation") && find("translation")->isVisible(); }));
  EXPECT_EQ(find("translation")->property("text").toString(), QString::fromUtf8("港口上的晨光"));
  // The next line appears in its own language, although a translation of it exists.
  EXPECT_EQ(find("next")->property("text").toString(), QString("Every boat is coming home"));
  shot("translation");
}

TEST_F(StageWindow, AJapaneseLine) {
  answer(kJapanese);
  openStage("c");
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
  at(3000ms);
  ASSERT_TRUE(until([&] { return find("flowLine0") != nullptr; }));
  // The characters shared with Chinese look different in the two languages, so the Japanese family
  // must be named and not left to fallback.
  EXPECT_EQ(find("word0")->property("family").toString(), QString("Noto Sans CJK JP"));
  shot("japanese");
}

TEST_F(StageWindow, NoLyrics) {
  // An empty answer is a finished one: the stage must say that there are no lyrics and not keep
  // its skeleton.
  answer("");
  openStage("d");
  ASSERT_TRUE(until([&] { return find("stageNoLyrics") != nullptr; }));
  shot("no-lyrics");
}

TEST_F(StageWindow, ThePillReadsTheStyleAndItsMenuChooses) {
  answer(kLrc);
  openStage("e");
  // Set after opening, so the pill has to follow a change made elsewhere. The label shows the
  // style's name, "Steps", while the settings hold its key, "partita".
  style("partita", false);
  QQuickItem* pill = find("stage-style");
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(item(pill, "styleLabel")->property("text").toString(), QString("Steps"));
  QTest::mouseClick(win, Qt::LeftButton, {}, pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
  QObject* tilt = nullptr;
  // The entries are looked up from the window, as a popup's items don't sit under the page's
  // content.
  ASSERT_TRUE(until([&] { return (tilt = win->findChild<QObject*>("style-tilt")) != nullptr; }));
  QObject* steps = win->findChild<QObject*>("style-partita");
  ASSERT_NE(steps, nullptr);
  EXPECT_TRUE(steps->property("checked").toBool());
  EXPECT_FALSE(tilt->property("checked").toBool());
  shot("pill-menu");
  // Raises the entry's signal directly, so the outcome doesn't depend on where the menu opened.
  // StageNewUser below covers the real click.
  QMetaObject::invokeMethod(tilt, "triggered");
  ASSERT_TRUE(until([&] { return app->settings().stageStyle == "tilt"; }));
  EXPECT_EQ(item(pill, "styleLabel")->property("text").toString(), QString("Tilt"));
}

TEST_F(StageWindow, InChinese) {
  // SetUp has already started an English app. It is taken down and started anew because the
  // language is read from the settings file at the start; the framework's own TearDown then ends
  // the second app.
  TearDown();
  setUpWith(R"({"language":"zh-CN","appearance":"light"})");
  answer(kLrc, kTranslation);
  openStage("f");
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
  style("", true);
  at(3200ms);
  ASSERT_TRUE(until([&] { return find("flowLine0") != nullptr; }));
  QQuickItem* pill = find("stage-style");
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(item(pill, "styleLabel")->property("text").toString(), QString::fromUtf8("流动"));
  shot("zh-light");
}

TEST_F(StageWindow, LightAndDark) {
  answer(kLrc);
  for (const char* look : {"light", "dark"}) {
    app->editSettings().appearance = look;
    app->changed();
    // The stage is opened once. The dark pass changes the look under an open stage, so it also
    // tests that the colours follow live.
    if (std::string(look) == "light") {
      openStage("g");
      ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
    }
    style("partita", true);
    at(5600ms);
    ASSERT_TRUE(until([&] { return find("partitaLine1") != nullptr; }));
    shot(std::string("steps-") + look);
  }
}

TEST_F(StageWindow, TiltShrinksALongLineToTheWindow) {
  answer(
      "[00:02.00]Over the harbour and the hills and every boat that carries us home again tonight\n"
      "[00:09.00]Sing it slow\n");
  openStage("t");
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
  style("tilt", false);
  // Moves to p and returns the letter size of the line's first part; box, when given, receives the
  // part's place in the scene. A lambda that returns a value can't use ASSERT, so a missing part
  // is reported by EXPECT and gives 0.
  const auto glyphAt = [&](nanoseconds p, const char* line, QRectF* box) {
    at(p);
    QQuickItem* part = nullptr;
    EXPECT_TRUE(until([&] { return find(line) && (part = item(find(line), "part0")) != nullptr; }));
    if (!part) return 0.0;
    if (box) {
      // Parts move into place as they are revealed, so the box is measured once that has settled.
      QTest::qWait(300);
      *box = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
    }
    return part->property("glyph").toDouble();
  };
  QRectF box;
  const double longGlyph = glyphAt(6500ms, "tiltLine0", &box);
  shot("tilt-long");
  // The short line needs no shrinking in the same window, so its size serves as the full size to
  // compare with.
  const double shortGlyph = glyphAt(9500ms, "tiltLine1", nullptr);
  EXPECT_LT(longGlyph, shortGlyph) << "the long line shrinks";
  // The small margin allows for rounding when the long line sits exactly on the floor of one half.
  EXPECT_GE(longGlyph, shortGlyph / 2 - 1e-9) << "never below half";
  EXPECT_GE(box.left(), 0);
  EXPECT_LE(box.right(), win->width());
}

TEST_F(StageWindow, TheQuietCardOverTheStage) {
  // Twenty quiet seconds before the only line: the top comment shows over
  // the stage, which hides its words beneath.
  answer("[00:20.00]Over the water we go\n");
  // Switched on before the stage opens, because the comments are fetched for the track as it
  // starts.
  app->editSettings().hotComments = true;
  app->changed();
  music::Comment c;
  c.ID = "c1";
  c.Author = "Mira";
  c.Text = "The harbour at dawn, every single time";
  c.Likes = 42;
  src->comments(music::CommentPage{{c}, 1, false});
  openStage("q");
  // The card can appear only with a comment in hand, so the list is awaited before the seek.
  ASSERT_TRUE(until([&] { return !NpViews::of(*app)->comments.list.empty(); }));
  ASSERT_TRUE(until([&] { return find("sung") != nullptr; }));
  // Uses the real player and not at(), because the card follows the player's position and not the
  // stage's clock. 6 s lies well inside the 20 s without words.
  app->pl()->Seek(6s);
  QQuickItem* layer = nullptr;
  ASSERT_TRUE(until([&] { return (layer = find("quiet-stage")) != nullptr && layer->isVisible(); }));
  // The clock is told to hide too, so the words under the card cost no frames.
  ASSERT_TRUE(until([&] { return clock() && clock()->hidden(); }));
  shot("quiet-card");
}

// The stage as a new user meets it: the whole program with a fresh home
// over a local song and its LRC, driven by clicks only.
struct StageNewUser : AppFixture {
  void TearDown() override {
    // Language and dark mode belong to the whole process. Left as the last pass set them, they
    // would leak into the tests that follow.
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }
  void click(QQuickItem* it) {
    const QPoint c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    // The move comes first so that the control is hovered when pressed, as with a real pointer.
    QTest::mouseMove(win, c);
    QTest::mouseClick(win, Qt::LeftButton, {}, c);
  }
  QQuickItem* shown(const char* name) {
    QQuickItem* found = nullptr;
    // Looked up anew on each try, since an item may be created or replaced while the wait runs.
    until([&] { return (found = item(win->contentItem(), name)) != nullptr && found->isVisible(); });
    return found;
  }
  // Picks an entry of the pill's menu, once the menu is fully open.
  void pick(const char* entry) {
    click(shown("stage-style"));
    QObject* menu = nullptr;
    ASSERT_TRUE(until([&] {
      menu = win->findChild<QObject*>("stageStyleMenu");
      // True only after the opening animation. A click before that could miss an entry that is
      // still moving.
      return menu && menu->property("opened").toBool();
    }));
    auto* it = qobject_cast<QQuickItem*>(win->findChild<QObject*>(entry));
    ASSERT_NE(it, nullptr);
    click(it);
    // Waits for the menu to disappear, otherwise the next click could land on the closing popup
    // and not on the page.
    ASSERT_TRUE(until([&] { return !menu->property("visible").toBool(); }));
  }
  void shot(const std::string& name) {
    QTest::mouseMove(win, QPoint(600, 400));
    QTest::qWait(500);
    testing::shoot(win, "stage", name);
  }
  QQuickWindow* win = nullptr;
};

TEST_F(StageNewUser, PlaysALocalSongOnTheStageInEachStyle) {
  const fs::path music = root / "Music";
  // Long enough that no pass reaches its end on a slow machine: a song that
  // ended would start again at the pause below.
  write(music / "Harbour.wav", taggedWav("Harbour", "Ada Lane", "Boats", "1", 300));
  write(music / "Harbour.lrc", std::string(kLrc) + "[00:24.00]And the morning comes again\n");
  // Each pass is a new start of the program with its own settings file, so what the earlier pass
  // chose is gone.
  for (const char* look : {"light", "dark", "zh"}) {
    SCOPED_TRACE(look);
    if (app) {
      win = nullptr;
      // The old app is destroyed before the file is written, so it can't save over the new
      // settings. Its window goes with it, hence win is cleared first.
      app.reset();
    }
    const std::string lang = std::string(look) == "zh" ? "zh-CN" : "en";
    const std::string appearance = std::string(look) == "dark" ? "dark" : "light";
    write(data / "settings.json", R"({"language":")" + lang + R"(","appearance":")" + appearance + R"("})");
    app = std::make_unique<App>(options());
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    // The scan must finish first: the search below reads the library that it fills.
    ASSERT_TRUE(scanLocal(music, 1));
    auto found = app->sources()->local()->Search("harbour", "tracks", 0);
    ASSERT_TRUE(found && !found->Tracks.empty());
    app->pl()->PlayQueue({found->Tracks[0]}, 0);
    ASSERT_TRUE(until([&] { return app->ps()->playing(); }));

    // The bar slides in with the first song: click once it has come to rest.
    ASSERT_TRUE(until([&] {
      // A click on the moving bar may miss, so it is repeated. The inner wait of 1 s gives a good
      // click time to work, as a second one could close the view again.
      click(shown("info"));
      return QTest::qWaitFor([&] { return app->nowPlaying()->isOpen(); }, 1000);
    }));
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
    click(shown("tab2"));
    ASSERT_TRUE(until([&] { return item(win->contentItem(), "sung") != nullptr; }));
    app->pl()->Seek(std::chrono::milliseconds(3200));
    ASSERT_TRUE(until([&] { return item(win->contentItem(), "flowLine0") != nullptr; }));

    pick("style-sparks");
    // True in each pass, because the entry is a toggle and every pass starts with sparks off.
    EXPECT_TRUE(app->settings().stageSparks);
    pick("style-partita");
    EXPECT_EQ(app->settings().stageStyle, "partita");
    // Inside the second line, from 5 to 9 s. The song plays on, so the steps up to the pause have
    // 3.4 s before the line changes.
    app->pl()->Seek(std::chrono::milliseconds(5600));
    ASSERT_TRUE(until([&] { return item(win->contentItem(), "partitaLine1") != nullptr; }));
    pick("style-tilt");
    EXPECT_EQ(app->settings().stageStyle, "tilt");
    ASSERT_TRUE(until([&] { return item(win->contentItem(), "tiltLine1") != nullptr; }));
    // A toggle while the seek above still reopens the song would ask it to
    // play, not pause.
    ASSERT_TRUE(until([&] { return app->pl()->Ready() && app->pl()->Playing(); }));
    // Paused so that the picture shows a still line, and so that the switch to Flow below still
    // finds the second line.
    app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }))
        << "player " << app->pl()->Playing() << " ready " << app->pl()->Ready() << " at "
        << std::chrono::duration<double>(app->pl()->Position()).count();
    shot(std::string("new-user-tilt-") + look);
    pick("style-flow");
    // Flow is the default and is stored as an empty key.
    EXPECT_EQ(app->settings().stageStyle, "");
    ASSERT_TRUE(until([&] { return item(win->contentItem(), "flowLine1") != nullptr; }));
    shot(std::string("new-user-flow-") + look);
  }
}

// The pill's state over the settings alone.
struct StagePill : AppFixture {};

TEST_F(StagePill, ItReadsTheSettingAndWritesOnlyAChange) {
  start();
  StageStyleMenu menu;
  int saves = 0;
  // Declared after saves, so it is cut before the counter goes out of scope; the app outlives both
  // and may still signal while it shuts down.
  const ScopedConnection counted(QObject::connect(app.get(), &App::settingsChanged, [&] { ++saves; }));
  struct row {
    const char* key;
    const char* label;
    int checked;  // the checked row, -1 for none
  };
  // An unknown key, as from a hand-edited file, is shown as Flow, but no row is checked, since the
  // stored value matches none.
  for (const row& r : {row{"partita", "Steps", 1}, row{"", "Flow", 0}, row{"tilt", "Tilt", 2}, row{"gone", "Flow", -1}}) {
    // Edits without changed(), so nothing is announced and the counter stays 0 for the check
    // below.
    app->editSettings().stageStyle = r.key;
    EXPECT_EQ(menu.label(), QString(r.label)) << r.key;
    const QVariantList items = menu.items();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i].toMap().value("checked").toBool(), i == r.checked) << r.key << i;
  }
  app->editSettings().stageStyle = "partita";
  const fs::path file = data / "settings.json";
  // The file may not exist yet, so a missing one counts as empty and must still be missing after
  // the choice.
  const std::string before = fs::exists(file) ? read(file) : "";
  menu.choose("partita");
  EXPECT_EQ(saves, 0) << "the current style writes nothing";
  EXPECT_EQ(fs::exists(file) ? read(file) : "", before);
  menu.choose("tilt");
  EXPECT_EQ(saves, 1);
  EXPECT_NE(read(data / "settings.json").find("\"stageStyle\": \"tilt\""), std::string::npos);
  menu.choose("");
  EXPECT_EQ(read(data / "settings.json").find("stageStyle"), std::string::npos) << "Flow is left out";
  EXPECT_FALSE(menu.sparks());
  menu.toggleSparks();
  EXPECT_TRUE(menu.sparks());
  EXPECT_NE(read(data / "settings.json").find("\"stageSparks\": true"), std::string::npos);
  menu.toggleSparks();
  // Values equal to their defaults are left out of the file, so switching the sparks off removes
  // the key and doesn't store false.
  EXPECT_EQ(read(data / "settings.json").find("stageSparks"), std::string::npos);
  // One for tilt, one for Flow and two for the toggles; choosing the current style added none.
  EXPECT_EQ(saves, 4);
}

}  // namespace
}  // namespace vozo::app::testing

namespace vozo::app::testing {
namespace {

TEST(StageSparksItem, AsksForFramesOnlyInTheBurstAndOnceAfter) {
  StageSparks s;
  // Pairs of elapsed time and total repaints so far. Nothing is drawn before 0. The step to 0.6
  // adds one more repaint to wipe the last sparks, and later steps add none, so a finished burst
  // costs no frames.
  const std::pair<double, int> steps[] = {{-0.5, 0}, {-0.1, 0}, {0, 1}, {0.3, 2}, {0.59, 3}, {0.6, 4}, {0.9, 4}, {5, 4}};
  for (auto [elapsed, repaints] : steps) {
    s.setElapsed(elapsed);
    EXPECT_EQ(s.repaints(), repaints) << elapsed;
  }
  // Seeking back replays it.
  s.setElapsed(0.1);
  EXPECT_EQ(s.repaints(), 5);
}

}  // namespace
}  // namespace vozo::app::testing
