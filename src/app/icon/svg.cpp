/*
 * Reads an SVG document into a tree of nodes and paints that tree into an image. Parsing is
 * strict: an element, attribute or text it does not know fails the whole document. A node starts
 * from a copy of its parent's computed style and overwrites it with its own attributes, so
 * painting needs no look back at ancestors for style. Painting alternates between draw, which
 * handles transform, clip, mask and opacity, and drawContent, which recurses into children or
 * paints one shape. Masks and clips stay as ids in the tree and are looked up while painting.
 */
#include "app/icon/svg.h"

#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <numbers>

#include "app/icon/hex_color.h"
#include "music/format.h"

namespace vozo::app::icon {
namespace {

const QStringList knownElements = {"svg", "g", "defs", "mask", "clipPath", "rect", "path"};

// Attributes each element may carry besides the presentation ones.
bool ownAttribute(const QString& element, const QString& name) {
  // These names pass on any known element, since they have no effect on how it is painted by
  // themselves.
  if (name == "id" || name.startsWith("data-") || name == "xmlns" || name.startsWith("xmlns:")) return true;
  if (element == "svg") return name == "viewBox" || name == "width" || name == "height" || name == "version";
  if (element == "rect") {
    return name == "x" || name == "y" || name == "width" || name == "height" || name == "rx" || name == "ry";
  }
  if (element == "path") return name == "d" || name == "pathLength";
  // Clip paths are drawn in the user space of what they clip, the only units taken.
  if (element == "clipPath") return name == "clipPathUnits";
  if (element == "mask") {
    return name == "x" || name == "y" || name == "width" || name == "height" || name == "maskUnits";
  }
  return false;
}

Result<double> number(const QString& text) {
  bool ok = false;
  double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return Errorf("invalid number %q", text.toStdString());
  return v;
}

Result<Svg::paint> paintOf(const QString& text) {
  QString t = text.trimmed();
  if (t == "none") return Svg::paint{};
  if (t == "currentColor") return Svg::paint{Svg::paint::kind::current, {}};
  if (t == "black") return Svg::paint{Svg::paint::kind::colour, QColor(0, 0, 0)};
  if (t == "white") return Svg::paint{Svg::paint::kind::colour, QColor(255, 255, 255)};
  // The short form doubles each digit, so "#1af" becomes "#11aaff" before the common parser sees
  // it.
  if (t.size() == 4 && t.startsWith('#')) t = QString("#%1%1%2%2%3%3").arg(t[1]).arg(t[2]).arg(t[3]);
  Result<QColor> c = parseHexColor(t.toStdString());
  if (!c) return Errorf("invalid paint %q", text.toStdString());
  return Svg::paint{Svg::paint::kind::colour, *c};
}

Result<QTransform> transformOf(const QString& text) {
  QTransform total;
  QString rest = text.trimmed();
  while (!rest.isEmpty()) {
    int open = rest.indexOf('('), close = rest.indexOf(')');
    if (open < 0 || close < open) return Errorf("invalid transform %q", text.toStdString());
    QString fn = rest.left(open).trimmed();
    std::vector<double> a;
    for (const QString& part : rest.mid(open + 1, close - open - 1).split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts)) {
      Result<double> v = number(part);
      if (!v) return Errorf("invalid transform %q", text.toStdString());
      a.push_back(*v);
    }
    QTransform t;
    if (fn == "translate" && (a.size() == 1 || a.size() == 2)) {
      // A missing second number means 0 for a move, but for scale below it means the same factor
      // on both axes.
      t.translate(a[0], a.size() == 2 ? a[1] : 0);
    } else if (fn == "scale" && (a.size() == 1 || a.size() == 2)) {
      t.scale(a[0], a.size() == 2 ? a[1] : a[0]);
    } else if (fn == "rotate" && (a.size() == 1 || a.size() == 3)) {
      double cx = a.size() == 3 ? a[1] : 0, cy = a.size() == 3 ? a[2] : 0;
      // Each Qt call acts before the ones already in t, so a point is first moved by minus the
      // centre, then turned, then moved back.
      t.translate(cx, cy);
      t.rotate(a[0]);
      t.translate(-cx, -cy);
    } else if (fn == "matrix" && a.size() == 6) {
      // Qt's six-number constructor takes the values in the same order as SVG's matrix(a b c d e
      // f).
      t = QTransform(a[0], a[1], a[2], a[3], a[4], a[5]);
    } else {
      return Errorf("invalid transform %q", text.toStdString());
    }
    // Later entries of the list act first.
    total = t * total;
    rest = rest.mid(close + 1).trimmed();
    // One comma may stand between two entries of the list.
    if (rest.startsWith(',')) rest = rest.mid(1).trimmed();
  }
  return total;
}

Result<QString> urlRef(const QString& text) {
  QString t = text.trimmed();
  if (!t.startsWith("url(#") || !t.endsWith(")")) return Errorf("invalid reference %q", text.toStdString());
  // The prefix has 5 characters and the closing bracket 1: "url(#ab)" has 8, so 2 are taken from
  // position 5. The id is not looked up here, because its element may come later in the document.
  return t.mid(5, t.size() - 6);
}

// Applies one presentation attribute; false when the name is not one.
Result<bool> presentation(Svg::node& n, const QString& name, const QString& value) {
  // Values put into computed are inherited by the children, which copy it. Opacity, transform,
  // mask and clip stay on the node and act once on its whole subtree, so inheriting them too would
  // apply them twice.
  Svg::style& s = n.computed;
  if (name == "fill" || name == "stroke") {
    Result<Svg::paint> p = paintOf(value);
    if (!p) return p.error();
    (name == "fill" ? s.fill : s.stroke) = *p;
  } else if (name == "stroke-width") {
    Result<double> v = number(value);
    if (!v) return v.error();
    s.strokeWidth = *v;
  } else if (name == "stroke-linecap") {
    if (value == "round") s.cap = Qt::RoundCap;
    else if (value == "square") s.cap = Qt::SquareCap;
    else if (value == "butt") s.cap = Qt::FlatCap;
    else return Errorf("invalid stroke-linecap %q", value.toStdString());
  } else if (name == "stroke-linejoin") {
    if (value == "round") s.join = Qt::RoundJoin;
    else if (value == "bevel") s.join = Qt::BevelJoin;
    else if (value == "miter") s.join = Qt::SvgMiterJoin;
    else return Errorf("invalid stroke-linejoin %q", value.toStdString());
  } else if (name == "fill-rule" || name == "clip-rule") {
    Qt::FillRule rule;
    if (value == "evenodd") rule = Qt::OddEvenFill;
    else if (value == "nonzero") rule = Qt::WindingFill;
    else return Errorf("invalid %s %q", name.toStdString(), value.toStdString());
    (name == "fill-rule" ? s.fillRule : s.clipRule) = rule;
  } else if (name == "opacity" || name == "fill-opacity" || name == "stroke-opacity") {
    Result<double> v = number(value);
    if (!v) return v.error();
    // Opacities outside 0 to 1 are clamped rather than refused, so "1.5" counts as 1.
    double o = std::clamp(*v, 0.0, 1.0);
    if (name == "opacity") n.opacity = o;
    else if (name == "fill-opacity") s.fillOpacity = o;
    else s.strokeOpacity = o;
  } else if (name == "stroke-dasharray") {
    // The list may already hold the parent's dashes; clearing it first lets "none" switch them
    // off.
    s.dashes.clear();
    if (value.trimmed() != "none") {
      for (const QString& part : value.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts)) {
        Result<double> v = number(part);
        if (!v || *v < 0) return Errorf("invalid stroke-dasharray %q", value.toStdString());
        s.dashes.push_back(*v);
      }
      // An odd list repeats to make the pairs the pen needs.
      if (s.dashes.size() % 2 == 1) s.dashes.insert(s.dashes.end(), s.dashes.begin(), s.dashes.end());
    }
  } else if (name == "transform") {
    Result<QTransform> t = transformOf(value);
    if (!t) return t.error();
    n.transform = *t;
  } else if (name == "mask" || name == "clip-path") {
    Result<QString> id = urlRef(value);
    if (!id) return id.error();
    (name == "mask" ? n.maskRef : n.clipRef) = *id;
  } else {
    return false;
  }
  return true;
}

