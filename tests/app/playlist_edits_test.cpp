// Playlist edits over a scripted source: saving, creating, renaming and
// deleting, removing and moving songs, each with its roll-back, and the
// own-playlists loads that an edit outdates.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/page_loads.h"
#include "app/core/playlist_edits.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

// The name follows from the ID, so comparing IDs is enough to tell two tracks apart.
music::Track song(const std::string& id) {
  music::Track t;
  t.ID = id;
  t.Name = "Song " + id;
  return t;
}

// Lists count as one's own unless told otherwise; the saved ones are built with mine set to false.
// The name is derived from the ID, which the rename test relies on when it types "List m1" as the
// unchanged name.
music::Playlist list(const std::string& id, bool mine = true, std::vector<music::Track> tracks = {}) {
  music::Playlist p;
  p.ID = id;
  p.Name = "List " + id;
  p.Mine = mine;
  p.Tracks = std::move(tracks);
  return p;
}

// Keeps the order of the lists, so a comparison checks the place of each entry as well as its
// presence.
std::vector<std::string> ids(const std::vector<music::Playlist>& lists) {
  std::vector<std::string> out;
  for (const auto& p : lists) out.push_back(p.ID);
  return out;
}

std::vector<std::string> ids(const std::vector<music::Track>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.ID);
  return out;
}

// Fills in page, source and ID and leaves the other fields at their defaults, which is what a
// whole-route comparison with the router's page needs.
route playlistRoute(const Library* lib, const std::string& id) {
  route r;
  r.page = Page::Playlist;
  r.src = lib->id;
  r.id = id;
  return r;
}

// Runs the edits against a running app whose active source is scripted. The lists are set by hand,
// so each test starts from m1 and m2 as mine and s1 and s2 as saved, and counts only the calls it
// causes itself.
class PlaylistEditsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
    edits = app->playlistEdits();
    src = std::make_shared<FakeSource>(
        "fake", std::set<std::string>{"playlists", "playlist", "createPlaylist", "renamePlaylist", "deletePlaylist",
                                      "savePlaylist", "addToPlaylist", "removeFromPlaylist", "movePlaylistTrack"});
    lib = app->sources()->add(src);
    app->sources()->activate(lib);
    // The first load of the lists, which the source refuses, is over.
    ASSERT_TRUE(until([&] { return src->count("Playlists") == 1 && lib->mineRunning == 0; }));
    // Gives any other start-up call time to be logged before the log's length is taken.
    QTest::qWait(50);
    // The offset is still 0 here, so sent() returns the whole log and its size becomes the point
    // where a test's own calls begin.
    base = sent().size();
    lib->mine = {list("m1"), list("m2")};
    lib->saved = {list("s1", false), list("s2", false)};
  }
  // Answers still held are let go while the app exists, before the base fixture takes it down.
  void TearDown() override {
    src->releaseAll();
    AppFixture::TearDown();
  }
  std::string toast() { return app->shell()->toastText().toStdString(); }
  // The calls since the set-up.
  std::vector<std::string> sent() {
    // The copy gives both iterators below the same vector to point into.
    std::vector<std::string> all = src->calls();
    return {all.begin() + static_cast<std::ptrdiff_t>(base), all.end()};
  }
  // Waits for at least n calls to reach the source. With answers on hold this marks the moment
  // when a request is out but not yet answered.
  bool calls(size_t n) { return until([&] { return sent().size() >= n; }); }
  // Leaves out the one load made during set-up.
  int loads() { return src->count("Playlists") - 1; }

  PlaylistEdits* edits = nullptr;
  // Index in the source's log of the first call after the set-up; release() takes an index into
  // that same log.
  size_t base = 0;
  // Shared with the app, so answers scripted here are the ones the edits receive.
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(PlaylistEditsTest, ABlankNameCreatesNothing) {
  edits->newPlaylist(std::nullopt);
  EXPECT_TRUE(edits->namingOpen());
  EXPECT_EQ(edits->submitLabel().toStdString(), i18n::T("Create"));
  for (const char* name : {"", "   ", "\t "}) {
    edits->setName(name);
    EXPECT_FALSE(edits->canSubmit()) << name;
    // Submitting although canSubmit is false shows that submitName itself turns a blank name down
    // and doesn't rely on a disabled button.
    edits->submitName();
  }
  // A request sent by mistake needs time to reach the log, or the empty check would prove nothing.
  QTest::qWait(50);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(edits->namingOpen());
}

