/*
 * Turns an icon's layered SVG and its effects into single frames. Loading parses the drawing into
 * a tree, indexes its named layers, compiles the effects and then prepares the fixed text of the
 * elements. A frame folds the effects into poses and walks the tree, copying the fixed text and
 * adding the attributes that the poses change. The order in loadMotion matters: prepare needs the
 * hidden flags set by index and the drawn layers named by the effects. A motion is found by the
 * address of its still icon, which works because the icon set shares one drawing per name.
 */
#include "app/icon/icon_motion.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/icon/fatal.h"
#include "app/icon/icon_set.h"
#include "music/format.h"

namespace vozo::app::icon {
namespace {

// Tabs and line breaks become character references because an XML reader turns raw ones inside an
// attribute into spaces.
void appendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      case '\t': out += "&#x9;"; break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      default: out += c;
    }
  }
}

// Expects the reader on a start element and leaves it on the matching end. Each child consumes its
// own end element, so the one that stops this loop belongs to n. Text and comments are passed
// over.
Result<artNode> readNode(QXmlStreamReader& xml) {
  artNode n;
  n.name = xml.name().toString().toStdString();
  for (const QXmlStreamAttribute& a : xml.attributes()) {
    n.attributes.emplace_back(a.qualifiedName().toString().toStdString(), a.value().toString().toStdString());
  }
  while (xml.readNext() != QXmlStreamReader::EndElement) {
    // After an error the reader never reaches an end element, so without this check the loop would
    // not finish.
    if (xml.hasError()) return Errorf("%s", xml.errorString().toStdString());
    if (!xml.isStartElement()) continue;
    Result<artNode> child = readNode(xml);
    if (!child) return child.error();
    n.children.push_back(std::move(*child));
  }
  return n;
}

Result<artNode> readDrawing(std::string_view text) {
  QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  // With namespaces off, xmlns remains an ordinary attribute and is copied into the root element
  // of the frames.
  xml.setNamespaceProcessing(false);
  std::optional<artNode> root;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (root) return Errorf("the drawing is not one element");
    Result<artNode> n = readNode(xml);
    if (!n) return n.error();
    root = std::move(*n);
  }
  // The loop also ends on malformed or truncated text, so the error has to be looked at before the
  // root is trusted to be complete.
  if (xml.hasError()) return Errorf("%s", xml.errorString().toStdString());
  if (!root || root->name != "svg") return Errorf("the drawing has no svg element");
  return std::move(*root);
}

using layerIndex = std::unordered_map<std::string, std::vector<const artNode*>>;

// Frames write these attributes on a layer themselves, so a layer that
// carried its own would repeat them.
Error index(artNode& n, layerIndex& layers, std::set<std::string, std::less<>>& ghosts) {
  for (const auto& [name, value] : n.attributes) {
    if (name == "data-l") n.key = value;
    if (name == "opacity" && value == "0") n.hidden = true;
  }
  if (!n.key.empty()) {
    for (const auto& [name, value] : n.attributes) {
      bool own = name == "transform" || name == "clip-path" || name == "stroke-dasharray" ||
                 name == "stroke-opacity" || (name == "opacity" && value != "0");
      if (own) return Errorf("layer %q carries its own %s", n.key, name);
    }
    // Several elements may share one layer name. The pointers reach into the tree and hold only
    // while it stays put; loadMotion is done with them before it returns the motion.
    layers[n.key].push_back(&n);
    // One hidden element makes the whole name a ghost: once the layer has a pose without alpha,
    // write gives opacity 0 to all its elements.
    if (n.hidden) ghosts.insert(n.key);
  }
  for (artNode& c : n.children) {
    if (Error err = index(c, layers, ghosts)) return err;
  }
  return {};
}

