// Our own SVG reader and painter for the icon set. Qt's SVG module ignores
// masks and clip paths, which the icons cut their counters with, so icons are
// read here into an immutable tree and drawn with QPainter.
//
// The reader takes: svg, g, defs, mask, clipPath, rect and path; fill and
// stroke (none, currentColor, #rgb, #rrggbb, #rrggbbaa, black, white),
// stroke-width, stroke-linecap, stroke-linejoin, fill-rule, clip-rule,
// opacity, fill-opacity, stroke-opacity, stroke-dasharray, transform, mask
// and clip-path references by url(#id). data-* attributes, pathLength, id
// and the namespace declarations are kept and otherwise ignored. Any other
// element or attribute fails the read, so an icon never draws wrongly in
// silence. Attributes are kept in the order they were written.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

#include "app/icon/path_geometry.h"
#include "music/result.h"

class QPainter;

namespace vozo::app::icon {

// A path built for painting from read segments; every command is drawn,
// arcs as cubic curves.
QPainterPath toPainterPath(const std::vector<pathSegment>& segments);

class Svg {
 public:
  struct paint {
    enum class kind { none, current, colour } k = kind::none;
    QColor colour;
  };
  // Presentation values after inheritance.
  struct style {
    paint fill{paint::kind::colour, Qt::black};
    paint stroke;
    double strokeWidth = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    Qt::FillRule fillRule = Qt::WindingFill;
    Qt::FillRule clipRule = Qt::WindingFill;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    std::vector<double> dashes;
  };
  struct node {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<node> children;
    style computed;
    QPainterPath shape;  // of a path or rect, in its own user space
    QTransform transform;
    double opacity = 1;
    QString maskRef;
    QString clipRef;
    QString id;
  };

  // Reads one SVG document; the error names what was not understood.
  static Result<std::shared_ptr<const Svg>> parse(const QByteArray& text);

  const QByteArray& source() const { return source_; }
  const node& root() const { return root_; }
  QRectF viewBox() const { return viewBox_; }

  // Paints the icon into target with currentColor as given, at the pixel
  // density of the painter's device.
  void render(QPainter& painter, const QRectF& target, const QColor& current) const;
  // The icon as an image of size pixels.
  QImage toImage(QSize size, const QColor& current) const;

 private:
  const node* find(const QString& id) const;
  void draw(QPainter& p, const node& n, const QTransform& t, const QColor& current, QSize size) const;
  void drawContent(QPainter& p, const node& n, const QTransform& t, const QColor& current, QSize size) const;

  QByteArray source_;
  node root_;
  QRectF viewBox_{0, 0, 24, 24};
};

using SvgRef = std::shared_ptr<const Svg>;

}  // namespace vozo::app::icon