Result<QPainterPath> rectShape(const Svg::node& n) {
  // The -1 marks a corner radius that was not given, which differs from a given 0.
  double v[6] = {0, 0, 0, 0, -1, -1};
  const char* names[6] = {"x", "y", "width", "height", "rx", "ry"};
  for (const auto& [name, value] : n.attributes) {
    for (int k = 0; k < 6; ++k) {
      if (name == names[k]) {
        Result<double> d = number(value);
        if (!d) return d.error();
        v[k] = *d;
      }
    }
  }
  // One given radius serves for both, so rx="2" alone rounds by 2 and 2. With neither given both
  // stay at -1 and the rectangle keeps square corners.
  if (v[4] < 0) v[4] = v[5];
  if (v[5] < 0) v[5] = v[4];
  QPainterPath p;
  QRectF r(v[0], v[1], v[2], v[3]);
  // A radius reaches at most half its side: 10 on a width of 8 becomes 4.
  if (v[4] > 0) p.addRoundedRect(r, std::min(v[4], v[2] / 2), std::min(v[5], v[3] / 2));
  else p.addRect(r);
  return p;
}

Result<Svg::node> readElement(QXmlStreamReader& xml, const Svg::style& inherited) {
  Svg::node n;
  n.name = xml.name().toString();
  if (!knownElements.contains(n.name)) return Errorf("unsupported element %q", n.name.toStdString());
  // The inherited style has to be in place before the attributes are read, since they overwrite
  // single fields of it.
  n.computed = inherited;
  for (const QXmlStreamAttribute& a : xml.attributes()) {
    QString name = a.qualifiedName().toString(), value = a.value().toString();
    // The raw text is kept as well, because the path data, the rectangle's numbers and the viewBox
    // are read from it once the attribute loop is done.
    n.attributes.emplace_back(name, value);
    if (name == "id") n.id = value;
    if (name == "clipPathUnits" && value != "userSpaceOnUse") {
      return Errorf("unsupported clipPathUnits %q", value.toStdString());
    }
    if (ownAttribute(n.name, name)) continue;
    Result<bool> done = presentation(n, name, value);
    if (!done) return Errorf("attribute %s of %s: %w", name.toStdString(), n.name.toStdString(), done.error());
    if (!*done) return Errorf("unsupported attribute %s of %s", name.toStdString(), n.name.toStdString());
  }
  if (n.name == "path") {
    QString d;
    for (const auto& [name, value] : n.attributes) {
      if (name == "d") d = value;
    }
    // A path without d gives empty text, which reads as no segments and so an empty shape, not an
    // error.
    Result<std::vector<pathSegment>> segments = readPath(d.toStdString());
    if (!segments) return segments.error();
    n.shape = toPainterPath(*segments);
  } else if (n.name == "rect") {
    Result<QPainterPath> shape = rectShape(n);
    if (!shape) return shape.error();
    n.shape = *shape;
  }
  // The reader stands on this element's start tag. A recursive call consumes its child up to and
  // including the end tag, so an end tag seen here is this element's own. Broken XML yields an
  // invalid token and leaves through the error check.
  while (xml.readNext() != QXmlStreamReader::EndElement) {
    if (xml.hasError()) return Errorf("%s", xml.errorString().toStdString());
    if (xml.isStartElement()) {
      if (n.name == "path" || n.name == "rect") {
        return Errorf("element %s inside %s", xml.name().toString().toStdString(), n.name.toStdString());
      }
      // The child gets the finished style, with this element's own attributes already applied.
      Result<Svg::node> child = readElement(xml, n.computed);
      if (!child) return child.error();
      n.children.push_back(std::move(*child));
    } else if (xml.isCharacters() && !xml.isWhitespace()) {
      return Errorf("text inside %s", n.name.toStdString());
    }
  }
  return n;
}

