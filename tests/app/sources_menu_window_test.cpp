// The "Sources" button and its menu in the real window: the rows each
// account state gives, the keys, choosing the current source, and the
// account pictures, asked of the artwork cache at three times their size.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <optional>

#include "app/core/accounts.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/core/shell.h"
#include "app/kit/art_image.h"
#include "app/kit/kit.h"
#include "app_fixture.h"
#include "artwork_fixtures.h"
#include "i18n/i18n.h"
#include "quick_view.h"
#include "support/fake_source.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {
namespace {

using namespace std::chrono_literals;
using vozo::testing::FakeSource;
using kit::ArtImage;

class SourcesMenuWindow : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    server.Serve("/ann.png", encode(plain(96, 96, QColor(0xd0, 0x20, 0x20)), "PNG"), "image/png");
    // The picture of Bob waits until the test lets it through.
    server.Handle("/bob.png", [this](const httplib::Request&, httplib::Response& res) {
      while (!bobGoes && server.Pause(10ms)) {
      }
      res.set_content(encode(plain(60, 60, QColor(0x20, 0x40, 0xd0)), "PNG"), "image/png");
    });
    server.Fail("/gone.png", 404);
  }
  void TearDown() override {
    bobGoes = true;
    if (src) src->releaseAll();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
  }

  // A fresh program with the local library and, when `caps` is given, one
  // plug-in source "fake" whose first account answer is `answer` (held
  // unanswered when there is none), chosen as the current source.
  void startWith(std::optional<std::set<std::string>> caps,
                 std::optional<Result<std::optional<music::Account>>> answer = std::nullopt) {
    if (src) src->releaseAll();
    app.reset();
    src.reset();
    lib = nullptr;
    std::filesystem::remove(data / "settings.json");
    app = std::make_unique<App>(toneOptions(60));
    app->ready();
    win = app->win();
    ASSERT_NE(win, nullptr);
    win->resize(1180, 780);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    if (!caps) return;
    src = std::make_shared<FakeSource>("fake", *caps);
    if (answer) src->account(*answer);
    else src->hold();
    lib = app->sources()->add(src);
    app->sources()->switchTo("fake");
    ASSERT_TRUE(until([&] { return app->sources()->current() == lib; }));
    if (!caps->count("account")) return;
    if (answer) ASSERT_TRUE(until([&] { return lib->accountAsked && !lib->accountBusy; }));
    else ASSERT_TRUE(until([&] { return src->count("Account") == 1; }));
  }

  QQuickItem* find(const std::string& name) { return item(win->contentItem(), name.c_str()); }
  bool showing(const std::string& name) {
    QQuickItem* it = find(name);
    return it && it->isVisible();
  }
  void click(QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
  }
  QObject* popup() { return item<QObject>(win->contentItem(), "source-menu"); }
  ::testing::AssertionResult openMenu() {
    QQuickItem* trigger = find("source-menu-trigger");
    if (!trigger) return ::testing::AssertionFailure() << "no Sources button";
    click(trigger);
    if (!until([&] { return popup() && popup()->property("opened").toBool(); }))
      return ::testing::AssertionFailure() << "the menu did not open";
    return ::testing::AssertionSuccess();
  }
  // The pictures shown under `root`.
  std::vector<ArtImage*> pictures(QQuickItem* root) {
    std::vector<ArtImage*> out;
    if (!root) return out;
    for (QQuickItem* c : root->childItems()) {
      auto* art = qobject_cast<ArtImage*>(c);
      if (art && art->isVisible()) out.push_back(art);
      for (ArtImage* a : pictures(c)) out.push_back(a);
    }
    return out;
  }
  void shoot(const std::string& name) {
    QTest::mouseMove(win, QPoint(600, 500));
    QTest::qWait(400);
    testing::shoot(win, "sources-menu", name);
  }

  testkit::LoopbackServer server;
  std::atomic<bool> bobGoes{false};
  std::shared_ptr<FakeSource> src;
  Library* lib = nullptr;
};

