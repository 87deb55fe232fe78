// The show page in the real window at 1180×780 over a source that answers
// at once with pages of 50 episodes of a 3,000-episode show: opened, then
// scrolled to its foot until every page is in. Also the radio page's
// opening over six stations. Prints, each as `name value`:
//   open_ms            the route change to the first frame with episodes
//   stations_open_ms   the route change to the first frame of the radio card
//   page_apply_ui_ms   95th percentile of the UI thread's time from a page's
//                      arrival to its frame
//   page_apply_first_ms, page_apply_last_ms  the same for the first and the
//                      last page after the opening
//   frame_p95_ms       95th percentile of the time between frames while
//                      scrolling (llvmpipe)
//   ui_p95_ms          95th percentile of the UI thread's own time per frame
//                      while scrolling
//   rows_alive_max     the most episode rows alive at once
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/core/library.h"
#include "app/core/podcasts.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "music/hash.h"
#include "music/source.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

constexpr int kEpisodes = 3000;
constexpr int kPage = 50;

// A show of 3,000 episodes, 50 a page, and six stations.
class ShowSource : public music::BasicSource {
 public:
  bool Can(std::string_view c) override { return c == "show" || c == "stations"; }
  music::Info Info() override {
    music::Info i;
    i.ID = "bench";
    i.Name = "Bench";
    return i;
  }
  Result<music::ShowPage> Show(const std::string& id, int64_t offset) override {
    music::ShowPage p;
    p.Show.ID = id;
    p.Show.Name = "The Long Show";
    p.Show.Publisher = "Bench Radio";
    p.Show.EpisodeCount = kEpisodes;
    for (int64_t i = offset; i < std::min<int64_t>(offset + kPage, kEpisodes); ++i) {
      music::Track t;
      t.ID = "e" + std::to_string(i);
      t.Name = "Episode " + std::to_string(i + 1) + ": a conversation about the long night";
      t.ShowID = id;
      t.Published = "Mar " + std::to_string(1 + i % 28);
      t.Duration = 1'800'000 + i * 1000;
      p.Episodes.push_back(std::move(t));
    }
    p.More = offset + kPage < kEpisodes;
    return p;
  }
  Result<std::vector<music::Station>> Stations() override {
    std::vector<music::Station> out;
    for (int i = 0; i < 6; ++i) {
      music::Station s;
      s.ID = "st" + std::to_string(i);
      s.Name = "Station " + std::to_string(i);
      out.push_back(s);
    }
    return out;
  }
};

int countNamed(QQuickItem* root, const QString& prefix) {
  if (!root) return 0;
  int n = root->objectName().startsWith(prefix) && root->isVisible() ? 1 : 0;
  for (QQuickItem* c : root->childItems()) n += countNamed(c, prefix);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-showbench-");
  double openMs = -1, stationsMs = -1, firstApply = 0, lastApply = 0;
  int rowsMax = 0;
  std::vector<double> applies;
  bench::FrameSamples scroll;
  {
    auto app = std::make_unique<app::App>(bench::silentOptions(root));
    QQuickWindow* win = bench::openWindow(*app);
    if (!QTest::qWaitForWindowExposed(win)) return 1;
    app::Library* lib = app->sources()->add(std::make_shared<ShowSource>());
    app->sources()->switchTo("bench");
    bench::spinFor(500);

    // Opens a route and times it to the first frame showing the named item.
    const auto timeOpen = [&](app::Page page, const std::string& id, const char* shown) {
      QElapsedTimer clock;
      qint64 at = -1;
      auto c = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
        if (at < 0 && bench::findNamed(win->contentItem(), shown)) at = clock.nsecsElapsed();
      });
      app::route r;
      r.page = page;
      r.src = "bench";
      r.id = id;
      clock.start();
      app->router().open(r);
      bench::spin([&] { return at >= 0; }, 60000);
      QObject::disconnect(c);
      return at >= 0 ? at / 1e6 : -1.0;
    };
    stationsMs = timeOpen(app::Page::Stations, "", "radio-card");
    bench::spinFor(300);
    openMs = timeOpen(app::Page::Show, "long", "episode0");
    bench::spinFor(300);

    QQuickItem* list = bench::findNamed(win->contentItem(), "episodes");
    if (!list) {
      std::fprintf(stderr, "no episode list\n");
      return 1;
    }
    // A page's arrival is the library's page revision; its frame the next swap.
    double cpuAtArrival = -1;
    auto arrived = QObject::connect(lib, &app::Library::pageRevChanged, win, [&] {
      if (cpuAtArrival < 0) cpuAtArrival = bench::threadCpuMs();
    });
    auto framed = QObject::connect(win, &QQuickWindow::frameSwapped, win, [&] {
      if (cpuAtArrival < 0) return;
      applies.push_back(bench::threadCpuMs() - cpuAtArrival);
      cpuAtArrival = -1;
    });
    const auto held = [&] { return app::Podcasts::of(*app)->entry(lib, "long")->episodes.size(); };
    const auto bottom = [&] {
      return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
             list->property("bottomMargin").toDouble() - list->height();
    };
    bool done = false;
    scroll = bench::sampleFramesUntil(
        win,
        [&] {
          rowsMax = std::max(rowsMax, countNamed(list, QStringLiteral("episode")));
          const double y = list->property("contentY").toDouble();
          if (held() >= static_cast<size_t>(kEpisodes) && y >= bottom() - 0.5) done = true;
          list->setProperty("contentY", std::min(bottom(), y + 120));
        },
        [&] { return done; });
    QObject::disconnect(arrived);
    QObject::disconnect(framed);
    if (!applies.empty()) {
      firstApply = applies.front();
      lastApply = applies.back();
    }
  }
  std::printf("open_ms %.1f\n", openMs);
  std::printf("stations_open_ms %.1f\n", stationsMs);
  std::printf("page_apply_ui_ms %.2f\n", bench::at(applies, 0.95));
  std::printf("page_apply_first_ms %.2f\n", firstApply);
  std::printf("page_apply_last_ms %.2f\n", lastApply);
  std::printf("frame_p95_ms %.2f\n", bench::at(scroll.frames, 0.95));
  std::printf("ui_p95_ms %.2f\n", bench::at(scroll.ui, 0.95));
  std::printf("rows_alive_max %d\n", rowsMax);
  fs::remove_all(root);
  return 0;
}
