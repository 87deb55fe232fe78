#include <cstdlib>
#include <functional>

#include "app/core/app.h"
#include "app/core/library.h"
#include "app/core/plugin_detail.h"
#include "app/core/sources.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app/core/source_settings.h"
#include "app/kit/kit.h"
#include "i18n/i18n.h"
#include "app_fixture.h"
#include "local/local.h"
#include "plugin/github.h"
#include "plugin/plugin.h"
#include "fake_github.h"
#include "quick_view.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {
namespace {

using testkit::LoopbackServer;
using namespace std::chrono_literals;

constexpr const char* kManifest =
    R"({"id":"round","name":"Round Radio","version":"1.2.0","description":"Stations and songs for a test.",)"
    R"("permissions":{"network":["radio.example","cdn.example"],"process":["*"]},"settings":[)"
    R"({"key":"server","label":"Server","help":"Where the library lives."},)"
    R"({"key":"quality","label":"Quality","type":"select","options":[{"value":"low","label":"Low"},{"value":"high","label":"High"}]},)"
    R"({"key":"loud","label":"Loud","type":"boolean"},)"
    R"({"key":"token","label":"Token","type":"password"}]})";
constexpr const char* kScript = "export function search() {}\nexport function stream() {}\nexport function lyrics() {}\n";

// A new user's round through the plug-in detail dialog, by clicks and keys
// in the real window: a plug-in installed from a fake GitHub on loopback,
// its settings of every kind, its program grant, disabling it, and the
// local library's folders.
class DetailRoundTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    github.emplace(gh);
    launch();
  }
  void TearDown() override {
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
    github.reset();
  }
  void launch() {
    app.reset();
    startWindowed();
    ASSERT_TRUE(activate(win));
    win->resize(1180, 780);
  }
  void release(const std::string& repo, const std::string& tag, const std::string& manifest, const std::string& script) {
    serveRelease(gh, root, repo, tag, manifest, script);
  }

  PluginInstaller& inst() { return *app->pluginInstaller(); }
  PluginDetail& detail() { return *app->pluginDetail(); }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  QQuickItem* cardOf(const std::string& id) {
    QQuickItem* found = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if ((at->objectName() == "pluginCard" || at->objectName() == "localCard") && at->isVisible()) {
        auto* lib = qvariant_cast<Library*>(at->property("library"));
        if (lib && lib->id == id) found = at;
      }
      for (QQuickItem* c : at->childItems()) walk(c);
    };
    walk(win->contentItem());
    return found;
  }
  QQuickItem* panel() { return find("plugin-detail"); }
  QQuickItem* in(const char* name) {
    QQuickItem* b = find("detailBody");
    auto* top = b ? b->property("item").value<QQuickItem*>() : nullptr;
    if (top && top->objectName() == name) return top;
    return item(top, name);
  }
  QQuickItem* control(const char* setting) { return shownControl(in(setting)); }
  QString textOf(QQuickItem* at) { return at ? at->property("text").toString() : QString("<none>"); }
  QString factOf(const char* fact) { return textOf(item(in(fact), "factValue")); }
  // Waits for a frame, so that what was just laid out is where a click goes.
  void placed() {
    QSignalSpy frame(win, &QQuickWindow::frameSwapped);
    win->update();
    frame.wait(5000);
  }
  void click(QQuickItem* at) {
    ASSERT_NE(at, nullptr);
    placed();
    const QPointF c = at->mapToScene(QPointF(at->width() / 2, at->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, {}, c.toPoint());
  }
  void type(const std::string& text) {
    for (char c : text) QTest::keyClick(win, c);
  }
  void standing() {
    ASSERT_TRUE(until([&] { return panel() && panel()->isVisible() && std::abs(panel()->opacity() - 1) < 1e-3; }));
    QTest::qWait(150);
  }
  void openFromCard(const std::string& id) {
    QQuickItem* card = nullptr;
    ASSERT_TRUE(until([&] { return (card = cardOf(id)) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(click(item(card, "open-head")));
    ASSERT_NO_FATAL_FAILURE(standing());
  }
  // Scrolls the right column until target shows near its top.
  void scrollTo(const std::string& column, QQuickItem* target) {
    auto* flick = in(("detail-scroll-" + column).c_str());
    ASSERT_NE(flick, nullptr);
    ASSERT_NE(target, nullptr);
    auto* inner = flick->property("contentItem").value<QQuickItem*>();
    const double y = target->mapToItem(inner, QPointF(0, 0)).y() - 60;
    const double most = flick->property("contentHeight").toDouble() - flick->height();
    flick->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, most)));
    QTest::qWait(150);
  }
  // Another program's window on the shared display may hold the keys: the
  // window is raised again and Escape pressed again until the dialog goes.
  void closeByEscape() {
    ASSERT_TRUE(until([&] {
      if (!detail().open()) return true;
      testing::activate(win);
      QTest::keyClick(win, Qt::Key_Escape);
      return QTest::qWaitFor([&] { return !detail().open(); }, 1000);
    }));
    ASSERT_TRUE(until([&] { return !detail().open() && (!panel() || !panel()->isVisible()); }));
  }

  // The plug-ins page from the header, then "o/round" from GitHub through
  // the Install menu.
  void installRound() {
    release("o/round", "v1.2.0", kManifest, kScript);
    ASSERT_NO_FATAL_FAILURE(click(find("nav-plugins")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Plugins && find("install-menu"); }));
    ASSERT_NO_FATAL_FAILURE(click(find("install-menu")));
    ASSERT_TRUE(until([&] { return find("fromGitHub") && find("fromGitHub")->isVisible(); }));
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(click(find("fromGitHub")));
    ASSERT_TRUE(until([&] { return find("repo") && find("repo")->isVisible(); }));
    // The field takes the focus as the dialog opens; another program's window
    // on the shared display can take it back, so the window is raised again.
    ASSERT_TRUE(until([&] {
      if (find("repo")->hasActiveFocus()) return true;
      testing::activate(win);
      find("repo")->forceActiveFocus();
      return false;
    }));
    type("o/round");
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return inst().kind() == 1; })) << inst().err().toStdString();
    ASSERT_TRUE(until([&] { return find("installDialog") && item(find("installDialog"), "confirm"); }));
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(click(item(find("installDialog"), "confirm")));
    ASSERT_TRUE(until([&] { return !inst().open() && !inst().busy() && app->sources()->libOf("round"); })) << inst().err().toStdString();
  }
  // Pictures in both themes; in the light one only in Chinese.
  void look(const std::string& name) {
    const bool zh = std::string(i18n::Language()) == "zh-CN";
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      // The dialog takes the page beneath again once its colours settle.
      QTest::qWait(700);
      shoot(win, "plugins", name + (zh ? "-zh" : dark ? "-dark" : "-light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  LoopbackServer gh{LoopbackServer::Scheme::Https, {"api.github.test"}};
  std::optional<GitHubOnLoopback> github;
};

TEST_F(DetailRoundTest, ANewUsersRound) {
  // The plug-ins page from the header, then the plug-in from GitHub.
  ASSERT_NO_FATAL_FAILURE(installRound());
  Library* round = app->sources()->libOf("round");
  QTest::qWait(300);

  // Its detail from its card: features, permissions and every control.
  ASSERT_NO_FATAL_FAILURE(openFromCard("round"));
  EXPECT_EQ(textOf(in("detailName")), "Round Radio");
  EXPECT_EQ(factOf("versionFact"), "v1.2.0");
  EXPECT_EQ(textOf(item(in("originWord"), "chipText")), "GitHub");
  EXPECT_EQ(textOf(in("networkText")), "Can reach radio.example, cdn.example");
  look("round-detail");

  // A typed setting, kept by Enter.
  ASSERT_NO_FATAL_FAILURE(scrollTo("round", in("server")));
  ASSERT_NO_FATAL_FAILURE(click(control("server")));
  ASSERT_TRUE(until([&] { return control("server")->hasActiveFocus(); }));
  type("media.lan");
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return round->src->Setting("server") == "media.lan" && !app->sources()->settings()->saving(round); }));

  // A choice from the list: its entries follow the current-value entry.
  QQuickItem* quality = control("quality");
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(quality->property("currentText").toString(), "Current value []");
  ASSERT_NO_FATAL_FAILURE(click(quality));
  ASSERT_TRUE(until([&] { return quality->property("popup").value<QObject*>()->property("opened").toBool(); }));
  while (quality->property("highlightedIndex").toInt() < 2) QTest::keyClick(win, Qt::Key_Down);
  QTest::keyClick(win, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return round->src->Setting("quality") == "high" && !app->sources()->settings()->saving(round); }));
  EXPECT_EQ(quality->property("currentText").toString(), "High");

  // The switch.
  ASSERT_NO_FATAL_FAILURE(scrollTo("round", in("loud")));
  ASSERT_NO_FATAL_FAILURE(click(control("loud")));
  ASSERT_TRUE(until([&] { return round->src->Setting("loud") == "true" && !app->sources()->settings()->saving(round); }));
  EXPECT_TRUE(control("loud")->property("checked").toBool());

  // The password: typing keeps nothing, Enter neither; Save does.
  ASSERT_NO_FATAL_FAILURE(scrollTo("round", in("token")));
  ASSERT_NO_FATAL_FAILURE(click(control("token")));
  ASSERT_TRUE(until([&] { return control("token")->hasActiveFocus(); }));
  type("s3cret");
  QTest::keyClick(win, Qt::Key_Return);
  QTest::qWait(100);
  EXPECT_EQ(round->src->Setting("token"), "");
  ASSERT_TRUE(until([&] { return item(in("token"), "save")->isEnabled(); }));
  ASSERT_NO_FATAL_FAILURE(click(item(in("token"), "save")));
  ASSERT_TRUE(until([&] { return round->src->Setting("token") == "s3cret" && !app->sources()->settings()->saving(round); }));
  look("round-settings");

  // Allow Programs, then Stop Allowing.
  ASSERT_NO_FATAL_FAILURE(scrollTo("round", in("programs")));
  ASSERT_NO_FATAL_FAILURE(click(in("grant")));
  ASSERT_TRUE(until([&] { return textOf(in("programsText")) == "Allowed to start programs"; }));
  EXPECT_TRUE(app->sources()->settings()->granted(round));
  ASSERT_NO_FATAL_FAILURE(click(in("grant")));
  ASSERT_TRUE(until([&] { return textOf(in("programsText")).startsWith("This plugin wants"); }));
  EXPECT_FALSE(app->sources()->settings()->granted(round));

  ASSERT_NO_FATAL_FAILURE(closeByEscape());

  // Off by its card's switch; the detail offers Enable and stays open.
  QQuickItem* card = cardOf("round");
  ASSERT_NE(card, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(item(card, "enabled")));
  ASSERT_TRUE(until([&] { return !app->pluginPage()->enabled(round); }));
  ASSERT_NO_FATAL_FAILURE(openFromCard("round"));
  EXPECT_EQ(factOf("statusFact"), "Disabled");
  ASSERT_NO_FATAL_FAILURE(click(in("detail-primary")));
  ASSERT_TRUE(until([&] { return factOf("statusFact") == "Installed"; }));
  EXPECT_TRUE(detail().open());
  EXPECT_TRUE(app->pluginPage()->enabled(round));
  ASSERT_NO_FATAL_FAILURE(closeByEscape());

  // Local Files with two music folders: one removed from its row.
  const fs::path one = root / "Music", two = root / "More Music";
  fs::create_directories(one);
  fs::create_directories(two);
  ASSERT_FALSE(app->sources()->local()->AddFolders({one.string(), two.string()}));
  ASSERT_NO_FATAL_FAILURE(openFromCard("local"));
  EXPECT_EQ(factOf("versionFact"), "Built-in");
  ASSERT_TRUE(until([&] { return in(("folder:" + two.string()).c_str()) != nullptr; }));
  look("round-local");
  QQuickItem* row = in(("folder:" + one.string()).c_str());
  ASSERT_NE(row, nullptr);
  // The remove button shows under the pointer.
  placed();
  QTest::mouseMove(win, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
  ASSERT_NO_FATAL_FAILURE(click(item(row, "remove")));
  ASSERT_TRUE(until([&] { return in(("folder:" + one.string()).c_str()) == nullptr; }));
  EXPECT_NE(in(("folder:" + two.string()).c_str()), nullptr);
  EXPECT_EQ(app->sources()->local()->Folders(), std::vector<std::string>{two.string()});
  ASSERT_NO_FATAL_FAILURE(closeByEscape());
}

