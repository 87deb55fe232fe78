/*
 * Works out card and panel sizes from widths and counts alone, by clamping, and keeps no state.
 */
#include "app/views/home/home_row_math.h"

#include <algorithm>

namespace vozo::app {

expandWidths playlistExpandWidths(float W, int n) {
  if (n <= 0) return {};
  const float m = static_cast<float>(n - 1);
  const float avail = W - 6.0f * m;
  const float preferred = std::min(std::max(0.34f * W, 236.0f), 320.0f);
  const float rest = avail - 46.0f * m;
  expandWidths out;
  // The open card gives way only if strips of 46 then fit: W 400 with 5 cards gives avail 376,
  // rest 192 below the preferred 236, so open 192 and strips 46.
  out.open = rest > 180.0f && rest < preferred ? rest : preferred;
  out.strip = n > 1 ? std::max((avail - out.open) / m, 36.0f) : 0.0f;
  return out;
}

double accordionHeight(double windowWidth) {
  const double W = windowWidth * 78 / 100;
  if (W <= 0) return 224;
  return std::min(std::max(0.24 * W, 188.0), 236.0);
}

double accordionGrow(int active, int i, bool reducedMotion) {
  if (active < 0 || reducedMotion) return 1;
  return active == i ? 1.85 : 0.85;
}

}  // namespace vozo::app
