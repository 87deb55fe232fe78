#include "app/views/home/daily_paint.h"

#include <QConicalGradient>
#include <QHash>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/kit/motion.h"

namespace vozo::app {

namespace {

// 255 × k with halves going up.
int alphaOf(double k) { return static_cast<int>(std::floor(255 * k + 0.5)); }

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

QColor white(int alpha) { return QColor(255, 255, 255, alpha); }

QPainterPath rounded(const QRectF& r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

// The part of picture scaled to size, kept while it is drawn again: a small
// or blurred picture stretched anew on every paint costs a filtered lookup
// for every pixel it covers. A few per thread, as paints may run on the
// render thread.
const QImage& fittedCopy(const QImage& picture, QSize size, QRect part) {
  struct kept {
    qint64 key;
    QSize size;
    QRect part;
    QImage image;
  };
  thread_local std::vector<kept> copies;
  for (auto it = copies.begin(); it != copies.end(); ++it) {
    if (it->key == picture.cacheKey() && it->size == size && it->part == part) {
      std::rotate(copies.begin(), it, it + 1);
      return copies.front().image;
    }
  }
  if (copies.size() >= 6) copies.pop_back();
  QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (part != scaled.rect()) scaled = scaled.copy(part);
  copies.insert(copies.begin(), {picture.cacheKey(), size, part, std::move(scaled)});
  return copies.front().image;
}

// Draws picture stretched over rect as drawImage does, from a copy at the
// size it covers on the device where the painter only moves and scales; of
// that copy only what the clip lets through is kept (the artwork covers a
// square much taller than the card).
void drawFitted(QPainter& painter, const QRectF& rect, const QImage& picture) {
  const QTransform& t = painter.deviceTransform();
  if (picture.isNull() || t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) {
    painter.drawImage(rect, picture);
    return;
  }
  const double sx = t.m11(), sy = t.m22();
  const QSize size(static_cast<int>(std::lround(rect.width() * sx)), static_cast<int>(std::lround(rect.height() * sy)));
  if (size.isEmpty()) return;
  if (size == picture.size()) {
    painter.drawImage(rect, picture);
    return;
  }
  QRect part(QPoint(0, 0), size);
  if (painter.hasClipping()) {
    const QRectF seen = painter.clipBoundingRect();
    part &= QRectF((seen.x() - rect.x()) * sx, (seen.y() - rect.y()) * sy, seen.width() * sx, seen.height() * sy)
                .toAlignedRect()
                .adjusted(-1, -1, 1, 1);
    if (part.isEmpty()) return;
  }
  painter.drawImage(QRectF(rect.x() + part.x() / sx, rect.y() + part.y() / sy, part.width() / sx, part.height() / sy),
                    fittedCopy(picture, size, part));
}

void strokeRounded(QPainter& painter, const QRectF& r, double radius, double width, const QColor& colour) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, width));
  const double in = width / 2;
  painter.drawRoundedRect(r.adjusted(in, in, -in, -in), std::max(0.0, radius - in), std::max(0.0, radius - in));
  painter.restore();
}

// Three box blurs in a row approach a Gaussian of deviation sigma; over
// one channel of w × h values, with zeros beyond the edges.
void boxBlur(std::vector<float>& a, int w, int h, double sigma) {
  const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1))));
  const int half = box / 2;
  std::vector<float> line;
  auto pass = [&](int count, int length, auto at) {
    line.resize(static_cast<size_t>(length));
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(k, i);
      double sum = 0;
      for (int i = -half; i <= half; ++i) {
        if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
      }
      for (int i = 0; i < length; ++i) {
        at(k, i) = static_cast<float>(sum / (2 * half + 1));
        const int out = i - half, in = i + half + 1;
        if (out >= 0) sum -= line[static_cast<size_t>(out)];
        if (in < length) sum += line[static_cast<size_t>(in)];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(h, w, [&](int y, int x) -> float& { return a[static_cast<size_t>(y * w + x)]; });
    pass(w, h, [&](int x, int y) -> float& { return a[static_cast<size_t>(y * w + x)]; });
  }
}

