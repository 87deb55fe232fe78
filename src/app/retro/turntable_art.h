// The turntable's artwork: the deck (plinth, platter, record, tonearm base and
// controls), the tonearm lying flat along +x, and the tonearm's soft shadow.
// The moving parts (label, spindle, lamp light, speed light, tonearm,
// captions) are drawn over the deck by the view at the positions below, all
// in deck units: the deck image is 1 × 1 unit, x to the right, y downwards.
#pragma once

#include "app/retro/render.h"
#include "app/retro/shading.h"

namespace vozo::app::retro {

inline constexpr int kDeckPixels = 1024;   // the deck is kDeckPixels square
inline constexpr int kArmWidth = 849;      // tonearm and shadow images
inline constexpr int kArmHeight = 174;

inline constexpr point platterCentre{0.445, 0.5};  // platter, record and label
inline constexpr double platterRadius = 0.415;
inline constexpr double matRadius = 0.39;
inline constexpr double recordRadius = 0.385;
inline constexpr double labelRadius = 0.1386;
inline constexpr point armPivot{0.835, 0.185};  // the tonearm image's pivot goes here
// The rest of the lifted tonearm: 0.42 from the pivot at the angle π/2 − 0.08.
inline constexpr point armRest{0.8685641714670524, 0.6036567166471001};
inline constexpr point lampCentre{0.127, 0.818};
inline constexpr point speedIndicator{0.205, 0.904};
// Boxes of the three buttons (left, top, right, bottom) and their caption centres.
inline constexpr double startButton[4] = {0.035, 0.905, 0.16, 0.963};
inline constexpr double button33[4] = {0.178, 0.918, 0.232, 0.956};
inline constexpr double button45[4] = {0.246, 0.918, 0.3, 0.956};
inline constexpr point startCaption{0.0975, 0.934};
inline constexpr point caption33{0.205, 0.937};
inline constexpr point caption45{0.273, 0.937};

// The tonearm image's pivot, in tonearm image units; tonearm coordinates are
// image points minus this.
inline constexpr point armOrigin{0.17, 0.085};
// How far the tonearm is shown turned; renderArm lights it as seen that way.
inline constexpr double armShownAngle = 1.8325957145940461;  // 105°

// Renders the deck, kDeckPixels square. `workers` as for render.
Image renderDeck(int workers = 0);

// Renders the tonearm, kArmWidth × kArmHeight, with retroLights turned by
// armShownAngle so its highlights fall as on the deck when shown turned.
Image renderArm(int workers = 0);

// The stylus tip in tonearm coordinates, for aiming the tonearm.
point armStylus();

// Paints the platter, mat and record at a deck point at distance r and angle
// atan2(y − 0.5, x − 0.445) from the platter centre; px is the pixel size.
void platter(texel& t, double x, double y, double r, double angle, double px);

}  // namespace vozo::app::retro
