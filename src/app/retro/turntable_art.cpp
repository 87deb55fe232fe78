#include "app/retro/turntable_art.h"

#include <cmath>
#include <numbers>

namespace vozo::app::retro {

namespace {

constexpr double kScale = 1024;
constexpr double px = 1 / kScale;

double length(double x, double y) { return std::sqrt(x * x + y * y); }

// A raised part of the deck: a lit, bevelled surface with a drop shadow cast
// down and to the right onto what lies beneath.
template <class Distance>
void part(texel& t, double x, double y, const Distance& sd, rgb colour, double w, double k, double shadow) {
  if (shadow > 0) {
    double ds = sd(x - 0.004, y - 0.007);
    if (ds < 0.03) {
      double u = clamp01((ds + 0.01) / 0.04);
      t.shade(1 - shadow * (1 - u * u * (3 - 2 * u)));
    }
  }
  double d = sd(x, y);
  if (d > px) return;
  point g = grad(sd, x, y, px);
  vec n = bevel(d, g.x, g.y, w);
  double lit = retroLights.diffuse(n), shine = k * retroLights.gloss(n, 50);
  t.over({colour.r * lit + shine, colour.g * lit + shine, colour.b * lit + shine}, coverage(d, px));
}

auto circle(double cx, double cy, double r) {
  return [=](double x, double y) { return sdCircle(x, y, cx, cy, r); };
}
auto box(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) { return sdBox(x, y, x0, y0, x1, y1, r); };
}
auto box(const double (&b)[4], double r) { return box(b[0], b[1], b[2], b[3], r); }
auto capsule(double ax, double ay, double bx, double by, double r) {
  return [=](double x, double y) { return sdSegment(x, y, ax, ay, bx, by, r); };
}

double plinth(double x, double y) { return sdBox(x, y, 0, 0, 1, 1, 0.045); }

void record(texel& t, double x, double y, double r, double angle, double px);
void rightControls(texel& t, double x, double y);
void leftControls(texel& t, double x, double y);

void deckShader(texel& t, double x, double y) {
  double r = length(x - platterCentre.x, y - platterCentre.y);
  double angle = std::atan2(y - platterCentre.y, x - platterCentre.x);

  // Plinth: near-black brushed metal, lighter towards the upper left and
  // along a soft vertical band. Where the record covers a pixel fully, it
  // hides the plinth, the shadow and the platter beneath, so they are skipped.
  double d = plinth(x, y);
  if (d > px) return;
  if (r < recordRadius - px) {
    record(t, x, y, r, angle, px);
  } else {
    point g = grad(plinth, x, y, px);
    vec n = bevel(d, g.x, g.y, 0.016);
    double level = 0.082 + 0.035 * (noise(7 * x, 1400 * y) - 0.5) + 0.02 * (noise(40 * x, 3000 * y) - 0.5) +
                   0.035 * (1 - (x + y) / 2) + 0.03 * std::exp(-sq((x - 0.3) / 0.28));
    t.over(grey(level * retroLights.diffuse(n) + 0.22 * retroLights.gloss(n, 40)), coverage(d, px));

    // The platter's shadow, cast down and to the right.
    double s = length(x - 0.451, y - 0.512) - 0.415;
    if (s < 0.05) t.shade(1 - 0.75 * (1 - smooth(-0.02, 0.05, s)));

    if (r < platterRadius + px) platter(t, x, y, r, angle, px);
  }

  // The controls stand in two corners; a part changes nothing more than 0.04
  // from its outline (its drop shadow ends 0.03 out, moved by (0.004, 0.007)).
  if (x > 0.7) rightControls(t, x, y);
  if (x < 0.34 && y > 0.75) leftControls(t, x, y);

  // Grain.
  t.shade(1 + 0.05 * (hash(static_cast<std::int32_t>(kScale * x), static_cast<std::int32_t>(kScale * y)) - 0.5));
}

// Tonearm base, rest, lever, knob and slider, right of x = 0.747.
void rightControls(texel& t, double x, double y) {
  // Tonearm base and its turned bearing disc.
  part(t, x, y, circle(armPivot.x, armPivot.y, 0.088), grey(0.1), 0.012, 0.25, 0.5);
  double rb = length(x - armPivot.x, y - armPivot.y);
  if (rb < 0.066) {
    double th = std::atan2(y - armPivot.y, x - armPivot.x);
    double level = 0.42 + 0.35 * sheen(th, 0.02) + 0.15 * sheen(th, 0.3) +
                   0.06 * (hash(static_cast<std::int32_t>(kScale * rb), 7) - 0.5);
    if (rb > 0.058) level *= 0.8 + 0.2 * std::sin(90 * th);  // knurled rim
    vec n = bevel(rb - 0.066, (x - armPivot.x) / rb, (y - armPivot.y) / rb, 0.004);
    t.over(grey(level * retroLights.diffuse(n)), coverage(rb - 0.066, px));
    t.over(grey(0.05), 0.9 * coverage(rb - 0.046, px));
  }

  // Tonearm rest: a post and the cradle on it.
  part(t, x, y, circle(armRest.x + 0.002, armRest.y, 0.016), grey(0.55), 0.016, 0.5, 0.45);
  part(t, x, y, box(armRest.x - 0.021, armRest.y - 0.011, armRest.x + 0.021, armRest.y + 0.011, 0.006), grey(0.05),
       0.006, 0.15, 0.3);

  // Lever.
  part(t, x, y, circle(0.915, 0.5, 0.022), grey(0.11), 0.01, 0.25, 0.4);
  part(t, x, y, capsule(0.915, 0.5, 0.968, 0.5, 0.006), grey(0.6), 0.006, 0.6, 0.45);
  part(t, x, y, circle(0.968, 0.5, 0.009), grey(0.08), 0.009, 0.5, 0.3);

  // Knob with 48 ridges, a turned cap and a white pointer.
  double kr = length(x - 0.94, y - 0.3);
  if (kr < 0.06) {
    double th = std::atan2(y - 0.3, x - 0.94);
    part(t, x, y, circle(0.94, 0.3, 0.026), grey(0.12 + 0.03 * std::sin(48 * th)), 0.008, 0.35, 0.5);
    if (kr < 0.018) t.over(grey(0.18 + 0.25 * sheen(th, 0.05)), coverage(kr - 0.018, px));
    t.over(grey(0.85), coverage(sdSegment(x, y, 0.94, 0.294, 0.94, 0.28, 0.0012), px));
  }

  // Slider slot with a recessed edge.
  auto slot = box(0.922, 0.8, 0.936, 0.955, 0.007);
  double d = slot(x, y);
  if (d <= px) {
    point g = grad(slot, x, y, px);
    vec n = bevel(d, -g.x, -g.y, 0.006);
    t.over(grey(0.025 * retroLights.diffuse(n)), coverage(d, px));
  }

  // Nine tick marks; the middle one is longer.
  for (int i = 0; i < 9; ++i) {
    double yi = 0.81 + 0.0169 * i;
    double len = i == 4 ? 0.014 : 0.008;
    t.over(grey(0.5), coverage(sdSegment(x, y, 0.914 - len, yi, 0.912, yi, 0.001), px));
  }

  // Slider handle with five grip lines.
  auto handle = box(0.906, 0.862, 0.952, 0.894, 0.005);
  part(t, x, y, handle, grey(0.5), 0.004, 0.55, 0.55);
  if (handle(x, y) < 0) {
    for (int j = 0; j < 5; ++j) {
      double yj = 0.868 + 0.005 * j;
      t.shade(1 - 0.4 * coverage(sdSegment(x, y, 0.912, yj, 0.946, yj, 0.0008), px));
    }
  }
}

// Lamp and buttons, left of x = 0.3 and below y = 0.791.
void leftControls(texel& t, double x, double y) {
  // Lamp: a socket with a dark red dome that the view lights while playing.
  part(t, x, y, circle(lampCentre.x, lampCentre.y, 0.027), grey(0.1), 0.01, 0.3, 0.45);
  double lr = length(x - lampCentre.x, y - lampCentre.y);
  if (lr < 0.016) {
    double dx = x - lampCentre.x, dy = y - lampCentre.y;
    vec n = normalize(0.6 * dx / 0.016, 0.6 * dy / 0.016, 1);
    double g = 0.6 * retroLights.gloss(n, 60);
    t.over({0.22 + g, 0.03 + g, 0.03 + g}, coverage(lr - 0.016, px));
  }

  // Buttons.
  part(t, x, y, box(startButton, 0.01), grey(0.58), 0.008, 0.6, 0.6);
  part(t, x, y, box(button33, 0.008), grey(0.1), 0.007, 0.3, 0.5);
  part(t, x, y, box(button45, 0.008), grey(0.1), 0.007, 0.3, 0.5);
}

// Headshell coordinates: the headshell is turned by 20° about the tonearm
// point (0.485, 0).
constexpr double kCos20 = 0.93969262078590838, kSin20 = 0.34202014332566871;
point headshell(double ax, double ay) {
  return {kCos20 * (ax - 0.485) + kSin20 * ay, -kSin20 * (ax - 0.485) + kCos20 * ay};
}

// Distance functions of headshell shapes, taken at an image point so that
// their gradients are in image directions.
template <class Shape>
auto onHeadshell(Shape shape) {
  return [shape](double x, double y) {
    point h = headshell(x - armOrigin.x, y - armOrigin.y);
    return shape(h.x, h.y);
  };
}
// Distance functions of shapes in tonearm coordinates, taken at an image point.
template <class Shape>
auto onArm(Shape shape) {
  return [shape](double x, double y) { return shape(x - armOrigin.x, y - armOrigin.y); };
}

struct armShader {
  lights light = retroLights.turned(armShownAngle);

