/*
 * Compiles an effect from JSON and computes the pose it gives a group of layers at a time in
 * milliseconds. compileEffect applies the overrides for filled icons, sorts the members into
 * fields and number lists, forms the groups and checks the values. After that, duration, at and
 * their helpers only read the effect, so a pose depends on nothing but the effect, the group index
 * and the time. Defaults for absent parameters are written where they are read, so checkEffect,
 * duration and at have to agree on them.
 */
#include "app/icon/motion_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "music/format.h"

namespace vozo::app::icon {
namespace {

constexpr double pi = std::numbers::pi;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double radians(double deg) { return deg * pi / 180; }
int signOf(double v) { return (v > 0) - (v < 0); }

// Only these kinds keep their groups apart without `by`.
bool keepsGroups(std::string_view kind) {
  return kind == "scan" || kind == "draw" || kind == "turn" || kind == "leaf" || kind == "variable";
}

Result<double> finiteNumber(const nlohmann::json& v) {
  if (!v.is_number()) return Errorf("not a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) return Errorf("not a finite number");
  return d;
}

// A single number becomes a list of one, so params has one shape and number can take the first
// item.
Result<std::vector<double>> numbers(const nlohmann::json& v) {
  if (!v.is_array()) {
    Result<double> d = finiteNumber(v);
    if (!d) return d.error();
    return std::vector<double>{*d};
  }
  std::vector<double> out;
  for (const nlohmann::json& item : v) {
    Result<double> d = finiteNumber(item);
    if (!d) return d.error();
    out.push_back(*d);
  }
  return out;
}

Result<std::vector<std::vector<std::string>>> groupsOf(const nlohmann::json& on) {
  if (on.is_null()) return std::vector<std::vector<std::string>>{{"all"}};
  // One name is one group of that layer ("all" among them).
  if (on.is_string()) return std::vector<std::vector<std::string>>{{on.get<std::string>()}};
  if (!on.is_array()) return Errorf("on: not a name or a list");
  // Names and lists may be mixed: ["a", ["b", "c"]] gives the group a and the group b with c.
  std::vector<std::vector<std::string>> out;
  for (const nlohmann::json& item : on) {
    if (item.is_string()) {
      out.push_back({item.get<std::string>()});
      continue;
    }
    if (!item.is_array()) return Errorf("on: a group is not a name or a list of names");
    std::vector<std::string> group;
    for (const nlohmann::json& name : item) {
      if (!name.is_string()) return Errorf("on: a layer name is not a string");
      group.push_back(name.get<std::string>());
    }
    out.push_back(std::move(group));
  }
  return out;
}

// The formulas divide by these, so a compiled effect never holds a value
// that would make a frame NaN or infinite.
Error checkEffect(const effect& e) {
  auto positive = [&](const char* name, double def) -> Error {
    // The default stands in for an absent parameter, so only a value given in the data can fail
    // here.
    if (e.number(name, def) <= 0) return Errorf("effect %s: %s must be above 0", e.kind, name);
    return {};
  };
  const std::string& k = e.kind;
  Error err;
  if (k == "keys") {
    // Zero is allowed: keyTime takes it as a request to derive the time from the number of keys.
    if (e.number("ms", 0) < 0) err = Errorf("effect keys: ms must not be below 0");
  } else if (k == "from") {
    double z = e.number("z", 0.55);
    // settle divides by a frequency scaled with the square root of 1 - z * z, which is 0 at z = 1.
    if (z < 0 || z >= 1) err = Errorf("effect from: damping z must lie in [0, 1)");
    else err = positive("hz", 2.2);
  } else if (k == "scan" || k == "shake") {
    err = positive("ms", k == "scan" ? 460 : 520);
  } else if (k == "leaf") {
    err = positive("ms", 560);
  } else if (k == "flip" || k == "orbit") {
    err = positive("turns", 1);
  } else if (k == "variable") {
    err = positive("step", 160);
  } else if (k == "turn") {
    if (err = positive("ms", 1100); err) return err;
    auto at = e.params.find("at");
    // Every group has its own starting angle, so this check needs the final groups.
    if (at == e.params.end() || at->second.size() < e.groups.size()) {
      return Errorf("effect turn: needs one \"at\" angle per group");
    }
    for (double a : at->second) {
      // at divides by the sine of the starting angle, which vanishes at multiples of 180 degrees.
      if (std::fmod(a, 180) == 0) return Errorf("effect turn: an \"at\" angle of %v has no width to scale", a);
    }
    auto edge = e.params.find("edge");
    // An edge list of another length is not checked because at ignores it and uses 70 and 90.
    if (edge != e.params.end() && edge->second.size() == 2 && edge->second[1] <= edge->second[0]) {
      return Errorf("effect turn: the far edge must lie beyond the near one");
    }
  }
  return err;
}

}  // namespace

// Offsets and rotation add up, scales and alpha multiply, so a value at rest changes nothing:
// scales of 0.5 and 1.2 give 0.6. Of two draw or clip values the smaller wins, and a set one wins
// over an unset one. The order matters only for the origin, where the later pose prevails.
void pose::merge(const pose& other) {
  for (int k : {vX, vY, vR}) values[k] += other.values[k];
  for (int k : {vS, vSX, vSY, vGX, vGY, vA}) values[k] *= other.values[k];
  hasAlpha = hasAlpha || other.hasAlpha;
  auto minimum = [](optionalValue& a, const optionalValue& b) {
    if (a.set && b.set) a.value = std::min(a.value, b.value);
    else if (b.set) a = b;
  };
  minimum(draw, other.draw);
  minimum(clipX, other.clipX);
  minimum(clipY, other.clipY);
  if (other.origin) origin = other.origin;
}

double restValue(std::string_view name) {
  return name == "x" || name == "y" || name == "r" ? 0 : 1;
}

// Starts fast and slows into the end: 0.5 gives 0.875. Input outside 0 to 1 holds the end value.
double easeOut(double u) {
  double c = clamp01(u);
  return 1 - std::pow(1 - c, 3);
}

double inOut(double u) {
  double c = clamp01(u);
  return c < 0.5 ? 4 * c * c * c : 1 - std::pow(2 - 2 * c, 3) / 2;
}

// A damped spring kicked from rest, with t in seconds, f in hertz and the damping z below 1. tp is
// the time of its first peak; dividing by the value there makes that peak 1, so a caller's factor
// is the real size of the movement.
double impulse(double t, double f, double z) {
  if (t <= 0) return 0;
  double w = 2 * pi * f, wd = w * std::sqrt(1 - z * z);
  double tp = std::atan(wd / (z * w)) / wd;
  return std::exp(-z * w * t) * std::sin(wd * t) / (std::exp(-z * w * tp) * std::sin(wd * tp));
}

// A damped spring let go at 1 with no speed, swinging past 0 before it comes to rest there. Times
// before the start give 1, so a caller's start value holds until then.
double settle(double t, double f, double z) {
  if (t <= 0) return 1;
  double w = 2 * pi * f, wd = w * std::sqrt(1 - z * z);
  return std::exp(-z * w * t) * (std::cos(wd * t) + (z * w / wd) * std::sin(wd * t));
}

// Moves from rest through keys spaced evenly over span, then back to rest. For a ghost the rest of
// alpha is 0, so the layer appears only while its keys play.
double keyPose(const std::vector<double>& keys, std::string_view name, bool ghost, double t, double span) {
  double rest = name == "a" && ghost ? 0 : restValue(name);
  if (keys.empty() || t <= 0) return rest;
  double last = keys.back();
  if (t >= span) {
    // Alpha returns by a plain ease of 252 ms, without the spring's overshoot. The other values
    // spring back from the last key.
    if (name == "a") return last + (rest - last) * (1 - std::pow(1 - clamp01((t - span) / 252), 3));
    return rest + (last - rest) * settle((t - span) / 1000, 2.2, 0.55);
  }
  int m = static_cast<int>(keys.size());
  // Point 0 is the rest value and point k is key k - 1, so m keys make m segments.
  auto P = [&](int k) { return k == 0 ? rest : keys[k - 1]; };
  double L = span / m;
  // The limit guards against t / L rounding up to m just before the end.
  int i = std::min(static_cast<int>(t / L), m - 1);
  int j = i + 1;
  int g = signOf(P(i + 1) - P(i));
  if (g != 0) {
    // A run of segments going the same way is one eased stroke.
    while (i > 0 && signOf(P(i) - P(i - 1)) == g) --i;
    while (j < m && signOf(P(j + 1) - P(j)) == g) ++j;
  }
  double u = (t - i * L) / ((j - i) * L);
  // The stroke that leaves rest starts at full speed; a later one begins at a turning point and
  // eases in as well.
  double eased = i == 0 ? easeOut(u) : inOut(u);
  return P(i) + eased * (P(j) - P(i));
}

// Absent and empty lists both give the default, and further items of a list are ignored.
double effect::number(std::string_view name, double def) const {
  auto it = params.find(name);
  return it == params.end() || it->second.empty() ? def : it->second.front();
}

// Without ms the longest pose list sets the time: 190 ms for one key and 150 more for each further
// one, so three keys take 490.
double effect::keyTime() const {
  double ms = number("ms", 0);
  if (ms != 0) return ms;
  size_t m = 1;
  for (const char* name : poseNames) {
    auto it = params.find(name);
    if (it != params.end()) m = std::max(m, it->second.size());
  }
  return static_cast<double>(m - 1) * 150 + 190;
}

// A step for each group plus 580 ms for dimming, brightening and the end: three groups at 160 take
// 1060.
double effect::variablePeriod() const {
  return number("step", 160) * static_cast<double>(groups.size()) + 580;
}

// How long the effect runs, in milliseconds; an unknown kind gives 0, which loadMotion refuses. It
// has to cover what at plays: three groups of one key each, staggered by 70, take 420 + 190 + 140
// = 750.
double effect::duration() const {
  double n = static_cast<double>(groups.size());
  double spread = by ? n - 1 : 0;
  const std::string& k = kind;
  // Keys staggered by group last until the last group has played its keys.
  if (k == "keys") return 420 + keyTime() + number("stagger", 70) * spread;
  if (k == "from") return number("delay", 0) + 760 + number("stagger", 80) * spread;
  if (k == "beat") return 760;
  if (k == "draw") return number("stagger", 150) * (n - 1) + 420;
  if (k == "scan") return 2 * number("ms", 460) + number("hold", 200) + 120;
  if (k == "turn") return number("ms", 1100);
  if (k == "leaf") return number("ms", 560) + number("stagger", 200) * (n - 1);
  if (k == "flip") return 820 * number("turns", 1);
  if (k == "orbit") return 700 * number("turns", 1);
  if (k == "shake") return number("ms", 520);
  if (k == "bounce") return 720 + number("stagger", 90) * spread;
  if (k == "rotate") return std::fabs(number("deg", 360)) >= 180 ? 1050 : 820;
  if (k == "wiggle") return number("delay", 0) + 1000;
  if (k == "variable") return variablePeriod();
  return 0;
}

double effect::variable(int i, double t) const {
  double step = number("step", 160), P = variablePeriod();
  double T = std::fmod(t, P);
  // All groups dim together from 1 to 0.25 in the first 120 ms.
  if (T < 120) return 1 - 0.75 * clamp01(T / 120);
  // Group i then brightens after i steps: with a step of 160, group 2 starts at 440 ms and is full
  // at 560.
  double d = T - 120 - i * step, e = clamp01(d / 120);
  if (mode != "iterative") return 0.25 + 0.75 * e;
  // In iterative mode a group dims again one and a half steps after it began, so the light travels
  // along the groups.
  double v = d >= 1.5 * step ? 1 - clamp01((d - 1.5 * step) / 120) : e;
  // Near the end of the period the groups return to full together, which lets the next round or
  // the still drawing follow without a jump.
  double w = clamp01((T - (P - 140)) / 120);
  return 0.25 + 0.75 * std::max(v, w);
}

double effect::scan(double t) const {
  bool vertical = axis == "y";
  double ms = number("ms", 460), hold = number("hold", 200);
  double c0 = number(vertical ? "y0" : "x0", 3), c1 = number(vertical ? "y1" : "x1", 21);
  // The sweep goes from the far end to the near one, by default from 21 to 3, waits there for hold
  // and runs back.
  if (t < ms) return c1 + (c0 - c1) * inOut(t / ms);
  if (t < ms + hold) return c0;
  return c0 + (c1 - c0) * inOut((t - ms - hold) / ms);
}

// Values an effect does not touch stay as the pose was made, so merging it with others leaves them
// alone. The index i picks the group's delay, angle or role.
pose effect::at(int i, double t) const {
  pose p;
  p.origin = origin;
  auto& v = p.values;
  const std::string& k = kind;
  if (k == "keys") {
    double offset = by ? number("stagger", 70) * i : 0, span = keyTime();
    for (int n = 0; n < 9; ++n) {
      auto it = params.find(poseNames[n]);
      if (it == params.end() || it->second.empty()) continue;
      // Before its turn a staggered group gets a negative time, for which keyPose gives the rest
      // value.
      v[n] = keyPose(it->second, poseNames[n], ghost, t - offset, span);
      if (n == vA) p.hasAlpha = true;
    }
  } else if (k == "from") {
    double offset = by ? number("stagger", 80) * i : 0;
    double u = (t - number("delay", 0) - offset) / 1000;
    // During the delay u is held at 0, so the group waits at its start value and does not show its
    // rest first.
    double s = settle(std::max(u, 0.0), number("hz", 2.2), number("z", 0.55));
    for (int n = 0; n < 8; ++n) {
      auto it = params.find(poseNames[n]);
      if (it == params.end() || it->second.empty()) continue;
      double rest = restValue(poseNames[n]);
      v[n] = rest + (it->second.front() - rest) * s;
    }
    auto a = params.find("a");
    if (a != params.end() && !a->second.empty()) {
      double a0 = a->second.front();
      // Alpha fades in over 180 ms apart from the spring and cannot overshoot. From 0 it has
      // reached 0.875 after 90 ms.
      v[vA] = a0 + (1 - a0) * (1 - std::pow(1 - clamp01(u / 0.18), 3));
      p.hasAlpha = true;
    }
  } else if (k == "beat") {
    double amp = number("amp", 0.12);
    auto bump = [](double u) { return u > 0 && u < 1 ? std::pow(std::sin(pi * u), 2) : 0.0; };
    // Two beats of 200 ms, the second at 70 percent: with amp 0.12 the scale peaks at 1.12 after
    // 100 ms and at 1.084 after 340. A faint swell follows from 420 on, with its negative half cut
    // off.
    v[vS] = 1 + amp * bump(t / 200) + 0.7 * amp * bump((t - 240) / 200) +
            0.015 * std::max(impulse((t - 420) / 1000, 3, 0.5), 0.0);
  } else if (k == "draw") {
    p.draw = {easeOut((t - number("stagger", 150) * i) / 380), true};
  } else if (k == "scan") {
    double c = scan(t), ms = number("ms", 460), hold = number("hold", 200);
    bool vertical = axis == "y";
    // Group 0 is the moving bar and the other groups are clipped at its position. The shift counts
    // from 12, so position 21 gives 9 and position 3 gives -9.
    if (i == 0) {
      v[vertical ? vY : vX] = c - 12;
      // The bar fades out over the last 90 ms of the first sweep, stays hidden during the hold,
      // returns for the way back and fades over the final 120 ms.
      v[vA] = t < ms + hold ? clamp01(t / 60) * (1 - clamp01((t - ms + 90) / 90))
                            : clamp01((t - ms - hold) / 90) * (1 - clamp01((t - 2 * ms - hold) / 120));
      p.hasAlpha = true;
    } else {
      (vertical ? p.clipY : p.clipX) = {c, true};
    }
  } else if (k == "turn") {
    auto at = params.find("at");
    double start = at != params.end() && i < static_cast<int>(at->second.size()) ? at->second[i] : 90;
    double e0 = 70, e1 = 90;
    auto edge = params.find("edge");
    if (edge != params.end() && edge->second.size() == 2) {
      e0 = edge->second[0];
      e1 = edge->second[1];
    }
    double span = duration(), T = std::fmod(t, span);
    double angle = number("step", 0) * T / span + start;
    // Dividing by the starting sine makes the width 1 at time 0. A layer that starts at 30 degrees
    // is twice as wide when it reaches 90.
    v[vGX] = std::sin(radians(angle)) / std::sin(radians(start));
    // The distance of the angle from a full turn, folded into 0 to 180: 350 gives 10. With the
    // default edges a layer is whole up to 70, half faded at 80 and gone at 90.
    double d = std::fabs(std::fmod(540 + angle, 360) - 180);
    v[vA] = 1 - clamp01((d - e0) / (e1 - e0));
    p.hasAlpha = true;
  } else if (k == "leaf") {
    double u = (t - number("stagger", 200) * i) / number("ms", 560);
    // A group shows only during its own slot, so neighbouring leaves follow one another as the
    // stagger sets them apart.
    if (u <= 0 || u >= 1) {
      v[vA] = 0;
    } else {
      // The width runs from 1 through 0 to -1, so the leaf ends mirrored about its origin.
      v[axis == "y" ? vGY : vGX] = std::cos(pi * inOut(u));
      v[vA] = 1;
    }
    p.hasAlpha = true;
  } else if (k == "flip") {
    double turns = number("turns", 1);
    // With whole turns the cosine starts and ends at 1, which meets the still drawing at both
    // ends.
    v[vSX] = std::cos(2 * pi * turns * inOut(t / duration()));
  } else if (k == "orbit") {
    double turns = number("turns", 1), R = number("R", 0.9);
    double a = 2 * pi * turns * inOut(t / duration());
    v[vX] = R * std::sin(a);
    // Subtracting 1 from the cosine starts the path at no offset. The layer circles a point above
    // its place, rising at most 1.8 * R.
    v[vY] = 0.9 * R * (std::cos(a) - 1);
  } else if (k == "shake") {
    double u = t / number("ms", 520);
    // The first sine is 0 at both ends, so the seven swings grow out of rest and die away into it.
    v[vX] = std::sin(pi * clamp01(u)) * number("x", 0.7) * std::sin(14 * pi * u);
  } else if (k == "bounce") {
    double offset = by ? number("stagger", 90) * i : 0, amp = number("amp", 1.6);
    double u = (t - offset) / 1000, q = u - 0.07;
    double j = impulse(q, 1.9, 0.45), kk = impulse(q, 3.8, 0.5);
    // For the first 70 ms the shape crouches, down to 0.93 in height and 1.04 in width; the jump
    // starts after that.
    double w = u > 0 && u < 0.07 ? std::sin(pi * u / 0.07) : 0;
    // Negative y is up. On the upward bounce the fall below the resting place is capped at 0.35 of
    // amp, or 0.56 with the default 1.6.
    v[vY] = dir == "down" ? amp * j : amp * std::min(-j, 0.35);
    v[vSY] = 1 - 0.07 * w + 0.03 * std::max(kk, -0.6);
    v[vSX] = 1 + 0.04 * w;
  } else if (k == "rotate") {
    double deg = number("deg", 360), dip = number("dip", 0), span = duration();
    bool slow = std::fabs(deg) >= 180;
    // The spring runs from 1 to 0, so the angle goes from 0 to deg and swings slightly past it.
    // Half a turn or more gets a slower spring, at the same limit where duration gives more time.
    v[vR] = (1 - settle(t / 1000, slow ? 1.25 : 1.9, slow ? 0.62 : 0.5)) * deg;
    // The dip is reached in 50 ms and undone over the last 260, so the scale is 1 again at the
    // end.
    v[vS] = 1 - dip * clamp01(t / 50) * clamp01((span - t) / 260);
  } else if (k == "wiggle") {
    double u = (t - number("delay", 0)) / 1000;
    // The ramp of 50 ms softens the start, and after one second the decay leaves under 3 percent
    // of the swing.
    if (u > 0) v[vR] = number("deg", 10) * clamp01(u / 0.05) * std::exp(-3.6 * u) * std::sin(2 * pi * number("hz", 3) * u);
  } else if (k == "variable") {
    v[vA] = variable(i, t);
    p.hasAlpha = true;
  }
  return p;
}

Result<effect> compileEffect(const nlohmann::json& json, bool fill) {
  if (!json.is_object()) return Errorf("effect: not an object");
  nlohmann::json members = json;
  if (fill) {
    auto f = json.find("fill");
    if (f != json.end() && !f->is_null() && !f->empty()) {
      if (!f->is_object()) return Errorf("effect field fill: not an object");
      // Overrides replace whole members of the copy. A null here removes a numeric parameter, so
      // its default applies to the filled icon.
      for (auto it = f->begin(); it != f->end(); ++it) members[it.key()] = it.value();
    }
  }
  effect e;
  for (auto it = members.begin(); it != members.end(); ++it) {
    const std::string& name = it.key();
    const nlohmann::json& value = it.value();
    auto wrong = [&](Error cause) { return Errorf("effect field %s: %w", name, cause); };
    if (name == "t" || name == "dir" || name == "mode" || name == "axis") {
      if (!value.is_string()) return wrong(Errorf("not a string"));
      std::string s = value.get<std::string>();
      (name == "t" ? e.kind : name == "dir" ? e.dir : name == "mode" ? e.mode : e.axis) = std::move(s);
    } else if (name == "by" || name == "ghost" || name == "oBadge") {
      if (!value.is_boolean()) return wrong(Errorf("not a boolean"));
      (name == "by" ? e.by : name == "ghost" ? e.ghost : e.badge) = value.get<bool>();
    } else if (name == "o") {
      Result<std::vector<double>> o = numbers(value);
      if (!o) return wrong(o.error());
      if (!value.is_array() || o->size() != 2) return wrong(Errorf("not two numbers"));
      e.origin = point{(*o)[0], (*o)[1]};
    } else if (name == "on" || name == "fill") {
      continue;
    } else if (!value.is_null()) {
      Result<std::vector<double>> list = numbers(value);
      if (!list) return wrong(list.error());
      // Names are not checked: an unknown one is stored and has no effect unless a formula asks
      // for it.
      e.params[name] = std::move(*list);
    }
  }
  auto on = members.find("on");
  Result<std::vector<std::vector<std::string>>> groups = groupsOf(on == members.end() ? nlohmann::json() : *on);
  if (!groups) return groups.error();
  e.groups = std::move(*groups);
  // Without by the layers of most kinds move as one, so the groups are joined and share index 0. A
  // list of a and b becomes one group holding both.
  if (!keepsGroups(e.kind) && !e.by && e.groups.size() > 1) {
    std::vector<std::string> joined;
    for (const auto& g : e.groups) joined.insert(joined.end(), g.begin(), g.end());
    e.groups = {std::move(joined)};
  }
  // The check comes last because it needs the kind, the parameters and the final groups together.
  if (Error err = checkEffect(e)) return err;
  return e;
}

}  // namespace vozo::app::icon
