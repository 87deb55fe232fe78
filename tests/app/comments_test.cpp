// The comment state over scripted sources: the page merge, stale pages,
// the ranking, the tab's count, posting, likes and the foreign track.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/accounts.h"
#include "app/core/comments.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// Checks the comment list by itself and then the comment state inside a running app, with each
// source's answers scripted beforehand. A test queues results on a fake source, asks for a track's
// comments, waits until loading or posting ends, and compares the state with the source's call
// log. Results are handed out in the order they were queued, so the script has to match the order
// of the calls. Holding a source keeps its answers back after the calls are logged, which lets a
// test change track or press again in between; releasing lets them through.
music::Comment cm(const std::string& id, int64_t likes = 0, bool liked = false) {
  music::Comment c;
  c.ID = id;
  c.Author = "A " + id;
  c.Text = "text " + id;
  c.Likes = likes;
  c.Liked = liked;
  return c;
}

// Total and more are given apart from the ids, so a case can make them disagree with the content,
// as in page({}, 5, true).
music::CommentPage page(std::vector<std::string> ids, int64_t total, bool more) {
  music::CommentPage p;
  for (const auto& id : ids) p.Comments.push_back(cm(id));
  p.Total = total;
  p.More = more;
  return p;
}

// Keeps the list's order, so comparing the result checks the order as well as which comments are
// there.
std::vector<std::string> ids(const commentList& l) {
  std::vector<std::string> out;
  for (const auto& c : l.list) out.push_back(c.ID);
  return out;
}

music::Track song(const std::string& id, const std::string& source) {
  music::Track t;
  t.ID = id;
  t.Source = source;
  t.Name = "Song " + id;
  return t;
}

TEST(CommentMerge, PagesAppendWhatIsNewAndAPageOfNothingNewEndsThePaging) {
  struct Case {
    const char* name;
    std::vector<std::string> held;
    music::CommentPage page;
    std::vector<std::string> after;
    int64_t total;
    bool more;
  };
  // The list's total never falls below what is held: two held plus "c" with a reported total of 0
  // gives 3. A page that adds nothing clears more even if it claims more, yet its total is still
  // taken, as the last case shows with 40.
  const std::vector<Case> cases = {
      {"first page", {}, page({"a", "b"}, 10, true), {"a", "b"}, 10, true},
      {"more but empty", {"a"}, page({}, 5, true), {"a"}, 5, false},
      {"total below held", {"a", "b"}, page({"c"}, 0, false), {"a", "b", "c"}, 3, false},
      {"repeats skipped", {"a", "b"}, page({"b", "c", "a", "d"}, 9, true), {"a", "b", "c", "d"}, 9, true},
      {"the same page again", {"a", "b"}, page({"a", "b"}, 40, true), {"a", "b"}, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commentList l;
    for (const auto& id : c.held) l.list.push_back(cm(id));
    l.merge(c.page);
    EXPECT_EQ(ids(l), c.after);
    EXPECT_EQ(l.total, c.total);
    EXPECT_EQ(l.more, c.more);
    EXPECT_TRUE(l.loaded);
  }
}

TEST(CommentMerge, TopCommentsRankTheLikedStablyAndLikesNeverGoBelowZero) {
  commentList l;
  // The likes are i + 1 except for c3 and c7, which get 5; c4 also reaches 5 and ranks between
  // them. Twelve comments have likes, so the limit of ten drops the lowest two, c0 and c1.
  for (int i = 0; i < 12; ++i) l.list.push_back(cm("c" + std::to_string(i), i == 3 || i == 7 ? 5 : i + 1));
  l.list.push_back(cm("zero", 0));
  std::vector<std::string> top;
  for (const auto* c : l.topComments()) top.push_back(c->ID);
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0], "c11");
  // The two comments of 5 likes keep their list order; none with 0 appears.
  auto at = [&](const std::string& id) { return std::find(top.begin(), top.end(), id) - top.begin(); };
  EXPECT_LT(at("c3"), at("c7"));
  // The helper returns the distance to the end when an id is missing, so 10 in a list of ten means
  // absent.
  EXPECT_EQ(at("zero"), 10);
  EXPECT_TRUE(commentList{}.topComments().empty());

  // A liked comment with a count of 0 is the edge case: taking the like away would give -1, and
  // the count stays at 0.
  l.list = {cm("u", 0, true)};
  l.setLiked("u", false);
  EXPECT_EQ(l.list[0].Likes, 0);
  EXPECT_FALSE(l.list[0].Liked);
  l.setLiked("u", true);
  EXPECT_EQ(l.list[0].Likes, 1);
  // Setting the state it already has adds nothing, so the count stays at 1.
  l.setLiked("u", true);
  EXPECT_EQ(l.list[0].Likes, 1);
}