// The blurred shape of a w × h rounded rectangle with room for the blur
// around it, in colour; drawn at a smaller scale when the blur is wide.
struct shadowImage {
  QImage image;
  double margin;
};

const shadowImage& blurredRect(double w, double h, double radius, double blur, const QColor& colour) {
  static QHash<QString, shadowImage> cache;
  const QString key = QStringLiteral("%1:%2:%3:%4:%5").arg(w).arg(h).arg(radius).arg(blur).arg(colour.rgba());
  auto found = cache.find(key);
  if (found != cache.end()) return *found;
  if (cache.size() > 64) cache.clear();
  const double sigma = blur / 2;
  const double margin = std::ceil(3 * sigma) + 1;
  const double scale = std::max(1.0, sigma / 4);
  const int iw = std::max(1, static_cast<int>(std::ceil((w + 2 * margin) / scale)));
  const int ih = std::max(1, static_cast<int>(std::ceil((h + 2 * margin) / scale)));
  QImage mask(iw, ih, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.scale(1 / scale, 1 / scale);
    p.drawRoundedRect(QRectF(margin, margin, w, h), radius, radius);
  }
  std::vector<float> a(static_cast<size_t>(iw) * static_cast<size_t>(ih));
  for (int y = 0; y < ih; ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < iw; ++x) a[static_cast<size_t>(y * iw + x)] = row[x] / 255.0f;
  }
  if (sigma > 0) boxBlur(a, iw, ih, sigma / scale);
  QImage out(iw, ih, QImage::Format_ARGB32_Premultiplied);
  const QRgb base = colour.rgba();
  for (int y = 0; y < ih; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < iw; ++x) {
      const float k = a[static_cast<size_t>(y * iw + x)] * static_cast<float>(qAlpha(base)) / 255.0f;
      row[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), static_cast<int>(std::lround(k * 255))));
    }
  }
  return *cache.insert(key, {out, margin});
}

// The pixels of box whose place on the gradient line from p0 to p1 lies
// within [from, to], widened to whole pixels and a pixel more.
QRectF bandBounds(const QRectF& box, QPointF p0, QPointF p1, double from, double to) {
  const QPointF d = p1 - p0;
  const double len2 = d.x() * d.x() + d.y() * d.y();
  if (len2 <= 0) return box;
  const auto at = [&](QPointF p) { return ((p.x() - p0.x()) * d.x() + (p.y() - p0.y()) * d.y()) / len2; };
  // The box's outline cut by the two half-planes of the band's edges.
  std::vector<QPointF> poly = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
  const auto cut = [&](double edge, bool keepAbove) {
    std::vector<QPointF> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
      const double ta = at(a) - edge, tb = at(b) - edge;
      const bool ina = keepAbove ? ta >= 0 : ta <= 0, inb = keepAbove ? tb >= 0 : tb <= 0;
      if (ina) out.push_back(a);
      if (ina != inb) out.push_back(a + (b - a) * (ta / (ta - tb)));
    }
    poly = std::move(out);
  };
  cut(from, true);
  cut(to, false);
  if (poly.empty()) return {};
  double left = poly.front().x(), right = left, top = poly.front().y(), bottom = top;
  for (const QPointF& p : poly) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  const QRect whole = QRectF(left - 1, top - 1, right - left + 2, bottom - top + 2).toAlignedRect();
  return QRectF(whole) & box;
}

}  // namespace

QRectF coverRect(const QRectF& box) {
  const double s = std::max(box.width(), box.height());
  return {box.x() + (box.width() - s) / 2, box.y() + (box.height() - s) / 2, s, s};
}

QLinearGradient cssGradient(const QRectF& box, double degrees) {
  const double a = degrees * M_PI / 180;
  const double dx = std::sin(a), dy = -std::cos(a);
  const double len = std::abs(box.width() * dx) + std::abs(box.height() * dy);
  const QPointF c = box.center();
  return QLinearGradient(c - QPointF(dx, dy) * len / 2, c + QPointF(dx, dy) * len / 2);
}

