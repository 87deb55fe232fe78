// The burst drawn around a word the moment it is sung: radial strokes that
// shoot out and fade within 0.6 s, the last word of a line bigger.
#pragma once

#include <vector>

namespace vozo::app::stage {

struct sparkBurst {
  struct line {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<line> strokes;
  double width = 0;
  // Of the colour's alpha.
  double alpha = 0;
  // How far the glow colour is mixed toward white.
  double white = 0;
};

// Active while 0 ≤ elapsed < 0.6 s.
bool sparkActive(double elapsed);
// The burst around the box (x, y, w, h) `elapsed` seconds after the word's
// start; empty outside the burst. `seed` is the word's start in whole
// milliseconds.
sparkBurst sparkStrokes(double x, double y, double w, double h, double elapsed, bool last, double seed);

}  // namespace vozo::app::stage
