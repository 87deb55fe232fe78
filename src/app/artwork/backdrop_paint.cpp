/*
 * Computes the backdrop's colours, paints its gradient, advances the fog's motion and repaints
 * strips of a finished canvas under an overlay. A tint goes through HSV to get a pair of shades
 * with fixed brightness; drawBackdrop blends its pair in Oklab, one row at a time. The motion
 * keeps its state between calls, so it needs one step per pass, while the painting functions keep
 * none.
 */
#include "app/artwork/backdrop_paint.h"

#include <QLinearGradient>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/artwork/art_picture.h"

namespace vozo::app {
namespace {

using Clock = std::chrono::steady_clock;

Hsv hsvOf(const QColor& c) { return hsv(c.redF(), c.greenF(), c.blueF()); }

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toGamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

using Lab = std::array<double, 3>;

Lab oklab(const QColor& c) {
  const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Undoes oklab: cubes reverse the cube roots, then a matrix leads back to linear RGB. Blends that
// fall outside sRGB are clamped per channel.
QColor fromOklab(const Lab& lab) {
  const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
  const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
  const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
  auto channel = [](double v) { return int(std::lround(std::clamp(toGamma(v), 0.0, 1.0) * 255)); };
  return QColor(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

}  // namespace

// Expects a hue from 0 to 360. For h 30, s 0.5, v 0.35: c is 0.175, x 0.0875 and m 0.175, which
// gives the channels 89, 67 and 45.
QColor hsvColor(double h, double s, double v) {
  const double c = s * v;
  const double x = c * (1 - std::abs(std::fmod(h / 60, 2.0) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) {
    r = c, g = x;
  } else if (h < 120) {
    r = x, g = c;
  } else if (h < 180) {
    g = c, b = x;
  } else if (h < 240) {
    g = x, b = c;
  } else if (h < 300) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  auto channel = [m](double v) { return int(std::floor((v + m) * 255 + 0.5)); };
  return QColor(channel(r), channel(g), channel(b));
}

std::pair<QColor, QColor> backdropColors(const QColor& tint) {
  Hsv c = hsvOf(tint);
  // Near-greys skip the boost, which would turn a faint cast into a visible colour. A saturation
  // of 0.3 becomes 0.39, raised to 0.45, and the bottom shade gets 0.4725. The tint's own
  // brightness is ignored.
  if (c.s > 0.12) c.s = std::min(std::max(1.3 * c.s, 0.45), 0.66);
  return {hsvColor(c.h, c.s, 0.35), hsvColor(c.h, std::min(1.05 * c.s, 0.7), 0.24)};
}

std::pair<QColor, QColor> fogColors(const QColor& tint) {
  Hsv c = hsvOf(tint);
  if (c.s > 0.12) c.s = std::min(std::max(1.3 * c.s, 0.6), 0.85);
  return {hsvColor(c.h, c.s, 0.3), hsvColor(c.h, 0.6 * c.s, 0.72)};
}

void drawBackdrop(QPainter& painter, const Artwork* artwork, const QRectF& rect, const QColor& tint) {
  const auto [top, bottom] = backdropColors(tint);
  // The toolkit's gradients blend in sRGB; Oklab is drawn row by row.
  const Lab a = oklab(top), b = oklab(bottom);
  const int rows = std::max(1, int(std::ceil(rect.height())));
  for (int y = 0; y < rows; ++y) {
    // A single row would divide by zero. With a height of 10.5 there are 11 rows, and the
    // intersection below cuts the last to half.
    const double t = rows == 1 ? 0 : double(y) / (rows - 1);
    const QColor row = fromOklab({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t});
    painter.fillRect(QRectF(rect.x(), rect.y() + y, rect.width(), 1).intersected(rect), row);
  }
  if (artwork && !artwork->backdrop.isNull()) {
    const double side = std::max(rect.width(), rect.height());
    // The square covers the longer side and is centred, so the shorter side crops it: on a 60 × 40
    // canvas it is 60 wide and starts at y = -10.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(26 / 255.0);
    painter.drawImage(square, artwork->backdrop);
    painter.restore();
  }
  QLinearGradient fade(rect.topLeft(), rect.bottomLeft());
  fade.setColorAt(0.55, QColor(0, 0, 0, 0));
  fade.setColorAt(1, QColor(0, 0, 0, 0x2e));
  painter.fillRect(rect, fade);
}

bool BackdropMotion::step(Clock::time_point now, bool playing, bool valid, const Levels& levels) {
  double dt = 1.0 / 30;
  if (last) {
    const double gap = std::chrono::duration<double>(now - *last).count();
    // After a longer pause the fog resumes with one ordinary frame instead of jumping ahead.
    if (gap <= 0.2) dt = gap;
  }
  last = now;
  const double target = playing ? 1 : 0;
  speed += (target - speed) * std::min(2.5 * dt, 1.0);
  // Easing alone would never quite arrive, and the speed must reach exactly 0 for the return value
  // to end the animation. From full speed at 30 frames a second, the snap comes after 61 frames,
  // about 2 s.
  if (std::abs(target - speed) < 0.005) speed = target;
  drift += dt * speed;
  level.step(now, valid, levels);
  return speed > 0 || level.group(0, 4) > 0.004;
}

void backdropOver(QPainter& painter, const QImage& canvas, const QImage& before, double fade,
                  const std::function<double(double)>& alpha, const QRectF& backdrop, const QRectF& overlay) {
  if (canvas.isNull() || backdrop.width() <= 0 || backdrop.height() <= 0 || overlay.height() <= 0) return;
  const double sx = canvas.width() / backdrop.width(), sy = canvas.height() / backdrop.height();
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (double s = 0; s < overlay.height(); s += 4) {
    const double strip = std::min(4.0, overlay.height() - s);
    // The last strip also samples at s + 2, however short it is, so alpha must accept values past
    // 1: an overlay 9 high asks for 10 / 9.
    const double a = alpha((s + 2) / overlay.height());
    if (a <= 0.004) continue;
    const QRectF from((overlay.x() - backdrop.x()) * sx, (s + overlay.y() - backdrop.y()) * sy, overlay.width() * sx,
                      strip * sy);
    const QRectF to(overlay.x(), overlay.y() + s, overlay.width(), strip);
    painter.setOpacity(a);
    painter.drawImage(to, canvas, from);
    if (fade > 0 && !before.isNull()) {
      painter.setOpacity(a * fade);
      painter.drawImage(to, before, from);
    }
  }
  painter.restore();
}

}  // namespace vozo::app