TEST_F(PlaylistEditsTest, ARenameThatChangesNothingSendsNothing) {
  struct row {
    const char* name;
    const char* playlist;
    const char* typed;
  };
  // Both cases close the dialog without a request: "  List m1 " trims to the name m1 already has,
  // and "gone" is in neither list of the library.
  for (const row& r : std::vector<row>{{"the same name after trimming", "m1", "  List m1 "},
                                       {"a playlist gone from mine", "gone", "New"}}) {
    SCOPED_TRACE(r.name);
    music::Playlist p = list(r.playlist);
    edits->startRename(p);
    EXPECT_EQ(edits->namingTitle().toStdString(), i18n::T("Rename Playlist"));
    EXPECT_EQ(edits->submitLabel().toStdString(), i18n::T("Save"));
    edits->setName(r.typed);
    edits->submitName();
    EXPECT_FALSE(edits->namingOpen());
  }
  QTest::qWait(50);
  EXPECT_TRUE(sent().empty());

  // A real rename shows at once; a refusal puts the old name back.
  src->edit("RenamePlaylist", Error::New("offline"));
  edits->startRename(list("m2"));
  edits->setName(" Road ");
  edits->submitName();
  // Checked without waiting, because the new name has to be in place before the source answers.
  EXPECT_EQ(lib->mine[1].Name, "Road");
  ASSERT_TRUE(until([&] { return lib->mine[1].Name == "List m2"; }));
  // The name goes out trimmed. Comparing the whole log also confirms that the two renames above
  // added no call.
  EXPECT_EQ(sent(), std::vector<std::string>{"RenamePlaylist:m2:Road"});
  EXPECT_EQ(toast(), i18n::T("Couldn't rename the playlist. Try again later."));
}

TEST_F(PlaylistEditsTest, SavingGoesFirstAndARefusedUnsaveGoesBackToItsPlace) {
  edits->toggleSaved(lib, list("x", false));
  EXPECT_EQ(ids(lib->saved), (std::vector<std::string>{"x", "s1", "s2"}));
  // The first save has to be answered before the refusal is scripted, so that the refusal meets
  // the unsave of s1.
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Saved"); }));

  src->edit("SavePlaylist", Error::New("offline"));
  edits->toggleSaved(lib, list("s1", false));
  // One request per playlist at a time.
  edits->toggleSaved(lib, list("s1", false));
  // Had the second toggle been taken as a new save, s1 would be back at the front here.
  EXPECT_EQ(ids(lib->saved), (std::vector<std::string>{"x", "s2"}));
  ASSERT_TRUE(until([&] { return lib->savingPl.empty(); }));
  // The roll-back returns s1 to index 1, between x and s2, not to the front where a fresh save
  // goes.
  EXPECT_EQ(ids(lib->saved), (std::vector<std::string>{"x", "s1", "s2"}));
  EXPECT_EQ(toast(), i18n::T("That didn't work. Try again later."));
  EXPECT_EQ(src->count("SavePlaylist:s1:0"), 1);
}