// Keeps its own pointer to each fake beside the one handed to the app, so a test can go on
// scripting a source after adding it.
class CommentsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    cs = CommentState::of(*app);
  }
  void TearDown() override {
    // A test may end with calls still held; they are let go before the base fixture takes the app
    // down.
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  // The name comes from the number of fakes so far, which makes it unique within a test. Passing
  // an empty set gives a source that can't do comments at all.
  Library* add(std::set<std::string> caps = {"comments", "postComment", "likeComment"}) {
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  std::string toast() { return app->shell()->toastText().toStdString(); }
  // Waits for loading alone; a post in progress has to be waited for through posting().
  bool settled() { return until([&] { return !cs->loading(); }); }

  CommentState* cs = nullptr;
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST_F(CommentsTest, PagesLoadInTurnAndAStalePageIsDropped) {
  Library* lib = add();
  fake().comments(page({"old"}, 1, false));
  fake().comments(page({"a", "b"}, 3, true));
  fake().comments(page({"c"}, 3, false));
  // Held before the first request, so that the requests of both tracks are under way together.
  fake().hold();
  cs->commentsFor(song("t1", lib->id));
  EXPECT_TRUE(cs->loading());
  EXPECT_EQ(cs->paneState(), 0);
  cs->loadComments();  // one at a time
  ASSERT_TRUE(until([&] { return fake().calls().size() == 1; }));
  // A new track while the first page loads: the old page is dropped and
  // the new track asks at once.
  cs->commentsFor(song("t2", lib->id));
  ASSERT_TRUE(until([&] { return fake().calls().size() == 2; }));
  // The last part of a call is the offset. The second loadComments() left no entry, and t2 was
  // asked while t1's answer was still held.
  EXPECT_EQ(fake().calls(), (std::vector<std::string>{"Comments:t1:0", "Comments:t2:0"}));
  fake().releaseAll();
  ASSERT_TRUE(settled());
  // Gives t1's late answer time to arrive. Two rows afterwards mean "a" and "b" alone, without
  // "old".
  QTest::qWait(20);
  EXPECT_EQ(cs->held().list.size(), 2u);
  EXPECT_EQ(cs->rowCount(), 2);
  cs->loadComments();
  ASSERT_TRUE(settled());
  // The next page starts at the number of comments held, here 2.
  EXPECT_EQ(fake().calls().back(), "Comments:t2:2");
  EXPECT_EQ(cs->rowCount(), 3);
  EXPECT_EQ(cs->foot(), 2);
  EXPECT_EQ(cs->data(cs->index(2), CommentState::IdRole).toString(), "c");
  // The same track again changes nothing.
  const int rev = cs->rev();
  // An unchanged revision shows that the list was neither reset nor asked for again.
  cs->commentsFor(song("t2", lib->id));
  EXPECT_EQ(cs->rev(), rev);
}

TEST_F(CommentsTest, TheCountIsKeptWhileLoadingAndGoneAfterAFailedFirstPage) {
  Library* lib = add();
  fake().comments(page({"a"}, 12345, false));
  fake().comments(page({}, 0, false));
  fake().comments(Error::New("offline"));
  cs->commentsFor(song("t1", lib->id));
  ASSERT_TRUE(settled());
  // One decimal is kept and the leading space is part of the text. Chinese counts in units of ten
  // thousand, so 12345 becomes 1.2万.
  EXPECT_EQ(cs->countText().toStdString(), " 12.3K");
  i18n::SetLanguage("zh-CN");
  EXPECT_EQ(cs->countText().toStdString(), " 1.2万");
  i18n::SetLanguage("en");

  fake().hold();
  cs->commentsFor(song("t2", lib->id));
  EXPECT_EQ(cs->commentCount(), 12345);  // kept while the first page loads
  fake().releaseAll();
  ASSERT_TRUE(settled());
  EXPECT_EQ(cs->countText(), "");  // total 0 shows nothing
  // 0 is a first page still loading, 1 a first page that failed, and 2 a loaded list with nothing
  // in it.
  EXPECT_EQ(cs->paneState(), 2);

  cs->commentsFor(song("t3", lib->id));
  ASSERT_TRUE(settled());
  EXPECT_EQ(cs->commentCount(), 0);
  EXPECT_EQ(cs->paneState(), 1);
  EXPECT_EQ(cs->err().toStdString(), i18n::T("Couldn't load the comments") + ": offline");

  // A source without comments: reset, nothing asked, the count kept.
  Library* quiet = add({});
  cs->commentsFor(song("t1", lib->id));
  ASSERT_TRUE(settled());
  // A draft belongs to its track, so it must go even when the next track's source has no comments.
  cs->setDraft("half");
  cs->commentsFor(song("q", quiet->id));
  EXPECT_EQ(cs->draft(), "");
  EXPECT_EQ(cs->commentCount(), 0);
  EXPECT_TRUE(fake(1).calls().empty());
}

TEST_F(CommentsTest, AForeignTrackAsksNothingAndATrackOfNoSourceIsTheCurrentOnes) {
  Library* lib = add();
  // With a current source set, the unknown source id below must still give no library instead of
  // falling back on this one.
  app->sources()->activate(lib);
  cs->commentsFor(song("x", "not-enabled"));
  EXPECT_EQ(cs->lib(), nullptr);
  EXPECT_FALSE(cs->canPost());
  EXPECT_FALSE(cs->canLike());
  cs->loadComments();
  QTest::qWait(20);
  EXPECT_EQ(fake().count("Comments:x:0"), 0);

  fake().comments(page({"a"}, 1, false));
  cs->commentsFor(song("y", ""));
  ASSERT_TRUE(settled());
  EXPECT_EQ(cs->lib(), lib);
  EXPECT_EQ(fake().count("Comments:y:0"), 1);
}

TEST_F(CommentsTest, PostingPutsTheCommentFirstAndATrackChangeDropsTheAnswer) {
  Library* lib = add();
  fake().comments(page({"a"}, 1, false));
  music::Comment mine = cm("mine");
  // The three answers go to the three posts that are really sent. The blank draft and the second
  // press during a post use up none.
  fake().postComment(mine);
  fake().postComment(music::Comment{});  // accepted, nothing returned
  fake().postComment(Error::New("nope"));
  cs->commentsFor(song("t1", lib->id));
  ASSERT_TRUE(settled());

  cs->setDraft("   ");
  cs->postComment();
  EXPECT_FALSE(cs->posting());
  cs->setDraft("  hello ");
  cs->postComment();
  EXPECT_TRUE(cs->posting());
  cs->postComment();  // refused while one is under way
  ASSERT_TRUE(until([&] { return !cs->posting(); }));
  // The draft is trimmed before it is sent, which is also why one made of spaces is refused.
  EXPECT_EQ(fake().count("PostComment:t1:hello"), 1);
  EXPECT_EQ(ids(cs->held()), (std::vector<std::string>{"mine", "a"}));
  EXPECT_EQ(cs->held().total, 2);
  EXPECT_EQ(cs->draft(), "");

  cs->setDraft("again");
  cs->postComment();
  ASSERT_TRUE(until([&] { return !cs->posting(); }));
  // With no comment in the answer there is nothing to insert, so list and total stay as they were,
  // but the post counts as done and the draft is cleared.
  EXPECT_EQ(cs->held().list.size(), 2u);
  EXPECT_EQ(cs->held().total, 2);
  EXPECT_EQ(cs->draft(), "");

  cs->setDraft("fails");
  cs->postComment();
  ASSERT_TRUE(until([&] { return !cs->posting(); }));
  // A failed post leaves the text in the box, so it can be sent again.
  EXPECT_EQ(cs->draft(), "fails");
  EXPECT_EQ(toast(), i18n::T("Couldn't post your comment. Try again later."));

  // A track change during a post: the box empties and the late failure
  // shows nothing.
  app->shell()->takeToast();
  fake().hold();
  cs->setDraft("late");
  cs->postComment();
  cs->commentsFor(song("t2", lib->id));
  EXPECT_FALSE(cs->posting());
  EXPECT_EQ(cs->draft(), "");
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return fake().count("PostComment:t1:late") == 1 && !cs->loading(); }));
  QTest::qWait(50);
  EXPECT_EQ(toast(), "");
  EXPECT_FALSE(cs->posting());
}