TEST_F(SourcesMenuWindow, TheRowsFollowTheAccountOfEachSource) {
  const std::string ann = server.Url("/ann.png");
  const std::optional<music::Account> none;
  const std::set<std::string> full = {"account", "signIn", "signOut"};
  struct Case {
    const char* name;
    std::optional<std::set<std::string>> caps;  // none: the local library alone
    std::optional<Result<std::optional<music::Account>>> answer;  // none: still unanswered
    bool signOut;       // the plug-in's row has its sign-out button
    const char* entry;  // the account entry, "" for none
    const char* icon;   // what the plug-in's row shows as its icon
  };
  const std::vector<Case> cases = {
      {"local only", std::nullopt, std::nullopt, false, "", ""},
      {"account unknown", full, std::nullopt, false, "", "radioTower"},
      {"signed out", full, none, false, "sign-in-entry", "radioTower"},
      {"signed in without a page", full, std::optional(music::Account{"u1", "Ann", ann, ""}), true, "", "avatar"},
      {"signed in with a page", full, std::optional(music::Account{"u1", "Ann", ann, "me"}), true, "my-page", "avatar"},
      {"sign-out without accounts", std::set<std::string>{"signOut"}, std::nullopt, true, "", "radioTower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startWith(c.caps, c.answer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(until([&] { return showing("choose-local"); }));

    // Below the button, its end edge on the button's, 8 px down.
    QQuickItem* trigger = find("source-menu-trigger");
    auto* panel = popup()->property("background").value<QQuickItem*>();
    ASSERT_NE(panel, nullptr);
    const QRectF b = trigger->mapRectToScene(QRectF(0, 0, trigger->width(), trigger->height()));
    const QRectF p = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_NEAR(p.right(), b.right(), 0.5);
    EXPECT_NEAR(p.top(), b.bottom() + 8, 0.5);
    EXPECT_EQ(p.width(), 228);
    EXPECT_TRUE(find("choose-local")->hasActiveFocus()) << "the first row takes the focus";

    // The local library: the program's picture, no sign-out.
    EXPECT_TRUE(showing("programAvatar"));
    EXPECT_FALSE(showing("sign-out-local"));
    EXPECT_EQ(showing("source-fake"), c.caps.has_value());
    if (c.caps) {
      EXPECT_EQ(showing("sign-out-fake"), c.signOut);
      QQuickItem* row = find("source-fake");
      if (std::string(c.icon) == "avatar") {
        const std::vector<ArtImage*> shown = pictures(row);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->key().toStdString(), ann + "#60");
      } else {
        EXPECT_TRUE(pictures(row).empty());
        EXPECT_TRUE(item(row, c.icon) && item(row, c.icon)->isVisible()) << c.icon;
      }
    }
    EXPECT_EQ(showing("divider"), *c.entry != 0);
    EXPECT_EQ(showing("my-page"), std::string(c.entry) == "my-page");
    EXPECT_EQ(showing("sign-in-entry"), std::string(c.entry) == "sign-in-entry");
    // The button's own picture, at 28 px.
    QQuickItem* own = find("accountAvatar");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->isVisible(), std::string(c.icon) == "avatar");
    if (own->isVisible()) {
      EXPECT_EQ(qobject_cast<ArtImage*>(own)->key().toStdString(), ann + "#84");
    }
    EXPECT_EQ(showing("programPicture"), !own->isVisible()) << "without a picture, the program's own";

    if (c.caps && std::string(c.name) == "signed in with a page") {
      shoot("signed-in_light");
      kit::Kit::instance()->setDark(true);
      shoot("signed-in_dark");
      kit::Kit::instance()->setDark(false);
      // In Chinese; the local library's name stays as it is.
      app->settingsWindow()->setLanguage("zh-CN");
      shoot("signed-in_zh");
      EXPECT_EQ(Accounts::of(*app)->rows().front().toMap()["name"].toString(), "Vozo Music");
      app->settingsWindow()->setLanguage("en");
    }
    if (!c.caps) {
      shoot("local-only_light");
      kit::Kit::instance()->setDark(true);
      shoot("local-only_dark");
      kit::Kit::instance()->setDark(false);
    }
  }
}

