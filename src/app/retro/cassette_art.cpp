/*
 * Paints the cassette shell and the reel hub pixel by pixel, through shaders that render calls
 * with each pixel's centre in art units. Shapes are signed distances, negative inside, which
 * decide whether a pixel is touched and how its edge blends. Layers go on from back to front, so
 * their order matters: the window clears what shell and label left. The shaders keep no state of
 * their own, as several threads run them at once.
 */
#include "app/retro/cassette_art.h"

#include <cmath>
#include <numbers>

namespace vozo::app::retro {

namespace {

constexpr double kScale = 1024;
// One pixel in art units. Testing a distance against px rather than 0 lets pixels just outside a
// shape still take part in its soft edge.
constexpr double px = 1 / kScale;

double shell(double x, double y) { return sdBox(x, y, 0, 0, 1, 0.64, 0.035); }

// The raised trapezoid along the bottom edge, widening towards the bottom.
double ridge(double x, double y) {
  if (y < 0.52) return std::max(sdBox(x, y, 0.2, 0.52, 0.8, 0.69, 0.02), 0.52 - y);
  // Each side moves out by s: 0 at y = 0.52, 0.065 at y = 0.64, so the ridge widens from
  // 0.235–0.765 to 0.17–0.83. The max is negative only inside all three edges; the bottom is left
  // open, as the shell's outline cuts it off.
  double s = (y - 0.52) / 0.12 * 0.065;
  return std::max({0.235 - s - x, x - (0.765 + s), 0.52 - y});
}

// The five holes in the ridge; the last is the head opening.
double (*const guideHoles[5])(double, double) = {
    [](double x, double y) { return sdCircle(x, y, 0.29, 0.585, 0.02); },
    [](double x, double y) { return sdCircle(x, y, 0.71, 0.585, 0.02); },
    [](double x, double y) { return sdBox(x, y, 0.405, 0.565, 0.435, 0.595, 0.004); },
    [](double x, double y) { return sdBox(x, y, 0.565, 0.565, 0.595, 0.595, 0.004); },
    [](double x, double y) { return sdBox(x, y, 0.45, 0.6, 0.55, 0.7, 0.004); },
};

constexpr point screws[5] = {{0.04, 0.04}, {0.96, 0.04}, {0.04, 0.6}, {0.96, 0.6}, {0.5, 0.535}};
constexpr rgb ink{0.35, 0.32, 0.30};

rgb mix(rgb a, rgb b, double t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }

void cassetteShader(texel& t, double x, double y) {
  double h = hash(static_cast<std::int32_t>(kScale * x), static_cast<std::int32_t>(kScale * y)) - 0.5;

  // Shell: dark plastic, lighter towards the upper left.
  double d = shell(x, y);
  // Returning here leaves the texel transparent and clips every later layer to the shell.
  if (d > px) return;
  double grain = 0.02 * h + 0.025 * (noise(300 * x, 300 * y) - 0.5);
  {
    point g = grad(shell, x, y, px);
    vec n = bevel(d, g.x, g.y, 0.012);
    double level = (0.075 + grain + 0.025 * (1 - (x + y) / 1.6)) * retroLights.diffuse(n) +
                   0.18 * retroLights.gloss(n, 30);
    t.over(grey(level), coverage(d, px));
  }

  // Seam where the two halves meet.
  double e = std::abs(d + 0.016);
  if (e < 0.002) t.shade(1 - 0.4 * (1 - e / 0.002));

  // Lower ridge with its holes; tape and felt pad show through the head opening.
  double dr = ridge(x, y);
  if (dr < px) {
    point g = grad(ridge, x, y, px);
    vec n = bevel(dr, g.x, g.y, 0.01);
    t.over(grey((0.09 + grain) * retroLights.diffuse(n) + 0.15 * retroLights.gloss(n, 30)), coverage(dr, px));
    for (auto hole : guideHoles) {
      double dh = hole(x, y);
      if (dh > px) continue;
      point gh = grad(hole, x, y, px);
      // The gradient points out of the hole, so it is negated to make the wall slope inwards.
      vec nh = bevel(dh, -gh.x, -gh.y, 0.005);
      double alpha = coverage(dh, px);
      t.over(grey(0.01 + 0.02 * retroLights.diffuse(nh)), alpha);
      // No test for the head opening is needed: the other holes end at y = 0.605 or above, clear
      // of this band.
      if (y > 0.612 && y < 0.626) {
        double k = 0.8 + 0.4 * smooth(0.612, 0.62, y);
        t.over({0.2 * k, 0.12 * k, 0.07 * k}, alpha);
      }
      if (x > 0.48 && x < 0.52 && y > 0.6 && y < 0.612) {
        double m = 0.7 + 0.2 * noise(800 * x, 800 * y);
        t.over({0.75 * m, 0.7 * m, 0.6 * m}, alpha);
      }
    }
  }

  // Paper label: cream with fibres, a printed frame and two ruled lines.
  double dl = sdBox(x, y, 0.06, 0.045, 0.94, 0.445, 0.018);
  if (dl < px) {
    // The noise runs five times faster along y than along x, which stretches the fibres sideways.
    double b = 0.97 + 0.025 * h + 0.03 * (noise(180 * x, 900 * y) - 0.5) - 0.06 * smooth(-0.02, 0, dl);
    rgb colour{0.93 * b, 0.90 * b, 0.82 * b};
    double eb = std::abs(sdBox(x, y, 0.075, 0.06, 0.925, 0.43, 0.01));
    if (eb < 0.0012) colour = mix(colour, ink, 0.5 * (1 - eb / 0.0012));
    for (double y0 : ruledLines) {
      double el = std::abs(y - y0);
      if (el < 0.0009 && x > 0.09 && x < 0.91) colour = mix(colour, ink, 0.35 * (1 - el / 0.0009));
    }
    t.over(colour, coverage(dl, px));
  }

  // Tape window: a hole through the image with a thin rim and faint glass.
  double dw = tapeWindow(x, y);
  if (dw < px) {
    // This must follow the label, which surrounds the window and would otherwise fill it.
    t.clear();
    if (dw > -0.008) {
      point g = grad(tapeWindow, x, y, px);
      vec n = bevel(dw, -g.x, -g.y, 0.008);
      double alpha = coverage(dw, px) * (1 - smooth(-0.008, -0.006, dw));
      t.over(grey(0.06 * retroLights.diffuse(n) + 0.2 * retroLights.gloss(n, 40)), alpha);
    }
    if (dw < -0.006) {
      // o is constant along slanted lines, giving two diagonal streaks: at y = 0.3 they are
      // centred on x = 0.39 and 0.47.
      double o = x - 0.9 * y;
      double broad = std::exp(-sq((o - 0.12) / 0.04)), narrow = std::exp(-sq((o - 0.2) / 0.012));
      t.over(grey(0.9), (0.05 + 0.12 * broad + 0.1 * narrow) * coverage(dw + 0.006, px));
    }
  }

  // Cross-head screws in their recesses.
  for (point c : screws) {
    double dx = x - c.x, dy = y - c.y, q = std::sqrt(dx * dx + dy * dy);
    if (q > 0.022) continue;
    t.shade(1 - 0.45 * coverage(q - 0.018, px));
    if (q < 0.0125 + px) {
      double u = dx / 0.0125, v = dy / 0.0125;
      // A domed head: at its rim u² + v² is 1, so the normal leans about 45 degrees.
      vec n = normalize(0.7 * u, 0.7 * v, std::sqrt(std::max(1 - 0.49 * (u * u + v * v), 0.05)));
      t.over(grey(0.1 + 0.5 * retroLights.chrome(n)), coverage(q - 0.0125, px));
    }
    if (std::max(std::abs(dx), std::abs(dy)) < 0.008) {
      // The smaller offset is near 0 along either axis, so one distance draws both bars of the
      // cross.
      double m = std::min(std::abs(dx), std::abs(dy)) + 0.0002;
      t.shade(1 - 0.75 * coverage(m - 0.0016, px));
    }
  }
}

void hubShader(texel& t, double x, double y) {
  // The disc's radius is 56.3 pixels in a half-width of 57, which leaves its soft edge just enough
  // room.
  double dx = x - hubCentre.x, dy = y - hubCentre.y;
  double r = std::sqrt(dx * dx + dy * dy);
  if (r > 0.055 + px) return;
  double th = std::atan2(dy, dx);

  // Off-white disc, lighter outwards and darker at its very edge.
  double k = 0.82 + 0.15 * smooth(0.034, 0.055, r) - 0.12 * smooth(0.049, 0.055, r);
  t.over({0.9 * k, 0.88 * k, 0.83 * k}, coverage(r - 0.055, px));

  double e = std::abs(r - 0.047);
  if (e < 0.0012) t.shade(1 - 0.25 * (1 - e / 0.0012));

  // Spindle hole of radius 0.033 with six teeth reaching in to 0.022.
  double hole = r - 0.033;
  for (int i = 0; i < 6; ++i) {
    // The remainder takes the short way round: the tooth at 300° and a pixel at −60° differ by 0,
    // not 360°.
    double delta = std::abs(std::remainder(i * std::numbers::pi / 3 - th, 2 * std::numbers::pi));
    // Arc length instead of angle keeps a tooth 0.008 wide along its whole length; max then takes
    // it out of the hole.
    double s = delta * r;
    if (s < 0.004 && r > 0.022) hole = std::max(hole, 0.004 - s);
  }
  if (hole < px) t.over(grey(0.03), coverage(hole, px));
}

}  // namespace

// The header's windowRect and windowCornerRadius repeat these numbers for the view, so change them
// together.
double tapeWindow(double x, double y) { return sdBox(x, y, 0.2, 0.24, 0.8, 0.39, 0.075); }

Image renderCassette(int workers) {
  return render(kCassetteWidth, kCassetteHeight, cassetteShader, kScale, workers);
}

Image renderHub(int workers) { return render(kHubPixels, kHubPixels, hubShader, kScale, workers); }

}  // namespace vozo::app::retro
