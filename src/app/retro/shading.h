// The shading toolkit of the retro artwork: signed distances, a hash and a
// value noise, a fixed pair of lights with diffuse and highlight models, a
// rounded-edge normal and the compositing of one pixel's colour.
//
// Points are in art units (1024 pixels to the unit), x to the right, y
// downwards, z towards the viewer, who looks along -z. Everything here is a
// pure function or an immutable value, safe from any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vozo::app::retro {

// A direction or a point in space.
struct vec {
  double x = 0;
  double y = 0;
  double z = 0;
};

inline double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit vector along (x, y, z); the zero vector stays zero.
inline vec normalize(double x, double y, double z) {
  double l = std::sqrt(x * x + y * y + z * z);
  if (l == 0) return {};
  return {x / l, y / l, z / l};
}

// A point or a direction in the image plane.
struct point {
  double x = 0;
  double y = 0;
};

// An opaque colour, each channel 0 … 1 (highlights may push it above 1).
struct rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

constexpr rgb grey(double v) { return {v, v, v}; }
constexpr rgb operator*(rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }

inline double clampF(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double clamp01(double v) { return clampF(v, 0, 1); }
inline double sq(double v) { return v * v; }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Hermite step from 0 at e0 to 1 at e1.
inline double smooth(double e0, double e1, double v) {
  double t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The opacity of a pixel whose centre lies at signed distance d from an edge:
// 0.5 on the edge, opaque half a pixel inside, untouched half a pixel outside.
inline double coverage(double d, double px) { return clamp01(0.5 - d / px); }

// The colour being built for one pixel, premultiplied by its alpha. A fresh
// texel is fully transparent.
struct texel {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;

  // Composites an opaque colour with opacity alpha (capped at 1) on top.
  void over(rgb c, double alpha) {
    if (alpha <= 0) return;
    if (alpha > 1) alpha = 1;
    double keep = 1 - alpha;
    r = r * keep + c.r * alpha;
    g = g * keep + c.g * alpha;
    b = b * keep + c.b * alpha;
    a = a * keep + alpha;
  }

  // Darkens or brightens what is there by lerp(1, k, t); alpha is unchanged.
  void shade(double k, double t = 1) {
    double f = 1 + (k - 1) * t;
    r *= f;
    g *= f;
    b *= f;
  }

  // Makes the pixel fully transparent again.
  void clear() { r = g = b = a = 0; }
};

// Signed distance to the circle of radius r around (cx, cy); negative inside.
inline double sdCircle(double x, double y, double cx, double cy, double r) {
  double dx = x - cx, dy = y - cy;
  return std::sqrt(dx * dx + dy * dy) - r;
}

// Signed distance to the box (x0, y0)–(x1, y1) whose corners are rounded with
// radius r inside the box.
inline double sdBox(double x, double y, double x0, double y0, double x1, double y1, double r) {
  double qx = std::abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r);
  double qy = std::abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r);
  double mx = qx > 0 ? qx : 0, my = qy > 0 ? qy : 0;
  double inside = qx > qy ? qx : qy;
  return std::sqrt(mx * mx + my * my) + (inside < 0 ? inside : 0) - r;
}

// Signed distance to the capsule of radius r around the segment a–b.
inline double sdSegment(double x, double y, double ax, double ay, double bx, double by, double r) {
  double px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
  double ee = ex * ex + ey * ey;
  double t = ee > 0 ? clamp01((px * ex + py * ey) / ee) : 0;
  double dx = px - ex * t, dy = py - ey * t;
  return std::sqrt(dx * dx + dy * dy) - r;
}

// A repeatable value in [0, 1) for two integers. The arithmetic wraps in 32
// bits, so any integers, negative ones too, are fine.
inline double hash(std::int32_t x, std::int32_t y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h ^= h >> 13;
  h *= 1274126177u;
  h ^= h >> 16;
  return h / 4294967296.0;
}

// Smooth value noise in [0, 1) over the plane; equals hash at integer points.
inline double noise(double x, double y) {
  double fx0 = std::floor(x), fy0 = std::floor(y);
  auto ix = static_cast<std::int32_t>(fx0), iy = static_cast<std::int32_t>(fy0);
  double fx = x - fx0, fy = y - fy0;
  double ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  double top = lerp(hash(ix, iy), hash(ix + 1, iy), ux);
  double bottom = lerp(hash(ix, iy + 1), hash(ix + 1, iy + 1), ux);
  return lerp(top, bottom, uy);
}

