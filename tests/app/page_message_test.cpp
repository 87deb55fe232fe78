/*
 * Checks the message a page shows when its source cannot be used, and the button it offers as a
 * remedy. A table first covers how the library's state picks sign-in, setup or nothing. The window
 * tests then set that state on the library, show a small page holding the message and look for the
 * buttons. State is set before the page is opened; a later change to the account is followed by
 * bumpAccount, and the buttons are then checked in place.
 */
#include <QSignalSpy>

#include "root_view_fixture.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_page.h"

namespace vozo::app::testing {
namespace {

// The fixture's source can sign in and report an account, so a missing account counts as a reason
// to sign in only once it has been asked for.
class PageMessageTest : public RootViewTest {
 protected:
  void SetUp() override { start({"signIn", "account"}); }
  // Shows a page of kind `kind` holding a message with Retry.
  QQuickItem* showMessage(Page kind) {
    // Registering replaces what the router shows for this kind, so one small page can stand in for
    // Artist or Home. Retry adds to a counter on the page's root item, which a test can read back.
    app->router().registerPage(kind, page("Message.qml", R"(Item {
    property int retries: 0
    implicitHeight: 728
    Centered {
        anchors.fill: parent
        message: "Couldn't load this page: the source asks you to sign in first."
        retry: () => parent.retries++
    }
})"));
    // From a page that holds no message, so no older one lingers.
    route before;
    before.page = Page::Playlists;
    before.src = "fake";
    app->router().open(before);
    route r;
    r.page = kind;
    r.src = "fake";
    app->router().open(r);
    QQuickItem* found = nullptr;
    // The result is not checked here: if the message never appears, found stays null and the
    // caller's ASSERT_NE reports it.
    until([&] { return (found = find("centered")) != nullptr; });
    return found;
  }
};

// Sign-in is offered when it is needed, the source can do it and no account is there; it goes
// before setup. If the source can report an account, nothing is offered until that has been asked.
TEST_F(PageMessageTest, RemedyFollowsTheSourcesState) {
  struct Case {
    const char* name;
    // The last two tell whether the account has been asked for and whether one came back.
    bool needsSignIn, needsSetup, asked, account;
    std::set<std::string> caps;
    const char* remedy;
  };
  const std::vector<Case> cases{
      {"account not asked yet", true, false, false, false, {"signIn", "account"}, ""},
      {"account asked, missing", true, false, true, false, {"signIn", "account"}, "sign-in"},
      {"no account to ask", true, false, false, false, {"signIn"}, "sign-in"},
      {"signed in", true, false, true, true, {"signIn", "account"}, ""},
      {"cannot sign in", true, false, true, false, {"account"}, ""},
      {"both: sign-in first", true, true, false, false, {"signIn"}, "sign-in"},
      {"setup only", false, true, false, false, {"signIn"}, "setup"},
      {"nothing wrong", false, false, true, false, {"signIn", "account"}, ""},
  };
  for (const Case& c : cases) {
    Library l(std::make_shared<FakeSource>("t", c.caps));
    l.needsSignIn = c.needsSignIn;
    l.needsSetup = c.needsSetup;
    l.accountAsked = c.asked;
    // An empty account is enough: what counts is that one is present.
    if (c.account) l.account = music::Account{};
    EXPECT_EQ(l.remedy().toStdString(), c.remedy) << c.name;
  }
}

TEST_F(PageMessageTest, MessageWithSignInAndRetry) {
  lib->needsSignIn = true;
  lib->accountAsked = true;
  // Announces the fields set above, before the message is built.
  lib->bumpAccount();
  QQuickItem* msg = showMessage(Page::Artist);
  ASSERT_NE(msg, nullptr);
  // Pages other than Home are checked against this inset; Home has a larger one, tested below.
  EXPECT_EQ(msg->property("topInset").toInt(), 52);
  QQuickItem* signIn = item(msg, "sign-in");
  QQuickItem* retry = item(msg, "retry");
  ASSERT_NE(signIn, nullptr);
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(signIn->isVisible());
  EXPECT_TRUE(retry->isVisible());
  // Centred between the header's room and the player bar's.
  const QRectF box = find("remedies")->mapRectToScene(QRectF(0, 0, 1, 1));
  // The left edge plus half the width gives the row's middle, which may differ from the window's
  // by one pixel for rounding.
  EXPECT_NEAR(box.x() + find("remedies")->width() / 2, win->width() / 2.0, 1);

  QTest::qWait(300);
  shoot(win, "page-message-light");
  app->editSettings().appearance = "dark";
  app->applyAppearance();
  QTest::qWait(300);
  shoot(win, "page-message-dark");
  // The theme is put back before the clicks, so the rest runs in the light look it began with.
  app->editSettings().appearance = "light";
  app->applyAppearance();

  const QPoint retryAt = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint();
  QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, retryAt);
  // Reads the counter on the page's root item: exactly one click got through.
  EXPECT_EQ(find("content")->property("item").value<QObject*>()->property("retries").toInt(), 1);

  // The spy has to be in place before the click, or the signal would be missed.
  QSignalSpy asked(app->sources(), &Sources::signInRequested);
  const QPoint signInAt = signIn->mapToScene(QPointF(signIn->width() / 2, signIn->height() / 2)).toPoint();
  QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, signInAt);
  ASSERT_EQ(asked.size(), 1);

  // The account arrives: the button goes, the row keeps Retry.
  lib->account = music::Account{};
  lib->bumpAccount();
  EXPECT_FALSE(signIn->isVisible());
  EXPECT_TRUE(retry->isVisible());
}

// Only setup is needed here, so the message offers that button. Applying the remedy leads to the
// plugins page with this library's detail open.
TEST_F(PageMessageTest, HomeMessageSitsLowerAndSetupOpensThePlugins) {
  lib->needsSetup = true;
  QQuickItem* msg = showMessage(Page::Home);
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->property("topInset").toInt(), 88);
  QQuickItem* setup = item(msg, "setup");
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isVisible());
  // Called directly instead of through a click, so this part checks where the remedy leads and not
  // the button's wiring.
  app->sources()->applyRemedy(lib);
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  EXPECT_TRUE(app->pluginDetail()->open());
  EXPECT_EQ(app->pluginDetail()->library(), lib);
}

}  // namespace
}  // namespace vozo::app::testing
