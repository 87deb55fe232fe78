#include <QSignalSpy>

#include <cstdlib>
#include <functional>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/deep_link.h"
#include "app/core/library.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/router.h"
#include "app/core/settings_window.h"
#include "app_fixture.h"
#include "fake_github.h"
#include "music/hash.h"
#include "plugin/github.h"
#include "plugin/install.h"
#include "plugin/registry.h"
#include "quick_view.h"
#include "support/loopback_server.h"
#include "support/zip_maker.h"

namespace vozo::app::testing {
namespace {

using testkit::LoopbackServer;
using testkit::MakeZip;
using testkit::ZipEntry;
using namespace std::chrono_literals;

// The real window and its plug-ins page over a fake GitHub, with a fresh
// home: a link handed over by a second launch, the install dialog, and the
// update pill, status line and menu on the new plug-in's card.
class InstallViewTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    github.emplace(gh);
    xdg = root / "xdg";
    trash.emplace(xdg);
    launch();
  }
  // The window, made afresh: its texts are those of the language then.
  void launch() {
    app.reset();
    startWindowed();
    ASSERT_TRUE(activate(win));
  }
  void TearDown() override {
    AppFixture::TearDown();
    github.reset();
    trash.reset();
  }

  PluginInstaller& inst() { return *app->pluginInstaller(); }
  QQuickItem* find(const char* name) { return item(win->contentItem(), name); }
  // The card of the installed plug-in of that id, once the page shows it.
  QQuickItem* cardOf(const std::string& id) {
    QQuickItem* found = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->objectName() == "pluginCard" && at->isVisible()) {
        auto* lib = qvariant_cast<Library*>(at->property("library"));
        if (lib && lib->id == id) found = at;
      }
      for (QQuickItem* c : at->childItems()) walk(c);
    };
    walk(win->contentItem());
    return found;
  }

  void release(const std::string& repo, const std::string& tag, const std::string& manifest) {
    serveRelease(gh, root, repo, tag, manifest, "export const home = () => ({});\nexport const signIn = () => null;\n");
  }
  // Holds the next fetch until `go`, so that its step can be seen.
  void holdFetches() { fetches.hold(inst()); }
  void go() { fetches.open(); }
  void scene(const char* language, const char* appearance) {
    if (app->settings().language != language) {
      app->settingsWindow()->setLanguage(language);
      launch();
      app->settingsWindow()->setLanguage(language);
    }
    app->editSettings().appearance = appearance;
    app->changed();
  }
  void settle() { QTest::qWait(700); }
  void key(int k) {
    QTest::keyClick(win, static_cast<Qt::Key>(k));
  }

  LoopbackServer gh{LoopbackServer::Scheme::Https, {"api.github.test"}};
  fs::path xdg;
  std::optional<GitHubOnLoopback> github;
  std::optional<TrashIn> trash;
  FetchGate fetches;
};

constexpr const char* kManifest =
    R"({"id":"x","name":"Radio X","version":"1.0.0","permissions":{"network":["*"],"process":["yt-dlp","ffmpeg"]}})";

TEST_F(InstallViewTest, TheDialogFollowsEachStep) {
  release("o/x", "v1.0.0", kManifest);
  struct look {
    const char* language;
    const char* appearance;
    const char* suffix;
  } looks[] = {{"en", "light", "light"}, {"en", "dark", "dark"}, {"zh-CN", "light", "zh"}};
  for (const look& l : looks) {
    scene(l.language, l.appearance);
    // A second launch of the program hands its link over.
    app->secondInstance({"vozo-music", deepLinkScheme() + "://install-plugin?repo=o/x"}, root.string());
    ASSERT_TRUE(until([&] { return find("installDialog") && find("linkNote") && find("linkNote")->isVisible(); }));
    settle();
    shoot(win, "plugins", std::string("form-link-") + l.suffix);

    holdFetches();
    QQuickItem* confirm = item(find("installDialog"), "confirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(win, Qt::LeftButton, {}, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    ASSERT_TRUE(until([&] { return inst().busy(); }));
    EXPECT_LT(confirm->opacity(), 1);
    settle();
    shoot(win, "plugins", std::string("downloading-") + l.suffix);
    go();
    ASSERT_TRUE(until([&] { return inst().kind() == 1; })) << inst().err().toStdString();
    ASSERT_TRUE(until([&] { return find("installPrograms") && find("installPrograms")->isVisible(); }));
    settle();
    shoot(win, "plugins", std::string("confirm-") + l.suffix);

    // Dismissing drops the fetched plug-in.
    const fs::path staging = inst().pending()->tmp;
    key(Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return !inst().open(); }));
    EXPECT_TRUE(until([&] { return !fs::exists(staging); }));

    inst().engine() = installerEngine::real();
    gh.Fail("/repos/o/none/releases/latest", 404);
    gh.Fail("/repos/o/none/commits/HEAD", 404);
    inst().askForRepo();
    inst().setRepo("o/none");
    inst().installFromRepo();
    ASSERT_TRUE(until([&] { return !inst().busy() && find("installError") && find("installError")->isVisible(); }));
    settle();
    shoot(win, "plugins", std::string("error-") + l.suffix);
    inst().setOpen(false);
    settle();
  }
  scene("en", "light");
}

