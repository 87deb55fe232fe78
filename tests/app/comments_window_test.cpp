// The comments pane, the sign-in dialog and the sources menu in the real
// window at 1180 × 780 over a scripted source.
#include <gtest/gtest.h>

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/core/accounts.h"
#include "app/core/comments.h"
#include "app/core/now_playing.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

// Drives the comments pane and the sign-in dialog in the app's own window with real clicks and
// keys. A test queues answers on the one fake source, plays a track, opens the pane, then looks
// items up by object name and checks them together with the comment state behind them. The answers
// have to be queued before the track plays, since the pane starts asking by itself. Loading,
// layout and animation go on in the background, so most steps wait for a condition first. Holding
// the source freezes a passing state long enough to inspect it or take a picture.
music::CommentPage pageOf(int from, int n, bool more, int64_t total = 500) {
  music::CommentPage p;
  for (int i = from; i < from + n; ++i) {
    music::Comment c;
    c.ID = "c" + std::to_string(i);
    c.Author = "Listener " + std::to_string(i);
    // Long texts have to wrap, and the others carry tags, so the pictures show how both are drawn.
    c.Text = i % 3 == 0 ? "A longer comment about the harbour, the bridge and the song that plays over both of them."
                        : "Lovely song <b>" + std::to_string(i) + "</b>";
    // Every fourth comment has a time of 0; the rest go back one hour per index from a fixed
    // moment in milliseconds.
    c.Time = i % 4 == 0 ? 0 : 1700000000000 - i * 3600000LL;
    // Likes run from 0 to 4 and start over, so c0 and c5 have none, while c1 and c8 are among
    // those already liked.
    c.Likes = i % 5;
    c.Liked = i % 7 == 1;
    p.Comments.push_back(c);
  }
  p.Total = total;
  p.More = more;
  return p;
}

// The source can sign in, so whether a like or a post goes ahead depends on the account. Tests
// that need a signed-in user set both accountAsked and account on the library.
struct CommentsWindow : AppFixture {
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    src = std::make_shared<FakeSource>(
        "fake", std::set<std::string>{"comments", "postComment", "likeComment", "signIn", "account", "signOut"});
    lib = app->sources()->add(src);
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    // The content follows the window's new size with a delay, and positions measured before that
    // would belong to the old layout.
    ASSERT_TRUE(until([&] { return win->width() == 1180 && win->contentItem()->height() == 780; }));
    cs = CommentState::of(*app);
  }
  void TearDown() override {
    src->releaseAll();
    // The language outlives the app, and one test switches it to Chinese.
    i18n::SetLanguage("en");
    AppFixture::TearDown();
  }
  void play(const std::string& id) {
    music::Track t;
    t.ID = id;
    t.Source = "fake";
    t.Name = "Harbour Song";
    t.Duration = 60000;
    app->pl()->PlayTrack({t}, 0);
    // Compares the id because on a second play() the previous track is still set for a moment, and
    // a mere null check would pass too early.
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
  }
  void open() {
    app->nowPlaying()->setOpen(true);
    // Waits for the opening to run to its end before the comments pane is chosen.
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
    NpViews::of(*app)->choosePane(3);
    ASSERT_TRUE(until([&] { return find("commentsContent") != nullptr; }, 5000)) << "pane " << NpViews::of(*app)->pane();
  }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // Within the comments pane: other views use some of its names.
  QQuickItem* pane(const char* name) {
    // The search starts from the parent of the content, so items beside the list, such as the
    // draft box, can be found too. Gives null while the pane isn't there.
    QQuickItem* p = find("commentsContent");
    return p ? item(p->parentItem(), name) : nullptr;
  }
  void shoot(const std::string& name) {
    // Moves the pointer to a fixed place near the top and lets transitions finish, so that hover
    // effects in the pane don't change the picture.
    QTest::mouseMove(win, QPoint(600, 20));
    QTest::qWait(450);
    // The qualifier is needed: this method hides the free function of the same name.
    testing::shoot(win, "comments", name);
  }
  int pagesAsked() {
    int n = 0;
    // Finding the prefix at position 0 means the call starts with it. Pages of all tracks are
    // counted, and a failed one counts too.
    for (const auto& c : src->calls()) n += c.rfind("Comments:", 0) == 0;
    return n;
  }

  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
  CommentState* cs = nullptr;
};

