// Animated icons: each icon of the set has a motion, its drawing redrawn as
// named layers plus the effects that move them. A frame folds the effects
// into one pose per layer, writes the drawing with those poses as SVG text
// and reads it back with our reader. Outside the motion the icon's own still
// drawing stands, so an icon at rest costs nothing.
//
// The table of motions is built once, on the first MotionOf, from any
// thread; motions never change afterwards and Frame may run on any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/icon/motion_effect.h"
#include "app/icon/path_geometry.h"
#include "app/icon/svg.h"
#include "music/result.h"

namespace vozo::app::icon {

// One element of a layered drawing.
struct artNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order, d included
  std::vector<artNode> children;
  std::string key;   // the layer name (data-l); empty for no layer
  std::string head;  // "<name" and the attributes every frame writes
  std::string d;     // the path data, escaped for writing
  bool hidden = false;
  std::vector<pathSegment> path;
  double length = 0;  // measured only for layers drawn on

  const std::string* attribute(std::string_view name) const;
};

using layerPoses = std::unordered_map<std::string, pose>;

class Motion {
 public:
  SvgRef still;
  artNode root;
  std::vector<effect> effects;
  bool fill = true;
  std::set<std::string, std::less<>> ghosts;
  double span = 0;  // ms

  std::chrono::nanoseconds Duration() const;
  // The still drawing outside [0, span), else the frame at t.
  SvgRef Frame(std::chrono::nanoseconds t) const;
  layerPoses poses(double t) const;
  std::string svgAt(double t) const;

 private:
  void write(std::string& text, const artNode& node, const layerPoses& P, bool drawing, double draw,
             const pose& bend) const;
};

// The motion of an icon of the set; none for any other drawing.
const Motion* MotionOf(const SvgRef& svg);
const Motion* MotionOf(const Svg* svg);

// Loads one icon's entry: fx is one effect object, a list of them, or null.
Result<Motion> loadMotion(std::string_view name, const nlohmann::json& fx, std::string_view svg);

// The middle of the box around the first node's paths, (12, 12) with none.
point badgeCenter(const std::vector<const artNode*>& nodes);

void writeTransform(std::string& text, const pose& p);
void writeNumberAttr(std::string& text, std::string_view name, double v);

}  // namespace vozo::app::icon