TEST_F(InstallViewTest, InstallUpdateAndRemoveThroughTheWindow) {
  release("o/x", "v1.0.0", kManifest);
  app->pluginInstaller()->openLink(deepLinkScheme() + "://install-plugin?repo=o/x");
  inst().installFromRepo();
  ASSERT_TRUE(until([&] { return inst().kind() == 1; })) << inst().err().toStdString();
  ASSERT_TRUE(until([&] { return find("installDialog") && item(find("installDialog"), "confirm"); }));
  settle();
  QQuickItem* confirm = item(find("installDialog"), "confirm");
  QTest::mouseClick(win, Qt::LeftButton, {}, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return !inst().open() && !inst().busy(); })) << inst().err().toStdString();
  EXPECT_EQ(app->router().shown().page, Page::Plugins);
  app->sources()->switchTo("x");
  route plugins;
  plugins.page = Page::Plugins;
  app->router().open(plugins);
  QQuickItem* card = nullptr;
  ASSERT_TRUE(until([&] { return app->sources()->current() && app->sources()->current()->id == "x" && (card = cardOf("x")) != nullptr; }));
  settle();
  shoot(win, "plugins", "installed-card-light");

  // A newer release is found and taken.
  release("o/x", "v1.1.0", R"({"id":"x","name":"Radio X","version":"1.1.0","permissions":{"network":["*"],"process":["yt-dlp","ffmpeg"]}})");
  inst().checkPluginUpdate(app->sources()->current());
  ASSERT_TRUE(until([&] { return (card = cardOf("x")) && item(card, "update") && item(card, "update")->isVisible(); }));
  holdFetches();
  QQuickItem* update = item(card, "update");
  QTest::mouseClick(win, Qt::LeftButton, {}, update->mapToScene(QPointF(update->width() / 2, update->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return inst().changing("x"); }));
  settle();
  shoot(win, "plugins", "updating-light");
  go();
  ASSERT_TRUE(until([&] { return !inst().changing("x"); }));
  EXPECT_EQ(inst().updateErr("x"), "");
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/x").Version, "v1.1.0");
  // The update registers a new record, whose card replaces the old one on
  // the list's next layout: a menu opened on the old card goes with it.
  ASSERT_TRUE(until([&] {
    card = cardOf("x");
    // The card builds its update pill only while an update waits.
    QQuickItem* pill = card ? item(card, "update") : nullptr;
    return app->sources()->current()->id == "x" && card &&
           card->property("library").value<Library*>() == app->sources()->current() && (!pill || !pill->isVisible());
  }));

  // The menu, then the question: Enter and Escape keep the plug-in.
  ASSERT_TRUE(until([&] {
    card = cardOf("x");
    QQuickItem* more = card ? item(card, "more") : nullptr;
    if (!more || !more->isVisible()) return false;
    QTest::mouseClick(win, Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
    return QTest::qWaitFor([&] { return find("remove") && find("remove")->isVisible(); }, 1000);
  }));
  settle();
  shoot(win, "plugins", "menu-light");
  QQuickItem* removeItem = find("remove");
  QTest::mouseClick(win, Qt::LeftButton, {}, removeItem->mapToScene(QPointF(removeItem->width() / 2, removeItem->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return inst().removeAsking(); }));
  ASSERT_TRUE(until([&] { return find("removeQuestion") && item(find("removeQuestion"), "confirm"); }));
  settle();
  shoot(win, "plugins", "remove-light");
  key(Qt::Key_Return);
  ASSERT_TRUE(until([&] { return !inst().removeAsking(); }));
  EXPECT_NE(app->sources()->libOf("x"), nullptr);
  inst().askRemove(app->sources()->current());
  settle();
  key(Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !inst().removeAsking(); }));
  EXPECT_NE(app->sources()->libOf("x"), nullptr);

  // Remove takes it out at once; its folder goes to the Trash.
  inst().askRemove(app->sources()->current());
  settle();
  QQuickItem* yes = item(find("removeQuestion"), "confirm");
  QTest::mouseClick(win, Qt::LeftButton, {}, yes->mapToScene(QPointF(yes->width() / 2, yes->height() / 2)).toPoint());
  ASSERT_TRUE(until([&] { return app->sources()->libOf("x") == nullptr; }));
  EXPECT_EQ(app->sources()->current()->id, "local");
  ASSERT_TRUE(until([&] { return !inst().changing("x"); }));
  EXPECT_TRUE(fs::exists(xdg / "Trash/files/x/plugin.json"));
}

