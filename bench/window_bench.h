// What the window benchmarks share: a record whose player holds a song of
// silence, running the event loop for a while or until something holds, the
// process's CPU time, and the quantiles of the measured times.
#pragma once

#include <ctime>

#include <QCoreApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/core/app.h"
#include "app/views/views.h"
#include "music/hash.h"
#include "player/null_output.h"
#include "player/player.h"
#include "player/stream.h"

namespace vozo::bench {

// A stereo stream of silence.
class silence : public player::stream {
 public:
  explicit silence(int64_t seconds = 600, int rate = 8000) : rate_(rate), frames_(seconds * rate) {}
  int Channels() override { return 2; }
  Error Close() override { return {}; }
  int64_t Len() override { return frames_; }
  Result<size_t> Read(std::span<float> samples) override {
    const int64_t n = std::min<int64_t>(frames_ - pos_, static_cast<int64_t>(samples.size() / 2));
    if (n <= 0) return ErrEOF();
    std::fill(samples.begin(), samples.begin() + 2 * n, 0.0f);
    pos_ += n;
    return static_cast<size_t>(2 * n);
  }
  int SampleRate() override { return rate_; }
  Error SetPosition(int64_t frame) override {
    pos_ = frame;
    return {};
  }
  origin source() override { return {}; }

 private:
  int rate_;
  int64_t frames_;
  int64_t pos_ = 0;
};

// A fresh home for one run, named after the benchmark, with the data and
// covers folders the program expects.
inline std::filesystem::path freshHome(const std::string& name) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / (name + randomHex(6));
  std::filesystem::create_directories(root / "data");
  std::filesystem::create_directories(root / "covers");
  return root;
}

// Starts the program's main window at the size every view benchmark uses.
inline QQuickWindow* openWindow(app::App& a) {
  a.ready();
  QQuickWindow* win = a.win();
  win->resize(1180, 780);
  return win;
}

// A record over the folders under root, with no sound device, whose player
// opens every song as silence of the given length.
inline app::App::options silentOptions(const std::filesystem::path& root, int64_t seconds = 600,
                                       int rate = 8000) {
  app::App::options o;
  o.views = app::registerViews;
  o.folders.data = root / "data";
  o.folders.cache = root / "cache";
  o.folders.downloads = root / "downloads";
  o.audio = std::make_shared<player::nullAudio>();
  o.tunePlayer = [seconds, rate](player::Player& p) {
    p.opener = [seconds, rate](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
      player::openedSong s;
      s.info.Type = "flac";
      s.info.URL = "http://127.0.0.1/" + t.ID;
      s.s = std::make_shared<silence>(seconds, rate);
      return s;
    };
  };
  return o;
}

// Runs the event loop until done() holds or the limit passes.
inline void spin(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

inline void spinFor(int ms) {
  QElapsedTimer t;
  t.start();
  spin([&] { return t.elapsed() >= ms; }, ms + 10);
}

// Runs act(), then the event loop until the window swaps a frame; returns
// t's reading at that swap, in ms. Frames are swapped on the render thread:
// the mark is an atomic the loop here reads.
inline double untilSwap(QQuickWindow* w, QElapsedTimer& t, const std::function<void()>& act) {
  auto swapped = std::make_shared<std::atomic<qint64>>(-1);
  QMetaObject::Connection c = QObject::connect(
      w, &QQuickWindow::frameSwapped, w,
      [swapped, &t] {
        qint64 none = -1;
        swapped->compare_exchange_strong(none, t.nsecsElapsed());
      },
      Qt::DirectConnection);
  act();
  spin([&] { return swapped->load() >= 0; });
  QObject::disconnect(c);
  return static_cast<double>(swapped->load()) / 1e6;
}

// The process's user and system CPU time so far, in seconds.
inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The calling thread's own CPU time so far, in milliseconds: what it spent
// working, not waiting.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The q-quantile (0 … 1) of v; 0 for none.
inline double at(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// Writes a fixture file, making its folders.
inline void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// LRC lyrics with a line every four seconds from `fromMs` until `toMs`, six
// to nine words each.
inline std::string spacedLrc(int fromMs, int toMs) {
  const char* words[] = {"light", "over", "the", "harbour", "we", "keep", "on", "singing", "tonight"};
  std::string out;
  int line = 0;
  for (int ms = fromMs; ms < toMs; ms += 4000, ++line) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
    out += tag;
    const int n = 6 + line % 4;
    for (int w = 0; w < n; ++w) out += std::string(w ? " " : "") + words[(line + w) % 9];
    out += "\n";
  }
  return out;
}

// Writes `count` plain square covers of `px` a side under `dir`, each its
// own hue (`hueStep` degrees apart), and returns their file addresses.
inline std::vector<std::string> writeCovers(const std::filesystem::path& dir, int count, int px, int hueStep = 29,
                                            int saturation = 150, int value = 210) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path cover = dir / ("c" + std::to_string(i) + ".png");
    QImage picture(px, px, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((i * hueStep) % 360, saturation, value));
    picture.save(QString::fromStdString(cover.string()));
    out.push_back(QUrl::fromLocalFile(QString::fromStdString(cover.string())).toString().toStdString());
  }
  return out;
}

