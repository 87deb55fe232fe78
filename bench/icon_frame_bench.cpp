// Times one animated icon frame in its stages: folding the effects into
// layer poses, writing the frame's SVG text (poses included), reading that
// text back and painting it at 48 px. For each icon a frame is the mean over
// 24 times spread across its motion, taken as the median of 15 runs; the
// figures are the median and the worst icon per stage, in µs per frame, and
// last the whole frame (text, reading and painting) of the worst icon.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/icon/icon_motion.h"
#include "app/icon/icon_set.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int frames = 24;
constexpr int runs = 15;

// The median over runs of the mean µs per frame of work(t).
double usPerFrame(double span, const std::function<void(double)>& work) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    auto start = clock_type::now();
    for (int k = 0; k < frames; ++k) work(span * (k + 0.5) / frames);
    std::chrono::duration<double, std::micro> took = clock_type::now() - start;
    times.push_back(took.count() / frames);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct stage {
  const char* name;
  std::vector<double> perIcon;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  using namespace vozo::app::icon;
  std::vector<std::string> names = Names();
  stage poses{"poses", {}}, text{"text", {}}, reading{"reading", {}}, painting{"painting 48 px", {}};
  std::vector<double> whole;
  std::string worstName;
  double worst = -1;
  size_t sink = 0;
  for (const std::string& name : names) {
    const Motion* m = MotionOf(Must(name));
    if (m == nullptr) {
      std::fprintf(stderr, "icon_frame_bench: %s has no motion\n", name.c_str());
      return 1;
    }
    std::vector<std::string> texts;
    std::vector<SvgRef> parsed;
    for (int k = 0; k < frames; ++k) {
      texts.push_back(m->svgAt(m->span * (k + 0.5) / frames));
      parsed.push_back(*Svg::parse(QByteArray::fromStdString(texts.back())));
    }
    int k = 0;
    auto next = [&] { return k++ % frames; };
    poses.perIcon.push_back(usPerFrame(m->span, [&](double t) { sink += m->poses(t).size(); }));
    text.perIcon.push_back(usPerFrame(m->span, [&](double t) { sink += m->svgAt(t).size(); }));
    reading.perIcon.push_back(usPerFrame(m->span, [&](double) {
      sink += Svg::parse(QByteArray::fromStdString(texts[next()])).ok();
    }));
    painting.perIcon.push_back(usPerFrame(m->span, [&](double) {
      sink += static_cast<size_t>(parsed[next()]->toImage({48, 48}, Qt::black).width());
    }));
    double frame = text.perIcon.back() + reading.perIcon.back() + painting.perIcon.back();
    whole.push_back(frame);
    if (frame > worst) {
      worst = frame;
      worstName = name;
    }
  }
  for (stage* s : {&poses, &text, &reading, &painting}) {
    std::vector<double> v = s->perIcon;
    std::sort(v.begin(), v.end());
    std::printf("%-15s median %7.1f µs  worst %7.1f µs\n", s->name, v[v.size() / 2], v.back());
  }
  std::sort(whole.begin(), whole.end());
  std::printf("%-15s median %7.1f µs  worst %7.1f µs (%s)\n", "whole frame", whole[whole.size() / 2], worst,
              worstName.c_str());
  if (sink == 0) std::printf("(nothing measured)\n");
  std::printf("worst_us %.0f\n", worst);
  return 0;
}