TEST_F(PlaylistEditsTest, DeletingTheOpenPlaylistGoesBackPastItsOwnPages) {
  Router& router = app->router();
  route artist;
  artist.page = Page::Artist;
  artist.src = lib->id;
  artist.id = "a";
  router.open(artist);
  router.open(playlistRoute(lib, "m1"));
  router.open(playlistRoute(lib, "m2"));
  // m1 is now the page shown and also sits further back in the history, behind m2, so stepping
  // back a single page would still leave a way to the deleted playlist.
  router.open(playlistRoute(lib, "m1"));
  edits->confirmDelete(lib->mine[0]);
  EXPECT_TRUE(edits->deletingOpen());
  EXPECT_NE(edits->deleteQuestion().toStdString().find("List m1"), std::string::npos);
  edits->deleteChosen();
  EXPECT_FALSE(edits->deletingOpen());
  EXPECT_EQ(ids(lib->mine), std::vector<std::string>{"m2"});
  // Going back lands on m2, the nearest page that isn't the deleted playlist, and the loop below
  // checks that the older visit to m1 is gone too.
  EXPECT_EQ(router.shown(), playlistRoute(lib, "m2"));
  for (const route& r : router.history()) EXPECT_FALSE(r == playlistRoute(lib, "m1"));
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Playlist deleted"); }));

  // With no history left but its own: home.
  lib->mine = {list("only")};
  while (!router.history().empty()) router.back();
  // The history has just been emptied, so once this playlist is deleted there is no other page to
  // return to.
  router.show(playlistRoute(lib, "only"));
  edits->confirmDelete(lib->mine[0]);
  edits->deleteChosen();
  EXPECT_EQ(router.shown().page, Page::Home);

  // A playlist not among mine: nothing is sent.
  QTest::qWait(200);
  // Counted only after the pause, so late calls from the two deletes above aren't taken for one
  // made by the next.
  const size_t before = sent().size();
  edits->confirmDelete(list("nowhere"));
  edits->deleteChosen();
  QTest::qWait(100);
  EXPECT_EQ(sent().size(), before);
}

TEST_F(PlaylistEditsTest, ARefusedDeleteComesBackOnce) {
  src->edit("DeletePlaylist", Error::New("offline"));
  src->hold();
  edits->confirmDelete(lib->mine[0]);
  edits->deleteChosen();
  // The delete must be out before the lists change, so that its refusal arrives after m1 has
  // reappeared.
  ASSERT_TRUE(calls(1));
  // A load that ran meanwhile listed it again.
  lib->mine = {list("m1"), list("m2")};
  src->releaseAll();
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Couldn't delete the playlist. Try again later."); }));
  // A roll-back that put m1 in without looking would give m1, m1, m2.
  EXPECT_EQ(ids(lib->mine), (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(PlaylistEditsTest, RemovingAndMovingRollBackOnlyTheirOwnList) {
  // Song a is in the playlist twice; removing it takes out both entries and leaves b, c.
  lib->cachePlaylist("m1", list("m1", true, {song("a"), song("b"), song("a"), song("c")}), {});
  // Scripts the answer for the load of the lists that follows the removal.
  src->playlists(std::vector<music::Playlist>{list("m1"), list("m2")});
  edits->removeFrom(lib, "m1", song("a"));
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"b", "c"}));
  ASSERT_TRUE(until([&] { return loads() == 1; }));
  EXPECT_EQ(src->count("RemoveFromPlaylist:m1:a"), 1);

  // Moving acts on the first entry; the ends stay where they are.
  edits->moveTrack(lib, "m1", song("b"), -1);
  edits->moveTrack(lib, "m1", song("c"), 1);
  // b at index 0 can't go up and c at index 1 can't go down, so neither call changes the order.
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"b", "c"}));
  edits->moveTrack(lib, "m1", song("c"), -1);
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"c", "b"}));
  // The call carries the old and the new index: c went from 1 to 0.
  ASSERT_TRUE(until([&] { return src->count("MovePlaylistTrack:m1:1:0") == 1; }));

  // Refused while the page was reloaded: the reloaded page stays, the toast
  // still shows.
  src->edit("RemoveFromPlaylist", Error::New("offline"));
  src->edit("MovePlaylistTrack", Error::New("offline"));
  src->hold();
  const size_t before = sent().size();
  edits->removeFrom(lib, "m1", song("b"));
  ASSERT_TRUE(calls(before + 1));
  // Replaces the cached page while the removal is unanswered. Restoring the earlier c, b now would
  // overwrite newer data.
  lib->cachePlaylist("m1", list("m1", true, {song("x"), song("y")}), {});
  src->releaseAll();
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Couldn't remove it from the playlist. Try again later."); }));
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"x", "y"}));
  src->hold();
  edits->moveTrack(lib, "m1", song("y"), -1);
  // The count was taken before the removal, so the removal is the first call after it and this
  // move the second.
  ASSERT_TRUE(calls(before + 2));
  lib->cachePlaylist("m1", list("m1", true, {song("p"), song("q")}), {});
  src->releaseAll();
  ASSERT_TRUE(until([&] { return toast() == i18n::T("Couldn't move the song. Try again later."); }));
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"p", "q"}));

  // Refused with the page unchanged: the old list comes back.
  src->edit("MovePlaylistTrack", Error::New("offline"));
  edits->moveTrack(lib, "m1", song("q"), -1);
  EXPECT_EQ(ids(lib->playlists["m1"].Tracks), (std::vector<std::string>{"q", "p"}));
  // Nothing replaced the page this time, so the refusal undoes the move and q, p becomes p, q
  // again.
  ASSERT_TRUE(until([&] { return ids(lib->playlists["m1"].Tracks) == std::vector<std::string>{"p", "q"}; }));
}

