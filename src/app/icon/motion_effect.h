// Icon motion effects: one effect object of the motion file compiled into a
// record that gives, for each of its layer groups and any time in ms, the
// pose of those layers. Poses of several effects fold into one per layer.
// Everything here is arithmetic on immutable records, safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "music/result.h"

namespace vozo::app::icon {

// The nine values of a pose, in order, and their parameter names.
enum poseValue { vX, vY, vR, vS, vSX, vSY, vGX, vGY, vA };
inline constexpr std::array<const char*, 9> poseNames = {"x", "y", "r", "s", "sx", "sy", "gx", "gy", "a"};

struct optionalValue {
  double value = 0;
  bool set = false;
};

using point = std::pair<double, double>;

// One layer's state at one time. Default-made, it is the rest pose.
struct pose {
  // x, y (move), r (degrees clockwise), s (scale), sx, sy, gx, gy (geometry
  // scales: they move the path's points, so strokes keep their width), a.
  std::array<double, 9> values{0, 0, 0, 1, 1, 1, 1, 1, 1};
  bool hasAlpha = false;
  optionalValue draw;   // the drawn fraction of the strokes
  optionalValue clipX;  // right edge of the wipe clip
  optionalValue clipY;  // bottom edge of the wipe clip
  std::optional<point> origin;

  double operator[](poseValue v) const { return values[v]; }
  // Folds other into this: moves add, scales and opacity multiply, the clip
  // and draw values take the smaller, other's origin wins.
  void merge(const pose& other);
};

// The rest value of a pose value by its name ("s" → 1).
double restValue(std::string_view name);

double easeOut(double u);
double inOut(double u);
// A damped sine whose first peak is exactly 1; t in seconds.
double impulse(double t, double f, double z);
// A spring let go at 1 that swings through 0 and settles there.
double settle(double t, double f, double z);
// The value of key-framed keys at t (ms) over a key span.
double keyPose(const std::vector<double>& keys, std::string_view name, bool ghost, double t, double span);

struct effect {
  std::string kind, dir, mode, axis;
  bool by = false, ghost = false, badge = false;
  std::optional<point> origin;
  std::map<std::string, std::vector<double>, std::less<>> params;
  std::vector<std::vector<std::string>> groups;

  // The parameter's first value, or def when it is absent or empty.
  double number(std::string_view name, double def) const;
  // The key span of a "keys" effect.
  double keyTime() const;
  // The period of a "variable" effect.
  double variablePeriod() const;
  // The length in ms; 0 for an unknown kind.
  double duration() const;
  // The pose of group i at t ms.
  pose at(int i, double t) const;
  // The opacity of group i of a "variable" effect at t.
  double variable(int i, double t) const;
  // The line position of a "scan" effect at t.
  double scan(double t) const;
};

// Compiles one effect object; fill is true for a solid icon, whose "fill"
// member replaces the same-named members.
Result<effect> compileEffect(const nlohmann::json& json, bool fill);

}  // namespace vozo::app::icon
