// Paints the seek bar's painter at 600 × 16 for 1,000 frames, plain and
// glowing with smoke (levels made up, moving from frame to frame, the smoke's
// clock stepping a thirtieth of a second per frame), and prints µs per frame,
// median and worst, for each.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/views/player/scrub.h"
#include "app/views/player/scrubber_item.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int frames = 1000;

void run(const char* name, bool glowing) {
  vozo::app::ScrubState state;
  vozo::app::ScrubberItem item;
  item.setState(&state);
  item.requestFrame = nullptr;
  int frame = 0;
  item.source = [&] {
    vozo::app::ScrubberItem::feed in;
    in.dur = 200;
    in.pos = 80 + frame / 30.0;
    in.playing = true;
    in.buffered = {0.7, true};
    in.levels.second = true;
    for (size_t i = 0; i < in.levels.first.size(); i++)
      in.levels.first[i] = float(0.5 + 0.5 * std::sin(frame * 0.21 + double(i) * 0.7));
    return in;
  };
  item.wallClock = [&] { return 1000.0 + frame / 30.0; };
  if (glowing) {
    item.setProperty("glowColor", QColor("#f5d033"));
    item.setGlow(1);
  }
  item.setThickness(4);
  QImage img(600, 16, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> took;
  for (frame = 0; frame < frames; frame++) {
    const auto start = clock_type::now();
    img.fill(Qt::transparent);
    QPainter p(&img);
    item.paintBox(p, QRectF(0, 0, 600, 16), 1);
    p.end();
    took.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
  }
  std::sort(took.begin(), took.end());
  std::printf("%s median %.1f us/frame, worst %.1f us/frame\n", name, took[took.size() / 2], took.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  run("plain", false);
  run("glowing", true);
  return 0;
}