  // A lit, bevelled part of the tonearm; it casts no shadow of its own.
  template <class Distance>
  void armPart(texel& t, double x, double y, const Distance& sd, rgb colour, double w, double k) const {
    double d = sd(x, y);
    if (d > px) return;
    point g = grad(sd, x, y, px);
    vec n = bevel(d, g.x, g.y, w);
    double lit = light.diffuse(n), shine = k * light.gloss(n, 60);
    t.over({colour.r * lit + shine, colour.g * lit + shine, colour.b * lit + shine}, coverage(d, px));
  }

  // A polished cylinder along a–b (tonearm coordinates).
  void tube(texel& t, double ax, double ay, point a, point b, double radius) const {
    double d = sdSegment(ax, ay, a.x, a.y, b.x, b.y, radius);
    if (d > px) return;
    double ex = b.x - a.x, ey = b.y - a.y, l = length(ex, ey);
    double s = clampF(((ay - a.y) * ex - (ax - a.x) * ey) / l / radius, -1, 1);
    vec n{-ey / l * s, ex / l * s, std::sqrt(std::max(1 - s * s, 0.0))};
    t.over(grey(light.chrome(n)), coverage(d, px));
  }

  void operator()(texel& t, double x, double y) const {
    double ax = x - armOrigin.x, ay = y - armOrigin.y;
    point h = headshell(ax, ay);
    double u = h.x, v = h.y;

    armPart(t, x, y, onHeadshell(capsule(0.06, -0.022, 0.078, -0.044, 0.003)), grey(0.75), 0.0032, 0.9);

    // Headshell body, brushed along its length.
    auto body = onHeadshell(box(-0.012, -0.025, 0.094, 0.025, 0.01));
    double d = body(x, y);
    if (d <= px) {
      point g = grad(body, x, y, px);
      vec n = bevel(d, g.x, g.y, 0.006);
      double level = 0.45 * light.gloss(n, 30) + (0.6 + 0.08 * (noise(900 * u, 20 * v) - 0.5)) * light.diffuse(n);
      t.over(grey(level), coverage(d, px));
    }

    armPart(t, x, y, onHeadshell(box(0.088, -0.015, 0.112, 0.015, 0.004)), {0.09, 0.09, 0.1}, 0.005, 0.8);
    armPart(t, x, y, onHeadshell(box(0.104, -0.009, 0.112, 0.009, 0.003)), {0.55, 0.08, 0.06}, 0.003, 0.6);

    // Two slotted screws.
    for (double u0 : {0.022, 0.058}) {
      armPart(t, x, y, onHeadshell(circle(u0, 0, 0.0058)), grey(0.7), 0.0058, 1);
      if (length(u - u0, v) < 0.0058) t.shade(1 - 0.65 * coverage(std::abs(v) - 0.0009, px));
    }

    tube(t, ax, ay, {0, 0}, {0.48, 0}, 0.0095);       // the arm
    tube(t, ax, ay, {0.466, 0}, {0.494, 0}, 0.0135);  // collar at the headshell
    tube(t, ax, ay, {-0.08, 0}, {0, 0}, 0.006);       // rear stub

    // Counterweight: a cylinder seen from the side with a knurled band.
    d = sdBox(ax, ay, -0.162, -0.037, -0.072, 0.037, 0.008);
    if (d <= px) {
      double across = 2 * clamp01((ay + 0.037) / 0.074) - 1;
      double knurl = (ax > -0.135 && ax < -0.1) ? 0.12 * std::sin(2 * std::numbers::pi * 260 * ax) : 0;
      vec n = normalize(knurl, 0.9 * across, std::sqrt(std::max(1 - across * across, 0.05)));
      t.over(grey(0.04 + 0.35 * light.chrome(n)), coverage(d, px));
    }

    armPart(t, x, y, onArm(circle(0, 0, 0.041)), grey(0.1), 0.008, 0.4);  // pivot housing

    // Pivot cap: a polished dome.
    double q = length(ax, ay);
    if (q < 0.029) {
      vec n{ax / 0.029, ay / 0.029, std::sqrt(std::max(1 - (ax * ax + ay * ay) / (0.029 * 0.029), 0.0))};
      t.over(grey(light.chrome(n)), coverage(q - 0.029, px));
    }
  }
};

}  // namespace

