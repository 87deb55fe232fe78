// Likes over scripted sources: the batched questions, the optimistic toggle
// and its roll-back, the liked list kept in step, late answers for another
// account, and the burst's painter.
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/likes.h"
#include "app/core/shell.h"
#include "app/kit/like_burst.h"
#include "app/kit/tables.h"
#include "app/kit/track_host.h"
#include "app/kit/track_list_model.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "player/player.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;

music::Track song(const std::string& id, const std::string& source, const std::string& show = {}) {
  music::Track t;
  t.ID = id;
  t.Source = source;
  t.Name = "Song " + id;
  t.ShowID = show;
  return t;
}

class LikesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    likes = app->likes();
    // Delayed work waits for the test.
    app->setRunLater([this](std::chrono::nanoseconds d, std::function<void()> f) { later.emplace_back(d, std::move(f)); });
  }
  void TearDown() override {
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  Library* add(std::set<std::string> caps = {"isLiked", "like"}) {
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  std::string toast() { return app->shell()->toastText().toStdString(); }
  // What a heart does when it shows.
  void heart(const music::Track& t) { kit::TrackHost::get()->wantLike(t); }
  // The calls reached n, and no more came meanwhile.
  bool settled(size_t i, size_t n) {
    if (!until([&] { return fake(i).calls().size() >= n; })) return false;
    QTest::qWait(50);
    return fake(i).calls().size() == n;
  }

  Likes* likes = nullptr;
  std::vector<std::shared_ptr<FakeSource>> fakes;
  std::vector<std::pair<std::chrono::nanoseconds, std::function<void()>>> later;
};

TEST_F(LikesTest, OnePassOfHeartsAsksEachSourceOnceWithEachIdOnce) {
  Library* a = add();
  Library* b = add();
  app->sources()->activate(a);
  fake(0).isLiked(std::map<std::string, bool>{{"x", true}, {"z", false}});
  for (int i = 0; i < 20; ++i) heart(song("x", a->id));
  heart(song("y", b->id));
  // A song of no enabled source belongs to the current library.
  heart(song("z", "gone"));
  ASSERT_TRUE(settled(0, 1));
  ASSERT_TRUE(settled(1, 1));
  EXPECT_EQ(fake(0).calls(), std::vector<std::string>{"IsLiked:x,z"});
  EXPECT_EQ(fake(1).calls(), std::vector<std::string>{"IsLiked:y"});
  ASSERT_TRUE(until([&] { return a->liked["x"]; }));
  EXPECT_FALSE(likes->isLiked(song("z", "gone")));

  // Known or pending states are not asked again.
  heart(song("x", a->id));
  heart(song("y", b->id));
  QTest::qWait(100);
  EXPECT_EQ(fake(0).calls().size(), 1u);
  EXPECT_EQ(fake(1).calls().size(), 1u);
}

TEST_F(LikesTest, AFailedQuestionKeepsItsSongsPendingForAWhileThenAsksAgain) {
  Library* lib = add();
  fake().isLiked(Error::New("offline"));
  heart(song("x", lib->id));
  heart(song("t", lib->id));
  ASSERT_TRUE(until([&] { return later.size() == 1; }));
  EXPECT_EQ(later[0].first, Likes::kRetryAfter);
  heart(song("x", lib->id));
  QTest::qWait(100);
  EXPECT_EQ(fake().calls().size(), 1u) << "pending meanwhile";

  // Toggled meanwhile: its state is set and stays.
  fake().isLiked(std::map<std::string, bool>{});
  likes->toggleLike(song("t", lib->id));
  ASSERT_TRUE(until([&] { return fake().count("Like:t:1") == 1; }));
  later[0].second();
  EXPECT_EQ(lib->liked.count("x"), 0u);
  EXPECT_TRUE(lib->liked.at("t"));
  heart(song("x", lib->id));
  EXPECT_TRUE(until([&] { return fake().count("IsLiked:x") == 1; }));
}

TEST_F(LikesTest, AnswersForAnotherAccountAreDroppedAndTheNewHeartsAskAfresh) {
  Library* lib = add({"isLiked", "like", "signIn"});
  lib->account = music::Account{"ann", "Ann", "", ""};
  lib->likedList = {song("old", lib->id)};
  fake().isLiked(std::map<std::string, bool>{{"x", true}});
  fake().edit("Like", Error());
  fake().edit("Like", Error::New("offline"));
  fake().hold();
  heart(song("x", lib->id));
  likes->toggleLike(song("y", lib->id));
  likes->toggleLike(song("w", lib->id));
  ASSERT_TRUE(until([&] { return fake().calls().size() == 3; }));
  // Signed into another account: the library forgets.
  lib->account = music::Account{"bob", "Bob", "", ""};
  lib->forget();
  lib->likedList = {song("bobs", lib->id)};
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return toast() == i18n::T("That didn't work. Try again later."); }));
  QTest::qWait(100);
  EXPECT_TRUE(lib->liked.empty());
  ASSERT_EQ(lib->likedList.size(), 1u);
  EXPECT_EQ(lib->likedList[0].ID, "bobs");
  heart(song("x", lib->id));
  EXPECT_TRUE(until([&] { return fake().count("IsLiked:x") == 2; }));
}

