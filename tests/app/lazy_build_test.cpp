// What the first frame builds: only what it shows. Pages, panes, layers and
// dialogs come when first asked for.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <atomic>
#include <set>

#include "app_fixture.h"
#include "app/core/now_playing.h"
#include "app/core/shell.h"

namespace vozo::app::testing {

namespace {

// The page, pane, layer and dialog types built under `root`, by their QML
// type names (HomePage, NpQueuePane, NowPlayingLayer, SearchDialog, …).
std::set<std::string> viewsBuilt(QObject* root) {
  static const QRegularExpression kind(QStringLiteral("^([A-Za-z]+(Page|Pane|Layer|Dialog))(_QML|$)"));
  std::set<std::string> out;
  const QList<QObject*> all = root->findChildren<QObject*>();
  for (QObject* o : all) {
    const QRegularExpressionMatch m = kind.match(QString::fromLatin1(o->metaObject()->className()));
    if (m.hasMatch()) out.insert(m.captured(1).toStdString());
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

  // Each comes on first use and stays for the next.
  struct step {
    const char* what;
    std::function<void()> ask;
    const char* built;
  };
  const step steps[] = {
      {"search", [this] { app->shell()->setSearchOpen(true); }, "SearchDialog"},
      {"playlists", [this] { route r; r.page = Page::Playlists; app->router().open(r); }, "PlaylistsPage"},
      {"now playing", [this] { app->nowPlaying()->setOpen(true); }, "NowPlayingLayer"},
  };
  ASSERT_TRUE(until([&] { return app->ps()->hasTrack(); }));
  for (const step& s : steps) {
    s.ask();
    EXPECT_TRUE(until([&] { return viewsBuilt(win).count(s.built) == 1; })) << s.what;
  }
  app->nowPlaying()->setOpen(false);
  app->shell()->setSearchOpen(false);
  EXPECT_TRUE(until([&] { return !app->nowPlaying()->shown(); }));
  const std::set<std::string> later = viewsBuilt(win);
  EXPECT_EQ(later.count("SearchDialog"), 1u);
  EXPECT_EQ(later.count("NowPlayingLayer"), 1u);
}

}  // namespace vozo::app::testing