Error prepare(artNode& n, const std::set<std::string>& drawn, bool inherited) {
  // An element is drawn on when its own layer or one above it is, so a path inside a drawn group
  // gets its length measured too.
  bool drawing = inherited || (!n.key.empty() && drawn.contains(n.key));
  n.head = "<" + n.name;
  std::string d;
  bool isPath = n.attribute("d") != nullptr;
  for (const auto& [name, value] : n.attributes) {
    // The path data stays out of the head because a bent layer needs it rewritten in the frame.
    if (name == "d") {
      d = value;
      continue;
    }
    // The data names serve loading alone. pathLength would change the units of the dashes, which
    // are given in measured length, and the opacity of a hidden layer is decided anew by write.
    if (name == "data-l" || name == "data-s" || name == "data-vc" || name == "data-variant" ||
        name == "pathLength" || (name == "opacity" && n.hidden && !n.key.empty())) {
      continue;
    }
    if (drawing && isPath && (name == "stroke-dasharray" || name == "stroke-opacity")) {
      return Errorf("a drawn path carries its own %s", name);
    }
    n.head += ' ';
    n.head += name;
    n.head += "=\"";
    appendEscaped(n.head, value);
    n.head += '"';
  }
  if (!d.empty()) {
    Result<std::vector<pathSegment>> path = readPath(d);
    if (!path) return path.error();
    n.path = std::move(*path);
    appendEscaped(n.d, d);
    // Elsewhere length stays 0, which write takes as no stroke to draw on.
    if (drawing) {
      Result<double> length = pathLength(n.path);
      if (!length) return length.error();
      n.length = *length;
    }
  }
  for (artNode& c : n.children) {
    if (Error err = prepare(c, drawn, drawing)) return err;
  }
  return {};
}

void visitPaths(const artNode& n, double box[4], bool& found) {
  if (const std::string* d = n.attribute("d")) {
    Result<std::vector<pathSegment>> path = readPath(*d);
    if (path) {
      pathBounds(*path, box[0], box[1], box[2], box[3]);
      // The box starts inside out, so a path that adds no points leaves found unchanged. A path
      // that cannot be read is skipped.
      found = found || box[0] <= box[2];
    }
  }
  for (const artNode& c : n.children) visitPaths(c, box, found);
}

void writeAttr(std::string& text, std::string_view name, std::string_view value) {
  text += ' ';
  text += name;
  text += "=\"";
  text += value;
  text += '"';
}

// A bend within a millionth of 1 counts as none, so rounding noise does not cause the path to be
// rewritten.
bool isBent(const pose& p) {
  return std::fabs(p[vGX] - 1) > 0.000001 || std::fabs(p[vGY] - 1) > 0.000001;
}

// A pose without an origin turns, scales and bends about (12, 12).
point pivot(const pose& p) { return p.origin.value_or(point{12, 12}); }

using motionTable = std::unordered_map<const Svg*, Motion>;

const motionTable& motions() {
  static const motionTable built = [] {
    QFile file(":/vezuv/motion.json");
    if (!file.open(QIODevice::ReadOnly)) stop(Sprintf("open motion.json: %s", file.errorString().toStdString()));
    QByteArray bytes = file.readAll();
    nlohmann::json assets = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (assets.is_discarded() || !assets.is_object()) stop("motion.json: not a JSON object");
    motionTable t;
    for (auto it = assets.begin(); it != assets.end(); ++it) {
      const nlohmann::json& asset = it.value();
      auto svg = asset.find("svg");
      auto fx = asset.find("fx");
      if (!asset.is_object() || svg == asset.end() || !svg->is_string()) {
        stop(Sprintf("load Vezuv motion %s: no layered drawing", it.key()));
      }
      // An entry without fx is loaded with null: it has no effects and a span of 0, so Frame gives
      // the still drawing at any time.
      Result<Motion> m = loadMotion(it.key(), fx == asset.end() ? nlohmann::json() : *fx, svg->get<std::string>());
      if (!m) stop(Sprintf("load Vezuv motion %s: %w", it.key(), m.error()));
      // The address is read before the move takes the drawing out of m. The stored motion goes on
      // holding that drawing, so the key stays valid.
      const Svg* key = m->still.get();
      t.emplace(key, std::move(*m));
    }
    return t;
  }();
  return built;
}

}  // namespace

const std::string* artNode::attribute(std::string_view name) const {
  for (const auto& [n, v] : attributes) {
    if (n == name) return &v;
  }
  return nullptr;
}

point badgeCenter(const std::vector<const artNode*>& nodes) {
  if (nodes.empty()) return {12, 12};
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Inside out, so the first point sets all four sides. A box from (16, 2) to (22, 8) gives the
  // middle (19, 5).
  double box[4] = {inf, inf, -inf, -inf};
  bool found = false;
  visitPaths(*nodes.front(), box, found);
  if (!found) return {12, 12};
  return {roundSVG((box[0] + box[2]) / 2), roundSVG((box[1] + box[3]) / 2)};
}

