// Accounts over scripted sources: the account fetch and its completion
// rules, the sign-in dialog's attempts, prompts and generations, sign-out,
// and the QR codes of prompts.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/core/accounts.h"
#include "app/core/shell.h"
#include "app_fixture.h"
#include "i18n/i18n.h"
#include "support/fake_source.h"

namespace vozo::app::testing {
namespace {

using vozo::testing::FakeSource;

const music::Account ann{"u1", "Ann", "", ""};
const music::Account bob{"u2", "Bob", "", ""};

// Each test runs on a ready record, with a fake source behind each library it adds. A test scripts
// the fake, drives the accounts or the dialog, and then waits on visible state, since answers
// arrive later through the event loop. The raw pointers are good only while the base's record
// lives.
class AccountsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<App>(toneOptions(600));
    app->ready();
    acc = Accounts::of(*app);
    dlg = acc->dialog();
  }
  void TearDown() override {
    // Held calls are let go before the base destroys the record, so none is still parked in a fake
    // while the application goes down.
    for (auto& s : fakes) s->releaseAll();
    AppFixture::TearDown();
  }
  // The n-th call makes "fake0", "fake1" and so on, so ids stay distinct within a test and fake(i)
  // is the source behind the i-th library added. Passing {} gives a source without account or
  // sign-in.
  Library* add(std::set<std::string> caps = {"account", "signIn"}) {
    auto s = std::make_shared<FakeSource>("fake" + std::to_string(fakes.size()), std::move(caps));
    fakes.push_back(s);
    return app->sources()->add(s);
  }
  FakeSource& fake(size_t i = 0) { return *fakes[i]; }
  std::string toast() { return app->shell()->toastText().toStdString(); }
  std::string status() { return dlg->status().toStdString(); }

  Accounts* acc = nullptr;
  SignInDialog* dlg = nullptr;
  std::vector<std::shared_ptr<FakeSource>> fakes;
};