QGradientStops oklabStops(const std::vector<std::pair<double, QColor>>& stops) {
  QGradientStops out;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i == 0 || stops[i].first <= stops[i - 1].first) {
      out.push_back({std::clamp(stops[i].first, 0.0, 1.0), stops[i].second});
      continue;
    }
    const auto& [p0, c0] = stops[i - 1];
    const auto& [p1, c1] = stops[i];
    const auto a = kit::toOklab(c0.redF(), c0.greenF(), c0.blueF());
    const auto b = kit::toOklab(c1.redF(), c1.greenF(), c1.blueF());
    // Eight steps keep every sRGB chord within a level of the Oklab curve.
    constexpr int kSteps = 8;
    for (int k = 1; k <= kSteps; ++k) {
      const double t = double(k) / kSteps;
      const auto rgb = kit::fromOklab(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t);
      QColor c = QColor::fromRgbF(std::clamp(float(rgb[0]), 0.f, 1.f), std::clamp(float(rgb[1]), 0.f, 1.f),
                                  std::clamp(float(rgb[2]), 0.f, 1.f));
      c.setAlphaF(c0.alphaF() + (c1.alphaF() - c0.alphaF()) * t);
      out.push_back({std::clamp(p0 + (p1 - p0) * t, 0.0, 1.0), c});
    }
  }
  return out;
}

shadowPicture roundShadowPicture(const QRectF& rect, double radius, double blur, double spread, const QColor& colour) {
  const QRectF shape = rect.adjusted(-spread, -spread, spread, spread);
  if (shape.width() <= 0 || shape.height() <= 0 || colour.alpha() == 0) return {};
  const double r = std::max(0.0, std::min(radius + spread, std::min(shape.width(), shape.height()) / 2));
  const shadowImage& s = blurredRect(shape.width(), shape.height(), r, blur, colour);
  return {s.image, shape.adjusted(-s.margin, -s.margin, s.margin, s.margin)};
}

