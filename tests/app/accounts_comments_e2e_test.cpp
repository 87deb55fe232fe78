// Accounts and comments as a new user meets them, in the whole program over
// a small script plug-in whose host a loopback server answers: signing in
// from the Sources menu with a QR code (read back from the window's picture,
// as a phone would), a code that expires first, switching sources, a song's
// comments paged, posted to and liked, the failed, empty and broken lists,
// and signing out. Once in English, once in a program started in Chinese.
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <mutex>

#include "app/core/accounts.h"
#include "app/core/comments.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"
#include "app/kit/art_image.h"
#include "app/kit/kit.h"
#include "artwork_fixtures.h"
#include "i18n/i18n.h"
#include "music/json.h"
#include "player/player.h"
#include "new_user.h"
#include "quick_view.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;

// The plug-in: a QR sign-in that waits on its host, and comments from it.
std::string script(const std::string& base) {
  // signIn shows the code, then polls until the host says "ok" or "expired". Any other state asks
  // again at once, so the pace comes from the host's slow answer to /poll. The thrown message is
  // what the dialog is later expected to show.
  return fetchingScript(base) +
         "const q = encodeURIComponent;\n"
         "export function account() { return get(\"/account\"); }\n"
         "export async function signIn() {\n"
         "  const { code } = await get(\"/code\");\n"
         "  host.signInPrompt({ qr: base + \"/login?code=\" + code, text: \"\" });\n"
         "  for (;;) {\n"
         "    const r = await get(\"/poll?code=\" + q(code));\n"
         "    if (r.state === \"ok\") return r.account;\n"
         "    if (r.state === \"expired\") throw new Error(\"The code expired. Try again.\");\n"
         "  }\n"
         "}\n"
         "export async function signOut() { await get(\"/signout\"); }\n"
         "export function comments(a) {\n"
         "  return get(\"/comments?track=\" + q(a.trackId) + \"&offset=\" + a.offset);\n"
         "}\n"
         "export function postComment(a) {\n"
         "  return get(\"/post?track=\" + q(a.trackId) + \"&text=\" + q(a.text));\n"
         "}\n"
         "export async function likeComment(a) {\n"
         "  await get(\"/like?track=\" + q(a.trackId) + \"&id=\" + q(a.commentId) + \"&on=\" + a.on);\n"
         "}\n";
}

// With the host's pages of 20 this makes three: 0 to 19, 20 to 39 and 40 to 44.
constexpr int kComments = 45;