TEST_F(CommentsWindow, AShortListPagesUntilTheFootIsOutOfReach) {
  // More pages than the list should need, so stopping short of twelve shows that the paging ended
  // by itself and not because the script ran out.
  for (int p = 0; p < 12; ++p) src->comments(pageOf(p * 10, 10, true));
  src->hold();
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("commentsLoading") != nullptr; }));
  shoot("loading");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return pane("comments") != nullptr && !cs->loading() && pagesAsked() >= 2; }));
  // Lets the paging come to rest, so the count taken next stays valid until the list is scrolled.
  QTest::qWait(300);
  const int asked = pagesAsked();
  EXPECT_LT(asked, 12);
  QQuickItem* list = pane("comments");
  QQuickItem* foot = pane("foot");
  ASSERT_NE(foot, nullptr);
  // Measured from the top of the visible list. The foot has to lie more than 800 px below its
  // bottom edge, less one for rounding: with a list 500 px high, beyond 1299.
  const double footTop = foot->mapToItem(list, QPointF(0, 0)).y();
  EXPECT_GT(footTop, list->height() + 800 - 1) << "paging stops only once the foot is out of reach";
  shoot("list");
  // Scrolling down brings the foot near again: the next page comes.
  list->setProperty("contentY", listEnd(list));
  ASSERT_TRUE(until([&] { return pagesAsked() > asked; }));
}

TEST_F(CommentsWindow, AFailedLaterPageShowsTheChipAndNothingMoreUntilPressed) {
  // Three comments leave the foot in reach, so the second page, the one that fails, is asked for
  // without scrolling.
  src->comments(pageOf(0, 3, true));
  src->comments(Error::New("offline"));
  src->comments(pageOf(3, 2, false));
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return cs->foot() == 1; }));
  QQuickItem* chip = pane("retryChip");
  ASSERT_TRUE(until([&] { return chip && chip->isVisible(); }));
  // Time for an unwanted automatic retry to show up; the count must still be two.
  QTest::qWait(100);
  EXPECT_EQ(pagesAsked(), 2);
  shoot("chip");
  QTest::mouseClick(win, Qt::LeftButton, {}, chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return cs->foot() == 2; }));
  // The failed page added nothing, so the retry asks from the same offset, 3.
  EXPECT_EQ(src->calls().back(), "Comments:s1:3");
  ASSERT_TRUE(until([&] { return pane("allComments") && pane("allComments")->isVisible(); }));
}

TEST_F(CommentsWindow, ABlankDraftLeavesPostInertAndAPostLandsFirst) {
  src->comments(music::CommentPage{});
  music::Comment mine;
  mine.ID = "mine";
  mine.Author = "Me";
  mine.Text = "First!";
  src->postComment(mine);
  // Asked and with an account means signed in; otherwise the post could end in the sign-in dialog.
  lib->accountAsked = true;
  lib->account = music::Account{"u", "Me", "", ""};
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("commentsEmpty") != nullptr; }));
  shoot("empty");
  QQuickItem* post = pane("post");
  QQuickItem* draft = pane("draft");
  ASSERT_TRUE(post && draft);
  cs->setDraft("   ");
  QTest::qWait(50);
  EXPECT_FALSE(post->isEnabled());
  EXPECT_DOUBLE_EQ(post->opacity(), 0.5);
  // Return in the box is a second way to post that the disabled button doesn't cover, so it is
  // tried separately.
  draft->forceActiveFocus();
  QTest::keyClick(win, Qt::Key_Return);
  QTest::qWait(50);
  // A blank draft trims to nothing, so this is the entry such a post would have logged.
  EXPECT_EQ(src->count("PostComment:s1:"), 0);
  EXPECT_FALSE(cs->posting());
  cs->setDraft("First!");
  ASSERT_TRUE(until([&] { return post->isEnabled(); }));
  EXPECT_DOUBLE_EQ(post->opacity(), 1);
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return pane("comment-mine") != nullptr; }));
  EXPECT_EQ(cs->draft(), "");
  // The new comment also turns the empty state into a list with its closing line.
  ASSERT_TRUE(until([&] { return pane("allComments") && pane("allComments")->isVisible(); }));
}

