// The arithmetic of the kit's animations: cubic Bézier eases, the damped
// spring that a (duration, bounce) pair describes, and colours in Oklab.
// Pure functions, safe from any thread.
#pragma once

#include <array>

#include "app/kit/tables.h"

namespace vozo::app::kit {

// The eased progress at progress x (0 … 1) of a cubic Bézier ease.
double easeAt(const cubicEase& e, double x);

// One spring dimension relative to its target: displacement and velocity
// (units per second).
struct springState {
  double x = 0;
  double v = 0;
};
// Moves the spring on by dt seconds. The spring of response duration d and
// bounce b has stiffness (2π/d)² and damping ratio 1 − b at unit mass.
void springAdvance(springState& s, double dt, double durationSeconds, double bounce);

// sRGB components (0 … 1) to Oklab and back.
std::array<double, 3> toOklab(double r, double g, double b);
std::array<double, 3> fromOklab(double L, double a, double b);

}  // namespace vozo::app::kit
