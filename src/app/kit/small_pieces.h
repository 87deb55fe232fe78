// Small shared pieces of the kit: the minutes-and-seconds text of a
// duration, the greeting of the home page, the smoothed level bars and the
// program's own picture.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vozo::app::kit {

// "m:ss" of a duration rounded to whole seconds; negative durations are 0:00
// and minutes go on past 59.
std::string clock(std::chrono::duration<double> d);

// The greeting for the hour of t in its own time zone, translated.
std::string greeting(const QDateTime& t);

// 24 smoothed level bands, each 0 (silence) … 1, owned by each painter that
// animates level bars.
struct barState {
  std::array<float, 24> h{};
  std::optional<std::chrono::steady_clock::time_point> last;

  // Moves every band toward its target (toward 0 when not active), rising
  // three times as fast as falling. A gap of more than 0.2 s, or a clock
  // that went back, counts as one 16 ms frame.
  void step(std::chrono::steady_clock::time_point now, bool active, const std::array<float, 24>& targets);
  // The mean of the bands that bar i of n stands for.
  float group(int i, int n) const;
};

// The rectangles of n bars (1 … 24) laid into x, y, w, h: centred
// vertically, at least minH high. Any other n gives none.
std::vector<QRectF> barRects(const barState& bars, int n, double x, double y, double w, double h, double minH);
// Paints those bars as rounded rectangles in colour.
void drawBars(QPainter& painter, const barState& bars, int n, double x, double y, double w, double h, double minH,
              const QColor& colour);

// The program's own picture, decoded once; a null image when it cannot be.
const QImage& vozoAvatar();

}  // namespace vozo::app::kit