TEST_F(SourcesMenuWindow, UpAndDownWrapAndTheCurrentRowOnlyCloses) {
  startWith(std::set<std::string>{"account", "signIn", "signOut"},
            std::optional(music::Account{"u1", "Ann", "", "me"}));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(activate(win));
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(until([&] { return showing("my-page"); }));
  ASSERT_TRUE(until([&] { return find("choose-local")->hasActiveFocus(); }));
  struct Step {
    Qt::Key key;
    const char* focused;
  };
  const Step steps[] = {
      {Qt::Key_Up, "my-page"},        {Qt::Key_Down, "choose-local"}, {Qt::Key_Down, "choose-fake"},
      {Qt::Key_Down, "sign-out-fake"}, {Qt::Key_Down, "my-page"},      {Qt::Key_Down, "choose-local"},
      {Qt::Key_End, "my-page"},        {Qt::Key_Home, "choose-local"},
  };
  for (const Step& s : steps) {
    QTest::keyClick(win, s.key);
    EXPECT_TRUE(until([&] { return find(s.focused)->hasActiveFocus(); }, 2000)) << s.focused;
  }
  // Keyboard focus on another source's row shows as the pressed fill.
  EXPECT_EQ(find("source-local")->property("color").value<QColor>(), kit::Kit::instance()->pal()->press());

  // The current source's row closes the menu and nothing else: no new
  // page, nothing dropped.
  const route before = app->router().shown();
  const int epoch = lib->epoch;
  click(find("choose-fake"));
  ASSERT_TRUE(until([&] { return !app->shell()->accountOpen() && !popup()->property("visible").toBool(); }));
  QTest::qWait(100);
  EXPECT_EQ(app->sources()->current(), lib);
  EXPECT_EQ(lib->epoch, epoch);
  EXPECT_EQ(app->router().shown().page, before.page);
  EXPECT_EQ(app->router().shown().src, before.src);

  // Another row switches; Escape closes.
  ASSERT_TRUE(openMenu());
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !app->shell()->accountOpen(); }));
  ASSERT_TRUE(openMenu());
  click(find("choose-local"));
  ASSERT_TRUE(until([&] { return app->sources()->current() && app->sources()->current()->id == "local"; }));
  EXPECT_FALSE(app->shell()->accountOpen());
}

TEST_F(SourcesMenuWindow, APictureFadesInOnceAndShowsAtOnceWhenCached) {
  const std::string bob = server.Url("/bob.png");
  startWith(std::set<std::string>{"account", "signIn", "signOut"}, std::optional(music::Account{"u2", "Bob", bob, ""}));
  ASSERT_FALSE(HasFatalFailure());
  auto* own = item<ArtImage>(win->contentItem(), "accountAvatar");
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(until([&] { return own->isVisible(); }));
  EXPECT_EQ(own->key().toStdString(), bob + "#84");
  // Loading: the placeholder, nothing fading yet.
  EXPECT_FALSE(own->loaded());
  EXPECT_TRUE(own->fallbackShown());
  EXPECT_EQ(own->fallbackColours().first, kit::Kit::instance()->pal()->sidebar());
  bobGoes = true;
  ASSERT_TRUE(until([&] { return own->loaded(); }));
  EXPECT_TRUE(own->fading());
  ASSERT_TRUE(until([&] { return !own->fading(); }));
  EXPECT_EQ(own->reveal(), 1);
  EXPECT_FALSE(own->fallbackShown());

  // The menu's row asks for 60 px: loaded (and faded) once.
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(until([&] { return pictures(find("source-fake")).size() == 1; }));
  ArtImage* row = pictures(find("source-fake")).front();
  EXPECT_EQ(row->key().toStdString(), bob + "#60");
  ASSERT_TRUE(until([&] { return row->loaded() && !row->fading(); }));
  QQuickItem* trigger = find("source-menu-trigger");
  click(trigger);
  ASSERT_TRUE(until([&] { return !app->shell()->accountOpen(); }));

  // Away and back: both pictures are cached now and show at once.
  app->sources()->switchTo("local");
  ASSERT_TRUE(until([&] { return !own->isVisible(); }));
  app->sources()->switchTo("fake");
  ASSERT_TRUE(until([&] { return own->isVisible(); }));
  // Shown from the cache (its pixels may be decoded again first): no fade.
  ASSERT_TRUE(until([&] { return own->loaded(); }));
  EXPECT_FALSE(own->fading());
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(until([&] { return pictures(find("source-fake")).size() == 1; }));
  row = pictures(find("source-fake")).front();
  ASSERT_TRUE(until([&] { return row->loaded(); }));
  EXPECT_FALSE(row->fading());

  // A picture that failed keeps the placeholder.
  lib->account = music::Account{"u2", "Bob", server.Url("/gone.png"), ""};
  lib->bumpAccount();
  ASSERT_TRUE(until([&] { return own->key().toStdString() == server.Url("/gone.png") + "#84" && own->failed(); }));
  EXPECT_TRUE(own->fallbackShown());
  EXPECT_FALSE(own->loaded());
}

}  // namespace
}  // namespace vozo::app::testing