TEST_F(LikesTest, TogglingShowsAtOnceAndKeepsTheLikedListInStep) {
  Library* lib = add({"isLiked", "like", "likeEpisode"});
  lib->likedList = {song("a", lib->id), song("b", lib->id)};
  lib->likedPaged.loaded = true;
  lib->liked = {{"a", true}, {"b", true}};
  QSignalSpy rev(lib, &Library::likedRevChanged);

  // Liking a listed song moves it up; a new one goes first.
  likes->toggleLike(song("b", lib->id));
  EXPECT_FALSE(lib->liked["b"]) << "b was liked: this unlikes it";
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 1; }));
  EXPECT_EQ(lib->likedList[0].ID, "a");
  likes->toggleLike(song("b", lib->id));
  EXPECT_TRUE(lib->liked["b"]);
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 2; }));
  EXPECT_EQ(lib->likedList[0].ID, "b");
  likes->toggleLike(song("c", lib->id));
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 3; }));
  EXPECT_EQ(lib->likedList[0].ID, "c");
  EXPECT_GE(rev.count(), 6);

  // An episode goes through LikeEpisode.
  likes->toggleLike(song("e", lib->id, "show"));
  EXPECT_TRUE(until([&] { return fake().count("LikeEpisode:e:1") == 1; }));

  // A refusal empties the heart again and says so; the list stays.
  fake().edit("Like", Error::New("offline"));
  likes->toggleLike(song("d", lib->id));
  EXPECT_TRUE(lib->liked["d"]);
  ASSERT_TRUE(until([&] { return !lib->liked["d"]; }));
  EXPECT_EQ(toast(), i18n::T("That didn't work. Try again later."));
  EXPECT_EQ(lib->likedList[0].ID, "e");
}

TEST_F(LikesTest, SignInFirstAndSourcesThatCannotLike) {
  Library* out = add({"isLiked", "like", "signIn"});
  Library* plain = add({"isLiked"});
  QSignalSpy prompts(app->sources(), &Sources::signInRequested);
  likes->toggleLike(song("a", out->id));
  EXPECT_EQ(prompts.count(), 1);
  EXPECT_TRUE(out->liked.empty());
  likes->toggleLike(song("a", plain->id));
  EXPECT_TRUE(plain->liked.empty());

  // A source that answers "sign in first" asks for the sign-in.
  out->account = music::Account{"ann", "Ann", "", ""};
  fake(0).edit("Like", music::ErrSignIn);
  likes->toggleLike(song("a", out->id));
  ASSERT_TRUE(until([&] { return prompts.count() == 2; }));
  EXPECT_FALSE(out->liked["a"]);
  QTest::qWait(50);
  EXPECT_TRUE(fake(1).calls().empty());
}