void platter(texel& t, double x, double y, double r, double angle, double px) {
  double nx = (x - platterCentre.x) / r, ny = (y - platterCentre.y) / r;

  // Rim: brushed, turned aluminium with a narrow streak towards the key light.
  double dr = r - platterRadius;
  vec n = bevel(dr, nx, ny, 0.008);
  double level = retroLights.diffuse(n) * (0.5 + 0.38 * sheen(angle, 0.012) + 0.12 * sheen(angle, 0.25) +
                                           0.05 * (hash(static_cast<std::int32_t>(0.8 * kScale * r), 3) - 0.5)) +
                 0.3 * retroLights.gloss(n, 30);

  // Strobe dots in three rings.
  static constexpr int dots[3] = {180, 167, 138};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(r - (0.395 + 0.0072 * i)) < 0.0028) {
      double f = dots[i] * (angle / (2 * std::numbers::pi) + 1);
      double m = f - std::floor(f);
      level *= 0.72 + 0.38 * (1 - smooth(0.75, 0.85, m)) * smooth(0.15, 0.25, m);
    }
  }
  t.over(grey(level), coverage(dr, px));

  if (r < matRadius) {
    double grain = hash(static_cast<std::int32_t>(kScale * x), static_cast<std::int32_t>(kScale * y)) - 0.5;
    t.over(grey((0.06 + 0.02 * grain) * (0.55 + 0.45 * smooth(recordRadius, matRadius, r))),
           coverage(r - matRadius, px));
  }
  if (r > recordRadius + px) return;
  record(t, x, y, r, angle, px);
}