// Runs the program against a scripted host and walks it through three roads, each starting from
// the state the one before left. The server's handlers and the test body share the members at the
// end: `mu` guards the sign-in state, and the two atomic gates hold back an answer until the test
// has seen the screen that waits for it.
class AccountsCommentsEndToEnd : public NewUserFixture {
 protected:
  void TearDown() override {
    // Opens both gates first, so a handler still held by one can finish before the rest is taken
    // down.
    codeGoes = commentsGo = true;
    if (app) app->willQuit();
    // The language and the theme are shared by the whole process, so they are put back for the
    // next test.
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  // The index decides what a row exercises: every third has the long plain text and the others
  // carry markup characters, the times go back an hour per row, the likes run from 0 to 3, and
  // only even rows have a picture.
  json::Value comment(int i) {
    json::Value c = {{"id", "c" + std::to_string(i)},
                     {"author", "Listener " + std::to_string(i)},
                     {"text", i % 3 == 0 ? "The bridge at night, the harbour lights, and this song over both."
                                         : "Lovely <b>song</b> " + std::to_string(i)},
                     {"time", 1700000000000LL - i * 3600000LL},
                     {"likes", i % 4}};
    if (i % 2 == 0) c["avatarUrl"] = server.Url("/face.png", "chat.test");
    return c;
  }

  // The host's answers.
  void serve() {
    server.Serve("/face.png", encode(plain(96, 96, QColor(0x3a, 0x8f, 0x6a)), "PNG"), "image/png");
    server.Serve("/ann.png", encode(plain(96, 96, QColor(0xd0, 0x60, 0x20)), "PNG"), "image/png");
    server.Handle("/account", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard l(mu);
      // Signed out is a JSON null rather than an error.
      res.set_content(signedIn ? ann().dump() : "null", "application/json");
    });
    server.Handle("/code", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer so that the dialog can be seen waiting without a code. A false return
      // from Pause ends the wait as well.
      while (!codeGoes && server.Pause(10ms)) {
      }
      std::lock_guard l(mu);
      // The first request gets k1 and the next k2, the codes signInRoad expects to read.
      json::Value out = {{"code", "k" + std::to_string(++codes)}};
      res.set_content(out.dump(), "application/json");
    });
    // A long poll: the state of the code, or "wait" after a short while.
    server.Handle("/poll", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string code = req.get_param_value("code");
      for (int i = 0; i < 20; ++i) {
        {
          std::lock_guard l(mu);
          if (expire) {
            // Used up by one answer, so the next code does not expire too.
            expire = false;
            res.set_content(R"({"state":"expired"})", "application/json");
            return;
          }
          // Only a poll for the approved code signs in. The empty test keeps a poll without a code
          // from matching before anything is approved.
          if (!approved.empty() && approved == code) {
            signedIn = true;
            json::Value out = {{"state", "ok"}, {"account", ann()}};
            res.set_content(out.dump(), "application/json");
            return;
          }
        }
        // Twenty rounds of 20 ms hold a poll for about 0.4 s before it answers "wait".
        if (!server.Pause(20ms)) break;
      }
      res.set_content(R"({"state":"wait"})", "application/json");
    });
    server.Handle("/signout", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard l(mu);
      signedIn = false;
      res.set_content("{}", "application/json");
    });
    server.Handle("/comments", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string track = req.get_param_value("track");
      const int offset = std::stoi(req.get_param_value("offset"));
      // Only the first page of this song is held, which leaves the loading state on screen until
      // commentsGo is set.
      if (track == "harbour" && offset == 0) {
        while (!commentsGo && server.Pause(10ms)) {
        }
      }
      json::Value page = json::Value::object();
      json::Value list = json::Value::array();
      if (track == "harbour") {
        for (int i = offset; i < std::min(offset + 20, kComments); ++i) list.push_back(comment(i));
        page["total"] = kComments;
        // Offset 20 gives 40 < 45, so more follow; offset 40 gives 60 < 45, so the list ends
        // there.
        page["more"] = offset + 20 < kComments;
      } else if (track == "quiet") {
        page["total"] = 0;
      } else if (track == "patchy" && offset == 0) {
        // Promises 30 comments but hands out three. Any later offset falls through to the 500
        // below, which is how page two breaks.
        for (int i = 0; i < 3; ++i) list.push_back(comment(i));
        page["total"] = 30;
        page["more"] = true;
      } else {
        res.status = 500;
        return;
      }
      page["comments"] = list;
      res.set_content(page.dump(), "application/json");
    });
    server.Handle("/post", [this](const httplib::Request& req, httplib::Response& res) {
      // Dated 100 s after c0, the newest of the listed comments. The fixed id lets the test find
      // the row as comment-mine.
      json::Value c = {{"id", "mine"}, {"author", "Ann"}, {"text", req.get_param_value("text")}, {"time", 1700000100000LL}};
      c["avatarUrl"] = server.Url("/ann.png", "chat.test");
      res.set_content(c.dump(), "application/json");
    });
    server.Handle("/like", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  }
  // Both /account and the approving poll answer with this, so the two agree on who signed in.
  json::Value ann() {
    return {{"id", "ann"}, {"name", "Ann"}, {"imageUrl", server.Url("/ann.png", "chat.test")}, {"page", "me"}};
  }

  void startNewUser(const std::string& language) {
    zh = language == "zh-CN";
    // The host's answers and the plug-in's files are in place before the program starts, so it
    // meets them on its first run.
    serve();
    // The one host allowed here is the one in the script's base address and in the picture
    // addresses.
    write(data / "plugins" / "chat" / "plugin.json",
          R"({"id":"chat","name":"Chatter","permissions":{"network":["chat.test"]}})");
    write(data / "plugins" / "chat" / "index.js", script(server.Url("", "chat.test")));
    ASSERT_NO_FATAL_FAILURE(startAsNewUser(toneOptions(600), language, QSize(1180, 780), false));
  }

  // An item that was destroyed and one that is only hidden both count as gone.
  bool gone(const char* name) {
    return until([&] {
      QQuickItem* it = find(name);
      return it == nullptr || !it->isVisible();
    });
  }
  void click(QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    // Clicks the item's centre, turned into window coordinates, so the press goes through the
    // window as a user's would.
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  void openMenu() {
    if (app->shell()->accountOpen()) return;
    click(wait("source-menu-trigger"));
    ASSERT_TRUE(until([&] { return app->shell()->accountOpen(); }));
  }
  // Within the comments pane: other views use some of its names.
  QQuickItem* pane(const char* name) {
    // Searches from the parent of the pane's content, and gives null while the pane has not been
    // built.
    QQuickItem* p = find("commentsContent");
    return p ? item(p->parentItem(), name) : nullptr;
  }
  QQuickItem* waitPane(const char* name) {
    QQuickItem* found = nullptr;
    // Looks the item up afresh on each try, since it may not exist yet when the wait begins.
    until([&] { return (found = pane(name)) != nullptr && found->isVisible(); });
    return found;
  }
  // Pictures in both themes in English, in the light one in Chinese.
  void shoot(const std::string& name) {
    // Parks the pointer near the corner of the 1180 by 780 window, so that no control is drawn as
    // hovered.
    QTest::mouseMove(win, QPoint(1100, 760));
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      // Gives the change of theme time to finish before the picture is taken.
      QTest::qWait(450);
      // Qualified because this member hides the free function of the same name.
      testing::shoot(win, "accounts-comments-e2e", name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }
  // What a phone's camera makes of the window: the code read by zbarimg.
  std::string scanWindow() {
    // Numbered, so each scan writes its own picture and an earlier one is not overwritten.
    const std::string file = (root / ("window-" + std::to_string(++scans) + ".png")).string();
    win->grabWindow().save(QString::fromStdString(file));
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", QString::fromStdString(file)});
    // Also false when zbarimg could not be started. The empty text then fails the comparison with
    // the expected address.
    if (!zbar.waitForFinished(30000)) return {};
    // The tool ends its output with a line break, which trimmed removes.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString();
  }
  void play(const std::string& id) {
    music::Track t;
    t.ID = id;
    t.Source = "chat";
    t.Name = "Harbour Lights";
    t.Duration = 600000;
    app->pl()->PlayTrack({t}, 0);
    // Returns once the player reports this track, so the checks that follow do not meet the
    // previous song.
    ASSERT_TRUE(until([&] { return app->ps()->track() && app->ps()->track()->ID == id; }));
  }
  // Counts every page asked for, whatever its offset.
  int asked(const std::string& track) {
    int n = 0;
    for (const auto& seen : server.Requests()) n += seen.path == "/comments" && seen.query.find("track=" + track) != std::string::npos;
    return n;
  }

  // From the Sources menu to the chosen plug-in, signed in with its code
  // after a first code expired.
  void signInRoad() {
    openMenu();
    ASSERT_NE(wait("choose-chat"), nullptr);
    ASSERT_NE(wait("programAvatar"), nullptr);
    shoot("01-menu-local");
    click(find("choose-chat"));
    ASSERT_TRUE(until([&] { return app->sources()->current() && app->sources()->current()->id == "chat"; }));
    // Kept to the end of this road, which checks that coming back from the local library gives
    // this same object.
    Library* chat = app->sources()->current();
    // The account must have been asked for and answered first, because the menu's entries depend
    // on it.
    ASSERT_TRUE(until([&] { return chat->accountAsked && !chat->accountBusy; }));
    EXPECT_FALSE(app->shell()->accountOpen());

    openMenu();
    QQuickItem* entry = wait("sign-in-entry");
    ASSERT_NE(entry, nullptr);
    // The item exists while signed out but is hidden, so its visibility is checked and not its
    // absence.
    EXPECT_FALSE(find("sign-out-chat")->isVisible());
    click(entry);
    ASSERT_NE(wait("signInDialog"), nullptr);
    EXPECT_FALSE(app->shell()->accountOpen());
    SignInDialog* dlg = Accounts::of(*app)->dialog();
    // The expected text goes through the same translation as the program's, so the road holds in
    // both languages.
    EXPECT_EQ(dlg->title().toStdString(), i18n::Tf("Sign in to %s", "Chatter"));
    EXPECT_EQ(dlg->status().toStdString(), i18n::T("You'll finish signing in with the plugin, on a page it opens."));
    shoot("02-dialog-idle");

    // codeGoes is still false here, so the host keeps the code back and the dialog stays in its
    // waiting state.
    click(wait("signIn"));
    ASSERT_TRUE(until([&] { return dlg->settled(); }));
    EXPECT_EQ(dlg->status().toStdString(), i18n::T("Waiting for you to finish signing in…"));
    EXPECT_TRUE(gone("signIn"));
    shoot("03-dialog-waiting");

    codeGoes = true;
    ASSERT_NE(wait("qrArea"), nullptr);
    shoot("04-dialog-code");
    EXPECT_EQ(scanWindow(), server.Url("/login?code=k1", "chat.test"));
    {
      std::lock_guard l(mu);
      // The poll under way, or the next one, answers "expired" and the script throws.
      expire = true;
    }
    ASSERT_TRUE(until([&] { return !dlg->waiting(); }));
    // The script's own words, shown as they are in either language.
    EXPECT_EQ(dlg->status().toStdString(), "The code expired. Try again.");
    EXPECT_TRUE(gone("qrArea"));
    ASSERT_NE(wait("signIn"), nullptr);
    shoot("05-dialog-failed");

    // Again: the old failure until the new code comes, then the phone reads
    // the code off the screen and approves it.
    click(find("signIn"));
    ASSERT_NE(wait("qrArea"), nullptr);
    const std::string read = scanWindow();
    ASSERT_EQ(read, server.Url("/login?code=k2", "chat.test"));
    {
      std::lock_guard l(mu);
      // Skips the five characters of "code=", which leaves "k2", the value the polls carry.
      approved = read.substr(read.find("code=") + 5);
    }
    ASSERT_TRUE(until([&] { return !dlg->isOpen(); }));
    // Waited for separately, as the dialog closing does not by itself show that the account has
    // been stored.
    ASSERT_TRUE(until([&] { return chat->account.has_value(); }));
    EXPECT_EQ(chat->account->Name, "Ann");
    EXPECT_TRUE(gone("signInDialog"));

    openMenu();
    ASSERT_NE(wait("my-page"), nullptr);
    ASSERT_NE(wait("sign-out-chat"), nullptr);
    auto* own = item<kit::ArtImage>(win->contentItem(), "accountAvatar");
    ASSERT_NE(own, nullptr);
    // The picture comes from the host and fades in, so both must be over before the window is
    // captured.
    ASSERT_TRUE(until([&] { return own->loaded() && !own->fading(); }));
    shoot("06-menu-signed-in");

    // Away to the local library and back.
    click(find("choose-local"));
    ASSERT_TRUE(until([&] { return app->sources()->current() && app->sources()->current()->id == "local"; }));
    EXPECT_FALSE(own->isVisible());
    openMenu();
    click(wait("choose-chat"));
    ASSERT_TRUE(until([&] { return app->sources()->current() == chat && own->isVisible(); }));
  }

  // A song's comments: loading, listed, paged by scrolling, a post and a
  // like; then songs whose comments fail, are none, or break on page two.
  void commentsRoad() {
    play("harbour");
    app->nowPlaying()->setOpen(true);
    // Waits for the view to be fully open, so the tab is clicked where it comes to rest.
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() >= 1; }));
    click(wait("tab3"));
    ASSERT_NE(waitPane("commentsLoading"), nullptr);
    shoot("07-pane-loading");
    commentsGo = true;
    QQuickItem* list = waitPane("comments");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(waitPane("comment-c0"), nullptr);
    CommentState* cs = CommentState::of(*app);
    // The host's total and not the number of rows loaded, as the first page brings only 20.
    EXPECT_EQ(cs->commentCount(), kComments);
    shoot("08-pane-listed");

    ASSERT_TRUE(scrollToEnd(list, [&] { return cs->rowCount() == kComments && pane("allComments") && pane("allComments")->isVisible(); }));
    // One request each for offsets 0, 20 and 40; the last page says there are no more, so a fourth
    // would be a fault in the paging.
    EXPECT_EQ(asked("harbour"), 3);

    // A post lands first.
    list->setProperty("contentY", list->property("originY").toDouble());
    // Typed keys reach the field only while the window is active.
    ASSERT_TRUE(activate(win));
    QQuickItem* draft = waitPane("draft");
    ASSERT_NE(draft, nullptr);
    click(draft);
    ASSERT_TRUE(until([&] { return draft->hasActiveFocus(); }));
    for (char c : std::string("Sailing home")) QTest::keyClick(win, c);
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_NE(waitPane("comment-mine"), nullptr);
    // Both the stored draft and the field on screen must be emptied by the post.
    EXPECT_EQ(cs->draft(), "");
    EXPECT_EQ(draft->property("text").toString(), "");
    EXPECT_EQ(server.Hits("/post"), 1);
    EXPECT_EQ(cs->data(cs->index(0), CommentState::IdRole).toString(), "mine");
    EXPECT_EQ(cs->commentCount(), kComments + 1);

    // A like turns at once and reaches the host.
    QQuickItem* like = item(waitPane("comment-c1"), "like");
    ASSERT_NE(like, nullptr);
    click(like);
    // Checked straight after the click with no wait, so the heart has to turn before the host can
    // answer.
    EXPECT_TRUE(like->property("liked").toBool());
    ASSERT_TRUE(until([&] { return server.Hits("/like") == 1; }));
    bool sent = false;
    for (const auto& seen : server.Requests()) sent |= seen.path == "/like" && seen.query.find("id=c1") != std::string::npos && seen.query.find("on=true") != std::string::npos;
    EXPECT_TRUE(sent);
    // Leaves time for the host's answer to come in, then checks that it did not turn the like
    // back.
    QTest::qWait(200);
    EXPECT_TRUE(like->property("liked").toBool());
    shoot("09-pane-posted-and-liked");

    play("broken");
    ASSERT_NE(waitPane("commentsFailed"), nullptr);
    shoot("10-pane-failed");
    play("quiet");
    ASSERT_NE(waitPane("commentsEmpty"), nullptr);
    shoot("11-pane-empty");
    play("patchy");
    ASSERT_NE(waitPane("retryChip"), nullptr);
    // The page that worked and the one that failed: a third request would mean a retry nobody
    // clicked for.
    EXPECT_EQ(asked("patchy"), 2);
    shoot("12-pane-chip");

    app->nowPlaying()->setOpen(false);
    ASSERT_TRUE(until([&] { return app->nowPlaying()->t() <= 0; }));
  }

  // Signing out from the menu: the account goes at once, the host hears it.
  void signOutRoad() {
    // Relies on signInRoad having left this plug-in chosen and signed in.
    Library* chat = app->sources()->current();
    openMenu();
    click(wait("sign-out-chat"));
    ASSERT_TRUE(until([&] { return server.Hits("/signout") == 1; }));
    // Not waited for: the account must already be gone by the time the host has the request.
    EXPECT_FALSE(chat->account.has_value());
    EXPECT_FALSE(app->shell()->accountOpen());
    openMenu();
    ASSERT_NE(wait("sign-in-entry"), nullptr);
    EXPECT_TRUE(gone("sign-out-chat"));
    shoot("13-menu-signed-out");
  }

  testkit::LoopbackServer server{testkit::LoopbackServer::Scheme::Http, {"chat.test"}};
  std::mutex mu;
  bool signedIn = false, expire = false;
  std::string approved;
  int codes = 0, scans = 0;
  // Atomic because the handlers read them in their waiting loops without taking `mu`.
  std::atomic<bool> codeGoes{false}, commentsGo{false};
  bool zh = false;
};

TEST_F(AccountsCommentsEndToEnd, ANewUserSignsInWithTheCodeAndTalksAboutASong) {
  startNewUser("en");
  // A failed ASSERT leaves only the helper it stands in, so the test has to stop here itself
  // before the next road starts from a wrong state.
  ASSERT_FALSE(HasFatalFailure());
  signInRoad();
  ASSERT_FALSE(HasFatalFailure());
  commentsRoad();
  ASSERT_FALSE(HasFatalFailure());
  signOutRoad();
}

// The steps are the same, but the interface texts are expected in Chinese and pictures are taken
// in the light theme only.
TEST_F(AccountsCommentsEndToEnd, TheSameRoadInAProgramStartedInChinese) {
  startNewUser("zh-CN");
  ASSERT_FALSE(HasFatalFailure());
  signInRoad();
  ASSERT_FALSE(HasFatalFailure());
  commentsRoad();
  ASSERT_FALSE(HasFatalFailure());
  signOutRoad();
}

}  // namespace
}  // namespace vozo::app::testing