TEST_F(LikesTest, LikeCurrentTogglesThePlayingSongAndSaysSo) {
  Library* lib = add();
  lib->likedPaged.loaded = true;
  likes->likeCurrent();
  EXPECT_EQ(toast(), "");
  app->pl()->PlayTrack({song("s", lib->id)}, 0);
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  QSignalSpy current(likes, &Likes::currentChanged);
  likes->likeCurrent();
  EXPECT_EQ(toast(), i18n::T("Added to Liked Songs"));
  EXPECT_TRUE(likes->currentLiked());
  EXPECT_GE(current.count(), 1);
  ASSERT_TRUE(until([&] { return lib->likedList.size() == 1; }));
  likes->likeCurrent();
  EXPECT_EQ(toast(), i18n::T("Removed from Liked Songs"));
  ASSERT_TRUE(until([&] { return lib->likedList.empty(); }));
  EXPECT_EQ(fake().calls(), (std::vector<std::string>{"Like:s:1", "Like:s:0"}));
}

TEST_F(LikesTest, ARowsHeartFollowsTheLibrariesBothWays) {
  // The current library cannot like: the song of a source not there yet
  // shows no heart.
  app->sources()->activate(add({"isLiked"}));
  kit::TrackListModel rows;
  rows.setTracks(std::make_shared<const std::vector<music::Track>>(std::vector<music::Track>{song("a", "later")}));
  auto canLike = [&] { return rows.data(rows.index(0), kit::TrackListModel::CanLikeRole).toBool(); };
  EXPECT_FALSE(canLike());
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  auto src = std::make_shared<FakeSource>("later", std::set<std::string>{"isLiked", "like"});
  Library* lib = app->sources()->add(src);
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(canLike());
  EXPECT_EQ(lib->id, "later");
}

// The burst on an image: the ring alone at first, dots later, nothing at
// the end.
TEST(LikeBurst, RingThenDotsThenNothing) {
  kit::initTables();
  const double f = 40;
  const QColor c("#ff4d6d");
  auto paint = [&](std::chrono::milliseconds at, bool* running = nullptr) {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const bool on = kit::drawBurst(p, at, QRectF(0, 0, 200, 200), f, c);
    p.end();
    if (running) *running = on;
    return img;
  };
  auto alpha = [](const QImage& img, double x, double y) { return qAlpha(img.pixel(int(x), int(y))); };
  bool on = false;

  QImage start = paint(0ms, &on);
  EXPECT_TRUE(on);
  // The ring at 0.35 × the size, its width 0.22 × the size; no dots yet.
  EXPECT_GT(alpha(start, 100 + 0.35 * f, 100), 150);
  EXPECT_GT(alpha(start, 100, 100 - 0.35 * f), 150);
  EXPECT_EQ(alpha(start, 100, 100), 0);
  EXPECT_EQ(alpha(start, 100, 100 - 0.35 * f - 0.2 * f), 0);

  // Past half-way the ring is gone: on its last radius, between two dots,
  // nothing; dot 0 of wave 0 lies straight above the centre.
  QImage late = paint(375ms, &on);
  EXPECT_TRUE(on);
  const double a = (0.5 / 7 - 0.25) * 2 * M_PI;
  EXPECT_EQ(alpha(late, 100 + std::cos(a + 0.2) * f, 100 + std::sin(a + 0.2) * f), 0);
  const double t = (0.5 - 0.12) / 0.88;
  const double d = (1.15 * (1 - std::pow(1 - t, 3)) + 0.55) * f;
  const QRgb top = late.pixel(100, int(100 - d));
  EXPECT_GT(qAlpha(top), 60);
  const QColor first = kit::packageTables().burstColors[0];
  EXPECT_NEAR(qRed(top) * 255.0 / qAlpha(top), first.red(), 12);
  EXPECT_NEAR(qGreen(top) * 255.0 / qAlpha(top), first.green(), 12);

  QImage end = paint(750ms, &on);
  EXPECT_FALSE(on);
  QImage blank(200, 200, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  EXPECT_EQ(end, blank);
  paint(-1ms, &on);
  EXPECT_FALSE(on);
}

}  // namespace
}  // namespace vozo::app::testing
