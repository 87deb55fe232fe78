// The daily card's painted art: its backdrop, the record and the record
// stack's layout, and the day cover; with the painter's helpers they need
// (CSS-angled and Oklab gradients, blurred rounded shadows). UI thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

#include <optional>
#include <utility>
#include <vector>

namespace vozo::app {

// The square a 48 × 48 backdrop bitmap is drawn into to cover `box`.
QRectF coverRect(const QRectF& box);

// A linear gradient over box at a CSS angle (0° up, 90° right), spanning
// the box's extent along its direction and centred on it.
QLinearGradient cssGradient(const QRectF& box, double degrees);

// The stops of a gradient interpolated in Oklab, as enough sRGB stops
// for the toolkit's own (sRGB) interpolation to look the same.
QGradientStops oklabStops(const std::vector<std::pair<double, QColor>>& stops);

// Paints the blurred shadow of a rounded rectangle (CSS box-shadow without
// the box): offset, blur and spread as CSS has them. The blurred images are
// kept per size and colour.
void drawRoundShadow(QPainter& painter, const QRectF& rect, double radius, QPointF offset, double blur, double spread,
                     const QColor& colour);
// The blurred picture drawRoundShadow draws for a shadow without offset,
// and the rectangle it fills.
struct shadowPicture {
  QImage image;
  QRectF rect;
};
shadowPicture roundShadowPicture(const QRectF& rect, double radius, double blur, double spread, const QColor& colour);

// One ripple ring of the backdrop: its radius and its alpha (0-255).
struct dailyRing {
  double radius;
  int alpha;
};
// The rings around the record for a card W × H at a ripple phase.
std::vector<dailyRing> dailyRings(double W, double H, double ripple);

// The band of light a hover sweeps across the card: its edges and centre
// on the gradient line (0 … 1) and its peak alpha; none at 0 and 1.
struct dailyBand {
  double from, centre, to;
  int alpha;
};
std::optional<dailyBand> dailySweep(double sweep);

// The daily card's background in box: gradient, the blurred artwork, the
// glow behind the record at centreX, the rings and the sweep; then its edge.
void drawDailyBackdrop(QPainter& painter, const QImage* bitmap, const QRectF& box, double centreX, double ripple,
                       double sweep, const QColor& deep, const QColor& mid, const QColor& light);
// Its layers, bottom to top: what stays while the record turns and the
// pointer sweeps (gradient, artwork, glows), the rings, the sweep and the
// edge. The last three are white: in any order they look the same.
void drawDailyBackdropBase(QPainter& painter, const QImage* bitmap, const QRectF& box, double centreX,
                           const QColor& deep, const QColor& mid, const QColor& light);
// The parts of the base that stay while the record slides out: the
// gradient, the artwork and the light at the top, without the glow.
void drawDailyStill(QPainter& painter, const QImage* bitmap, const QRectF& box, const QColor& deep, const QColor& mid);
// The glow behind the record at centreX: a round shadow in the light colour.
struct dailyShadow {
  QRectF rect;
  double radius, blur, spread;
  QColor colour;
};
dailyShadow dailyGlow(const QRectF& box, double centreX, const QColor& light);
// The sweep's gradient line over box, its stops as drawDailySweep sets
// them; none at 0 and 1.
std::optional<QLinearGradient> dailySweepGradient(const QRectF& box, double sweep);
void drawDailyRings(QPainter& painter, const QRectF& box, double centreX, double ripple);
void drawDailySweep(QPainter& painter, const QRectF& box, double sweep);
void drawDailyEdge(QPainter& painter, const QRectF& box);

// A vinyl record of diameter box.width() with its label turned by angle
// degrees; without a label bitmap the label is plain.
void drawRecord(QPainter& painter, const QImage* label, const QRectF& box, double angle);
// Its layers: the disc that looks the same at every angle (grooves, sheen,
// rim, the label's ground), the turned label, and over it the label's rim
// and the spindle (also drawn by drawRecordLabel).
void drawRecordDisc(QPainter& painter, const QRectF& box);
void drawRecordLabel(QPainter& painter, const QImage* label, const QRectF& box, double angle);
void drawRecordSpindle(QPainter& painter, const QRectF& box);
// The record's grooves and label radius for a diameter w.
int recordGrooves(double w);
inline double recordLabelRadius(double w) { return 0.18 * w; }

// A back cover of the record stack: n (1 or 2), left, top, side, opacity.
struct stackCover {
  int n;
  double left, top, size, opacity;
};
// The back covers for a section of `tracks` songs, in drawing order.
std::vector<stackCover> stackCovers(int tracks);

// The day cover's face: an Oklab gradient from deep to mid at 135°, the
// blurred artwork over it, and its edge.
void drawDayCover(QPainter& painter, const QImage* bitmap, const QRectF& box, const QColor& deep, const QColor& mid);

}  // namespace vozo::app