TEST_F(CommentsTest, LikesAreOptimisticRolledBackAndTwoQuickPressesSendTwo) {
  Library* lib = add();
  music::CommentPage p;
  p.Comments = {cm("a", 3), cm("b", 0)};
  p.Total = 2;
  fake().comments(p);
  cs->commentsFor(song("t1", lib->id));
  ASSERT_TRUE(settled());

  // In order: the first press on "a" fails, the second succeeds, and the press on "b" fails.
  fake().edit("LikeComment", Error::New("nope"));
  fake().edit("LikeComment", Error());
  fake().edit("LikeComment", Error::New("nope"));
  fake().hold();
  cs->toggleCommentLike("a");
  EXPECT_TRUE(cs->find("a")->Liked);
  EXPECT_EQ(cs->find("a")->Likes, 4);
  // Waiting for the first call to be logged ties the first failure to the first press.
  ASSERT_TRUE(until([&] { return fake().count("LikeComment:t1:a:1") == 1; }));
  // The second press turns it over again; the first one's failure then
  // rolls nothing back but is still reported.
  cs->toggleCommentLike("a");
  EXPECT_FALSE(cs->find("a")->Liked);
  EXPECT_EQ(cs->find("a")->Likes, 3);
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !toast().empty(); }));
  EXPECT_EQ(toast(), i18n::T("That didn't work. Try again later."));
  EXPECT_FALSE(cs->find("a")->Liked);
  EXPECT_EQ(cs->find("a")->Likes, 3);
  EXPECT_EQ(fake().count("LikeComment:t1:a:1"), 1);
  EXPECT_EQ(fake().count("LikeComment:t1:a:0"), 1);

  app->shell()->takeToast();
  // Goes from 0 to 1 before the answer is in, then back to 0 when it fails.
  cs->toggleCommentLike("b");
  EXPECT_EQ(cs->data(cs->index(1), CommentState::LikesRole).toInt(), 1);
  ASSERT_TRUE(until([&] { return !toast().empty(); }));
  EXPECT_FALSE(cs->find("b")->Liked);
  EXPECT_EQ(cs->find("b")->Likes, 0);
}

TEST_F(CommentsTest, ASignedOutSourceOpensTheDialogInsteadOfActing) {
  Library* lib = add({"comments", "postComment", "likeComment", "signIn", "account"});
  // Asked and with no account set, the source counts as known to be signed out.
  lib->accountAsked = true;
  music::CommentPage p;
  p.Comments = {cm("a", 3)};
  fake().comments(p);
  cs->commentsFor(song("t1", lib->id));
  ASSERT_TRUE(settled());
  cs->setDraft("hi");
  cs->postComment();
  cs->toggleCommentLike("a");
  EXPECT_FALSE(cs->posting());
  EXPECT_EQ(cs->draft(), "hi");
  EXPECT_EQ(cs->find("a")->Likes, 3);
  EXPECT_TRUE(Accounts::of(*app)->dialog()->isOpen());
  EXPECT_EQ(Accounts::of(*app)->dialog()->attempt().lib, lib);
  // While the account is still unknown the action goes ahead.
  lib->accountAsked = false;
  cs->toggleCommentLike("a");
  EXPECT_EQ(cs->find("a")->Likes, 4);
}

}  // namespace
}  // namespace vozo::app::testing