// One arc of the SVG endpoint form appended as cubic curves.
void arcTo(QPainterPath& path, QPointF from, std::vector<double> a, QPointF to) {
  double rx = std::fabs(a[0]), ry = std::fabs(a[1]);
  if (rx == 0 || ry == 0) {
    path.lineTo(to);
    return;
  }
  // Equal ends draw nothing, and den below would be zero for them.
  if (from == to) return;
  double phi = a[2] * std::numbers::pi / 180, cp = std::cos(phi), sp = std::sin(phi);
  double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
  // Half the chord, turned into the ellipse's own axes, where the centre is found without the
  // rotation.
  double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  // This lambda is the square of the one in arcLength, so the radii grow by its root.
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // When the radii were just enlarged num is about 0 and may round to slightly below it; the max
  // keeps the root from becoming NaN.
  double coef = std::sqrt(std::max(num / den, 0.0));
  // Two centres fit the same ends and radii, one on each side of the chord; equal large and sweep
  // flags select the opposite one.
  if ((a[3] != 0) == (a[4] != 0)) coef = -coef;
  double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  double cx = cp * cx1 - sp * cy1 + (from.x() + to.x()) / 2;
  double cy = sp * cx1 + cp * cy1 + (from.y() + to.y()) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    // The cross and dot products give the signed angle from the first vector to the second,
    // between -pi and pi.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // The angle is brought to the direction the sweep flag asks for by a full turn: with sweep 0, a
  // quarter turn forward becomes three quarters backward.
  if (a[4] == 0 && dt > 0) dt -= 2 * std::numbers::pi;
  if (a[4] != 0 && dt < 0) dt += 2 * std::numbers::pi;
  // A piece spans at most a quarter turn, where one cubic follows the ellipse closely. The small
  // subtraction keeps a half circle that rounds to just above pi at 2 pieces instead of 3.
  int pieces = static_cast<int>(std::ceil(std::fabs(dt) / (std::numbers::pi / 2) - 1e-9));
  // A tiny arc can come out as 0 pieces, and the step below divides by the count.
  pieces = std::max(pieces, 1);
  // The handle length for an arc of this angle on the unit circle, about 0.5523 for a quarter
  // turn. A backward step makes it negative, which turns the handles round as needed.
  double step = dt / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
  // A point of the unit circle's frame mapped onto the ellipse.
  auto map = [&](double ux, double uy) {
    double ex = rx * ux, ey = ry * uy;
    return QPointF(cp * ex - sp * ey + cx, sp * ex + cp * ey + cy);
  };
  for (int i = 0; i < pieces; ++i) {
    double s = t1 + i * step, e = s + step;
    // Handles lie along the tangent (-sin, cos): forward from the piece's start and backward from
    // its end.
    QPointF c1 = map(std::cos(s) - k * std::sin(s), std::sin(s) + k * std::cos(s));
    QPointF c2 = map(std::cos(e) + k * std::sin(e), std::sin(e) - k * std::cos(e));
    // The last piece ends on the given point itself, not on a computed one, so rounding leaves no
    // gap before the next segment.
    path.cubicTo(c1, c2, i == pieces - 1 ? to : map(std::cos(e), std::sin(e)));
  }
}

}  // namespace