// The same dialog in a program started in Chinese: the plug-in's detail,
// its settings and the local library's folders.
TEST_F(DetailRoundTest, TheDetailInAProgramStartedInChinese) {
  write(data / "settings.json", R"({"language":"zh-CN"})");
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_EQ(std::string(i18n::Language()), "zh-CN");
  ASSERT_NO_FATAL_FAILURE(installRound());
  QTest::qWait(300);
  ASSERT_NO_FATAL_FAILURE(openFromCard("round"));
  EXPECT_EQ(factOf("versionFact"), "v1.2.0");
  look("round-detail");
  ASSERT_NO_FATAL_FAILURE(scrollTo("round", in("token")));
  look("round-settings");
  ASSERT_NO_FATAL_FAILURE(closeByEscape());

  const fs::path music = root / "Music";
  fs::create_directories(music);
  ASSERT_FALSE(app->sources()->local()->AddFolders({music.string()}));
  ASSERT_NO_FATAL_FAILURE(openFromCard("local"));
  EXPECT_EQ(factOf("versionFact").toStdString(), i18n::T("Built-in"));
  ASSERT_TRUE(until([&] { return in(("folder:" + music.string()).c_str()) != nullptr; }));
  look("round-local");
}

}  // namespace
}  // namespace vozo::app::testing
