// What the first frame builds: only what it shows. Pages, panes, layers and
// dialogs come when first asked for; a closed dialog goes again a little later.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <atomic>
#include <fstream>
#include <set>
#include <string>

#include "app_fixture.h"
#include "app/core/accounts.h"
#include "app/core/now_playing.h"
#include "app/core/peek.h"
#include "app/core/playlist_edits.h"
#include "app/core/plugin_detail.h"
#include "app/core/plugin_installer.h"
#include "app/core/shell.h"

namespace vozo::app::testing {

namespace {

// The page, pane, layer and dialog types built under `root`, by their QML
// type names (HomePage, NpQueuePane, NowPlayingLayer, SearchDialog,
// PeekOverlay, …).
std::set<std::string> viewsBuilt(QObject* root) {
  static const QRegularExpression kind(QStringLiteral("^([A-Za-z]+(Page|Pane|Layer|Dialog|Drawer)|PeekOverlay)(_QML|$)"));
  std::set<std::string> out;
  const QList<QObject*> all = root->findChildren<QObject*>();
  for (QObject* o : all) {
    const QRegularExpressionMatch m = kind.match(QString::fromLatin1(o->metaObject()->className()));
    if (m.hasMatch()) out.insert(m.captured(1).toStdString());
  }
  return out;
}

// The libraries mapped into this process whose file names start with one of `names`.
std::set<std::string> librariesMapped(std::initializer_list<const char*> names) {
  std::set<std::string> out;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const char* n : names) {
      if (line.find(std::string("/") + n) != std::string::npos) out.insert(n);
    }
  }
  return out;
}

}  // namespace

TEST_F(AppFixture, TheFirstFrameBuildsOnlyTheHomePageAndTheRestComesWhenAskedFor) {
  // A saved song, so that the player bar shows and now playing could open.
  write(data / "session.json",
        R"({"queue":[{"id":"a","source":"local","name":"A","album":{"id":"","name":""},"duration":1000}],)"
        R"("order":[0],"at":0,"shuffle":false,"repeat":0,"position":0})");
  app = std::make_unique<App>(toneOptions(600));
  std::atomic<bool> swapped{false};
  app->ready();
  win = app->win();
  ASSERT_NE(win, nullptr);
  const ScopedConnection swaps(
      QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] { swapped = true; }, Qt::DirectConnection));
  ASSERT_TRUE(until([&] { return swapped.load(); }));
  EXPECT_EQ(viewsBuilt(win), (std::set<std::string>{"HomePage"}));

  // Each comes on first use.
  struct step {
    const char* what;
    std::function<void(bool)> ask;
    const char* built;
  };
  const step steps[] = {
      {"search", [this](bool on) { app->shell()->setSearchOpen(on); }, "SearchDialog"},
      {"peek", [this](bool on) {
         if (on) app->peek()->openPeek("local", "artist", "someone", "Someone", "");
         else app->peek()->closePeek();
       }, "PeekDrawer"},
      {"naming", [this](bool on) { app->playlistEdits()->setNamingOpen(on); }, "PlaylistNameDialog"},
      {"deleting", [this](bool on) { app->playlistEdits()->setDeletingOpen(on); }, "PlaylistDeleteDialog"},
      {"sign-in", [this](bool on) { Accounts::of(*app)->dialog()->setOpen(on); }, "SignInLayer"},
      {"plugin detail", [this](bool on) { app->pluginDetail()->setOpen(on); }, "PluginDetailDialog"},
      {"install", [this](bool on) { app->pluginInstaller()->setOpen(on); }, "InstallDialog"},
      {"playlists", [this](bool on) {
         route r;
         if (on) r.page = Page::Playlists;
         app->router().open(r);
       }, "PlaylistsPage"},
      {"now playing", [this](bool on) { app->nowPlaying()->setOpen(on); }, "NowPlayingLayer"},
  };
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  for (const step& s : steps) {
    s.ask(true);
    EXPECT_TRUE(until([&] { return viewsBuilt(win).count(s.built) == 1; })) << s.what;
    s.ask(false);
  }
  EXPECT_TRUE(until([&] { return !app->nowPlaying()->shown(); }));
  // Closed a while, the dialogs, the page left and the now-playing layer go
  // again. The peek drawer stays, hidden: it is built ahead anyway, so that
  // an opening only fills it.
  EXPECT_TRUE(until([&] {
    return viewsBuilt(win) == std::set<std::string>{"HomePage", "PeekOverlay", "PeekDrawer"};
  }))
      << [&] {
           std::string seen;
           for (const std::string& v : viewsBuilt(win)) seen += v + " ";
           return seen;
         }();
  QQuickItem* drawer = item(win->contentItem(), "peek-overlay");
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(drawer->isVisible());
  // A dialog asked for again is built again.
  app->playlistEdits()->setNamingOpen(true);
  EXPECT_TRUE(until([&] { return viewsBuilt(win).count("PlaylistNameDialog") == 1; }));
}

// Libraries that only playing some formats needs come with the first song of
// those formats, not with the window; nor does the window's own picture
// bring in the image plug-ins, which only covers of their formats need.
TEST_F(AppFixture, TheFirstFrameAndIdleLoadNoCodecLibraryNorImagePlugin) {
  write(data / "session.json",
        R"({"queue":[{"id":"a","source":"local","name":"A","album":{"id":"","name":""},"duration":1000}],)"
        R"("order":[0],"at":0,"shuffle":false,"repeat":0,"position":0})");
  app = std::make_unique<App>(toneOptions(600));
  std::atomic<int> swaps{0};
  app->ready();
  win = app->win();
  ASSERT_NE(win, nullptr);
  const ScopedConnection counting(
      QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] { ++swaps; }, Qt::DirectConnection));
  ASSERT_TRUE(until([&] { return swaps.load() > 0 && app->ps()->hasTrack(); }));
  // A few more frames and the idle work after the first.
  const int seen = swaps.load();
  (void)until([&] { return swaps.load() > seen + 5; }, 2000);
  EXPECT_EQ(librariesMapped({"libavcodec.so", "libavformat.so", "libavutil.so"}), std::set<std::string>{});
  EXPECT_EQ(librariesMapped({"libqgif.so", "libqjpeg.so", "libqsvg.so", "libqtiff.so", "libqwebp.so"}),
            std::set<std::string>{});
}

}  // namespace vozo::app::testing