TEST_F(PlaylistEditsTest, AnEditOutdatesTheLoadsRunningAndLoadsAgainOnceAnswered) {
  // The source's lists before the edit, then after it.
  src->playlists(std::vector<music::Playlist>{list("m1"), list("m2")});
  // Answers are taken in the order scripted: the first goes to the load started below, this one to
  // the load that follows the delete.
  src->playlists(std::vector<music::Playlist>{list("m1")});
  src->hold();
  app->pageLoads()->loadMine(lib);
  ASSERT_TRUE(calls(1));
  edits->confirmDelete(lib->mine[1]);
  edits->deleteChosen();
  ASSERT_TRUE(calls(2));
  // Lets only the load answer, as it was the first call after the set-up. Its lists still hold m2,
  // while the delete stays unanswered.
  src->release(static_cast<int>(base));
  QTest::qWait(100);
  EXPECT_EQ(ids(lib->mine), std::vector<std::string>{"m1"}) << "the older load must not undo the delete";
  src->releaseAll();
  // The delete's answer starts a second load to replace the outdated one.
  ASSERT_TRUE(until([&] { return loads() == 2; }));
  ASSERT_TRUE(until([&] { return lib->mineRunning == 0; }));
  EXPECT_EQ(ids(lib->mine), std::vector<std::string>{"m1"});

  // No load running: none is made afterwards.
  edits->startRename(lib->mine[0]);
  edits->setName("Renamed");
  edits->submitName();
  ASSERT_TRUE(until([&] { return src->count("RenamePlaylist:m1:Renamed") == 1; }));
  QTest::qWait(100);
  // The count stays at 2: a rename that outdated no load doesn't ask for the lists again.
  EXPECT_EQ(loads(), 2);
}