namespace {

// Record: black but for thin highlights along the key light's diameter; five
// smooth bands cross the grooves.
void record(texel& t, double x, double y, double r, double angle, double px) {
  double rho = r / recordRadius;
  bool smoothBand = rho < 0.432 || rho > 0.965;
  for (double c : {0.53, 0.62, 0.70, 0.79, 0.88}) smoothBand = smoothBand || std::abs(rho - c) < 0.006;
  double e = 0.55 + 0.45 * rho;
  if (smoothBand) {
    e *= 0.42 * sheen(angle, 0.0018) + 0.08 * sheen(angle, 0.05);
  } else {
    e *= (0.55 + 0.45 * noise(140 * r, 3.5)) *
         (0.035 + 0.6 * sheen(angle, 0.004) + 0.2 * sheen(angle, 0.06) + 0.07 * sheen(angle, 0.6)) *
         (0.55 + 0.45 * hash(static_cast<std::int32_t>(0.7 * kScale * r), 11));
  }
  rgb colour{0.03 + 0.85 * e, 0.03 + 0.88 * e, 0.034 + 0.95 * e};
  if (rho > 0.985) {
    vec edge = bevel(r - recordRadius, (x - platterCentre.x) / r, (y - platterCentre.y) / r, 0.005775);
    double lit = retroLights.diffuse(edge), shine = 0.5 * retroLights.gloss(edge, 40);
    colour = {colour.r * lit + shine, colour.g * lit + shine, colour.b * lit + shine};
  }
  t.over(colour, coverage(r - recordRadius, px));
}

}  // namespace

point armStylus() { return {0.485 + 0.1 * kCos20, 0.1 * kSin20}; }

Image renderDeck(int workers) { return render(kDeckPixels, kDeckPixels, deckShader, kScale, workers); }

Image renderArm(int workers) { return render(kArmWidth, kArmHeight, armShader{}, kScale, workers); }

}  // namespace vozo::app::retro