TEST_F(AccountsTest, TheAccountAnswerChangesOnlyWhatItMust) {
  struct Case {
    const char* name;
    std::optional<music::Account> held;
    bool asked;          // asked before
    std::string homeErr;
    bool needsSignIn;
    Result<std::optional<music::Account>> answer;
    std::optional<music::Account> after;
    bool refreshed;      // the pages were dropped and loaded again
    bool likedDropped;   // only the liked flags were dropped
    bool signedOut;
  };
  // A typed empty optional, so that as an answer it means a successful "no account" and not an
  // error.
  const std::optional<music::Account> none;
  // A first answer with an account reloads the pages only if home had failed or asked for sign-in:
  // with "offline" the epoch changes, with no error only the liked flags go. After an earlier
  // empty answer, an arriving account reloads. Replacing ann with bob does neither.
  const std::vector<Case> cases = {
      {"first account, home fine", none, false, "", false, std::optional(ann), ann, false, true, false},
      {"first account after a failed home", none, false, "offline", false, std::optional(ann), ann, true, false, false},
      {"first account after sign in first", none, false, "", true, std::optional(ann), ann, true, false, false},
      {"no account, none held", none, false, "", false, none, none, false, false, true},
      {"another account replaces one", ann, true, "", false, std::optional(bob), bob, false, false, false},
      {"the account went", ann, true, "", false, none, none, true, false, true},
      {"a later account arrives", none, true, "", false, std::optional(ann), ann, true, false, false},
      {"a failure keeps the account", ann, true, "", false, Error::New("boom"), ann, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library* lib = add();
    lib->account = c.held;
    lib->accountAsked = c.asked;
    lib->homeErr = c.homeErr;
    lib->needsSignIn = c.needsSignIn;
    lib->askedSignIn = true;
    // One seeded flag makes a drop visible: the map ends up empty only if the pages or the liked
    // flags were dropped.
    lib->liked["x"] = true;
    fakes.back()->account(c.answer);
    // Read after the setup and before the fetch, so that only the fetch can account for a
    // difference.
    const int epoch = lib->epoch, likedRev = lib->likedRev();
    acc->loadAccount(lib);
    EXPECT_TRUE(lib->accountBusy);
    // The first call has already marked the library busy, so this one must not reach the source;
    // the count of 1 below proves it.
    acc->loadAccount(lib);
    ASSERT_TRUE(until([&] { return !lib->accountBusy; }));
    EXPECT_EQ(fakes.back()->count("Account"), 1);
    EXPECT_EQ(lib->account, c.after);
    EXPECT_TRUE(lib->accountAsked);
    EXPECT_EQ(lib->epoch != epoch, c.refreshed);
    EXPECT_EQ(lib->liked.empty(), c.refreshed || c.likedDropped);
    if (c.likedDropped) EXPECT_GT(lib->likedRev(), likedRev);
    EXPECT_EQ(lib->withoutAccount(), c.signedOut);
  }
}

TEST_F(AccountsTest, NoAccountNoFetchAndAPromptWithoutSignInOnlyToasts) {
  Library* plain = add({});
  acc->loadAccount(plain);
  EXPECT_FALSE(plain->accountBusy);
  EXPECT_TRUE(fake().calls().empty());
  EXPECT_FALSE(plain->withoutAccount());

  // The dialog is first opened for a source that can sign in, so a prompt for the plain one would
  // show if it took the dialog over. An unchanged generation means it was not reopened.
  Library* other = add();
  app->sources()->promptSignIn(other);
  const int gen = dlg->attempt().gen;
  app->sources()->promptSignIn(plain);
  EXPECT_EQ(toast(), i18n::Tf("%s isn't available right now", plain->name()));
  EXPECT_EQ(dlg->attempt().lib, other);
  EXPECT_EQ(dlg->attempt().gen, gen);
  EXPECT_TRUE(dlg->isOpen());
}

TEST_F(AccountsTest, TheDialogStatusFollowsItsState) {
  Library* lib = add();
  app->sources()->promptSignIn(lib);
  struct Case {
    const char* name;
    std::function<void(signInAttempt&)> set;
    std::string status;
    bool shown;
  };
  const std::string idle = i18n::T("You'll finish signing in with the plugin, on a page it opens.");
  const std::string waitText = i18n::T("Waiting for you to finish signing in…");
  // An error wins over everything, then a prompt's text. While waiting, the last attempt's message
  // stands until the attempt is settled or has something to show; a code without text brings the
  // waiting text.
  const std::vector<Case> cases = {
      {"idle", [](signInAttempt&) {}, idle, false},
      {"a failure", [](signInAttempt& a) { a.err = "nope"; }, "nope", false},
      {"last while quiet", [](signInAttempt& a) { a.waiting = true; a.last = "before"; }, "before", false},
      {"settled", [](signInAttempt& a) { a.waiting = true; a.last = "before"; a.settled = true; }, waitText, true},
      {"a prompt's text", [](signInAttempt& a) { a.waiting = true; a.prompt.Text = "Scan it"; }, "Scan it", true},
      {"a code alone", [](signInAttempt& a) { a.waiting = true; a.qr = *encodeQR("hi"); }, waitText, true},
      {"a failure over a prompt", [](signInAttempt& a) { a.waiting = true; a.prompt.Text = "Scan it"; a.err = "bad"; }, "bad", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything but the library and generation is reset, so no case inherits state from the one
    // before and the dialog stays in the same opening.
    dlg->change([&](signInAttempt& a) {
      Library* shown = a.lib;
      const int gen = a.gen;
      a = {};
      a.lib = shown;
      a.gen = gen;
      c.set(a);
    });
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(dlg->shown(), c.shown);
  }
}

TEST_F(AccountsTest, AnAttemptShowsLastUntilSettledThenSignsInAndSwitches) {
  Library* lib = add();
  // The answers are used in order: the first attempt is denied, the second signs ann in.
  fake().signIn(Error::New("denied"));
  fake().signIn(ann);
  app->sources()->promptSignIn(lib);
  acc->startSignIn();
  ASSERT_TRUE(until([&] { return !dlg->waiting(); }));
  EXPECT_EQ(status(), "denied");
  EXPECT_TRUE(dlg->isOpen());

  // Holding the second call keeps the attempt waiting, so its quiet phase and its settled phase
  // can both be examined.
  fake().hold();
  acc->startSignIn();
  EXPECT_TRUE(dlg->waiting());
  EXPECT_TRUE(dlg->quiet());
  EXPECT_EQ(status(), "denied");
  acc->startSignIn();  // a second press while waiting does nothing
  dlg->settle();
  EXPECT_EQ(status(), i18n::T("Waiting for you to finish signing in…"));
  fake().releaseAll();
  ASSERT_TRUE(until([&] { return !dlg->isOpen(); }));
  EXPECT_EQ(fake().count("SignIn"), 2);
  EXPECT_EQ(lib->account, ann);
  EXPECT_TRUE(until([&] { return app->sources()->current() == lib; }));
}

TEST_F(AccountsTest, PromptsOfAnOlderOpeningAreDroppedButALateSuccessStillSignsIn) {
  Library* a = add();
  Library* b = add();
  fake(0).hold();
  fake(0).signIn(ann);
  app->sources()->promptSignIn(a);
  acc->startSignIn();
  // The prompt below belongs to a running sign-in, so the call must have reached the source first.
  ASSERT_TRUE(until([&] { return fake(0).count("SignIn") == 1; }));
  fake(0).prompt({"", "Open the app"});
  ASSERT_TRUE(until([&] { return status() == "Open the app"; }));
  // Reopened for another source: the first attempt's prompt and failure no
  // longer reach the dialog, its success still signs its source in.
  app->sources()->promptSignIn(b);
  fake(0).prompt({"", "late"});
  // A dropped prompt leaves no change to wait for, so it gets a short fixed time to arrive before
  // the dialog is checked.
  QTest::qWait(20);
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->attempt().lib, b);
  EXPECT_EQ(dlg->attempt().prompt.Text, "");
  fake(0).releaseAll();
  ASSERT_TRUE(until([&] { return a->account.has_value(); }));
  EXPECT_TRUE(dlg->isOpen());
  EXPECT_EQ(dlg->attempt().lib, b);
  // With the dialog open for another source, a late success sets the account but does not switch
  // to its source.
  EXPECT_NE(app->sources()->current(), a);
}

TEST_F(AccountsTest, ALateSuccessAfterClosingSwitchesToItsSource) {
  Library* a = add();
  fake(0).hold();
  fake(0).signIn(ann);
  app->sources()->promptSignIn(a);
  acc->startSignIn();
  // Closing the dialog does not end the held call: its answer still sets the account and, with no
  // dialog open, makes the source current.
  dlg->cancel();
  EXPECT_FALSE(dlg->isOpen());
  fake(0).releaseAll();
  ASSERT_TRUE(until([&] { return app->sources()->current() == a; }));
  EXPECT_EQ(a->account, ann);
}

TEST_F(AccountsTest, SignOutReloadsAtOnceAndAgainOnceTheSourceHasSignedOut) {
  Library* lib = add();
  Library* gone = add();
  lib->account = ann;
  lib->accountAsked = true;
  gone->account = bob;
  gone->accountAsked = true;
  fake(1).signOut(Error::New("offline"));
  // With the source's own sign-out held, the first reload can be seen alone: epoch + 1 at once,
  // epoch + 2 only after the release.
  fake(0).hold();
  const int epoch = lib->epoch;
  acc->signOut(lib);
  EXPECT_FALSE(lib->account);
  EXPECT_EQ(lib->epoch, epoch + 1);
  fake(0).releaseAll();
  ASSERT_TRUE(until([&] { return lib->epoch == epoch + 2; }));
  EXPECT_TRUE(lib->withoutAccount());

  acc->signOut(gone);
  ASSERT_TRUE(until([&] { return !toast().empty(); }));
  EXPECT_EQ(toast(), i18n::T("Couldn't sign out"));
  // The account is forgotten here even though the source failed to sign out; the failure is only
  // reported.
  EXPECT_FALSE(gone->account);
}

TEST_F(AccountsTest, CodesEncodeAtLevelMAndFailWhenTooLong) {
  Result<qrCode> hi = encodeQR("hi");
  ASSERT_TRUE(hi);
  EXPECT_EQ(hi->n, 21);
  // 2331 bytes is the most that the largest QR code holds at level M, so one byte more must fail.
  EXPECT_TRUE(encodeQR(std::string(2331, 'a')));
  Result<qrCode> tooLong = encodeQR(std::string(2332, 'a'));
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().Message(), "too long for a QR code");

  Library* lib = add();
  fake().hold();
  app->sources()->promptSignIn(lib);
  acc->startSignIn();
  // A code that can't be encoded puts the error in the status and leaves no picture; the next
  // prompt with a short code still gets one.
  acc->signInPrompted({std::string(2332, 'a'), ""});
  EXPECT_EQ(status(), "too long for a QR code");
  EXPECT_FALSE(dlg->hasCode());
  acc->signInPrompted({"hi", ""});
  EXPECT_TRUE(dlg->attempt().qr.has_value());
}