TEST_F(CommentsWindow, TheFailedStateAndTheSignInDialogInBothThemesAndChinese) {
  src->comments(Error::New("offline"));
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("commentsFailed") != nullptr; }));
  shoot("failed");

  app->nowPlaying()->setOpen(false);
  ASSERT_TRUE(until([&] { return app->nowPlaying()->t() <= 0; }));
  Accounts* acc = Accounts::of(*app);
  src->signIn(Error::New("The code expired"));
  // Keeps the failure back, so the dialog can be taken through its waiting and code states first.
  // The code itself is supplied by hand below.
  src->hold();
  app->sources()->promptSignIn(lib);
  ASSERT_TRUE(until([&] { return find("signInDialog") != nullptr && find("qrArea") != nullptr; }));
  shoot("dialog-idle");
  acc->startSignIn();
  // Shows the waiting state at once instead of after the dialog's short delay.
  acc->dialog()->settle();
  shoot("dialog-waiting");
  acc->signInPrompted({"https://example.invalid/login?code=42", "Scan the code with the app"});
  ASSERT_TRUE(until([&] { return find("qrArea")->isVisible(); }));
  shoot("dialog-code");
  {
    // The code as drawn reads back to the payload.
    QQuickItem* box = find("qrBox");
    ASSERT_NE(box, nullptr);
    const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    const QImage shot = win->grabWindow().copy(r.toRect());
    const std::string file = (root / "qr.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(file)));
    QProcess zbar;
    // Needs the zbarimg program on the path. Its options leave just the payload in the output,
    // followed by the line break trimmed below.
    zbar.start("zbarimg", {"--raw", "-q", QString::fromStdString(file)});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString(),
              "https://example.invalid/login?code=42");
  }
  app->editSettings().appearance = "dark";
  // Writing to the settings alone isn't enough here; this call makes the app take the new theme.
  app->changed();
  QTest::qWait(200);
  shoot("dialog-code-dark");
  // The sign-in error kept back since the start arrives now and ends the waiting.
  src->releaseAll();
  ASSERT_TRUE(until([&] { return !acc->dialog()->waiting(); }));
  shoot("dialog-failed-dark");
  app->settingsWindow()->setLanguage("zh-CN");
  // Asking again puts the dialog back to its idle state, this time in Chinese.
  app->sources()->promptSignIn(lib);
  QTest::qWait(100);
  shoot("dialog-idle-zh");
}

TEST_F(CommentsWindow, TheDialogWaitsAQuarterSecondBeforeItSaysItIsWaiting) {
  std::vector<std::pair<std::chrono::nanoseconds, std::function<void()>>> later;
  // Delayed jobs are collected instead of run, so the test decides when the quarter second is
  // over. It must be in place before an attempt starts.
  app->setRunLater([&](std::chrono::nanoseconds d, std::function<void()> f) { later.emplace_back(d, std::move(f)); });
  Accounts* acc = Accounts::of(*app);
  src->signIn(Error::New("denied"));
  app->sources()->promptSignIn(lib);
  ASSERT_TRUE(until([&] { return find("signInDialog") != nullptr; }));
  acc->startSignIn();
  // The first attempt has to fail completely, so that its message is on show when the second one
  // begins.
  ASSERT_TRUE(until([&] { return !acc->dialog()->waiting(); }));
  src->hold();
  // Drops the jobs of the first attempt; otherwise the search below could find its quarter-second
  // job.
  later.clear();
  acc->startSignIn();
  // Until the delay is over the old message and the button stay, so a quick answer causes no
  // flicker.
  EXPECT_EQ(acc->dialog()->status().toStdString(), "denied");
  auto quarter = std::find_if(later.begin(), later.end(), [](const auto& l) { return l.first == 250ms; });
  ASSERT_NE(quarter, later.end());
  EXPECT_TRUE(find("signIn")->isVisible());
  quarter->second();
  EXPECT_TRUE(acc->dialog()->settled());
  EXPECT_EQ(acc->dialog()->status().toStdString(), i18n::T("Waiting for you to finish signing in…"));
  ASSERT_TRUE(until([&] { return !find("signIn")->isVisible(); }));
  // Escape only closes; the attempt runs on.
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !acc->dialog()->isOpen(); }));
  // The source is still held, so closing the dialog has not ended the attempt.
  EXPECT_TRUE(acc->dialog()->waiting());
}

