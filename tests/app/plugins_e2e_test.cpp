// The plug-ins page as a new user takes it, in the whole program over a fake
// registry and a fake GitHub on loopback: the page from the header with the
// Local Files card, the Community tab and its search, an install from the
// listing, its card switched off and on, an install from GitHub through the
// Install menu, its update, and a removal from the plug-in's menu, which
// asks first.
// Once in English, once in a program started in Chinese.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/kit/kit.h"
#include "i18n/i18n.h"
#include "music/hash.h"
#include "new_user.h"
#include "plugin/github.h"
#include "plugin/install.h"
#include "plugin/registry.h"
#include "fake_github.h"
#include "quick_view.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::app::testing {
namespace {

using testkit::LoopbackServer;
using testkit::MakeZip;
using testkit::ZipEntry;
using namespace std::chrono_literals;

class PluginsEndToEnd : public NewUserFixture {
 protected:
  void SetUp() override {
    NewUserFixture::SetUp();
    github.emplace(gh);
    plugin::SetRegistryAddresses(reg.DefaultPortUrl("", "cdn.registry.test"), reg.DefaultPortUrl("", "raw.registry.test"));
    xdg = root / "xdg";
    trash.emplace(xdg);
  }
  void TearDown() override {
    if (app) app->willQuit();
    i18n::SetLanguage("en");
    kit::Kit::instance()->setDark(false);
    AppFixture::TearDown();
    github.reset();
    plugin::SetRegistryAddresses("https://cdn.jsdelivr.net", "https://raw.githubusercontent.com");
    trash.reset();
  }

