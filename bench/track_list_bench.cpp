// The song list at its worst: 100,000 rows in a 1180×780 window, scrolled
// from top to bottom in fixed steps, one frame per step. Prints:
//   model_build_ms    handing the list to the model shown in the window
//   memory_growth_mb  resident memory after scrolling minus before the list
//   median_frame_ms   a step's frame: layout, sync and render
//   p95_ms            its 95th percentile
//   worst_frame_ms    the slowest frame
// Run under xvfb-run.
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/views/views.h"
#include "app/kit/track_list_model.h"
#include "rss.h"
#include "app/core/app.h"
#include "music/hash.h"
#include "player/null_output.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Runs the event loop for a while.
void wait(int ms) {
  // Waits at least this long. The 10 ms only caps one pass over the pending events, so the
  // deadline is looked at again even when events keep coming.
  auto until = clock_type::now() + std::chrono::milliseconds(ms);
  while (clock_type::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this attribute when the application object is built, so it has to be set before that.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  // The random suffix gives each run folders of its own, so no earlier run's data is loaded.
  const fs::path home = fs::temp_directory_path() / ("vozo-list-bench-" + vozo::randomHex(6));

  {
    // The app and the view live in this inner scope, so both are gone before their folders are
    // removed below. The view is declared later and so goes first.
    vozo::app::App::options o;
    o.views = vozo::app::registerViews;
    o.folders.data = home / "data";
    o.folders.cache = home / "cache";
    o.folders.downloads = home / "downloads";
    o.audio = std::make_shared<vozo::player::nullAudio>();
    o.show = false;
    vozo::app::App app(o);
    app.ready();

    QQuickView view;
    auto* component = new QQmlComponent(view.engine(), &view);
    // The QML is compiled from this string; the address only serves as its base and in error
    // messages. The object names are what findChild looks for below.
    component->setData(
        "import QtQuick\nimport Vozo\n"
        "Rectangle { color: Kit.pal.bg; TrackListModel { id: m; objectName: 'model' }\n"
        "  TrackList { objectName: 'list'; anchors.fill: parent; tracks: m } }",
        QUrl("file:///bench.qml"));
    QObject* root = component->create();
    if (root == nullptr) {
      std::fprintf(stderr, "track_list_bench: %s\n", qPrintable(component->errorString()));
      return 1;
    }
    view.setContent(QUrl(), component, root);
    view.resize(1180, 780);
    view.show();
    // Gives the window up to about five seconds. Without an exposed window no frame is swapped,
    // and the measuring loop, which has no time limit, would never end.
    for (int i = 0; i < 500 && !view.isExposed(); ++i) wait(10);
    if (!view.isExposed()) {
      std::fprintf(stderr, "track_list_bench: no window\n");
      return 1;
    }
    wait(200);
    auto* model = root->findChild<vozo::app::kit::TrackListModel*>("model");
    auto* list = root->findChild<QQuickItem*>("list");

    std::vector<vozo::music::Track> tracks(100'000);
    // Varied rows: 500 artists, albums of 12 songs, lengths from 150,000 up, and one row in 41
    // unavailable (7, 48, 89 and so on).
    for (size_t i = 0; i < tracks.size(); ++i) {
      vozo::music::Track& t = tracks[i];
      t.ID = "t" + std::to_string(i);
      t.Source = "local";
      t.Name = "Song number " + std::to_string(i);
      t.Artists = {{"a" + std::to_string(i % 500), "Artist " + std::to_string(i % 500), ""}};
      t.Album.Name = "Album " + std::to_string(i / 12);
      t.Duration = 150'000 + static_cast<int64_t>(i % 120'000);
      t.Unavailable = i % 41 == 7;
    }
    // Read when the tracks are already filled, and the next line moves them without copying, so
    // the growth covers what the model and the list add and not the track data.
    const double before = vozo::bench::rssMiB();
    auto shared = std::make_shared<const std::vector<vozo::music::Track>>(std::move(tracks));
    auto start = clock_type::now();
    // Only this call is timed; the work it leaves to the event loop runs in the wait below,
    // outside the figure.
    model->setTracks(shared);
    const double build = ms(clock_type::now() - start);
    wait(100);

    // Steps of two-thirds of a window, a frame each.
    std::vector<double> frames;
    bool swapped = false;
    // With the view as context, a swap signalled on a render thread is delivered through this
    // thread's event loop. A plain bool is then enough, and the delivery wakes the waiting loop
    // below.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    const double end = list->property("contentHeight").toDouble();
    for (double y = 0; y < end; y += 520) {
      swapped = false;
      auto t0 = clock_type::now();
      list->setProperty("contentY", y);
      // Asks for a frame even if the move left nothing to redraw; otherwise the loop below could
      // wait forever.
      view.update();
      while (!swapped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      frames.push_back(ms(clock_type::now() - t0));
    }
    const double grown = vozo::bench::rssMiB() - before;
    std::sort(frames.begin(), frames.end());
    // Needs the frames sorted. The index is rounded down and held to the last one: of 200 frames,
    // 0.5 reads index 100, and 1 would read 199 instead of running past the end.
    auto at = [&](double q) { return frames[std::min(frames.size() - 1, static_cast<size_t>(q * frames.size()))]; };
    std::printf("frames %zu\n", frames.size());
    std::printf("model_build_ms %.2f\n", build);
    std::printf("memory_growth_mb %.1f\n", grown);
    std::printf("median_frame_ms %.2f\n", at(0.5));
    std::printf("p95_ms %.2f\n", at(0.95));
    std::printf("worst_frame_ms %.2f\n", frames.back());
  }
  // With an error code the removal does not throw, so leftover files do not fail a finished run.
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
