/*
 * Runs the application on the fixture's data folder and checks its window, covers, saved volume,
 * sources, links and the handover from a second launch. Where a test needs settings or plugin
 * folders it writes them before start(), because the list of sources and the current one are
 * settled from them by the time start() returns. The link test builds App itself and calls ready()
 * later, to reach the time before links are handled. The closing two tests use no fixture: they
 * look at the fallback folder and at the desktop entry on disk.
 */
#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "app/core/plugin_installer.h"
#include "app/core/plugin_page.h"
#include "app/core/deep_link.h"
#include "app/core/single_instance.h"
#include "local/local.h"
#include "plugin/plugin.h"
#include "quick_view.h"
#include "support/loopback_server.h"

namespace vozo::app::testing {

using namespace std::chrono_literals;

TEST_F(AppFixture, MainWindowOpensAtItsSizeAndKeepsItsMinimum) {
  start();
  QQuickWindow* win = app->win();
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  EXPECT_EQ(win->size(), QSize(1180, 780));
  EXPECT_EQ(win->minimumSize(), QSize(880, 580));
  EXPECT_TRUE(win->flags() & Qt::FramelessWindowHint);
  EXPECT_EQ(win->title(), "Vozo Music");
  // The local library is the only source, shown by name.
  auto* name = win->findChild<QObject*>("sourceName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->property("text").toString(), "Local Files");
  QTest::qWait(100);
  shoot(win, "main", "window");

  // Both sides ask for less than the minimum, 500 against 880 and 400 against 580. The wait lets
  // the window system answer, and any size that keeps the minimum passes.
  win->resize(500, 400);
  QTest::qWait(200);
  EXPECT_GE(win->width(), 880);
  EXPECT_GE(win->height(), 580);
}

TEST_F(AppFixture, CoversInTheWindowComeThroughTheArtworkCache) {
  QImage red(64, 64, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  testkit::LoopbackServer server;
  // The handler holds png by reference. Locals are destroyed in reverse order, so the server,
  // declared later, is gone before the bytes it serves.
  server.Handle("/cover.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(png.toStdString(), "image/png");
  });
  start();
  QQmlEngine* engine = qmlEngine(app->win());
  ASSERT_NE(engine, nullptr);
  QQmlComponent component(engine);
  // The cover's address has to travel as a single id inside another URL, so its colons become %3A
  // and its slashes %2F.
  const QString url = "image://art/" + QUrl::toPercentEncoding(QString::fromStdString(server.Url("/cover.png")));
  component.setData("import QtQuick\nImage { sourceSize: Qt.size(32, 32); source: \"" + url.toUtf8() + "\" }", QUrl());
  std::unique_ptr<QObject> image(component.create());
  ASSERT_TRUE(image) << component.errorString().toStdString();
  // qWait runs the event loop, which the load needs in order to finish. The loop gives up after
  // 100 waits of 50 ms, about 5 seconds; an error status ends it early and fails the next check.
  for (int i = 0; i < 100 && image->property("status").toInt() == 2; ++i) QTest::qWait(50);  // 2: loading
  EXPECT_EQ(image->property("status").toInt(), 1) << "1: ready";
  // The served picture is 64 wide, so 32 shows that sourceSize was honoured.
  EXPECT_EQ(image->property("implicitWidth").toInt(), 32);
}

TEST_F(AppFixture, QuittingWritesTheVolumeIntoTheSettings) {
  start();
  app->setVolume(0.35);
  app->quit();
  EXPECT_TRUE(app->quitting());
  // No event loop runs between quit() and this read, so the settings must be on disk when quit()
  // returns. The search is on text: it relies on the space after the colon.
  const std::string text = read(data / "settings.json");
  EXPECT_NE(text.find("\"volume\": 0.35"), std::string::npos) << text;
  // A later closing of the window is let through.
  EXPECT_TRUE(app->closeRequested());
}

TEST_F(AppFixture, TwoPluginFoldersWithOneIdGiveOneSourceWhoseRuntimeClosesAtQuit) {
  // "home" never answers, so a call waits until its runtime is closed.
  const auto hangs = [](const std::string& who) {
    // The log line comes before the promise that never settles, so seeing it proves that the call
    // is already inside the plugin.
    return "export function home() { console.log('waiting " + who + "'); return new Promise(() => {}); }";
  };
  plugin("a-first", "dup", hangs("a"));
  plugin("b-second", "dup", hangs("b"));
  captureLog();
  start();
  // Discovery keeps the first folder with an id; the later one is never loaded.
  ASSERT_EQ(app->sources()->plugins().size(), 1u);
  ASSERT_EQ(app->sources()->allLibs().size(), 2u);
  EXPECT_EQ(app->sources()->allLibs()[0]->id, "local");
  EXPECT_EQ(app->sources()->allLibs()[1]->id, "dup");
  EXPECT_EQ(app->sources()->plugins()[0]->Dir().filename(), "a-first");

  auto p = app->sources()->plugins()[0];
  // Home() blocks until the runtime closes, so it gets its own thread, with its own copy of p.
  auto call = std::async(std::launch::async, [p] {
    auto r = p->Home();
    return r.ok() ? Error() : r.error();
  });
  const auto waiting = [&] { return log().find("waiting a") != std::string::npos; };
  // willQuit() may only come once the call is pending; otherwise the test would not show that a
  // waiting call is released. The limit is 2000 sleeps of 10 ms, some 20 seconds.
  for (int i = 0; i < 2000 && !waiting(); i++) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(waiting()) << log();
  app->willQuit();
  // get() would block for as long as the call hangs, so it is reached only after this bounded wait
  // reports ready.
  ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(Is(call.get(), plugin::ErrStopped));
}

TEST_F(AppFixture, EveryPluginDisabledLeavesTheLocalLibraryCurrent) {
  plugin("one", "one");
  plugin("two", "two");
  // The settings disable "local" too and name a disabled source as current; the local library must
  // survive both.
  write(data / "settings.json", R"({"disabledPlugins":["local","one","two"],"source":"two"})");
  start();
  ASSERT_EQ(app->sources()->libs().size(), 1u);
  EXPECT_EQ(app->sources()->libs()[0]->id, "local");
  EXPECT_EQ(app->sources()->current()->id, "local");
  // The only enabled source cannot be disabled; nothing is saved.
  fs::remove(data / "settings.json");
  // The settings file has just been removed, so any save made by this call would bring it back.
  app->sources()->setPluginEnabled(app->sources()->libs()[0], false);
  EXPECT_EQ(app->sources()->libs().size(), 1u);
  EXPECT_FALSE(fs::exists(data / "settings.json"));
}

TEST_F(AppFixture, ASavedSourceThatIsDisabledStartsOnTheFirstEnabled) {
  plugin("one", "one");
  plugin("two", "two");
  write(data / "settings.json", R"({"disabledPlugins":["two"],"source":"two"})");
  start();
  EXPECT_EQ(app->sources()->current()->id, "local");
  EXPECT_EQ(app->router().shown().src, "local");
  write(data / "settings.json", R"({"source":"two"})");
  // The file was rewritten while the first app was still alive, so the second start also relies on
  // its destruction leaving the saved source as it is.
  app.reset();
  start();
  EXPECT_EQ(app->sources()->current()->id, "two");
}

TEST_F(AppFixture, DeepLinksWaitForTheWindowThenOpenInOrder) {
  captureLog();
  app = std::make_unique<App>(options());
  const std::string scheme = deepLinkScheme();
  app->openURL(scheme + "://install-plugin?repo=%20first/one%20");
  app->openURL("https://example.com/not-ours");
  app->openURL(scheme + ":install-plugin?repo=second/two&repo=ignored");
  app->openURL(scheme + "://elsewhere");
  // Links are queued unsorted: the foreign address and the unknown action count among the four and
  // are judged only in ready().
  EXPECT_EQ(app->queuedLinks().size(), 4u);
  EXPECT_FALSE(app->pluginInstaller()->open());

  // Both install links fill the form in turn; nothing is fetched yet.
  app->ready();
  EXPECT_TRUE(app->queuedLinks().empty());
  EXPECT_TRUE(app->pluginInstaller()->open());
  // Each install link overwrites the form, so ending on the second one shows the order. Of its two
  // repo values the first is taken.
  EXPECT_EQ(app->pluginInstaller()->repo(), "second/two");
  EXPECT_FALSE(app->pluginInstaller()->busy());
  EXPECT_NE(log().find("unknown link: \"" + scheme + "://elsewhere\""), std::string::npos);
  EXPECT_EQ(log().find("example.com"), std::string::npos);

  // After ready a link goes straight through.
  app->openURL(scheme + "://install-plugin?repo=third/three");
  EXPECT_EQ(app->pluginInstaller()->repo(), "third/three");
}

TEST_F(AppFixture, ALaterLaunchRaisesTheWindowAndHandsOverItsLinks) {
  start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->win()));
  // Hidden first, so that being visible at the end can only come from the handover.
  app->win()->hide();
  SingleInstance first(instanceKey(data.string() + "-test"));
  ASSERT_TRUE(first.acquire({}, "/", [this](std::vector<std::string> args, std::string cwd) {
    app->secondInstance(args, cwd);
  }));
  SingleInstance second(instanceKey(data.string() + "-test"));
  bool sent = false;
  const std::string link = deepLinkScheme() + "://install-plugin?repo=owner/repo";
  // The key is already held, so acquire returns false and passes its arguments to the holder; sent
  // tells that they were delivered. The callback is null because this instance never becomes the
  // holder.
  EXPECT_FALSE(second.acquire({"--flag", link}, "/home", nullptr, &sent));
  EXPECT_TRUE(sent);
  EXPECT_TRUE(until([&] { return app->pluginInstaller()->open(); }));
  EXPECT_EQ(app->pluginInstaller()->repo(), "owner/repo");
  EXPECT_TRUE(app->win()->isVisible());
}