void drawRoundShadow(QPainter& painter, const QRectF& rect, double radius, QPointF offset, double blur, double spread,
                     const QColor& colour) {
  const shadowPicture s = roundShadowPicture(rect.translated(offset), radius, blur, spread, colour);
  if (s.image.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  drawFitted(painter, s.rect, s.image);
  painter.restore();
}

std::vector<dailyRing> dailyRings(double W, double H, double ripple) {
  std::vector<dailyRing> out;
  for (double F = std::floor(ripple) + 79; F < W; F += 18) {
    double g = (1 - (F - 73) / (1.6 * H)) * 0.05;
    if (g <= 0.004) break;
    g *= std::min((F - 79) / 18, 1.0);
    out.push_back({F, alphaOf(g)});
  }
  return out;
}

std::optional<dailyBand> dailySweep(double sweep) {
  if (!(sweep > 0 && sweep < 1)) return std::nullopt;
  const double e = 1.5 * sweep - 0.25;
  return dailyBand{std::clamp(e - 0.12, 0.0, 1.0), std::clamp(e, 0.0, 1.0), std::clamp(e + 0.12, 0.0, 1.0),
                   alphaOf((1 - 0.5 * sweep) * 0.13)};
}

namespace {

// The gradient, the artwork and the shade of a card's ground over fill,
// placed by box.
void paintGround(QPainter& painter, const QImage* bitmap, const QRectF& box, const QRectF& fill, const QColor& deep,
                 const QColor& mid) {
  QColor mix = QColor::fromRgb(static_cast<int>(std::lround(0.7 * mid.red() + 0.3 * deep.red())),
                               static_cast<int>(std::lround(0.7 * mid.green() + 0.3 * deep.green())),
                               static_cast<int>(std::lround(0.7 * mid.blue() + 0.3 * deep.blue())));
  QLinearGradient base = cssGradient(box, 100);
  base.setStops(oklabStops({{0.1, deep}, {0.85, mid}, {1, mix}}));
  painter.fillRect(fill, base);

  if (bitmap && !bitmap->isNull()) {
    painter.save();
    painter.setOpacity(71 / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawFitted(painter, coverRect(box), *bitmap);
    painter.restore();
  }

  QLinearGradient shade = cssGradient(box, 90);
  shade.setColorAt(0, withAlpha(deep, static_cast<int>(std::lround(0.85 * deep.alpha()))));
  shade.setColorAt(0.6, withAlpha(deep, 0));
  shade.setColorAt(1, withAlpha(deep, 0));
  // Past 0.6 of the way the shade is clear: filling it blends nothing.
  painter.fillRect(bandBounds(fill, shade.start(), shade.finalStop(), 0, 0.6), shade);
}

// The ground, clipped to the card's outline. Its three full-card fills cost
// more than all the rest of the backdrop, and they change only with the
// colours, the artwork, the size and the card's place between pixels: they
// are composed once at device size, clipped as they would be here, into a
// picture laid on whole pixels. One layer laid over another is the same
// however the layers are grouped, so the picture looks as they do.
void drawDailyGround(QPainter& painter, const QImage* bitmap, const QRectF& box, const QColor& deep, const QColor& mid) {
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || box.isEmpty()) {
    painter.save();
    painter.setClipPath(rounded(box, 24), Qt::IntersectClip);
    paintGround(painter, bitmap, box, box, deep, mid);
    painter.restore();
    return;
  }
  struct kept {
    qint64 art = 0;
    QSizeF size;
    QPointF scale, offset;
    QRgb deep = 0, mid = 0;
    QPainter::RenderHints hints;
    QImage image;
  };
  thread_local kept ground;
  const QPointF scale(t.m11(), t.m22());
  const QPointF at = t.map(box.topLeft());
  const QPoint whole(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  const QPointF offset = at - QPointF(whole);
  const qint64 art = bitmap && !bitmap->isNull() ? bitmap->cacheKey() : 0;
  if (ground.image.isNull() || ground.art != art || ground.size != box.size() || ground.scale != scale ||
      ground.offset != offset || ground.deep != deep.rgba() || ground.mid != mid.rgba() ||
      ground.hints != painter.renderHints()) {
    const QSize size(static_cast<int>(std::ceil(box.width() * scale.x() + offset.x())),
                     static_cast<int>(std::ceil(box.height() * scale.y() + offset.y())));
    // While colours tween the picture is drawn again on every frame: into
    // the same pixels.
    QImage image = std::move(ground.image);
    if (image.size() != size) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    ground = {art, box.size(), scale, offset, deep.rgba(), mid.rgba(), painter.renderHints(), std::move(image)};
    ground.image.fill(Qt::transparent);
    QPainter p(&ground.image);
    p.setRenderHints(painter.renderHints());
    p.setPen(Qt::NoPen);
    p.setTransform(QTransform(scale.x(), 0, 0, scale.y(), offset.x() - box.x() * scale.x(),
                              offset.y() - box.y() * scale.y()));
    p.setClipPath(rounded(box, 24));
    paintGround(p, bitmap, box, box, deep, mid);
  }
  painter.save();
  painter.resetTransform();
  painter.drawImage(whole, ground.image);
  painter.restore();
}

void drawDailyTopLight(QPainter& painter, const QRectF& box) {
  drawRoundShadow(painter, QRectF(box.x() + 0.3 * box.width(), box.y() - 80, 0.4 * box.width(), 40), 20, {}, 120, 0,
                  white(20));
}

}  // namespace

dailyShadow dailyGlow(const QRectF& box, double centreX, const QColor& light) {
  const double cy = box.y() + box.height() / 2;
  return {QRectF(centreX - 60, cy - 60, 120, 120), 60, 140, 30,
          withAlpha(light, static_cast<int>(std::lround(0.32 * light.alpha())))};
}

void drawDailyBackdropBase(QPainter& painter, const QImage* bitmap, const QRectF& box, double centreX,
                           const QColor& deep, const QColor& mid, const QColor& light) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  drawDailyGround(painter, bitmap, box, deep, mid);
  painter.setClipPath(rounded(box, 24), Qt::IntersectClip);
  const dailyShadow glow = dailyGlow(box, centreX, light);
  drawRoundShadow(painter, glow.rect, glow.radius, {}, glow.blur, glow.spread, glow.colour);
  drawDailyTopLight(painter, box);
  painter.restore();
}

void drawDailyStill(QPainter& painter, const QImage* bitmap, const QRectF& box, const QColor& deep, const QColor& mid) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  drawDailyGround(painter, bitmap, box, deep, mid);
  painter.setClipPath(rounded(box, 24), Qt::IntersectClip);
  drawDailyTopLight(painter, box);
  painter.restore();
}