TEST_F(PlaylistEditsTest, ACreateKeepsItsOwnNameAndSongWhateverTheDialogDoesMeanwhile) {
  music::Playlist made = list("new");
  // The source's answer isn't marked as one's own; the playlist is still expected to be cached and
  // opened.
  made.Mine = false;
  src->createPlaylist(made);
  // The second answer, for the create submitted from the second dialog.
  src->createPlaylist(list("fresh"));
  src->hold();
  edits->newPlaylist(song("first"));
  edits->setName(" Road ");
  edits->submitName();
  EXPECT_EQ(edits->submitLabel().toStdString(), i18n::T("Creating…"));
  // Submitting again while the create runs must send nothing; the count of one for Road below
  // checks it.
  edits->submitName();
  ASSERT_TRUE(calls(1));
  // Cancel, then a new dialog for another song.
  edits->setNamingOpen(false);
  // Closing the first dialog doesn't stop its create. The new one starts out not busy and has its
  // own name and song.
  edits->newPlaylist(song("second"));
  EXPECT_FALSE(edits->busy());
  edits->setName("Other");
  // A load lists the new playlist before the create's answer.
  lib->mine = {list("new"), list("m1"), list("m2")};
  src->releaseAll();
  // The song added is the one the first dialog was opened for, although the open dialog now holds
  // another.
  ASSERT_TRUE(until([&] { return src->count("AddToPlaylist:new:first") == 1; }));
  EXPECT_EQ(src->count("CreatePlaylist:Road"), 1);
  EXPECT_TRUE(edits->namingOpen()) << "the second dialog stays";
  EXPECT_EQ(edits->name().toStdString(), "Other");
  // The load had already listed the playlist, so the create's answer must not insert it a second
  // time.
  EXPECT_EQ(ids(lib->mine), (std::vector<std::string>{"new", "m1", "m2"}));
  EXPECT_TRUE(lib->playlists.count("new"));
  EXPECT_EQ(app->router().shown(), playlistRoute(lib, "new"));

  // A create in its own dialog closes it and goes first.
  edits->submitName();
  // This submits the name "Other" still in the dialog. Here the answer belongs to the open dialog,
  // so it closes.
  ASSERT_TRUE(until([&] { return !edits->namingOpen(); }));
  EXPECT_EQ(lib->mine[0].ID, "fresh");
  ASSERT_TRUE(until([&] { return src->count("AddToPlaylist:fresh:second") == 1; }));
}

TEST_F(PlaylistEditsTest, SignedOutAsksForASignIn) {
  // The source can create and save playlists, so what stops both edits is the missing sign-in and
  // not a missing capability.
  Library* out = app->sources()->add(std::make_shared<FakeSource>("out", std::set<std::string>{"signIn", "createPlaylist", "savePlaylist"}));
  app->sources()->activate(out);
  // Connected after the source is activated, so only prompts raised by the two edits are counted.
  QSignalSpy prompts(app->sources(), &Sources::signInRequested);
  edits->newPlaylist(std::nullopt);
  edits->toggleSaved(out, list("x", false));
  EXPECT_EQ(prompts.count(), 2);
  EXPECT_FALSE(edits->namingOpen());
  // The playlist must not be added even for a moment, since nothing was sent that could confirm
  // it.
  EXPECT_TRUE(out->saved.empty());
}

TEST(PlaylistMenu, ByCapabilitiesAndFixed) {
  struct row {
    std::set<std::string> caps;
    bool fixed;
    std::vector<std::string> acts;
  };
  // An empty act stands for a separator, which appears only between two entries. A fixed playlist
  // gets no entries even when the source could do both.
  for (const row& r : std::vector<row>{{{"renamePlaylist", "deletePlaylist"}, false, {"rename", "", "delete"}},
                                       {{"renamePlaylist"}, false, {"rename"}},
                                       {{"deletePlaylist"}, false, {"delete"}},
                                       {{"renamePlaylist", "deletePlaylist"}, true, {}},
                                       {{}, false, {}}}) {
    // The menu depends on nothing but the library's capabilities and the playlist, so no app is
    // started.
    Library lib(std::make_shared<FakeSource>("f", r.caps));
    music::Playlist p = list("p");
    p.Fixed = r.fixed;
    std::vector<std::string> acts;
    for (const playlistAction& a : playlistMenu(lib, p)) acts.push_back(a.act);
    EXPECT_EQ(acts, r.acts);
  }
}

}  // namespace
}  // namespace vozo::app::testing
