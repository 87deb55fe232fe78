// The cassette's artwork: the shell with a transparent tape window (the view
// draws the window backing, the tape packs and the turning hubs beneath it)
// and one reel hub that the view draws twice. Positions are in cassette
// units: the shell is 1 unit wide, x to the right, y downwards.
#pragma once

#include "app/retro/render.h"
#include "app/retro/shading.h"

namespace vozo::app::retro {

inline constexpr int kCassetteWidth = 1024;
inline constexpr int kCassetteHeight = 655;
inline constexpr int kHubPixels = 114;              // the hub image is square
inline constexpr point hubCentre{57.0 / 1024, 57.0 / 1024};

// Where the view draws beneath and onto the shell (left, top, width, height).
inline constexpr double windowRect[4] = {0.2, 0.24, 0.6, 0.15};
inline constexpr double windowCornerRadius = 0.075;
inline constexpr point reelCentres[2] = {{0.2875, 0.315}, {0.7125, 0.315}};
inline constexpr double labelRect[4] = {0.06, 0.045, 0.88, 0.4};
inline constexpr double labelCornerRadius = 0.018;
inline constexpr double ruledLines[2] = {0.155, 0.212};  // title and artists

// Renders the cassette shell, kCassetteWidth × kCassetteHeight. `workers` as
// for render.
Image renderCassette(int workers = 0);

// Renders the reel hub, kHubPixels square, centred on hubCentre.
Image renderHub(int workers = 0);

// Signed distance to the tape window, a stadium 0.6 × 0.15 with round ends.
double tapeWindow(double x, double y);

}  // namespace vozo::app::retro