TEST_F(AccountsTest, TheCodeIsPaintedCentredWithItsMargin) {
  Result<qrCode> hi = encodeQR("hi");
  ASSERT_TRUE(hi);
  QImage img(208, 208, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    // The margin leaves 208 - 2 × 14 = 180 px, about 8.6 px a module. The code spans 14 to 194, so
    // pixel 16 lies in the first dark module and 196 is past the end.
    drawQR(p, *hi, 0, 0, 208, 208, 14);
  }
  // 21 modules over 180 px; the finder pattern's corner is dark, the
  // margin white.
  EXPECT_EQ(img.pixelColor(13, 13), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(16, 16), QColor(0x14, 0x14, 0x16));
  EXPECT_EQ(img.pixelColor(196, 196), QColor(Qt::white));
  QImage none(20, 20, QImage::Format_RGB32);
  none.fill(Qt::white);
  {
    QPainter p(&none);
    // Margins of 14 on both sides leave 20 - 28 = -8 px, so nothing may be painted. The empty code
    // below has room but no modules to divide it by.
    drawQR(p, *hi, 0, 0, 20, 20, 14);
    drawQR(p, qrCode{}, 0, 0, 20, 20, 0);
  }
  for (int x = 0; x < 20; ++x) EXPECT_EQ(none.pixelColor(x, x), QColor(Qt::white));
}

}  // namespace
}  // namespace vozo::app::testing