Result<Motion> loadMotion(std::string_view name, const nlohmann::json& fx, std::string_view svg) {
  Motion m;
  // An unknown name does not come back as an error: Must stops the program.
  m.still = Must(name);
  // Names under outline/ are stroked and the rest count as filled, which selects the effects' fill
  // overrides and how a draw effect is shown.
  m.fill = !name.starts_with("outline/");
  Result<artNode> root = readDrawing(svg);
  if (!root) return root.error();
  m.root = std::move(*root);
  layerIndex layers;
  if (Error err = index(m.root, layers, m.ghosts)) return err;
  std::vector<nlohmann::json> objects;
  if (fx.is_array()) objects.assign(fx.begin(), fx.end());
  else if (!fx.is_null()) objects.push_back(fx);
  std::set<std::string> drawn;
  for (const nlohmann::json& object : objects) {
    Result<effect> e = compileEffect(object, m.fill);
    if (!e) return e.error();
    double d = e->duration();
    // duration is 0 for a kind it does not know. Written as a negation, the test also refuses NaN.
    if (!(d > 0)) return Errorf("unknown or empty effect %q", e->kind);
    // A badge effect pivots on the first layer of its first group. This replaces an origin given
    // in the data.
    if (e->badge && !e->groups.empty() && !e->groups.front().empty()) {
      auto it = layers.find(e->groups.front().front());
      e->origin = badgeCenter(it == layers.end() ? std::vector<const artNode*>{} : it->second);
    }
    m.span = std::max(m.span, d);
    // Filled icons are left out because poses turns their drawing into a fade, which needs no path
    // lengths.
    if (e->kind == "draw" && !m.fill) {
      for (const auto& group : e->groups) drawn.insert(group.begin(), group.end());
    }
    m.effects.push_back(std::move(*e));
  }
  if (Error err = prepare(m.root, drawn, false)) return err;
  return m;
}

std::chrono::nanoseconds Motion::Duration() const {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(span * 1e6));
}

// Parses a new drawing on each call inside the motion, so two calls with the same time give equal
// pictures but different objects.
SvgRef Motion::Frame(std::chrono::nanoseconds t) const {
  double ms = std::chrono::duration<double, std::milli>(t).count();
  if (ms < 0 || ms >= span) return still;
  Result<SvgRef> frame = Svg::parse(QByteArray::fromStdString(svgAt(ms)));
  // The text is ours and always well formed; should the reader refuse it,
  // the still drawing is the sound picture to show.
  return frame ? *frame : still;
}

layerPoses Motion::poses(double t) const {
  layerPoses P;
  for (const effect& e : effects) {
    for (size_t i = 0; i < e.groups.size(); ++i) {
      pose p = e.at(static_cast<int>(i), t);
      // A draw value of 0.5 becomes opacity 0.5 and scale 0.85. Clearing draw afterwards keeps
      // write from adding dashes as well.
      if (fill && p.draw.set) {
        // Filled shapes have no stroke to draw on: they fade and grow in.
        double d = p.draw.value;
        p.values[vA] = d;
        p.hasAlpha = true;
        p.values[vS] = 0.7 + 0.3 * d;
        p.draw = {};
      }
      // A layer named by several groups or effects collects all their poses, in the order the
      // effects are listed.
      for (const std::string& layer : e.groups[i]) P[layer].merge(p);
    }
  }
  return P;
}

std::string Motion::svgAt(double t) const {
  layerPoses P = poses(t);
  std::string text;
  text.reserve(root.head.size() + 1024);
  // The root element takes no pose of its own; poses begin with its children.
  text += root.head;
  text += '>';
  for (const auto& [layer, p] : P) {
    if (!p.clipX.set && !p.clipY.set) continue;
    // The rectangle starts at -6, so a clip at 12 needs a width of 18. A side without a clip gets
    // 36 and reaches 30. The floor of 0 keeps the width from going negative.
    auto side = [](const optionalValue& c) { return c.set ? std::max(c.value + 6, 0.0) : 36.0; };
    text += R"(<defs><clipPath id="vezuv-wipe" clipPathUnits="userSpaceOnUse"><rect x="-6" y="-6")";
    writeNumberAttr(text, "width", side(p.clipX));
    writeNumberAttr(text, "height", side(p.clipY));
    text += "/></clipPath></defs>";
    // Clipped layers refer to one shared id, so the frame gets a single rectangle.
    break;
  }
  pose rest;
  for (const artNode& c : root.children) write(text, c, P, false, 0, rest);
  text += "</svg>";
  return text;
}

