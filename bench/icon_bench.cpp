// Times the icon set: reading and parsing all 64 embedded icons (what the
// first lookup costs), a lookup afterwards, and drawing every icon at 24 and
// 48 pixels. Prints the median of several runs in milliseconds.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/icon/icon_set.h"

namespace {

double medianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  using namespace vozo::app::icon;
  std::vector<std::string> names = Names();  // builds the table once
  double parsing = medianMs(21, [&] {
    for (const std::string& name : names) {
      if (!parse(("svg/" + name + ".svg"))) std::fprintf(stderr, "icon_bench: %s did not parse\n", name.c_str());
    }
  });
  double lookup = medianMs(21, [&] {
    for (int i = 0; i < 1000; ++i) {
      for (const std::string& name : names) {
        if (!Find(name)) std::fprintf(stderr, "icon_bench: %s missing\n", name.c_str());
      }
    }
  });
  double draw = medianMs(21, [&] {
    for (const std::string& name : names) {
      SvgRef svg = Must(name);
      QImage small = svg->toImage({24, 24}, Qt::black), large = svg->toImage({48, 48}, Qt::black);
      if (small.isNull() || large.isNull()) std::fprintf(stderr, "icon_bench: %s drew nothing\n", name.c_str());
    }
  });
  std::printf("parse all %zu icons: %.2f ms\n", names.size(), parsing);
  std::printf("64000 lookups: %.2f ms\n", lookup);
  std::printf("draw all at 24 and 48 px: %.2f ms\n", draw);
  return 0;
}
