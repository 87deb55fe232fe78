// The carousels at 1180×780 with covers cached on disk, in three phases:
//   playlists  the playlists page's carousel over 40 playlists: 20 drags
//              ending in flicks, then 20 wheel bursts of five events
//   hero       the home feed's radio hero over 8 stations while one plays:
//              drags of its deck and clicks on its chips
//   links      the link deck of 2 + 4 links: each card opened and closed
// Prints, per phase, lines `name value` prefixed by the phase:
//   frame_p95_ms     95th percentile of the time between frames
//   ui_p95_ms        95th percentile of the UI thread's own time per frame
//   worst_ms         the longest time between frames
//   items_built_max  most items (covers, cards) alive at once while moving
//   items_at_rest    items alive once the motion stopped
//   item_creations   items made while moving
// and playlists_open_ms: route change to the first frame with covers.
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "app/core/radio.h"
#include "app/core/router.h"
#include "app/kit/carousel_motion.h"
#include "app/kit/motion_value.h"
#include "app/core/sources.h"
#include "player/player.h"
#include "support/fake_source.h"
#include "window_bench.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;

namespace {

// The items below root whose names are in `names`.
void collect(QQuickItem* root, const std::set<QString>& names, std::set<QQuickItem*>& out) {
  if (!root) return;
  if (names.count(root->objectName())) out.insert(root);
  for (QQuickItem* c : root->childItems()) collect(c, names, out);
}

// A gesture script run by a timer at frame pace: each step sends what its
// frame sends and says whether the script goes on.
struct script {
  std::vector<std::function<void()>> steps;
  size_t at = 0;
  bool done() const { return at >= steps.size(); }
};

struct phaseFigures {
  bench::FrameSamples samples;
  size_t builtMax = 0, atRest = 0;
  int creations = 0;
};

// Runs the script, sampling frames and the items of those names alive.
phaseFigures run(QQuickWindow* w, QQuickItem* root, const std::set<QString>& names, script& s,
                 const std::function<bool()>& still) {
  phaseFigures f;
  std::set<QQuickItem*> seen;
  collect(root, names, seen);
  QTimer pace;
  pace.setInterval(16);
  QObject::connect(&pace, &QTimer::timeout, [&] {
    if (!s.done()) s.steps[s.at++]();
  });
  pace.start();
  // Walking the whole window for the census costs half a millisecond a
  // frame: it is the benchmark's, not the carousel's.
  f.samples = bench::sampleFramesUntil(
      w, [] {}, [&] { return s.done(); }, 600000,
      [&] {
        std::set<QQuickItem*> now;
        collect(root, names, now);
        f.builtMax = std::max(f.builtMax, now.size());
        for (QQuickItem* it : now) {
          if (!seen.count(it)) {
            seen.insert(it);
            ++f.creations;
          }
        }
      });
  pace.stop();
  bench::spin(still, 5000);
  std::set<QQuickItem*> rest;
  collect(root, names, rest);
  f.atRest = rest.size();
  return f;
}

void print(const char* phase, const phaseFigures& f) {
  std::printf("%s_frame_p95_ms %.2f\n", phase, bench::at(f.samples.frames, 0.95));
  std::printf("%s_ui_p95_ms %.2f\n", phase, bench::at(f.samples.ui, 0.95));
  std::printf("%s_worst_ms %.2f\n", phase, bench::at(f.samples.frames, 1));
  std::printf("%s_items_built_max %zu\n", phase, f.builtMax);
  std::printf("%s_items_at_rest %zu\n", phase, f.atRest);
  std::printf("%s_item_creations %d\n", phase, f.creations);
}

// A drag of dx over frames moves, then a release: a flick.
void addDrag(script& s, QWindow* w, QPoint from, int dx, int frames) {
  s.steps.push_back([=] { QTest::mousePress(w, Qt::LeftButton, {}, from); });
  for (int i = 1; i <= frames; ++i) s.steps.push_back([=] { QTest::mouseMove(w, from + QPoint(dx * i / frames, 0)); });
  s.steps.push_back([=] { QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, 0)); });
  for (int i = 0; i < 30; ++i) s.steps.push_back([] {});
}