  // The index lists three plug-ins; only "fm" is ever downloaded.
  void serveRegistry() {
    const fs::path file = root / "fm.zip";
    MakeZip(file, {{"p/", "", 0755, ZipEntry::Kind::Folder},
                   {"p/plugin.json", R"({"id":"fm","name":"Night FM","version":"1.0.0",)"
                                     R"("description":"Talk radio all night","permissions":{"network":["radio.example"]}})"},
                   {"p/index.js", "export const home = () => ({});\n"}});
    const std::string zip = read(file);
    reg.Serve("/dl/fm.zip", zip);
    auto entry = [&](const std::string& id, const std::string& name, const std::string& description,
                     const std::string& category, const std::string& digest, size_t size) {
      return R"({"id":")" + id + R"(","name":")" + name + R"(","version":"1.0.0","description":")" + description +
             R"(","category":")" + category + R"(","license":"MIT","downloadUrl":")" +
             reg.DefaultPortUrl("/dl/" + id + ".zip", "objects.registry.test") + R"(","sha256":")" + digest +
             R"(","size":)" + std::to_string(size) + R"(,"permissions":{"network":["radio.example"]}})";
    };
    const std::string other(64, 'a');
    reg.Serve("/gh/" + std::string(plugin::kOfficialRegistry) + "@main/index.json",
              R"({"schemaVersion":1,"updatedAt":"2026-12-01T10:00:00Z","plugins":[)" +
                  entry("fm", "Night FM", "Talk radio all night", "podcast", sha256Hex(zip), zip.size()) + "," +
                  entry("lyr", "Lyric Finder", "Synced lyrics for every song", "lyrics", other, 100) + "," +
                  entry("tide", "Tide Music", "Songs from a small label", "music", other, 100) + "]}",
              "application/json");
  }
  // The latest release of "o/round" on the fake GitHub.
  void serveRelease(const std::string& version) {
    testing::serveRelease(gh, root, "o/round", "v" + version,
                          R"({"id":"round","name":"Round Radio","version":")" + version + R"(",)"
                          R"("description":"Stations from a test server.","permissions":{"network":["radio.example"]}})",
                          "export function search() {}\nexport function stream() {}\n");
  }
  // Holds the next downloads until `go`, so that their step shows.
  void holdFetches() { fetches.hold(inst()); }
  void go() { fetches.open(); }

  void startNewUser(const std::string& language) {
    zh = language == "zh-CN";
    serveRegistry();
    serveRelease("1.2.0");
    ASSERT_NO_FATAL_FAILURE(startAsNewUser(options(), language, QSize(1180, 780), false));
    ASSERT_TRUE(activate(win));
  }

  PluginInstaller& inst() { return *app->pluginInstaller(); }
  PluginPage& page() { return *app->pluginPage(); }
  // Every shown item of that name under `under` (the window when null),
  // through the object tree, which holds the dialogs' insides, and the item
  // tree, which holds what views and popups make.
  std::vector<QQuickItem*> shownAll(const char* name, QObject* under = nullptr) {
    const QString wanted = QString::fromUtf8(name);
    std::vector<QQuickItem*> out;
    std::set<QObject*> seen;
    std::function<void(QObject*)> walk = [&](QObject* at) {
      if (!seen.insert(at).second) return;
      if (auto* quick = qobject_cast<QQuickItem*>(at)) {
        if (quick->objectName() == wanted && quick->isVisible()) out.push_back(quick);
        for (QQuickItem* c : quick->childItems()) walk(c);
      }
      for (QObject* c : at->children()) walk(c);
    };
    walk(under ? under : win->contentItem());
    return out;
  }
  QQuickItem* shown(const char* name, QObject* under = nullptr) {
    std::vector<QQuickItem*> all = shownAll(name, under);
    return all.empty() ? nullptr : all.front();
  }
  QQuickItem* wait(const char* name, QObject* under = nullptr) {
    QQuickItem* found = nullptr;
    until([&] { return (found = shown(name, under)) != nullptr; });
    return found;
  }
  QQuickItem* cardOf(const std::string& id) {
    for (QQuickItem* at : shownAll("pluginCard")) {
      auto* lib = qvariant_cast<Library*>(at->property("library"));
      if (lib && lib->id == id) return at;
    }
    return nullptr;
  }
  QString textOf(QQuickItem* at) { return at ? at->property("text").toString() : QString("<none>"); }
  std::string tr(const char* text) { return i18n::T(text); }
  // Waits for a frame, so that what was just laid out is where a click goes.
  // A list that builds its cards anew may take `at` meanwhile: then
  // nothing is clicked.
  void click(QQuickItem* at) {
    ASSERT_NE(at, nullptr);
    QPointer<QQuickItem> kept(at);
    QSignalSpy frame(win, &QQuickWindow::frameSwapped);
    win->update();
    frame.wait(5000);
    if (!kept) return;
    QTest::mouseClick(win, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
  }
  // Gives `field` the keys, asking again while another program's window has them.
  void focus(QQuickItem* field) {
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(until([&] {
      if (field->hasActiveFocus()) return true;
      activate(win);
      field->forceActiveFocus();
      return false;
    }));
  }
  void type(const std::string& text) {
    for (char c : text) QTest::keyClick(win, c);
  }
  // Pictures in both themes in English, in the light one in Chinese.
  void shoot(const std::string& name) {
    for (bool dark : zh ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
      kit::Kit::instance()->setDark(dark);
      // The dialogs take the page beneath again once its colours settle.
      QTest::qWait(700);
      testing::shoot(win, "plugins-e2e", name + (zh ? "_zh" : dark ? "_dark" : "_light"));
    }
    kit::Kit::instance()->setDark(false);
  }

  void road() {
    // The page from the header: the local library's card alone.
    ASSERT_NO_FATAL_FAILURE(click(wait("nav-plugins")));
    ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Plugins; }));
    QQuickItem* local = wait("localCard");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(textOf(item(local, "title")).toStdString(), tr("Local Files"));
    EXPECT_TRUE(shownAll("pluginCard").empty());
    shoot("1-installed-local");

    // Community: the index's three listings, then a search down to one.
    const std::string community = "tab-" + tr("Community");
    ASSERT_NO_FATAL_FAILURE(click(wait(community.c_str())));
    ASSERT_TRUE(until([&] { return shownAll("listingCard").size() == 3; })) << shownAll("listingCard").size();
    shoot("2-community");
    QQuickItem* search = wait("community-search");
    ASSERT_NO_FATAL_FAILURE(click(search));
    ASSERT_NO_FATAL_FAILURE(focus(item(search, "input")));
    type("night");
    ASSERT_TRUE(until([&] { return shownAll("listingCard").size() == 1; }));
    QQuickItem* listing = shownAll("listingCard")[0];
    EXPECT_EQ(textOf(item(listing, "title")), "Night FM");
    shoot("3-search");

    // Install from the listing: no question for a plug-in that starts no
    // programs; the listing says it is installed.
    ASSERT_NO_FATAL_FAILURE(click(item(listing, "registry-action")));
    ASSERT_TRUE(until([&] { return app->sources()->libOf("fm") && !inst().changing("fm"); })) << inst().updateErr("fm");
    EXPECT_FALSE(inst().open());
    ASSERT_NE(wait("installedMark", listing), nullptr);
    shoot("4-installed-from-the-listing");

    // Installed: the new card beside Local Files.
    const std::string installed = "tab-" + tr("Installed");
    ASSERT_NO_FATAL_FAILURE(click(wait(installed.c_str())));
    QQuickItem* card = nullptr;
    ASSERT_TRUE(until([&] { return (card = cardOf("fm")) != nullptr; }));
    EXPECT_NE(shown("localCard"), nullptr);
    shoot("5-installed-card");

    // Off: dimmed and saying so; on again.
    Library* fm = app->sources()->libOf("fm");
    ASSERT_NO_FATAL_FAILURE(click(item(card, "enabled")));
    ASSERT_TRUE(until([&] { return !page().enabled(fm) && std::abs(card->opacity() - 0.62) < 1e-3; }));
    EXPECT_EQ(textOf(wait("statusWord", card)).toStdString(), tr("Off"));
    shoot("6-switched-off");
    ASSERT_NO_FATAL_FAILURE(click(item(card, "enabled")));
    ASSERT_TRUE(until([&] { return page().enabled(fm) && std::abs(card->opacity() - 1) < 1e-3; }));
    ASSERT_TRUE(until([&] { return textOf(shown("statusWord", card)).toStdString() != tr("Off"); }));

    // From GitHub through the Install menu: the form, the confirmation,
    // then the card.
    ASSERT_NO_FATAL_FAILURE(click(wait("install-menu")));
    ASSERT_NE(wait("fromGitHub"), nullptr);
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(click(shown("fromGitHub")));
    ASSERT_NO_FATAL_FAILURE(focus(wait("repo")));
    type("o/round");
    shoot("7-github-form");
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return inst().kind() == 1; })) << inst().err().toStdString();
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(until([&] { return (confirm = shown("confirm", item<QObject>(win->contentItem(), "installDialog"))) != nullptr; }));
    EXPECT_EQ(textOf(shown("installNetwork")).toStdString(), i18n::Tf("Can reach %s", "radio.example"));
    EXPECT_EQ(app->sources()->libOf("round"), nullptr);
    shoot("8-github-confirmation");
    // The page frosted under the dialog follows a change of theme.
    if (!zh) {
      kit::Kit::instance()->setDark(true);
      EXPECT_TRUE(until([&] { return win->grabWindow().pixelColor(60, 700).lightnessF() < 0.3; }));
      kit::Kit::instance()->setDark(false);
      EXPECT_TRUE(until([&] { return win->grabWindow().pixelColor(60, 700).lightnessF() > 0.5; }));
    }
    ASSERT_NO_FATAL_FAILURE(click(confirm));
    ASSERT_TRUE(until([&] { return !inst().open() && !inst().busy() && cardOf("round"); })) << inst().err().toStdString();
    shoot("9-github-card");

    // A newer release, found from its menu and taken from its card.
    serveRelease("1.3.0");
    ASSERT_NO_FATAL_FAILURE(click(item(cardOf("round"), "more")));
    ASSERT_NE(wait("checkForUpdates"), nullptr);
    QTest::qWait(200);
    shoot("10-plugin-menu");
    ASSERT_NO_FATAL_FAILURE(click(shown("checkForUpdates")));
    QQuickItem* update = nullptr;
    ASSERT_TRUE(until([&] { return (update = shown("update", cardOf("round"))) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(holdFetches());
    ASSERT_NO_FATAL_FAILURE(click(update));
    ASSERT_TRUE(until([&] { return inst().changing("round"); }));
    shoot("11-updating");
    go();
    ASSERT_TRUE(until([&] { return !inst().changing("round"); }));
    EXPECT_EQ(inst().updateErr("round"), "");
    EXPECT_EQ(app->sources()->libOf("round")->src->Info().Version, "1.3.0");

    // Remove from its menu: it asks first, and only Remove takes it out.
    // The list builds the card anew once the update lands: the one shown
    // is pressed until its menu opens.
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(until([&] {
      QQuickItem* more = cardOf("round") ? shown("more", cardOf("round")) : nullptr;
      if (!more) return false;
      click(more);
      return QTest::qWaitFor([&] { return (remove = shown("remove")) != nullptr; }, 1000);
    }));
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(click(remove));
    ASSERT_TRUE(until([&] { return (confirm = shown("confirm", item<QObject>(win->contentItem(), "removeQuestion"))) != nullptr; }));
    QTest::qWait(300);
    EXPECT_NE(app->sources()->libOf("round"), nullptr);
    shoot("12-removal-question");
    ASSERT_NO_FATAL_FAILURE(click(confirm));
    ASSERT_TRUE(until([&] { return !app->sources()->libOf("round") && !inst().changing("round") && !cardOf("round"); }));
    EXPECT_TRUE(fs::exists(xdg / "Trash/files/round/plugin.json"));
    EXPECT_NE(cardOf("fm"), nullptr);
    QTest::qWait(300);
    shoot("13-removed");
  }

  LoopbackServer gh{LoopbackServer::Scheme::Https, {"api.github.test"}};
  LoopbackServer reg{LoopbackServer::Scheme::Https, {"cdn.registry.test", "raw.registry.test", "objects.registry.test"}};
  fs::path xdg;
  std::optional<GitHubOnLoopback> github;
  std::optional<TrashIn> trash;
  bool zh = false;
  FetchGate fetches;
};

TEST_F(PluginsEndToEnd, ANewUserInstallsSwitchesAndRemovesPlugins) {
  startNewUser("en");
  ASSERT_FALSE(HasFatalFailure());
  road();
}

TEST_F(PluginsEndToEnd, TheSameRoadInAProgramStartedInChinese) {
  startNewUser("zh-CN");
  ASSERT_FALSE(HasFatalFailure());
  road();
}

}  // namespace
}  // namespace vozo::app::testing
