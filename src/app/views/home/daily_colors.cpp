/*
 * Turns an artwork's tint into a dark, a middle and a bright shade, each 16 degrees of hue further
 * on.
 */
#include "app/views/home/daily_colors.h"

#include <algorithm>
#include <cmath>

#include "app/artwork/art_cache.h"
#include "app/artwork/art_picture.h"
#include "app/artwork/backdrop_paint.h"

namespace vozo::app {

DailyColors dailyColors(const Artwork* art) {
  double hue = 356, saturation = 0.74;
  if (art && !art->failed) {
    const Hsv c = hsv(art->tint.red() / 255.0, art->tint.green() / 255.0, art->tint.blue() / 255.0);
    // A nearly grey tint has no hue worth keeping.
    if (c.s > 0.15) {
      hue = c.h;
      // Keeps the shades coloured but not garish: 0.3 gives 0.36 and is raised to 0.5, 0.7 gives
      // 0.84 and is cut to 0.78.
      saturation = std::min(std::max(1.2 * c.s, 0.5), 0.78);
    }
  }
  return {hsvColor(hue, saturation, 0.24), hsvColor(std::fmod(hue + 16, 360), 0.9 * saturation, 0.5),
          hsvColor(std::fmod(hue + 32, 360), 0.55 * saturation, 1)};
}

}  // namespace vozo::app