void addWheel(script& s, QWindow* w, QPoint at, int dx, int events) {
  for (int i = 0; i < events; ++i) {
    s.steps.push_back([=] {
      QWheelEvent e(QPointF(at), w->mapToGlobal(at), QPoint(), QPoint(-dx, 0), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(w, &e);
    });
  }
  for (int i = 0; i < 30; ++i) s.steps.push_back([] {});
}

void addClick(script& s, QWindow* w, std::function<QPoint()> at) {
  s.steps.push_back([=] { QTest::mouseClick(w, Qt::LeftButton, {}, at()); });
  for (int i = 0; i < 30; ++i) s.steps.push_back([] {});
}

QPoint centreOf(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = bench::freshHome("vozo-carouselbench-");
  auto app = std::make_unique<app::App>(bench::silentOptions(root));
  QQuickWindow* win = bench::openWindow(*app);
  const std::vector<std::string> covers = bench::writeCovers(root / "covers", 40, 600);

  // Phase 1: the playlists carousel.
  std::vector<music::Playlist> lists;
  std::set<QString> coverNames;
  for (int i = 0; i < 40; ++i) {
    music::Playlist p;
    p.ID = "pl" + std::to_string(i);
    p.Name = "Playlist " + std::to_string(i);
    p.Mine = true;
    p.TrackCount = 20 + i;
    p.ImageURL = covers[static_cast<size_t>(i)];
    coverNames.insert(QString::fromStdString(p.ID));
    lists.push_back(std::move(p));
  }
  auto src = std::make_shared<testing::FakeSource>("bench", std::set<std::string>{"playlists", "radio"});
  src->playlists(lists);
  app::Library* lib = app->sources()->add(src);
  app::route home;
  home.src = lib->id;
  app->router().open(home);
  bench::spin([&] { return lib->mineRev() > 0; });
  bench::spinFor(500);

  QElapsedTimer open;
  bool covered = false;
  double openMs = -1;
  const auto swap = QObject::connect(
      win, &QQuickWindow::frameSwapped, win, [&] {
        if (covered && openMs < 0) openMs = static_cast<double>(open.nsecsElapsed()) / 1e6;
      },
      Qt::QueuedConnection);
  app::route lists_;
  lists_.page = app::Page::Playlists;
  lists_.src = lib->id;
  open.start();
  app->router().open(lists_);
  bench::spin([&] {
    if (!covered) covered = bench::findNamed(win->contentItem(), "pl0") != nullptr;
    return openMs >= 0;
  });
  QObject::disconnect(swap);
  std::printf("playlists_open_ms %.1f\n", openMs);
  bench::spinFor(600);

  QQuickItem* stage = bench::findNamed(win->contentItem(), "stage");
  auto* motion = stage ? stage->findChild<app::kit::CarouselMotion*>() : nullptr;
  if (!motion && stage && stage->parentItem()) motion = stage->parentItem()->findChild<app::kit::CarouselMotion*>();
  script s;
  const QPoint mid = stage ? centreOf(stage) : QPoint(590, 390);
  for (int i = 0; i < 20; ++i) addDrag(s, win, mid, i % 2 ? 260 : -260, 6);
  for (int i = 0; i < 20; ++i) addWheel(s, win, mid, i % 2 ? 60 : -60, 5);
  const phaseFigures carousel = run(win, win->contentItem(), coverNames, s, [&] {
    return motion && motion->spring()->atRest();
  });
  print("playlists", carousel);

  // Phase 2: the radio hero over 8 stations, one of them playing.
  std::vector<music::Station> stations;
  QString cards;
  std::set<QString> cardNames;
  for (int i = 0; i < 8; ++i) {
    music::Station st;
    st.ID = "st" + std::to_string(i);
    st.Name = "Station " + std::to_string(i);
    st.Description = "Songs picked for station " + std::to_string(i);
    st.ImageURL = covers[static_cast<size_t>(i)];
    cardNames.insert(QString::fromStdString(st.ID));
    cards += QString(R"({id: "%1", title: "%2", image: "%3", subtitle: "%4"},)")
                 .arg(QString::fromStdString(st.ID), QString::fromStdString(st.Name),
                      QString::fromStdString(st.ImageURL), QString::fromStdString(st.Description));
    stations.push_back(st);
  }
  music::Track t;
  t.ID = "t1";
  t.Source = lib->id;
  t.Name = "A song on the radio";
  app->pl()->PlayRadio(app::radioName(lib, stations[0]), {t}, [](player::Deliver d) { d({}); });
  bench::spin([&] { return app->ps()->playing(); });

  QQuickView heroView;
  heroView.setResizeMode(QQuickView::SizeRootObjectToView);
  heroView.setInitialProperties({});
  const QByteArray heroQml = "import QtQuick\nimport Vozo\nimport Vozo.Kit\nRectangle { color: Kit.pal.bg\n"
                             "HomeRadioHero { objectName: \"hero\"; y: 40; width: parent.width; rowData: ({title: \"Radio\", cards: [" +
                             cards.toUtf8() + "]}) } }";
  QQmlComponent heroComponent(heroView.engine());
  heroComponent.setData(heroQml, QUrl("file:///hero.qml"));
  auto* heroRoot = qobject_cast<QQuickItem*>(heroComponent.create());
  if (!heroRoot) {
    std::fprintf(stderr, "%s\n", qPrintable(heroComponent.errorString()));
    return 1;
  }
  heroView.setContent(QUrl(), &heroComponent, heroRoot);
  heroView.resize(1180, 780);
  heroView.show();
  bench::spinFor(800);
  QQuickItem* deck = bench::findNamed(heroRoot, "radio-swipe-deck");
  auto* heroMotion = bench::findNamed(heroRoot, "hero")->findChild<app::kit::CarouselMotion*>();
  script h;
  const QPoint deckMid = centreOf(deck);
  for (int i = 0; i < 10; ++i) addDrag(h, &heroView, deckMid, i % 2 ? 180 : -180, 6);
  for (int i = 0; i < 8; ++i) {
    const QString chip = "mode-st" + QString::number((i * 3) % 8);
    addClick(h, &heroView, [heroRoot, chip] { return centreOf(bench::findNamed(heroRoot, qPrintable(chip))); });
  }
  const phaseFigures heroFigures = run(&heroView, heroRoot, cardNames, h, [&] { return heroMotion->spring()->atRest(); });
  print("hero", heroFigures);

  // Phase 3: the link deck of 2 + 4 links.
  QString links;
  std::set<QString> linkNames;
  for (int i = 0; i < 6; ++i) {
    const QString page = "page" + QString::number(i);
    linkNames.insert(page);
    links += QString(R"({title: "Link %1", subtitle: "Somewhere to go", image: "%2", page: "%3"},)")
                 .arg(i)
                 .arg(QString::fromStdString(covers[static_cast<size_t>(10 + i)]), page);
  }
  QQuickView deckView;
  deckView.setResizeMode(QQuickView::SizeRootObjectToView);
  const QByteArray deckQml = "import QtQuick\nimport Vozo\nimport Vozo.Kit\nRectangle { color: Kit.pal.bg\n"
                             "HomeLinkDeck { objectName: \"deck\"; y: 40; width: parent.width; rowData: ({cards: [" +
                             links.toUtf8() +
                             "], leftSection: {title: \"For You\", linkCount: 2}, rightSection: {title: \"Explore\", "
                             "linkCount: 4}}) } }";
  QQmlComponent deckComponent(deckView.engine());
  deckComponent.setData(deckQml, QUrl("file:///deck.qml"));
  auto* deckRoot = qobject_cast<QQuickItem*>(deckComponent.create());
  if (!deckRoot) {
    std::fprintf(stderr, "%s\n", qPrintable(deckComponent.errorString()));
    return 1;
  }
  deckView.setContent(QUrl(), &deckComponent, deckRoot);
  deckView.resize(1180, 780);
  deckView.show();
  bench::spinFor(800);
  script l;
  for (int i = 0; i < 6; ++i) {
    const QString page = "page" + QString::number(i);
    for (int twice = 0; twice < 2; ++twice) {
      addClick(l, &deckView, [deckRoot, page] {
        QQuickItem* expand = nullptr;
        if (QQuickItem* card = bench::findNamed(deckRoot, qPrintable(page))) expand = bench::findNamed(card, "expand");
        return expand ? centreOf(expand) : QPoint(0, 0);
      });
      for (int k = 0; k < 20; ++k) l.steps.push_back([] {});
    }
  }
  const phaseFigures deckFigures = run(&deckView, deckRoot, linkNames, l, [] { return true; });
  print("links", deckFigures);

  heroView.close();
  deckView.close();
  app.reset();
  fs::remove_all(root);
  return 0;
}
