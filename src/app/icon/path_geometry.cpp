/*
 * Turns path text into segments, then works on the segment list in three ways. The text is cut
 * into letter and number tokens, and readPath groups them so that a segment holds exactly argCount
 * numbers. The walkers rely on that count and index the arguments without checking it. Rewriting
 * goes number by number and needs no position, while measuring length and bounds replays the
 * commands with a moving current point. No state outlives a call.
 */
#include "app/icon/path_geometry.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "music/format.h"

namespace vozo::app::icon {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a number token starting at i, 0 when none starts there:
// -?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?
size_t numberAt(std::string_view d, size_t i) {
  size_t j = i;
  if (j < d.size() && d[j] == '-') ++j;
  size_t mantissa = j;
  if (j < d.size() && isDigit(d[j])) {
    while (j < d.size() && isDigit(d[j])) ++j;
    // A second point ends the number, so "1.5.5" splits into 1.5 and .5.
    if (j < d.size() && d[j] == '.') ++j;
    while (j < d.size() && isDigit(d[j])) ++j;
  } else if (j + 1 < d.size() && d[j] == '.' && isDigit(d[j + 1])) {
    ++j;
    while (j < d.size() && isDigit(d[j])) ++j;
  }
  // A lone "-" or "." has no digits, so j has not moved past the mantissa's start and nothing
  // counts as a number.
  if (j == mantissa) return 0;
  if (j < d.size() && (d[j] == 'e' || d[j] == 'E')) {
    size_t k = j + 1;
    if (k < d.size() && (d[k] == '-' || d[k] == '+')) ++k;
    // An exponent is taken only when a digit follows it; otherwise the "e" is left behind and
    // becomes a letter token.
    if (k < d.size() && isDigit(d[k])) {
      while (k < d.size() && isDigit(d[k])) ++k;
      j = k;
    }
  }
  return j - i;
}

// The tokens are views into d, so they are valid only while its text lives.
std::vector<std::string_view> tokens(std::string_view d) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < d.size()) {
    if (isLetter(d[i])) {
      out.push_back(d.substr(i, 1));
      ++i;
    } else if (size_t n = numberAt(d, i)) {
      out.push_back(d.substr(i, n));
      i += n;
    } else {
      // Spaces, commas and other characters that start no token just separate tokens.
      ++i;
    }
  }
  return out;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isRelative(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

int argCount(char command) {
  switch (upper(command)) {
    case 'A': return 7;
    case 'C': return 6;
    case 'H': case 'V': return 1;
    case 'L': case 'M': case 'T': return 2;
    case 'Q': case 'S': return 4;
    default: return 0;
  }
}

Result<std::vector<pathSegment>> readPath(std::string_view d) {
  std::vector<std::string_view> toks = tokens(d);
  std::vector<pathSegment> out;
  // The command outlives its segment, so bare numbers repeat it: "M1 2 3 4" gives an explicit M
  // with 1 2 and an implicit one with 3 4.
  char command = 0;
  size_t i = 0;
  while (i < toks.size()) {
    bool isExplicit = false;
    if (toks[i].size() == 1 && isLetter(toks[i][0])) {
      command = toks[i][0];
      isExplicit = true;
      ++i;
    }
    if (isExplicit && upper(command) == 'Z') {
      out.push_back({command, true, {}});
      continue;
    }
    size_t k = static_cast<size_t>(argCount(command));
    // The remaining tokens are counted before the segment is read, so the loop below cannot run
    // past the end. After Z the kept command takes no numbers, so k is 0 and stray numbers fail
    // here.
    if (k == 0 || toks.size() - i < k) {
      // Before any command there is no letter to show: "?" keeps the message printable.
      return Errorf("invalid path command %s in %q", std::string(1, command != 0 ? command : '?'), d);
    }
    pathSegment seg{command, isExplicit, {}};
    seg.args.reserve(k);
    for (size_t n = 0; n < k; ++n, ++i) {
      std::string_view t = toks[i];
      // The count above does not tell letters from numbers: "L 1 M 2 3" has enough tokens and
      // fails here at the M.
      if (t.size() == 1 && isLetter(t[0])) {
        return Errorf("invalid path command %s in %q", std::string(1, command), d);
      }
      double v = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec != std::errc() || end != t.data() + t.size()) {
        return Errorf("invalid number %q in path %q", t, d);
      }
      seg.args.push_back(v);
    }
    out.push_back(std::move(seg));
  }
  return out;
}