// A new user's round through the Community tab over a fake registry on
// loopback: the index lists a plug-in, Install takes it without a question,
// the Installed tab shows its card, a newer index offers Update, and the
// listing's Remove asks before it takes the plug-in out.
TEST_F(InstallViewTest, ANewUsersRoundThroughTheRegistry) {
  LoopbackServer reg{LoopbackServer::Scheme::Https, {"cdn.registry.test", "raw.registry.test", "objects.registry.test"}};
  plugin::SetRegistryAddresses(reg.DefaultPortUrl("", "cdn.registry.test"), reg.DefaultPortUrl("", "raw.registry.test"));
  struct restore {
    ~restore() { plugin::SetRegistryAddresses("https://cdn.jsdelivr.net", "https://raw.githubusercontent.com"); }
  } restoreAddresses;
  const std::string indexPath = "/gh/" + std::string(plugin::kOfficialRegistry) + "@main/index.json";
  // The index lists "fm" at `version`, its archive beside it.
  auto list = [&](const std::string& version) {
    const fs::path file = root / ("fm-" + version + ".zip");
    MakeZip(file, {{"p/", "", 0755, ZipEntry::Kind::Folder},
                   {"p/plugin.json", R"({"id":"fm","name":"Night FM","version":")" + version +
                                         R"(","permissions":{"network":["radio.example"]}})"},
                   {"p/index.js", "export const home = () => ({});\n"}});
    const std::string zip = read(file);
    const std::string path = "/dl/fm-" + version + ".zip";
    reg.Serve(path, zip);
    reg.Serve(indexPath,
              R"({"schemaVersion":1,"plugins":[{"id":"fm","name":"Night FM","version":")" + version +
                  R"(","description":"Talk radio all night","category":"podcast","downloadUrl":")" +
                  reg.DefaultPortUrl(path, "objects.registry.test") + R"(","sha256":")" + sha256Hex(zip) +
                  R"(","size":)" + std::to_string(zip.size()) + R"(,"permissions":{"network":["radio.example"]}}]})",
              "application/json");
  };
  auto click = [&](QQuickItem* at) {
    ASSERT_NE(at, nullptr);
    QSignalSpy frame(win, &QQuickWindow::frameSwapped);
    win->update();
    frame.wait(5000);
    QTest::mouseClick(win, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
  };
  auto visible = [&](const char* name) {
    QQuickItem* at = find(name);
    return at && at->isVisible() ? at : nullptr;
  };
  auto version = [&] {
    Library* fm = app->sources()->libOf("fm");
    return fm ? fm->src->Info().Version : std::string();
  };
  list("1.0.0");

  // Plugins from the header, then Community: the index's one entry.
  ASSERT_NO_FATAL_FAILURE(click(find("nav-plugins")));
  ASSERT_TRUE(until([&] { return app->router().shown().page == Page::Plugins && visible("tab-Community"); }));
  ASSERT_NO_FATAL_FAILURE(click(find("tab-Community")));
  ASSERT_TRUE(until([&] { return visible("listingCard") != nullptr; }));
  EXPECT_EQ(item(find("listingCard"), "title")->property("text").toString(), "Night FM");
  settle();
  shoot(win, "plugins", "round-community-light");

  // The listing's action while its download is held: its caption says
  // what runs, and it takes no second press.
  auto caption = [&] {
    QQuickItem* at = item(find("listingCard"), "registry-action");
    return at && at->isVisible() ? item(at, "caption")->property("text").toString() : QString("<none>");
  };
  auto held = [&] { fetches.holdRegistry(inst()); };

  // Install: no question for a plug-in that starts no programs.
  ASSERT_NO_FATAL_FAILURE(held());
  ASSERT_NO_FATAL_FAILURE(click(item(find("listingCard"), "registry-action")));
  ASSERT_TRUE(until([&] { return caption() == "Downloading…"; })) << caption().toStdString();
  EXPECT_FALSE(item(find("listingCard"), "registry-action")->isEnabled());
  go();
  ASSERT_TRUE(until([&] { return version() == "1.0.0" && !inst().changing("fm"); })) << inst().updateErr("fm");
  EXPECT_FALSE(inst().open());
  ASSERT_TRUE(until([&] { return item(find("listingCard"), "installedMark") &&
                                 item(find("listingCard"), "installedMark")->isVisible(); }));

  // Installed shows its card.
  ASSERT_NO_FATAL_FAILURE(click(find("tab-Installed")));
  ASSERT_TRUE(until([&] { return cardOf("fm") != nullptr; }));
  settle();
  shoot(win, "plugins", "round-installed-light");

  // A newer index offers Update, which takes it in place.
  list("1.1.0");
  ASSERT_NO_FATAL_FAILURE(click(find("tab-Community")));
  ASSERT_TRUE(until([&] { return visible("refresh-registry") != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(click(find("refresh-registry")));
  QQuickItem* action = nullptr;
  ASSERT_TRUE(until([&] {
    action = item(find("listingCard"), "registry-action");
    return action && action->isVisible() && item(action, "caption")->property("text").toString() == "Update";
  })) << "index fetched " << reg.Hits(indexPath) << " times; status " << app->pluginPage()->entryStatus("fm");
  ASSERT_NO_FATAL_FAILURE(held());
  ASSERT_NO_FATAL_FAILURE(click(action));
  ASSERT_TRUE(until([&] { return caption() == "Updating…"; })) << caption().toStdString();
  EXPECT_FALSE(action->isEnabled());
  // Nor may the plug-in be removed under its update.
  QQuickItem* pill = item(find("listingCard"), "registry-remove");
  ASSERT_NE(pill, nullptr);
  EXPECT_TRUE(pill->isVisible());
  EXPECT_FALSE(pill->isEnabled());
  go();
  ASSERT_TRUE(until([&] { return version() == "1.1.0" && !inst().changing("fm"); })) << inst().updateErr("fm");
  EXPECT_EQ(plugin::ReadOrigin(data / "plugins/fm").Version, "1.1.0");

  // Remove from the listing asks first; Remove there takes it out.
  QQuickItem* remove = nullptr;
  ASSERT_TRUE(until([&] { return (remove = item(find("listingCard"), "registry-remove")) && remove->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(click(remove));
  ASSERT_TRUE(until([&] { return find("removeQuestion") && item(find("removeQuestion"), "confirm") &&
                                 item(find("removeQuestion"), "confirm")->isVisible(); }));
  settle();
  EXPECT_NE(app->sources()->libOf("fm"), nullptr);
  shoot(win, "plugins", "round-remove-light");
  ASSERT_NO_FATAL_FAILURE(click(item(find("removeQuestion"), "confirm")));
  ASSERT_TRUE(until([&] { return app->sources()->libOf("fm") == nullptr && !inst().changing("fm"); }));
  EXPECT_TRUE(fs::exists(xdg / "Trash/files/fm/plugin.json"));
  ASSERT_TRUE(until([&] {
    action = item(find("listingCard"), "registry-action");
    return action && action->isVisible() && item(action, "caption")->property("text").toString() == "Install";
  }));
}

}  // namespace
}  // namespace vozo::app::testing
