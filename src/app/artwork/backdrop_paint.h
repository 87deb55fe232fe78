// What the now-playing backdrop draws: its colours from the artwork's tint,
// the tinted gradient with the blurred artwork, and the fog's motion.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "app/artwork/art_cache.h"
#include "app/artwork/bar_state.h"

namespace vozo::app {

// An opaque colour from hue (degrees), saturation and value.
QColor hsvColor(double h, double s, double v);
// Top and bottom of the gradient: two dark shades of the tint, saturation
// clamped to 0.45-0.66 unless the tint is nearly grey.
std::pair<QColor, QColor> backdropColors(const QColor& tint);
// The fog's deep colour and its light colour, saturation clamped to 0.6-0.85
// unless the tint is nearly grey.
std::pair<QColor, QColor> fogColors(const QColor& tint);

// The vertical gradient in Oklab, the blurred artwork over it at 10 %, and a
// dark fade at the bottom.
void drawBackdrop(QPainter& painter, const Artwork* artwork, const QRectF& rect, const QColor& tint);

using Levels = std::array<float, 24>;

// The fog's clock and speed, and the bass it swells with.
struct BackdropMotion {
  double drift = 0;  // seconds of motion
  double speed = 0;  // 0-1
  barState level;  // its first quarter, the six lowest bands, is the bass
  std::optional<std::chrono::steady_clock::time_point> last;

  // Advances one frame; true while the fog or the bars still move.
  bool step(std::chrono::steady_clock::time_point now, bool playing, bool valid, const Levels& levels);
};

// Paints `canvas` (and `before` over it at `fade` while a cross-fade runs)
// again under an overlay, in 4-point strips whose opacity is
// alpha(strip centre / overlay height). The canvas covers `backdrop`; only
// the part under `overlay` is painted.
void backdropOver(QPainter& painter, const QImage& canvas, const QImage& before, double fade,
                  const std::function<double(double)>& alpha, const QRectF& backdrop, const QRectF& overlay);

}  // namespace vozo::app
