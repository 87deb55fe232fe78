// Loads 300 distinct 1,000 × 1,000 JPEG covers, wanted at 300 pixels, through
// the artwork cache from a loopback server (four jobs at once), against a
// single-thread loop that decodes and smooth-scales the same bytes. Prints
// the median of several rounds in milliseconds, wall clock and processor
// time, and the process's peak resident memory.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/artwork/art_cache.h"
#include "support/loopback_server.h"

namespace {

using namespace vozo;
using Clock = std::chrono::steady_clock;

constexpr int kCovers = 300;
constexpr int kSide = 1000;
constexpr int kWanted = 300;

// A cover with some structure, so the JPEG is about as large as a real one.
std::string makeCover(int i) {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const int noise = int((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(i) * 83492791u) % 24);
      row[x] = qRgb((x / 4 + i * 37 + noise) % 256, (y / 4 + i * 11 + noise) % 256, ((x + y) / 8 + i * 5) % 256);
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int k = 0; k < 12; ++k) {
    painter.setBrush(QColor::fromHsv((i * 29 + k * 30) % 360, 160, 220));
    painter.drawEllipse(QPointF((k * 211 + i * 7) % kSide, (k * 137 + i * 13) % kSide), 60 + k * 9, 60 + k * 9);
  }
  painter.end();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return out.toStdString();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the whole process so far (all threads): on a shared
// machine it shows the work done when the wall clock cannot.
double cpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto toMs = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return toMs(use.ru_utime) + toMs(use.ru_stime);
}

double peakRssMb() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  std::vector<std::string> covers;
  covers.reserve(kCovers);
  for (int i = 0; i < kCovers; ++i) covers.push_back(makeCover(i));
  size_t coverBytes = 0;
  for (const std::string& c : covers) coverBytes += c.size();
  std::fprintf(stderr, "artwork_bench: %zu KiB a cover on average\n", coverBytes / covers.size() / 1024);
  // Served from the one copy the baseline also reads.
  testkit::LoopbackServer server;
  for (int i = 0; i < kCovers; ++i) {
    server.Handle("/cover" + std::to_string(i) + ".jpg", [&covers, i](const httplib::Request&, httplib::Response& res) {
      res.set_content(covers[size_t(i)], "image/jpeg");
    });
  }

  const double startRss = peakRssMb();
  std::vector<double> cacheTimes, cacheCpu;
  for (int round = 0; round < rounds; ++round) {
    const double cpu = cpuMs();
    app::ArtCache cache([](std::function<void()> f) { QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection); },
                        nullptr);
    QObject context;
    int done = 0, failed = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kCovers; ++i) {
      const std::string key = server.Url("/cover" + std::to_string(i) + ".jpg") + "#" + std::to_string(kWanted);
      cache.watch(key, false, &context, [&](const app::ArtworkPtr& art) {
        ++done;
        if (art->failed || art->bmp->size() != QSize(kWanted, kWanted)) ++failed;
      });
    }
    while (done < kCovers) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    cacheTimes.push_back(ms(Clock::now() - start));
    cacheCpu.push_back(cpuMs() - cpu);
    if (failed) {
      std::fprintf(stderr, "artwork_bench: %d covers failed\n", failed);
      return 1;
    }
  }
  const double peakMb = peakRssMb();

  // The toolkit spreads large conversions and scalings over its shared
  // pool; held to one thread, the loop is the single-thread baseline.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  std::vector<double> baselineTimes, baselineCpu;
  for (int round = 0; round < rounds; ++round) {
    const double cpu = cpuMs();
    const auto start = Clock::now();
    for (const std::string& bytes : covers) {
      QImage image;
      image.loadFromData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
      const QImage scaled = image.scaled(kWanted, kWanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (scaled.isNull()) {
        std::fprintf(stderr, "artwork_bench: baseline decode failed\n");
        return 1;
      }
    }
    baselineTimes.push_back(ms(Clock::now() - start));
    baselineCpu.push_back(cpuMs() - cpu);
  }

  std::printf("covers %d\n", kCovers);
  std::printf("cache_ms %.0f\n", median(cacheTimes));
  std::printf("baseline_ms %.0f\n", median(baselineTimes));
  std::printf("cache_cpu_ms %.0f\n", median(cacheCpu));
  std::printf("baseline_cpu_ms %.0f\n", median(baselineCpu));
  std::printf("peak_rss_mb %.0f\n", peakMb);
  // Before the cache ran: the covers, the server and the libraries.
  std::printf("start_rss_mb %.0f\n", startRss);
  return 0;
}
