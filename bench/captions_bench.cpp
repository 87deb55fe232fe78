// The captions pane at 1180 × 780 over a three-hour episode whose
// transcript (2,500 segments, all of it heard) is in the cache, following
// the real player on its null output as it plays from the middle. Prints
// `name value` lines:
//   open_ms         making the pane until its lines are drawn
//   frame_p95_ms    the gap between frames while following (llvmpipe)
//   ui_p95_ms       the UI thread's own time per frame while following
//   segment_ui_ms   the UI thread's work for one arriving segment: adding it
//                   to the transcript, cutting the lines again, and the list
//                   model taking them (median of 50)
//   save_encode_ms  encoding the transcript for a save (median of 20)
// Run under xvfb-run.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/captions.h"
#include "app/core/transcript.h"
#include "music/hash.h"
#include "player/player.h"
#include "speech/speech.h"
#include "support/fake_source.h"
#include "window_bench.h"
#include "app/views/nowplaying/caption_view.h"

Q_IMPORT_QML_PLUGIN(VozoPlugin)
Q_IMPORT_QML_PLUGIN(Vozo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Vozo_KitPlugin)

namespace fs = std::filesystem;
using namespace vozo;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kSeconds = 3 * 3600;
constexpr int kSegments = 2500;

speech::Duration ms(double v) {
  return std::chrono::duration_cast<speech::Duration>(std::chrono::duration<double, std::milli>(v));
}

app::transcript episodeText() {
  const char* words[] = {"the",   "harbour", "boats", "came", "in",    "late", "and", "we",
                         "talked", "about",  "tides", "and",  "weather", "all", "night"};
  app::transcript t;
  const double every = kSeconds * 1000.0 / kSegments;
  for (int i = 0; i < kSegments; ++i) {
    std::string text;
    const int n = 8 + i % 9;
    for (int w = 0; w < n; ++w) text += std::string(w ? " " : "") + words[(i + w) % 15];
    text += ".";
    t.segments.push_back({ms(i * every), ms(i * every + every * 0.8), text});
  }
  t.spans = {{speech::Duration::zero(), std::chrono::seconds(kSeconds)}};
  return t;
}

double medianOf(int n, const std::function<void()>& f) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    v.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  return bench::at(v, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qapp(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("vozo-captionsbench-" + randomHex(6));
  fs::create_directories(root / "data");

  const app::transcript text = episodeText();
  const std::string key = std::string("pods") + '\0' + "ep";
  auto write = app::makeTranscriptWrite(root / "cache", key, text);
  bench::writeFile(write->path, write->bytes);

  app::App::options o = bench::silentOptions(root, kSeconds);
  o.show = false;
  o.tuneCaptions = [](app::Captions& c) {
    c.speech.Available = [] { return true; };
    c.speech.Installed = [](const fs::path&) { return true; };
  };
  auto app = std::make_unique<app::App>(o);
  app->ready();
  app->editSettings().captions = true;
  app->sources()->add(std::make_shared<testing::FakeSource>("pods", std::set<std::string>{"shows"}));
  music::Track t;
  t.ID = "ep";
  t.Source = "pods";
  t.Name = "Bench Episode";
  t.ShowID = "show";
  t.Duration = kSeconds * 1000;
  app->pl()->PlayTrack({t}, 0);
  app::Captions* captions = app->captions();
  bench::spin([&] { return app->ps()->playing() && captions->lines().size() > 0; }, 20000);
  if (captions->lines().empty()) {
    std::fprintf(stderr, "the transcript did not load\n");
    return 1;
  }
  app->pl()->Seek(std::chrono::seconds(kSeconds / 2));
  bench::spin([&] { return app->pl()->Position() >= std::chrono::seconds(kSeconds / 2); });

  QElapsedTimer opening;
  opening.start();
  auto owned = std::make_unique<QQuickView>();
  QQuickView& view = *owned;
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  auto* component = new QQmlComponent(view.engine(), &view);
  component->setData("import QtQuick\nimport Vozo\nRectangle { color: \"#1c1c22\"; CaptionsPane { anchors.fill: parent } }",
                     QUrl("file:///bench.qml"));
  QObject* made = component->create();
  if (!made) {
    std::fprintf(stderr, "%s\n", component->errorString().toUtf8().constData());
    return 1;
  }
  view.setContent(QUrl(), component, made);
  view.resize(1180, 780);
  bool drawn = false;
  QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
    if (bench::findNamed(view.rootObject(), "captions")) drawn = true;
  });
  view.show();
  bench::spin([&] { return drawn; }, 20000);
  const double openMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
  if (!drawn) {
    std::fprintf(stderr, "no caption lines\n");
    return 1;
  }
  bench::spinFor(1500);

  const bench::FrameSamples s = bench::sampleFrames(&view, 10000, [] {});

  // One arriving segment's UI work, as the controller and the pane do it.
  auto* pane = view.rootObject()->findChild<app::CaptionView*>();
  app::transcript grown = text;
  int added = 0;
  const double segmentMs = medianOf(50, [&] {
    const double at = 3600000.0 + 37 * added++;
    grown.segments = app::addSegment(std::move(grown.segments), {ms(at), ms(at + 30), "a new line arrives"});
    std::vector<lyrics::Line> lines = speech::Lines(grown.segments);
    if (pane) pane->lines()->setLines(std::move(lines), true);
  });
  const double encodeMs = medianOf(20, [&] { (void)app::makeTranscriptWrite(root / "cache", key, grown); });

  std::printf("open_ms %.1f\n", openMs);
  std::printf("frame_p95_ms %.2f\n", bench::at(s.frames, 0.95));
  std::printf("ui_p95_ms %.2f\n", bench::at(s.ui, 0.95));
  std::printf("segment_ui_ms %.2f\n", segmentMs);
  std::printf("save_encode_ms %.2f\n", encodeMs);
  std::printf("frames %zu\n", s.frames.size());

  owned.reset();
  app.reset();
  fs::remove_all(root);
  return 0;
}
