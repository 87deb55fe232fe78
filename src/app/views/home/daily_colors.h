// The three colours of the daily card, taken from its artwork's tint; the
// station modes, the radio hero and the day cover paint with them too.
// A pure function, safe on any thread.
#pragma once

#include <QColor>

namespace vozo::app {

struct Artwork;

struct DailyColors {
  QColor deep;
  QColor mid;
  QColor light;
};

// Colours for `art`, which may be null while the image loads. A missing or
// failed picture and a nearly grey tint share one warm red.
DailyColors dailyColors(const Artwork* art);

}  // namespace vozo::app