// The unit gradient of the distance function sd at (x, y) by central
// differences with step e; (0, 0) where the differences cancel.
template <class Distance>
point grad(const Distance& sd, double x, double y, double e) {
  double dx = (sd(x + e, y) - sd(x - e, y)) / (2 * e);
  double dy = (sd(x, y + e) - sd(x, y - e)) / (2 * e);
  double l = std::sqrt(dx * dx + dy * dy);
  if (l == 0) return {};
  return {dx / l, dy / l};
}

// The normal of a shape whose edge is a quarter round of width w, at signed
// distance d, for the outward direction (gx, gy). Flat beyond depth w; at
// the outline the slope is capped at 6 so the normal never lies flat. The
// negated gradient gives a recessed edge (a hole or a slot).
inline vec bevel(double d, double gx, double gy, double w) {
  double t = clamp01(-d / w);
  if (t >= 1) return {0, 0, 1};
  double s = 1 - t;
  double slope = s / std::sqrt(std::max(1 - s * s, 0.001));
  if (slope > 6) slope = 6;
  return normalize(gx * slope, gy * slope, 1);
}

// The two lights of every image: unit vectors from the surface towards a
// main light and a weaker fill light.
struct lights {
  vec key;
  vec fill;

  // The same lights in a frame rotated by angle (radians), for a part that is
  // drawn lying flat and shown turned by that angle.
  lights turned(double angle) const {
    double c = std::cos(-angle), s = std::sin(-angle);
    auto rotate = [c, s](vec v) { return vec{v.x * c - v.y * s, v.x * s + v.y * c, v.z}; };
    return {rotate(key), rotate(fill)};
  }

  // The diffuse term, 1 for a surface facing the viewer.
  double diffuse(vec n) const {
    double k = dot(n, key), f = dot(n, fill);
    return (0.8 * (k > 0 ? k : 0) + 0.2 * (f > 0 ? f : 0)) / (0.8 * key.z + 0.2 * fill.z);
  }

  // The specular highlight of both lights on normal n.
  double gloss(vec n, double shininess) const {
    vec hk = normalize(key.x, key.y, key.z + 1);
    vec hf = normalize(fill.x, fill.y, fill.z + 1);
    double k = dot(hk, n), f = dot(hf, n);
    return power(k > 0 ? k : 0, shininess) + 0.35 * power(f > 0 ? f : 0, shininess);
  }

  // b^e for b ≥ 0; whole exponents, the usual case, by repeated squaring,
  // which is several times cheaper per pixel than the general power.
  static double power(double b, double e) {
    if (e < 0 || e > 1024 || e != std::floor(e)) return std::pow(b, e);
    double result = 1;
    for (auto n = static_cast<unsigned>(e); n != 0; n >>= 1, b *= b) {
      if (n & 1) result *= b;
    }
    return result;
  }

  // The brightness of polished metal with normal n: the reflected view
  // vector meets the lights.
  double chrome(vec n) const {
    vec r{2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
    double k = std::max(dot(r, key), 0.0), f = std::max(dot(r, fill), 0.0);
    double k2 = k * k, k4 = k2 * k2, k8 = k4 * k4, k16 = k8 * k8;
    double f2 = f * f, f4 = f2 * f2, f8 = f4 * f4, f16 = f8 * f8;
    return 0.16 + 0.3 * std::max(r.z, 0.0) + 0.35 * k4 + 0.95 * k16 * k8 + 0.4 * f16;
  }
};

// The lighting of all retro artwork: the key light from the upper left in
// front, normalize(-0.45, -0.65, 1), and the fill from the right, slightly
// below, normalize(0.7, 0.2, 1).
inline constexpr lights retroLights{
    {-0.3530090432487313, -0.5099019513592785, 0.7844645405527362},
    {0.5659164584181103, 0.16169041669088868, 0.8084520834544433},
};

// atan2(key.y, key.x) of retroLights: the key light's direction seen from
// above the surface.
inline constexpr double sheenAngle = -2.1763409903998667;

// The streak of light on a lathe-turned surface at the given angle around
// its centre: 1 along the diameter towards the key light, narrower for a
// smaller width.
inline double sheen(double angle, double width) {
  double s = std::sin(angle - sheenAngle);
  return std::exp(-s * s / width);
}

}  // namespace vozo::app::retro
