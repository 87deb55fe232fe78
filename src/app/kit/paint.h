// Painting pieces the player views share: soft shadows of points, the
// smoke of the play head and the frosted capsule.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vozo::app {

// The shadow of a zero-size box at c: a disc of radius `spread` fading out
// with a Gaussian of sigma blur / 2.
void pointShadow(QPainter& p, QPointF c, double blur, double spread, const QColor& colour);

// Puffs of smoke leaving (x, y); t is the wall clock in seconds.
void drawSmoke(QPainter& p, double t, double x, double y, double level, double amount, const QColor& colour);

// A rounded rectangle in fill, a vertical white sheen from `top` to
// `bottom` alpha, and a one-pixel rim.
void paintFrostedCapsule(QPainter& p, const QRectF& r, double radius, double top, double bottom, const QColor& fill,
                         const QColor& rim);

// a mixed toward b by t in Oklab, alpha mixed linearly.
QColor mixOklab(const QColor& a, const QColor& b, double t);

}  // namespace vozo::app