void drawDailyRings(QPainter& painter, const QRectF& box, double centreX, double ripple) {
  const QPointF c(centreX, box.y() + box.height() / 2);
  // Clipping to the rounded outline costs each ring three times what the
  // box's rectangle does, and only rings through a corner's square meet the
  // rounding. White over white in any order looks the same, so those are
  // drawn after the rest.
  const auto throughCorner = [&](double radius) {
    for (const QPointF corner : {box.topLeft(), box.topRight() - QPointF(24, 0), box.bottomLeft() - QPointF(0, 24),
                                 box.bottomRight() - QPointF(24, 24)}) {
      const QRectF square(corner, QSizeF(24, 24));
      const double nx = std::clamp(c.x(), square.left(), square.right()) - c.x();
      const double ny = std::clamp(c.y(), square.top(), square.bottom()) - c.y();
      const double fx = std::max(std::abs(square.left() - c.x()), std::abs(square.right() - c.x()));
      const double fy = std::max(std::abs(square.top() - c.y()), std::abs(square.bottom() - c.y()));
      // The pen's half width and a pixel of antialiasing either side.
      if (radius + 1.5 >= std::hypot(nx, ny) && radius - 1.5 <= std::hypot(fx, fy)) return true;
    }
    return false;
  };
  const std::vector<dailyRing> rings = dailyRings(box.width(), box.height(), ripple);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const bool corners : {false, true}) {
    if (corners) {
      painter.setClipPath(rounded(box, 24));
    } else {
      painter.setClipRect(box);
    }
    for (const dailyRing& ring : rings) {
      if (ring.alpha <= 0 || throughCorner(ring.radius) != corners) continue;
      painter.setPen(QPen(white(ring.alpha), 1));
      painter.drawEllipse(c, ring.radius, ring.radius);
    }
  }
  painter.restore();
}

std::optional<QLinearGradient> dailySweepGradient(const QRectF& box, double sweep) {
  const auto band = dailySweep(sweep);
  if (!band) return std::nullopt;
  QLinearGradient light = cssGradient(box, 110);
  light.setColorAt(band->from, white(0));
  light.setColorAt(band->centre, white(band->alpha));
  light.setColorAt(band->to, white(0));
  return light;
}

void drawDailySweep(QPainter& painter, const QRectF& box, double sweep) {
  const auto band = dailySweep(sweep);
  const auto light = dailySweepGradient(box, sweep);
  if (!band || !light) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(rounded(box, 24));
  painter.setPen(Qt::NoPen);
  // Beyond its edges the band is clear: fill only the whole pixels around
  // the part of the card it crosses.
  painter.fillRect(bandBounds(box, light->start(), light->finalStop(), band->from, band->to), *light);
  painter.restore();
}

void drawDailyEdge(QPainter& painter, const QRectF& box) {
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || box.isEmpty()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    strokeRounded(painter, box, 24, 1, white(26));
    painter.restore();
    return;
  }
  // Stroking the rounded outline walks the whole card: the outline of one
  // size, at one place between pixels, is kept as a picture and laid on
  // whole pixels.
  struct kept {
    QSizeF size;
    QPointF offset;
    QImage image;
  };
  thread_local kept edge;
  const QPointF at = t.map(box.topLeft());
  const QPointF offset = at - QPointF(std::floor(at.x()), std::floor(at.y()));
  if (edge.image.isNull() || edge.size != box.size() || edge.offset != offset) {
    edge.size = box.size();
    edge.offset = offset;
    edge.image = QImage(static_cast<int>(std::ceil(box.width() + offset.x())),
                        static_cast<int>(std::ceil(box.height() + offset.y())), QImage::Format_ARGB32_Premultiplied);
    edge.image.fill(Qt::transparent);
    QPainter p(&edge.image);
    p.setRenderHint(QPainter::Antialiasing);
    strokeRounded(p, QRectF(offset, box.size()), 24, 1, white(26));
  }
  painter.drawImage(box.topLeft() - offset, edge.image);
}