QPainterPath toPainterPath(const std::vector<pathSegment>& segments) {
  QPainterPath path;
  QPointF cur, start, lastControl;
  char lastUp = 0;
  for (const pathSegment& seg : segments) {
    const std::vector<double>& a = seg.args;
    bool rel = seg.command >= 'a' && seg.command <= 'z';
    char up = static_cast<char>(rel ? seg.command - 'a' + 'A' : seg.command);
    // Reads the pair at index k against the current point as it is at the call. A relative segment
    // must therefore fetch all its points before cur changes, as the curve cases do.
    auto at = [&](size_t k) { return rel ? cur + QPointF(a[k], a[k + 1]) : QPointF(a[k], a[k + 1]); };
    switch (up) {
      case 'M':
        if (seg.isExplicit) {
          cur = start = at(0);
          path.moveTo(cur);
        } else {
          cur = at(0);
          path.lineTo(cur);
        }
        break;
      case 'L': cur = at(0); path.lineTo(cur); break;
      case 'H': cur.setX(rel ? cur.x() + a[0] : a[0]); path.lineTo(cur); break;
      case 'V': cur.setY(rel ? cur.y() + a[0] : a[0]); path.lineTo(cur); break;
      // Closing returns the current point to the subpath's start, from which a following relative
      // command counts.
      case 'Z': path.closeSubpath(); cur = start; break;
      case 'C': {
        QPointF c1 = at(0), c2 = at(2), e = at(4);
        path.cubicTo(c1, c2, e);
        lastControl = c2;
        cur = e;
        break;
      }
      case 'S': {
        // The first handle mirrors the previous one about the current point: at (10, 10) with the
        // last handle at (8, 6) it is (12, 14). After anything but C or S it is the current point
        // itself, and the stale lastControl is ignored.
        QPointF c1 = (lastUp == 'C' || lastUp == 'S') ? 2 * cur - lastControl : cur;
        QPointF c2 = at(0), e = at(2);
        path.cubicTo(c1, c2, e);
        lastControl = c2;
        cur = e;
        break;
      }
      case 'Q': {
        QPointF c = at(0), e = at(2);
        path.quadTo(c, e);
        lastControl = c;
        cur = e;
        break;
      }
      case 'T': {
        // Same mirroring for quadratics, but only after Q or T. The mirrored point is stored too,
        // so a run of T segments keeps reflecting.
        QPointF c = (lastUp == 'Q' || lastUp == 'T') ? 2 * cur - lastControl : cur;
        QPointF e = at(0);
        path.quadTo(c, e);
        lastControl = c;
        cur = e;
        break;
      }
      case 'A': {
        QPointF e = at(5);
        arcTo(path, cur, a, e);
        cur = e;
        break;
      }
      default: break;
    }
    lastUp = up;
  }
  return path;
}