double roundSVG(double v) {
  double r = std::round(v * 1000) / 1000;
  // Negative zero compares equal to 0, so -0.0004 is returned as plain 0 and no "-0" reaches the
  // text.
  return r == 0 ? 0 : r;
}

void appendSVGNumber(std::string& text, double v) {
  if (!std::isfinite(v)) {
    text += '0';
    return;
  }
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, roundSVG(v), std::chars_format::fixed);
  if (ec != std::errc()) {
    text += '0';
    return;
  }
  text.append(buf, end);
}

void writeBend(std::string& text, const std::vector<pathSegment>& segments, const bend& b) {
  for (const pathSegment& seg : segments) {
    if (seg.isExplicit) text += seg.command;
    char up = upper(seg.command);
    bool relative = isRelative(seg.command);
    for (size_t k = 0; k < seg.args.size(); ++k) {
      // An explicit letter separates its first number from what came before; an implicit segment
      // needs the space, or its number would run into the previous one.
      if (k > 0 || !seg.isExplicit) text += ' ';
      double v = seg.args[k];
      if (up == 'A') {
        switch (k) {
          // A mirrored scale makes the product negative, but a radius has no sign.
          case 0: v = std::fabs(v * b.gx); break;
          case 1: v = std::fabs(v * b.gy); break;
          case 2: case 3: break;
          // Exactly one negative scale reverses the turning direction, so flag 1 becomes 0. Two
          // negative scales make a half turn, which keeps it.
          case 4: if (b.gx * b.gy < 0) v = 1 - v; break;
          case 5: v = relative ? v * b.gx : (v - b.px) * b.gx + b.px; break;
          default: v = relative ? v * b.gy : (v - b.py) * b.gy + b.py; break;
        }
      } else {
        // The single number of V sits at index 0, so the odd-index test alone would take it for an
        // x.
        bool isY = up == 'V' || k % 2 == 1;
        double scale = isY ? b.gy : b.gx, pivot = isY ? b.py : b.px;
        // Relative numbers are offsets and only scale; absolute ones scale about the pivot. With
        // scale 0.5 and pivot 12, absolute 20 becomes (20 - 12) * 0.5 + 12 = 16, and relative 8
        // becomes 4.
        v = relative ? v * scale : (v - pivot) * scale + pivot;
      }
      appendSVGNumber(text, v);
    }
  }
}

namespace {

// The current point and the start of the current subpath.
struct cursor {
  double x = 0, y = 0, sx = 0, sy = 0;
};

}  // namespace

Result<double> pathLength(const std::vector<pathSegment>& segments) {
  cursor c;
  double total = 0;
  auto lineTo = [&](double x, double y) {
    total += std::hypot(x - c.x, y - c.y);
    c.x = x;
    c.y = y;
  };
  for (const pathSegment& seg : segments) {
    bool rel = isRelative(seg.command);
    const std::vector<double>& a = seg.args;
    switch (upper(seg.command)) {
      case 'M':
        // An explicit M lifts the pen and adds no length; further pairs after it are lines, as SVG
        // defines.
        if (seg.isExplicit) {
          c.x = rel ? c.x + a[0] : a[0];
          c.y = rel ? c.y + a[1] : a[1];
          c.sx = c.x;
          c.sy = c.y;
        } else {
          lineTo(rel ? c.x + a[0] : a[0], rel ? c.y + a[1] : a[1]);
        }
        break;
      case 'L': lineTo(rel ? c.x + a[0] : a[0], rel ? c.y + a[1] : a[1]); break;
      case 'H': lineTo(rel ? c.x + a[0] : a[0], c.y); break;
      case 'V': lineTo(c.x, rel ? c.y + a[0] : a[0]); break;
      case 'Z': lineTo(c.sx, c.sy); break;
      case 'A': {
        double ex = rel ? c.x + a[5] : a[5], ey = rel ? c.y + a[6] : a[6];
        // The start minus end difference needs the old current point, so it is taken before the
        // cursor moves.
        total += arcLength(a, c.x - ex, c.y - ey);
        c.x = ex;
        c.y = ey;
        break;
      }
      default: return Errorf("unsupported outline draw command %s", std::string(1, seg.command));
    }
  }
  return total;
}