TEST_F(CommentsWindow, ALikeTurnsAtOnceFailsBackAndTwoQuickPressesSendTwo) {
  music::CommentPage p;
  // Borrows authors and texts from the helper; ids and likes are set by hand so that the counts
  // below are known.
  p.Comments = pageOf(0, 2, false).Comments;
  p.Comments[0].ID = "a";
  p.Comments[0].Likes = 3;
  p.Comments[0].Liked = false;
  p.Comments[1].ID = "b";
  p.Comments[1].Likes = 0;
  p.Comments[1].Liked = false;
  p.Total = 2;
  src->comments(p);
  lib->accountAsked = true;
  lib->account = music::Account{"u", "Me", "", ""};
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("comment-a") && pane("comment-b"); }));
  QQuickItem* likeA = item(pane("comment-a"), "like");
  QQuickItem* likeB = item(pane("comment-b"), "like");
  ASSERT_TRUE(likeA && likeB);
  // Gives an empty string when the number is missing or hidden, which is how a comment with no
  // likes appears.
  const auto count = [](QQuickItem* like) {
    QQuickItem* c = item(like, "likeCount");
    return c && c->isVisible() ? c->property("text").toString().toStdString() : std::string();
  };
  const auto press = [&](QQuickItem* like) {
    QTest::mouseClick(win, Qt::LeftButton, {}, like->mapToScene(QPointF(like->width() / 2, like->height() / 2)).toPoint());
  };
  EXPECT_EQ(count(likeA), "3");
  EXPECT_EQ(count(likeB), "");

  // The first press fails late, after a second press turned the like back:
  // it rolls nothing back, and says so.
  src->edit("LikeComment", Error::New("nope"));
  src->edit("LikeComment", Error());
  src->edit("LikeComment", Error::New("nope"));
  src->hold();
  press(likeA);
  EXPECT_TRUE(likeA->property("liked").toBool());
  EXPECT_EQ(count(likeA), "4");
  // The first call must reach the source before the second press, so that the first scripted
  // failure belongs to it.
  ASSERT_TRUE(until([&] { return src->count("LikeComment:s1:a:1") == 1; }));
  press(likeA);
  EXPECT_FALSE(likeA->property("liked").toBool());
  EXPECT_EQ(count(likeA), "3");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return app->shell()->toastText() == QString::fromStdString(i18n::T("That didn't work. Try again later.")); }));
  EXPECT_EQ(src->count("LikeComment:s1:a:0"), 1);
  // A mistaken rollback could come just after the message, so the like is checked once more after
  // a pause.
  QTest::qWait(50);
  EXPECT_FALSE(likeA->property("liked").toBool());
  EXPECT_EQ(count(likeA), "3");

  // A like that fails on its own is rolled back.
  app->shell()->takeToast();
  press(likeB);
  ASSERT_TRUE(until([&] { return !app->shell()->toastText().isEmpty(); }));
  // The message and the turned-back heart need not come together, so each has its own wait.
  ASSERT_TRUE(until([&] { return !likeB->property("liked").toBool(); }));
  EXPECT_EQ(count(likeB), "");
  EXPECT_EQ(src->count("LikeComment:s1:b:1"), 1);
}