TEST(FolderFallback, IsPrivateToTheUser) {
  folders f;  // no user-data folder
  const fs::path dir = f.userDataDir("local").parent_path();
  struct stat st{};
  // lstat does not follow symbolic links, so a link at this path would fail the directory check
  // even if it led to a directory.
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_NE(dir.filename().string(), "vozo-music");
  // Without a user-data folder, asking for the settings file is an error rather than a path in the
  // fallback.
  EXPECT_FALSE(f.dataFile("settings.json").ok());
}

}  // namespace vozo::app::testing

namespace vozo::app::testing {

TEST(DeepLinkScheme, DevelopmentRunsRegisterTheirOwnScheme) {
  EXPECT_FALSE(productionRun());
  EXPECT_EQ(deepLinkScheme(), "vozo-music-dev");
  const fs::path dir = fs::temp_directory_path() / ("vozo-apps-" + randomHex(6));
  // The desktop's own tool runs too; it must not touch the user's settings.
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
  // Child processes inherit the environment, so the tool finds its configuration and data folders
  // under the temporary one.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
  const Error err = registerScheme("vozo-music-dev", "/opt/My Apps/vozo-music", dir);
  // The variables are put back before err is asserted, since a failed assertion leaves the test at
  // once. A null value means the variable was unset, which differs from set but empty.
  for (const auto& [name, old] : {std::pair{"XDG_CONFIG_HOME", oldConfig}, std::pair{"XDG_DATA_HOME", oldData}}) {
    if (old.isNull()) qunsetenv(name);
    else qputenv(name, old);
  }
  ASSERT_FALSE(err);
  std::ifstream in(dir / "vozo-music-dev.desktop");
  const std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The path contains a space, so it must be quoted; %u stays outside the quotes, where the
  // desktop puts the link.
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/vozo-music\" %u\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/vozo-music-dev;\n"), std::string::npos) << entry;
  // The tool may still be writing under the folder; the temporary folder keeps it.
}

}  // namespace vozo::app::testing
