/*
 * Plays one-minute songs in the real main window and checks that the lyrics pane keeps to the
 * playing position. A seek moves the player, the TimedIndex gives the line for that position, and
 * the TimedFollow and the "glide" value bring it to 30 percent of the list's height. Tests script
 * the source's answers before play(), then open the pane, wait for its rows and seek; settledOn()
 * waits until line and scroll agree. The other cases are a reader's own scroll, a list without
 * height, a comment card in the outro and a song without lyrics.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

#include "app/kit/motion_value.h"
#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "app/views/nowplaying/lyric_text.h"
#include "app/views/nowplaying/np_views.h"
#include "app/views/nowplaying/quiet.h"
#include "app/views/nowplaying/timed_follow.h"
#include "app/views/nowplaying/timed_index.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// Fourteen lines 2.5 s apart from 0.5 s, kana in the first, a translation
// on every other line; after the last an outro of about 20 s.
std::string lrc() {
  const char* texts[] = {"さくらの花が咲いた", "Walking down the open road",  "風に揺れて 君を待つ",
                         "Every light is burning low", "夜明けまで歌おう",  "Hold on to the morning sun",
                         "遠い空の向こうへ",          "We were dancing in the rain", "ひとりじゃないから",
                         "Carry me across the sea",   "明日へ続く道",        "All the stars are falling down",
                         "忘れないで",                "Sing it one more time"};
  std::string out;
  for (int i = 0; i < 14; ++i) {
    const int ms = 500 + i * 2500;
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
    out += std::string(tag) + texts[i] + "\n";
  }
  return out;
}

std::string translation() {
  std::string out;
  // Steps over the odd lines and uses the same time tags as lrc(), so that the two can be matched:
  // row 6 has a translation and row 5 has none.
  for (int i = 0; i < 14; i += 2) {
    const int ms = 500 + i * 2500;
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
    out += std::string(tag) + "樱花开了，第" + std::to_string(i + 1) + "行的翻译\n";
  }
  return out;
}

// The main window at 1180 × 780 showing the lyrics pane, over a player that
// plays every song as a minute of tone and a source "fake" with lyrics and
// comments.
struct LyricsWindow : AppFixture {
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    src = std::make_shared<vozo::testing::FakeSource>("fake", std::set<std::string>{"lyrics", "comments"});
    app->sources()->add(src);
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(until([&] { return win->width() == 1180 && win->contentItem()->height() == 780; }));
  }
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }

  music::Track track(const std::string& id) const {
    music::Track t;
    t.ID = id;
    t.Source = "fake";
    t.Name = "Harbour Song";
    music::Artist a;
    a.Name = "Ada Lane";
    t.Artists = {a};
    // In milliseconds, to match the minute of tone the player makes.
    t.Duration = 60000;
    return t;
  }
  void play(const std::string& id) {
    app->pl()->PlayTrack({track(id)}, 0);
    // The player state may lag behind the player, so the helper returns only once the state names
    // this song.
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
  }
  void open() {
    app->nowPlaying()->setOpen(true);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1 && find("lyricsContent") != nullptr; }));
  }
  void seek(std::chrono::nanoseconds to) {
    app->pl()->Seek(to);
    // A playing song moves on after the seek, so less than a second past the target is accepted.
    ASSERT_TRUE(until([&] { return app->pl()->Position() >= to && app->pl()->Position() < to + 1s; }));
  }
  void pause() {
    // TogglePlay would start a stopped song, so it is called only while one plays; a second
    // pause() then changes nothing.
    if (app->pl()->Playing()) app->pl()->TogglePlay();
    ASSERT_TRUE(until([&] { return !app->ps()->playing(); }));
  }

  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* flick() { return find("lyrics"); }
  TimedIndex* index() { return flick() ? item<TimedIndex>(flick(), "timedIndex") : nullptr; }
  TimedFollow* follow() { return flick() ? item<TimedFollow>(flick(), "timedFollow") : nullptr; }
  QQuickItem* row(int i) { return find(("lyricRow" + std::to_string(i)).c_str()); }
  // The row's laid-out top in the list's visible box, its scale aside.
  double rowTop(int i) {
    // Goes through the parent because mapping from the row itself would apply the row's scale,
    // about 0.94 for a line that is not current.
    QQuickItem* r = row(i);
    return r->parentItem()->mapToItem(flick(), QPointF(0, r->y())).y();
  }
  bool atRest() {
    auto* f = flick();
    auto* glide = f ? f->findChild<kit::MotionValue*>("glide", Qt::FindDirectChildrenOnly) : nullptr;
    return glide && glide->atRest();
  }
  // Waits for line i to be current and the list to come to rest.
  bool settledOn(int i) {
    // A scroll that waits can leave the glide at rest too, so rest alone could pass before the
    // list has moved.
    const bool ok = until([&] { return index() && index()->index() == i && atRest() && !follow()->waiting(); });
    if (!ok) {
      // On a failure the state is printed; -9 means there was no index to read.
      ADD_FAILURE() << "index " << (index() ? index()->index() : -9) << " at rest " << atRest() << " waiting "
                    << (follow() ? follow()->waiting() : false) << " position " << app->pl()->Position().count();
      if (auto* glide = flick() ? flick()->findChild<kit::MotionValue*>("glide", Qt::FindDirectChildrenOnly) : nullptr)
        ADD_FAILURE() << "glide " << glide->value().toDouble() << " to " << glide->target().toDouble() << " y "
                      << flick()->property("contentY").toDouble() << " window " << (glide->window() != nullptr);
    }
    QTest::qWait(120);
    return ok;
  }
  void shoot(const std::string& name) {
    // The pointer away from the lines, as a reader's would be.
    QTest::mouseMove(win, QPoint(600, 20));
    QTest::qWait(500);
    testing::shoot(win, "lyrics", name);
  }
  void lyricsAnswer(const std::string& text, const std::string& trans = "") {
    music::Lyrics l;
    l.LRC = text;
    l.Translation = trans;
    src->lyrics(l);
  }

  std::shared_ptr<vozo::testing::FakeSource> src;
};

TEST_F(LyricsWindow, TheSkeletonThenTheCurrentLineAtThirtyPercent) {
  lyricsAnswer(lrc(), translation());
  src->hold();
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return find("lyricsLoading") != nullptr; }));
  EXPECT_EQ(flick(), nullptr);
  shoot("skeleton");

  src->releaseAll();
  // Row 13 is the last of the 14 lines, so the wait covers the whole list and not just its first
  // rows.
  ASSERT_TRUE(until([&] { return flick() != nullptr && row(13) != nullptr; }));
  pause();
  seek(15s);  // line 5 started at 13 s
  EXPECT_EQ(index()->index(), 5) << "a seek moves the line at once";
  ASSERT_TRUE(settledOn(5));
  pause();
  ASSERT_TRUE(settledOn(5));
  const double h = flick()->height();
  EXPECT_NEAR(rowTop(5), 0.3 * h, 2);
  EXPECT_EQ(row(5)->scale(), 1);
  EXPECT_NEAR(row(4)->scale(), 0.94, 0.005);
  // Kana anywhere sets every line in the Japanese face, translations too.
  for (int i : {0, 1, 5}) {
    EXPECT_EQ(item<LyricText>(row(i), "lineText")->family(), "Noto Sans CJK JP") << i;
  }
  EXPECT_TRUE(item(row(6), "translation")->isVisible());
  EXPECT_FALSE(item(row(5), "translation")->isVisible());
  shoot("ja");

  // Only the current line fills its words, and while playing its clock ticks.
  // Paused in the middle of the line: some words lit, some partly, the rest dim.
  seek(13s + 700ms);
  pause();
  ASSERT_TRUE(settledOn(5));
  auto* sung = item<LyricText>(row(5), "lineText");
  EXPECT_TRUE(sung->fill());
  EXPECT_FALSE(item<LyricText>(row(4), "lineText")->fill());
  const std::vector<int> steps = sung->steps();
  ASSERT_FALSE(steps.empty());
  // Both ends of the range occur, so 0.7 s into the 2.5 s line the fill stands between the first
  // word and the last.
  EXPECT_EQ(steps.front(), 20);
  EXPECT_EQ(steps.back(), 0);
  const int ticks = sung->ticks();
  QTest::qWait(300);
  EXPECT_EQ(sung->ticks(), ticks) << "paused: no word timer";
  shoot("mid-word");
}

TEST_F(LyricsWindow, AUserScrollHoldsUntilTheNextLineAndAClickSeeks) {
  lyricsAnswer(lrc(), translation());
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return flick() != nullptr && row(13) != nullptr; }));
  pause();
  seek(20500ms);  // line 8
  ASSERT_TRUE(settledOn(8));
  const double rest = flick()->property("contentY").toDouble();
  // Were the list at 0 already, the scroll to the top below would be no move and prove nothing.
  ASSERT_GT(rest, 100);

  // The user scrolls back to the top: the list stays there.
  flick()->setProperty("contentY", 0.0);
  // The song is paused, so no new line starts; the wait gives an unwanted glide back time to show.
  QTest::qWait(400);
  EXPECT_EQ(flick()->property("contentY").toDouble(), 0);
  EXPECT_EQ(NpViews::of(*app)->lyricScroll, 0);

  // The next line glides it back.
  seek(23s);
  ASSERT_TRUE(settledOn(9));
  EXPECT_NEAR(rowTop(9), 0.3 * flick()->height(), 2);

  // A click on a line seeks to its start, and the line becomes current at once.
  QQuickItem* target = row(10);
  const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(win, Qt::LeftButton, {}, middle.toPoint());
  ASSERT_TRUE(until([&] { return index()->index() == 10; }));
  EXPECT_GE(app->pl()->Position(), 25500ms);
  EXPECT_LT(app->pl()->Position(), 26500ms);
}

TEST_F(LyricsWindow, APaneShownAfterBeingNoHeightScrolls) {
  lyricsAnswer(lrc());
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return flick() != nullptr && row(13) != nullptr; }));
  pause();
  QQuickItem* area = flick();
  const double h = area->height();
  area->setHeight(0);
  seek(28s);  // line 11
  ASSERT_TRUE(until([&] { return index()->index() == 11; }));
  EXPECT_TRUE(until([&] { return follow()->waiting(); })) << "no height: the scroll waits";
  area->setHeight(h);
  ASSERT_TRUE(settledOn(11));
  EXPECT_NEAR(rowTop(11), 0.3 * flick()->height(), 2);
}

TEST_F(LyricsWindow, TheTopCommentCardSitsOverTheDimmedList) {
  lyricsAnswer(lrc(), translation());
  music::Comment c;
  c.Author = "Mika Tanaka";
  c.Text = "The quiet part after the last chorus gets me every time. Turn it up.";
  c.Likes = 12840;
  // No id: the card must still spring in.
  src->comments(music::CommentPage{{c}, 1, false});
  app->editSettings().hotComments = true;
  // The setting is changed in place, so the signal is sent by hand for those that listen to it.
  Q_EMIT app->settingsChanged();
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return !NpViews::of(*app)->comments.list.empty(); }));
  ASSERT_TRUE(until([&] { return flick() != nullptr && row(13) != nullptr; }));
  // With both answers in, the card is hidden because of the position and not for want of a
  // comment.
  EXPECT_FALSE(find("quiet")->isVisible());

  // The last line starts at 33 s. The song is not paused here, so 44 s leaves 16 s before the end
  // for the card to spring in and be pictured.
  seek(44s);  // the outro: 38.5 s to the end
  QQuickItem* card = find("quiet");
  ASSERT_TRUE(until([&] { return card->isVisible() && !flick()->isVisible(); }));
  QQuickItem* face = item(card, "cardFace");
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(until([&] { return face->opacity() > 0.95; }));
  // 0.18 of the window's 780 is 140.4, measured from the top of the pane's content and met within
  // a pixel.
  EXPECT_NEAR(card->mapToScene(QPointF(0, 0)).y() - find("paneContent")->mapToScene(QPointF(0, 0)).y(), 780 * 0.18, 1);
  auto* text = item(card, "commentText");
  EXPECT_EQ(text->property("text").toString().toStdString(), c.Text);
  shoot("quiet-card");

  QTest::mouseClick(win, Qt::LeftButton, {}, card->mapToScene(QPointF(40, 20)).toPoint());
  EXPECT_TRUE(until([&] { return app->nowPlaying()->pane() == 3; }));
}

TEST_F(LyricsWindow, ATrackWithoutLyricsSaysSo) {
  lyricsAnswer("");
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return find("noLyrics") != nullptr; }));
  // No list is built for an empty text, so index() and follow() would return null here too.
  EXPECT_EQ(flick(), nullptr);
  shoot("no-lyrics");
}

}  // namespace
}  // namespace vozo::app::testing