Result<std::shared_ptr<const Svg>> Svg::parse(const QByteArray& text) {
  QXmlStreamReader xml(text);
  // With namespace processing off, xmlns arrives as an ordinary attribute, which ownAttribute has
  // to let through.
  xml.setNamespaceProcessing(false);
  auto svg = std::make_shared<Svg>();
  svg->source_ = text;
  bool haveRoot = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (haveRoot || xml.name() != QLatin1String("svg")) return Errorf("the document is not one svg element");
      Result<node> root = readElement(xml, style{});
      if (!root) return root.error();
      svg->root_ = std::move(*root);
      haveRoot = true;
    }
  }
  // The loop also stops on an XML error, so reaching its end does not yet mean the text was well
  // formed.
  if (xml.hasError()) return Errorf("%s", xml.errorString().toStdString());
  if (!haveRoot) return Errorf("the document has no svg element");
  for (const auto& [name, value] : svg->root_.attributes) {
    if (name != "viewBox") continue;
    QStringList parts = value.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts);
    if (parts.size() != 4) return Errorf("invalid viewBox %q", value.toStdString());
    double v[4];
    for (int k = 0; k < 4; ++k) {
      Result<double> d = number(parts[k]);
      if (!d) return Errorf("invalid viewBox %q", value.toStdString());
      v[k] = *d;
    }
    // toImage divides by both sizes, so zero must not get through.
    if (v[2] <= 0 || v[3] <= 0) return Errorf("invalid viewBox %q", value.toStdString());
    svg->viewBox_ = QRectF(v[0], v[1], v[2], v[3]);
  }
  return std::shared_ptr<const Svg>(std::move(svg));
}

// Walks the tree with an explicit stack, a node before its descendants and later siblings before
// earlier ones, which decides between duplicate ids. The result points into this tree and lives no
// longer than it; an unknown id gives null.
const Svg::node* Svg::find(const QString& id) const {
  std::vector<const node*> stack{&root_};
  while (!stack.empty()) {
    const node* n = stack.back();
    stack.pop_back();
    if (n->id == id) return n;
    for (const node& c : n->children) stack.push_back(&c);
  }
  return nullptr;
}

QImage Svg::toImage(QSize size, const QColor& current) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QTransform t;
  // The translate acts first on a point: the viewBox corner goes to the origin, then each axis is
  // stretched to the pixel size by its own factor. A viewBox 24 wide in a 48 pixel image gives 2.
  t.scale(size.width() / viewBox_.width(), size.height() / viewBox_.height());
  t.translate(-viewBox_.x(), -viewBox_.y());
  draw(p, root_, t, current, size);
  p.end();
  return image;
}

void Svg::render(QPainter& painter, const QRectF& target, const QColor& current) const {
  // The image is made at the size it will cover in device pixels, so it is not enlarged when
  // drawn. A target 24 wide at ratio 2 under a painter scale of 1.5 needs 72 pixels.
  double dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // The length of the transformed x unit vector, which a rotation of the painter leaves unchanged.
  double scale = std::hypot(painter.worldTransform().m11(), painter.worldTransform().m12());
  // Very small targets still get one pixel, because an image of size 0 cannot be painted on.
  QSize pixels(std::max(1, qRound(target.width() * dpr * scale)), std::max(1, qRound(target.height() * dpr * scale)));
  QImage image = toImage(pixels, current);
  painter.drawImage(target, image);
}

