// The search dialog under the real program's window, over the local library
// holding the synthetic catalog of 100,000 tracks, with the debounce at 0.
// For each of about fifty Latin and Chinese queries the text but its last
// character is put in the field, then the last character is typed as a key
// event; measured is the time from that key event to the first frame
// swapped after the quick results for the whole text landed. Prints
// "median_ms N" and "p95_ms N" of that, then the medians of its two parts:
// "search_ms N" (key event to the results landing on the UI thread) and
// "apply_to_frame_ms N" (landing to the frame on screen), and "source_ms N",
// the three searches of one quick search called directly.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/views/views.h"
#include "app/core/shell.h"
#include "app/core/search.h"
#include "player/null_output.h"
#include "synthetic_catalog.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace {

using vozo::bench::benchSource;
namespace fs = std::filesystem;

double at(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

std::vector<QString> queries() {
  std::mt19937 rng(7);
  std::vector<QString> out;
  for (int i = 0; i < 25; ++i) {
    std::string q = vozo::bench::kLatin[rng() % vozo::bench::kLatin.size()];
    if (i % 2 == 1) q += " " + vozo::bench::kLatin[rng() % vozo::bench::kLatin.size()].substr(0, 3);
    out.push_back(QString::fromStdString(q));
  }
  for (int i = 0; i < 25; ++i) {
    std::string q = vozo::bench::kChinese[rng() % vozo::bench::kChinese.size()];
    q += vozo::bench::kChinese[rng() % vozo::bench::kChinese.size()];
    out.push_back(QString::fromStdString(q));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-quick-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "data");
  std::vector<double> total, search, apply, source;
  {
    vozo::app::App::options o;
    o.views = vozo::app::registerViews;
    o.folders.data = root / "data";
    o.folders.cache = root / "cache";
    o.folders.downloads = root / "downloads";
    o.audio = std::make_shared<vozo::player::nullAudio>();
    vozo::app::App app(o);
    app.ready();
    QQuickWindow* win = app.win();
    if (!win || !QTest::qWaitForWindowExposed(win)) return 1;
    // The boot's rescan of no folders ends first; then the catalog goes in.
    QTest::qWait(500);
    // The local source gains nothing from the benchmark's view of it but
    // the way into its catalog slot.
    static_cast<benchSource*>(app.sources()->local().get())->use(vozo::local::buildCatalog(vozo::bench::syntheticEntries()));
    (void)app.sources()->local()->Search("warm", "tracks", 0);
    app.search()->setDebounce(std::chrono::milliseconds(0));
    app.search()->openSpotlight();
    QTest::qWait(800);

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> landed{-1}, shown{-1};
    QString want;
    QObject::connect(app.search(), &vozo::app::Search::quickChanged, &app, [&] {
      if (!app.search()->quick().loading && QString::fromStdString(app.search()->quick().query) == want && landed.load() < 0) {
        landed.store(clock.nsecsElapsed());
      }
    });
    QObject::connect(
        win, &QQuickWindow::frameSwapped, win,
        [&] {
          if (landed.load() >= 0 && shown.load() < 0) shown.store(clock.nsecsElapsed());
        },
        Qt::DirectConnection);

    for (const QString& q : queries()) {
      {
        QElapsedTimer t;
        t.start();
        const std::string text = q.toStdString();
        (void)app.sources()->local()->Search(text, "tracks", 0);
        (void)app.sources()->local()->Search(text, "albums", 0);
        (void)app.sources()->local()->Search(text, "playlists", 0);
        source.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
      }
      want = q;
      app.search()->setQueryText(q.left(q.size() - 1));
      QTest::qWait(120);
      landed.store(-1);
      shown.store(-1);
      const qint64 start = clock.nsecsElapsed();
      QTest::sendKeyEvent(QTest::Press, win, Qt::Key_unknown, q.right(1), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, win, Qt::Key_unknown, q.right(1), Qt::NoModifier);
      if (!QTest::qWaitFor([&] { return shown.load() >= 0; }, 5000)) {
        std::fprintf(stderr, "no frame for %s\n", q.toStdString().c_str());
        continue;
      }
      total.push_back(static_cast<double>(shown.load() - start) / 1e6);
      search.push_back(static_cast<double>(landed.load() - start) / 1e6);
      apply.push_back(static_cast<double>(shown.load() - landed.load()) / 1e6);
    }
    app.shell()->setSearchOpen(false);
  }
  fs::remove_all(root);
  if (total.empty()) return 1;
  std::printf("queries %zu\nmedian_ms %.1f\np95_ms %.1f\nsearch_ms %.1f\napply_to_frame_ms %.1f\nsource_ms %.1f\n",
              total.size(), at(total, 0.5), at(total, 0.95), at(search, 0.5), at(apply, 0.5), at(source, 0.5));
  return 0;
}