void drawDailyBackdrop(QPainter& painter, const QImage* bitmap, const QRectF& box, double centreX, double ripple,
                       double sweep, const QColor& deep, const QColor& mid, const QColor& light) {
  drawDailyBackdropBase(painter, bitmap, box, centreX, deep, mid, light);
  drawDailyRings(painter, box, centreX, ripple);
  drawDailySweep(painter, box, sweep);
  drawDailyEdge(painter, box);
}

int recordGrooves(double w) {
  int n = 0;
  for (double rho = 0.21 * w; rho < 0.48 * w; rho += 2.2) ++n;
  return n;
}

void drawRecordDisc(QPainter& painter, const QRectF& box) {
  const double w = box.width(), r = w / 2;
  const QPointF c(box.x() + r, box.y() + r);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x0e, 0x0e, 0x10));
  painter.drawRoundedRect(box, r, r);

  painter.setBrush(Qt::NoBrush);
  int i = 0;
  for (double rho = 0.21 * w; rho < 0.48 * w; rho += 2.2, ++i) {
    painter.setPen(QPen(white(i % 3 == 0 ? 18 : 9), 0.7));
    painter.drawEllipse(c, rho, rho);
  }

  // The toolkit's conic gradient starts at 3 o'clock and turns
  // anticlockwise; the sheen is laid out from 20° past 12 o'clock,
  // clockwise: start at 90 − 20 and read the stops from the other end.
  QConicalGradient sheen(c, 90 - 20);
  const std::pair<double, int> stops[] = {{0, 0}, {0.08, 33}, {0.2, 0}, {0.5, 0}, {0.58, 33}, {0.7, 0}, {1, 0}};
  for (const auto& [p, a] : stops) sheen.setColorAt(1 - p, white(a));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sheen);
  painter.drawRoundedRect(box, r, r);

  strokeRounded(painter, box, r, 1, white(26));

  const double lc = recordLabelRadius(w);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x27, 0x27, 0x2a));
  painter.drawEllipse(c, lc, lc);
  painter.restore();
}

void drawRecordLabel(QPainter& painter, const QImage* label, const QRectF& box, double angle) {
  const double w = box.width(), r = w / 2;
  const QPointF c(box.x() + r, box.y() + r);
  const double lc = recordLabelRadius(w);
  if (label && !label->isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(c, lc, lc);
    painter.setClipPath(circle, Qt::IntersectClip);
    painter.translate(c);
    painter.rotate(angle);
    painter.translate(-c);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(c.x() - lc, c.y() - lc, 2 * lc, 2 * lc), *label);
    painter.restore();
  }
  drawRecordSpindle(painter, box);
}

void drawRecordSpindle(QPainter& painter, const QRectF& box) {
  const double w = box.width(), r = w / 2;
  const QPointF c(box.x() + r, box.y() + r);
  const double lc = recordLabelRadius(w);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 0, 0, 89), 1.5));
  painter.drawEllipse(c, lc, lc);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x0e, 0x0e, 0x10));
  painter.drawRoundedRect(QRectF(c.x() - 2.5, c.y() - 2.5, 5, 5), 2.5, 2.5);
  painter.restore();
}

void drawRecord(QPainter& painter, const QImage* label, const QRectF& box, double angle) {
  drawRecordDisc(painter, box);
  drawRecordLabel(painter, label, box, angle);
}

std::vector<stackCover> stackCovers(int tracks) {
  std::vector<stackCover> out;
  for (int n = std::min(tracks - 1, 2); n >= 1; --n) {
    const double s = 156 - 18 * n;
    out.push_back({n, 64.0 - 30 * n, (156 - s) / 2, s, 1 - 0.12 * n});
  }
  return out;
}

void drawDayCover(QPainter& painter, const QImage* bitmap, const QRectF& box, const QColor& deep, const QColor& mid) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(rounded(box, 14));
  QLinearGradient face = cssGradient(box, 135);
  face.setStops(oklabStops({{0, deep}, {1, mid}}));
  painter.fillRect(box, face);
  if (bitmap && !bitmap->isNull()) {
    painter.setOpacity(87 / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(coverRect(box), *bitmap);
  }
  painter.restore();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  strokeRounded(painter, box, 14, 1, white(26));
  painter.restore();
}

}  // namespace vozo::app