void Svg::draw(QPainter& p, const node& n, const QTransform& parent, const QColor& current, QSize size) const {
  // These paint only through a reference. The mask code below draws a mask's children directly, so
  // this return does not stop them.
  if (n.name == "defs" || n.name == "mask" || n.name == "clipPath") return;
  // The node's own transform acts first, then those of its ancestors.
  QTransform t = n.transform * parent;
  // A reference to an id that is not in the tree is ignored: the node is then drawn without that
  // mask or clip.
  const node* mask = n.maskRef.isEmpty() ? nullptr : find(n.maskRef);
  p.save();
  if (!n.clipRef.isEmpty()) {
    if (const node* clip = find(n.clipRef)) {
      QPainterPath area;
      for (const node& c : clip->children) {
        // The clip shapes are mapped to pixels by hand. The painter's transform is still the
        // identity here, because drawContent sets it only for a single shape and the restore in
        // draw undoes that.
        QPainterPath s = (c.transform * t).map(c.shape);
        s.setFillRule(c.computed.clipRule);
        area = area.united(s);
      }
      // Intersecting keeps the clips set by enclosing groups in force.
      p.setClipPath(area, Qt::IntersectClip);
    }
  }
  // Full opacity without a mask can be painted straight onto the target. Otherwise the subtree
  // goes to its own layer first, so overlapping shapes fade as one picture and do not show through
  // each other.
  if (n.opacity >= 1 && mask == nullptr) {
    drawContent(p, n, t, current, size);
    p.restore();
    return;
  }
  // The layer is as large as the whole image, so t holds for it unchanged. The clip set on p takes
  // effect when the layer is drawn back.
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter lp(&layer);
  lp.setRenderHint(QPainter::Antialiasing);
  drawContent(lp, n, t, current, size);
  lp.end();
  if (mask != nullptr) {
    QImage cover(size, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    QPainter mp(&cover);
    mp.setRenderHint(QPainter::Antialiasing);
    // The mask is painted with the masked node's transform, so its coordinates lie in that node's
    // user space.
    for (const node& c : mask->children) draw(mp, c, t, current, size);
    mp.end();
    // Luminance masking: a white, opaque mask pixel keeps the layer, black or
    // clear removes it. Premultiplied channels already carry the alpha.
    for (int y = 0; y < size.height(); ++y) {
      auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
      const auto* m = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
      for (int x = 0; x < size.width(); ++x) {
        // The weights add up to 256, so opaque white gives 255 after the shift and keeps the pixel
        // whole.
        int k = (qRed(m[x]) * 54 + qGreen(m[x]) * 183 + qBlue(m[x]) * 19) >> 8;
        QRgb o = out[x];
        // Alpha shrinks by the same factor as the colours, as premultiplied pixels require: with k
        // = 128 a channel of 200 becomes 100.
        out[x] = qRgba(qRed(o) * k / 255, qGreen(o) * k / 255, qBlue(o) * k / 255, qAlpha(o) * k / 255);
      }
    }
  }
  // The layer is already in pixels, so no transform may act on it again.
  p.resetTransform();
  p.setOpacity(p.opacity() * n.opacity);
  p.drawImage(QPointF(0, 0), layer);
  p.restore();
}

void Svg::drawContent(QPainter& p, const node& n, const QTransform& t, const QColor& current, QSize size) const {
  if (n.name != "path" && n.name != "rect") {
    for (const node& c : n.children) draw(p, c, t, current, size);
    return;
  }
  const style& s = n.computed;
  auto colourOf = [&](const paint& pt, double opacity) {
    QColor c = pt.k == paint::kind::current ? current : pt.colour;
    // The colour's own alpha and the opacity multiply: 0.5 and 0.5 give 0.25.
    c.setAlphaF(c.alphaF() * opacity);
    return c;
  };
  p.setTransform(t);
  QPainterPath shape = n.shape;
  // The node is const, so the fill rule is set on a copy of its shape.
  shape.setFillRule(s.fillRule);
  // The fill goes first, so the inner half of the stroke lies on top of it.
  if (s.fill.k != paint::kind::none) p.fillPath(shape, colourOf(s.fill, s.fillOpacity));
  // Qt draws a pen of width 0 as a one-pixel line, while a zero stroke width in SVG paints
  // nothing. The test also protects the division by the width below.
  if (s.stroke.k != paint::kind::none && s.strokeWidth > 0) {
    QPen pen(colourOf(s.stroke, s.strokeOpacity), s.strokeWidth, Qt::SolidLine, s.cap, s.join);
    if (!s.dashes.empty()) {
      QList<qreal> pattern;
      // Qt counts dashes in pen widths, SVG in user units: a dash of 3 on a stroke of 1.5 becomes
      // 2. The floor keeps a zero entry slightly above zero.
      for (double d : s.dashes) pattern.push_back(std::max(d / s.strokeWidth, 1e-6));
      pen.setDashPattern(pattern);
    }
    p.strokePath(shape, pen);
  }
}

}  // namespace vozo::app::icon