// The drawing state and the bend pass down to the children as arguments, since they are applied at
// the paths. Transform, opacity and clip are written on the layer itself and reach the children
// through SVG nesting.
void Motion::write(std::string& text, const artNode& node, const layerPoses& P, bool drawing, double draw,
                   const pose& bendPose) const {
  text += node.head;
  const pose* current = &bendPose;
  auto it = node.key.empty() ? P.end() : P.find(node.key);
  if (it != P.end()) {
    const pose& p = it->second;
    writeTransform(text, p);
    // Multiplied alphas and springs may leave the range 0 to 1.
    if (p.hasAlpha) writeNumberAttr(text, "opacity", std::clamp(p[vA], 0.0, 1.0));
    else if (ghosts.contains(node.key)) writeAttr(text, "opacity", "0");
    if (p.clipX.set || p.clipY.set) writeAttr(text, "clip-path", "url(#vezuv-wipe)");
    // A bent layer replaces the bend from above, it does not multiply with it. An unbent one lets
    // the outer bend through.
    if (isBent(p)) current = &p;
    if (p.draw.set) {
      draw = p.draw.value;
      drawing = true;
    }
  } else if (node.hidden && !node.key.empty()) {
    writeAttr(text, "opacity", "0");
  }
  if (!node.d.empty()) {
    if (isBent(*current)) {
      point o = pivot(*current);
      text += " d=\"";
      writeBend(text, node.path, bend{(*current)[vGX], (*current)[vGY], o.first, o.second});
      text += '"';
    } else {
      writeAttr(text, "d", node.d);
    }
    if (drawing && node.length > 0) {
      // A dash this short would still show as a dot where line caps are round, so the stroke is
      // hidden.
      if (draw < 0.01) {
        writeAttr(text, "stroke-opacity", "0");
      } else {
        // Progress is rounded to thousandths. At 0.5 a path of length 40 gets the dash 20 and the
        // gap 80; a gap of twice the length keeps a second dash off the path. At 1000 no dashes
        // are written and the stroke is whole.
        double q = std::round(std::clamp(draw, 0.0, 1.0) * 1000);
        if (q < 1000) {
          text += " stroke-dasharray=\"";
          appendSVGNumber(text, q / 1000 * node.length);
          text += ' ';
          appendSVGNumber(text, 2 * node.length);
          text += '"';
        }
      }
    }
  }
  if (node.children.empty()) {
    text += "/>";
    return;
  }
  text += '>';
  for (const artNode& c : node.children) write(text, c, P, drawing, draw, *current);
  text += "</";
  text += node.name;
  text += '>';
}

// SVG applies the list from right to left: the pivot goes to zero, then scale, rotation, and the
// way back plus the offset. At scale 0.5 about (12, 12) the point (18, 12) becomes (6, 0), (3, 0)
// and then (15, 12). A pose at rest writes nothing.
void writeTransform(std::string& text, const pose& p) {
  double sx = p[vS] * p[vSX], sy = p[vS] * p[vSY];
  if (p[vX] == 0 && p[vY] == 0 && p[vR] == 0 && sx == 1 && sy == 1) return;
  point o = pivot(p);
  text += " transform=\"translate(";
  appendSVGNumber(text, o.first + p[vX]);
  text += ' ';
  appendSVGNumber(text, o.second + p[vY]);
  text += ") rotate(";
  appendSVGNumber(text, p[vR]);
  text += ") scale(";
  appendSVGNumber(text, sx);
  text += ' ';
  appendSVGNumber(text, sy);
  text += ") translate(";
  appendSVGNumber(text, -o.first);
  text += ' ';
  appendSVGNumber(text, -o.second);
  text += ")\"";
}

void writeNumberAttr(std::string& text, std::string_view name, double v) {
  text += ' ';
  text += name;
  text += "=\"";
  appendSVGNumber(text, v);
  text += '"';
}

const Motion* MotionOf(const Svg* svg) {
  if (svg == nullptr) return nullptr;
  // The first call with a drawing loads the motions of the whole set, and a fault in one entry
  // stops the program there.
  const motionTable& t = motions();
  // The match is by address: a second parse of the same file has no motion.
  auto it = t.find(svg);
  return it == t.end() ? nullptr : &it->second;
}

const Motion* MotionOf(const SvgRef& svg) { return MotionOf(svg.get()); }

}  // namespace vozo::app::icon