double arcLength(const std::vector<double>& args, double dx, double dy) {
  double rx = std::fabs(args[0]), ry = std::fabs(args[1]);
  // A zero radius makes the arc a straight line. Equal ends give 0 here, which also keeps h below
  // from being a zero divisor.
  if (rx == 0 || ry == 0 || (dx == 0 && dy == 0)) return std::hypot(dx, dy);
  double phi = args[2] * std::numbers::pi / 180;
  double cp = std::cos(phi), sp = std::sin(phi);
  double xp = (cp * dx + sp * dy) / 2, yp = (cp * dy - sp * dx) / 2;
  double lambda = std::sqrt((xp / rx) * (xp / rx) + (yp / ry) * (yp / ry));
  // Radii too small to span the ends grow until they just do: radius 1 with ends 4 apart has
  // lambda 2 and becomes radius 2.
  if (lambda > 1) {
    rx *= lambda;
    ry *= lambda;
  }
  double X = xp / rx, Y = yp / ry, h = X * X + Y * Y;
  // On the unit circle, c times the half chord is the distance from chord to centre. Radius 5 with
  // ends 6 apart gives h = 0.36, c = 1.33 and distance 0.8. The max stops rounding from taking the
  // root of a negative number when h is about 1.
  double c = std::sqrt(std::max((1 - h) / h, 0.0));
  bool large = args[3] != 0, sweep = args[4] != 0;
  if (large == sweep) c = -c;
  double t1 = std::atan2(Y + c * X, X - c * Y);
  double t2 = std::atan2(-Y + c * X, -X - c * Y);
  double delta = t2 - t1;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  // Simpson's rule with weights 1 4 2 ... 4 1, which needs an even step count. For a circle the
  // integrand is constant and the weights add up to 192, so the sum gives radius times angle.
  constexpr int steps = 64;
  double w = delta / steps, sum = 0;
  for (int k = 0; k <= steps; ++k) {
    double t = t1 + k * w;
    double weight = (k == 0 || k == steps) ? 1 : (k % 2 == 1 ? 4 : 2);
    sum += weight * std::hypot(rx * std::sin(t), ry * std::cos(t));
  }
  return std::fabs(w) * sum / 3;
}

void pathBounds(const std::vector<pathSegment>& segments, double& minX, double& minY, double& maxX,
                double& maxY) {
  auto widen = [&](double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  cursor c;
  for (const pathSegment& seg : segments) {
    bool rel = isRelative(seg.command);
    const std::vector<double>& a = seg.args;
    switch (char up = upper(seg.command)) {
      case 'M': case 'L': case 'C': case 'S': case 'Q': case 'T': {
        // All pairs of one relative curve count from the point where it starts, so ox and oy stay
        // fixed; the last pair becomes the current point.
        double ox = c.x, oy = c.y, x = c.x, y = c.y;
        for (size_t k = 0; k + 1 < a.size(); k += 2) {
          x = rel ? ox + a[k] : a[k];
          y = rel ? oy + a[k + 1] : a[k + 1];
          widen(x, y);
        }
        c.x = x;
        c.y = y;
        if (up == 'M' && seg.isExplicit) {
          c.sx = x;
          c.sy = y;
        }
        break;
      }
      case 'A':
        c.x = rel ? c.x + a[5] : a[5];
        c.y = rel ? c.y + a[6] : a[6];
        widen(c.x, c.y);
        break;
      case 'H':
        c.x = rel ? c.x + a[0] : a[0];
        widen(c.x, c.y);
        break;
      case 'V':
        c.y = rel ? c.y + a[0] : a[0];
        widen(c.x, c.y);
        break;
      case 'Z':
        c.x = c.sx;
        c.y = c.sy;
        break;
      default: break;
    }
  }
}

}  // namespace vozo::app::icon