TEST_F(CommentsWindow, ASignedOutSourceOpensTheDialogInsteadOfActing) {
  music::CommentPage p = pageOf(0, 1, false);
  p.Comments[0].ID = "a";
  p.Comments[0].Likes = 2;
  p.Comments[0].Liked = false;
  src->comments(p);
  // No account is set, so the library counts as known to be signed out.
  lib->accountAsked = true;
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("comment-a") != nullptr; }));
  Accounts* acc = Accounts::of(*app);
  QQuickItem* like = item(pane("comment-a"), "like");
  ASSERT_NE(like, nullptr);
  QTest::mouseClick(win, Qt::LeftButton, {}, like->mapToScene(QPointF(like->width() / 2, like->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return acc->dialog()->isOpen(); }));
  EXPECT_EQ(acc->dialog()->attempt().lib, lib);
  EXPECT_FALSE(like->property("liked").toBool());
  EXPECT_EQ(cs->find("a")->Likes, 2);
  ASSERT_TRUE(until([&] { return find("signInDialog") && find("signInDialog")->isVisible(); }));
  // Closed again, so that the next opening can come only from the press on Post.
  acc->dialog()->cancel();
  ASSERT_TRUE(until([&] { return !find("signInDialog") || !find("signInDialog")->isVisible(); }));

  cs->setDraft("hello");
  QQuickItem* post = pane("post");
  ASSERT_TRUE(until([&] { return post->isEnabled(); }));
  QTest::mouseClick(win, Qt::LeftButton, {}, post->mapToScene(QPointF(post->width() / 2, post->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return acc->dialog()->isOpen(); }));
  EXPECT_EQ(cs->draft(), "hello");
  EXPECT_FALSE(cs->posting());
  // Calls reach the source with a delay, so the counts of zero mean something only after a pause.
  QTest::qWait(50);
  EXPECT_EQ(src->count("LikeComment:s1:a:1"), 0);
  EXPECT_EQ(src->count("PostComment:s1:hello"), 0);
}

TEST_F(CommentsWindow, ATrackChangeDuringAPostEmptiesTheBoxAndDropsTheAnswer) {
  src->comments(pageOf(0, 2, false, 2));
  // The ids start at c10, so a comment of the second track can't be mistaken for one of the first.
  src->comments(pageOf(10, 1, false, 1));
  music::Comment mine;
  mine.ID = "mine";
  mine.Author = "Me";
  mine.Text = "Late";
  src->postComment(mine);
  lib->accountAsked = true;
  lib->account = music::Account{"u", "Me", "", ""};
  play("s1");
  open();
  ASSERT_TRUE(until([&] { return pane("comment-c0") != nullptr; }));
  // Typed keys need the focus in the box, and that needs an active window.
  ASSERT_TRUE(activate(win));
  QQuickItem* draft = pane("draft");
  ASSERT_NE(draft, nullptr);
  QTest::mouseClick(win, Qt::LeftButton, {}, draft->mapToScene(QPointF(20, draft->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return draft->hasActiveFocus(); }));
  // Typed key by key, so the text is in the field itself and the check after the track change
  // covers what the user sees.
  for (char c : std::string("Late")) QTest::keyClick(win, c);
  EXPECT_EQ(cs->draft(), "Late");
  // Held after the first track's page is in, so what waits is the post and then the second track's
  // page.
  src->hold();
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return src->count("PostComment:s1:Late") == 1; }));
  QQuickItem* post = pane("post");
  EXPECT_TRUE(cs->posting());
  EXPECT_FALSE(post->isEnabled());

  play("s2");
  // Posting ends with the track change, although the answer to the post is still held.
  ASSERT_TRUE(until([&] { return cs->draft().isEmpty() && !cs->posting(); }));
  // The box on screen is empty.
  const std::vector<QQuickItem*> fields = items(win->contentItem(), "draft");
  // Exactly one draft box may exist; with a leftover one, the check could read a box that isn't on
  // show.
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_TRUE(fields[0]->isVisible());
  EXPECT_EQ(fields[0]->property("text").toString(), "");
  src->releaseAll();
  ASSERT_TRUE(until([&] { return pane("comment-c10") != nullptr; }));
  QTest::qWait(100);
  EXPECT_EQ(pane("comment-mine"), nullptr);
  // The late comment is neither listed nor counted: the total stays at the 1 reported for the
  // second track.
  EXPECT_EQ(cs->held().total, 1);
  EXPECT_EQ(app->shell()->toastText(), "");
}

}  // namespace
}  // namespace vozo::app::testing