// The first item below root (root included) of that object name.
inline QQuickItem* findNamed(QQuickItem* root, const char* name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems()) {
    if (QQuickItem* f = findNamed(c, name)) return f;
  }
  return nullptr;
}

// Frames of a window kept drawing for ms while step moves something before
// each one: the gaps between swaps, and the UI thread's own time per frame
// (its CPU time between animation ticks, plus the scene sync it blocks on;
// never its waits for the render thread).
struct FrameSamples {
  std::vector<double> frames, ui;
};
// Samples until done holds (or limitMs has passed). observe runs after
// step on the same frames, for the benchmark's own census of the scene: its
// time is not the program's and is left out of the UI thread's.
inline FrameSamples sampleFramesUntil(QQuickWindow* w, const std::function<void()>& step,
                                      const std::function<bool()>& done, int limitMs = 600000,
                                      const std::function<void()>& observe = {}) {
  FrameSamples out;
  QElapsedTimer clock;
  clock.start();
  double lastSwap = -1, cpuBefore = -1;
  std::atomic<double> syncMs{0};
  std::atomic<qint64> syncStart{0};
  const QMetaObject::Connection c[] = {
      QObject::connect(w, &QQuickWindow::afterAnimating, w,
                       [&] {
                         const double cpu = threadCpuMs();
                         if (cpuBefore >= 0) out.ui.push_back(cpu - cpuBefore + syncMs.load());
                         cpuBefore = cpu;
                         step();
                         if (observe) {
                           const double before = threadCpuMs();
                           observe();
                           cpuBefore += threadCpuMs() - before;
                         }
                         w->update();
                       }),
      QObject::connect(
          w, &QQuickWindow::beforeSynchronizing, w, [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection),
      QObject::connect(
          w, &QQuickWindow::afterSynchronizing, w,
          [&] { syncMs = static_cast<double>(clock.nsecsElapsed() - syncStart.load()) / 1e6; }, Qt::DirectConnection),
      QObject::connect(
          w, &QQuickWindow::frameSwapped, w,
          [&] {
            const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (lastSwap >= 0) out.frames.push_back(now - lastSwap);
            lastSwap = now;
          },
          Qt::DirectConnection),
  };
  w->update();
  spin(done, limitMs);
  for (const auto& one : c) QObject::disconnect(one);
  // A frame in flight may still be swapping: let it finish before the
  // samples and the lambdas' captures go.
  spinFor(50);
  return out;
}
inline FrameSamples sampleFrames(QQuickWindow* w, int ms, const std::function<void()>& step) {
  QElapsedTimer t;
  t.start();
  return sampleFramesUntil(w, step, [&] { return t.elapsed() >= ms; }, ms + 1000);
}

}  // namespace vozo::bench
