#include "app/kit/box_shadow.h"

#include <QMutex>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace vozo::app::kit {

namespace {

// The node owns its texture: each item uploads the shared picture once.
struct shadowNode : QSGGeometryNode {
  shadowNode() : geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0) {
    geometry.setDrawingMode(QSGGeometry::DrawTriangles);
    setGeometry(&geometry);
    setMaterial(&material);
    material.setFiltering(QSGTexture::Linear);
  }
  QSGGeometry geometry;
  QSGTextureMaterial material;
  std::unique_ptr<QSGTexture> texture;
  // The picture's box in device pixels, and per axis the width of its
  // slices (0: drawn whole, stretched over the box).
  int boxW = 0, boxH = 0, sliceX = 0, sliceY = 0;
};

// Between its corners' slices a box's blurred shadow repeats one row or
// column: once past the corner's arc and the kernel's reach, the blur sees
// the same straight edge. So a long side is drawn from a picture only long
// enough for both slices and a few repeating pixels, stretched, and every
// box longer than that shares one picture.
constexpr int repeating = 4;

int kernelHalf(double blur) { return blur <= 0 ? 0 : static_cast<int>(std::ceil(blur - 0.5)); }

// The picture's length along a side of `length` device pixels, and the
// width of its slices then (0 when the side is drawn whole).
std::pair<int, int> foldOf(int length, double corner, double blur, int reach) {
  const int arc = static_cast<int>(std::ceil(corner)), half = kernelHalf(blur);
  const int folded = 2 * (arc + half) + repeating;
  if (length <= folded) return {length, 0};
  return {folded, reach + arc + half};
}

using pictureKey = std::tuple<int, int, double, double, int, QRgb>;

// Pictures are made on render threads, one per window.
QMutex pictureLock;
// Guarded by pictureLock; the most recently used first. A handful of looks
// at a handful of window sizes.
std::list<std::pair<pictureKey, QImage>> pictures;
constexpr size_t keptPictures = 24;

// The graphical effects' Gaussian: taps over ±(radius - 0.5), normalised.
std::vector<float> kernelOf(double blur) {
  if (blur <= 0) return {1.f};
  const double deviation = std::max(0.1, (blur + 1) / 3.3333);
  const int half = kernelHalf(blur);
  std::vector<float> k(static_cast<size_t>(2 * half + 1));
  double sum = 0;
  for (int i = -half; i <= half; ++i) {
    const double w = std::exp(-(i * i) / (2 * deviation * deviation));
    k[static_cast<size_t>(i + half)] = static_cast<float>(w);
    sum += w;
  }
  for (float& w : k) w = static_cast<float>(w / sum);
  return k;
}

QImage makePicture(int w, int h, double corner, double blur, int reach, QColor color) {
  const int W = w + 2 * reach, H = h + 2 * reach;
  // Coverage of the rounded box, antialiased over a pixel.
  std::vector<float> a(static_cast<size_t>(W) * static_cast<size_t>(H), 0.f);
  const double r = std::clamp(corner, 0.0, std::min(w, h) / 2.0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double px = x + 0.5 - w / 2.0, py = y + 0.5 - h / 2.0;
      const double qx = std::fabs(px) - (w / 2.0 - r), qy = std::fabs(py) - (h / 2.0 - r);
      const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
      a[static_cast<size_t>(y + reach) * static_cast<size_t>(W) + static_cast<size_t>(x + reach)] =
          static_cast<float>(std::clamp(0.5 - d, 0.0, 1.0));
    }
  }
  const std::vector<float> k = kernelOf(blur);
  const int half = static_cast<int>(k.size() / 2);
  std::vector<float> t(a.size(), 0.f);
  for (int y = 0; y < H; ++y) {
    const float* row = &a[static_cast<size_t>(y) * static_cast<size_t>(W)];
    for (int x = 0; x < W; ++x) {
      float s = 0;
      for (int i = std::max(-half, -x); i <= std::min(half, W - 1 - x); ++i) s += row[x + i] * k[static_cast<size_t>(i + half)];
      t[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] = s;
    }
  }
  QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
  const double cr = color.redF(), cg = color.greenF(), cb = color.blueF(), ca = color.alphaF();
  for (int y = 0; y < H; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < W; ++x) {
      float s = 0;
      for (int i = std::max(-half, -y); i <= std::min(half, H - 1 - y); ++i)
        s += t[static_cast<size_t>(y + i) * static_cast<size_t>(W) + static_cast<size_t>(x)] * k[static_cast<size_t>(i + half)];
      const double al = std::clamp(static_cast<double>(s), 0.0, 1.0) * ca;
      line[x] = qRgba(qRound(cr * al * 255), qRound(cg * al * 255), qRound(cb * al * 255), qRound(al * 255));
    }
  }
  return out;
}

}  // namespace

BoxShadow::BoxShadow(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  settle_.setSingleShot(true);
  settle_.setInterval(120);
  connect(&settle_, &QTimer::timeout, this, [this] { update(); });
}

void BoxShadow::set(qreal& field, qreal v) {
  if (field == v) return;
  field = v;
  pictureChanged_ = true;
  update();
  Q_EMIT lookChanged();
}

void BoxShadow::setReach(int v) {
  if (reach_ == v) return;
  reach_ = v;
  pictureChanged_ = true;
  update();
  Q_EMIT lookChanged();
}

void BoxShadow::setColor(const QColor& c) {
  if (color_ == c) return;
  color_ = c;
  pictureChanged_ = true;
  update();
  Q_EMIT lookChanged();
}

void BoxShadow::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // While the size moves, the last picture is stretched over the new box and
  // blurred afresh only once the size holds still: a blur for every frame of
  // a card that grows would cost the UI thread a frame each.
  if (now.size() != before.size()) {
    update();
    settle_.start();
  }
}

QImage BoxShadow::picture(int w, int h, double corner, double blur, int reach, QColor color) {
  const pictureKey key{w, h, corner, blur, reach, color.rgba()};
  {
    QMutexLocker hold(&pictureLock);
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
      if (it->first == key) {
        pictures.splice(pictures.begin(), pictures, it);
        return pictures.front().second;
      }
    }
  }
  // Made outside the lock; two threads making the same picture at once both
  // keep a correct one.
  QImage made = makePicture(w, h, corner, blur, reach, color);
  QMutexLocker hold(&pictureLock);
  pictures.emplace_front(key, made);
  if (pictures.size() > keptPictures) pictures.pop_back();
  return made;
}

QSGNode* BoxShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<shadowNode*>(old);
  const double boxW = width() - 2 * inset_, boxH = height() - 2 * inset_;
  if (boxW <= 0 || boxH <= 0 || !window() || color_.alpha() == 0) {
    delete node;
    return nullptr;
  }
  if (!node) {
    node = new shadowNode;
    pictureChanged_ = true;
  }
  const double dpr = window()->effectiveDevicePixelRatio();
  const int reachPx = static_cast<int>(std::round(reach_ * dpr));
  const int wPx = std::max(1, static_cast<int>(std::round(boxW * dpr)));
  const int hPx = std::max(1, static_cast<int>(std::round(boxH * dpr)));
  // Clamped for the whole box, so that a folded picture rounds as it does.
  const double cornerPx = std::clamp(corner_ * dpr, 0.0, std::min(wPx, hPx) / 2.0);
  const auto [picW, sliceX] = foldOf(wPx, cornerPx, blur_ * dpr, reachPx);
  const auto [picH, sliceY] = foldOf(hPx, cornerPx, blur_ * dpr, reachPx);
  // While the size moves, the last picture is stretched over the new box and
  // blurred afresh only once the size holds still: a blur for every frame of
  // a card that grows would cost the UI thread a frame each.
  const bool resized = picW != node->boxW || picH != node->boxH;
  if (pictureChanged_ || (resized && !settle_.isActive())) {
    const QImage pic = picture(picW, picH, cornerPx, blur_ * dpr, reachPx, color_);
    node->texture.reset(window()->createTextureFromImage(pic));
    node->material.setTexture(node->texture.get());
    node->boxW = picW, node->boxH = picH, node->sliceX = sliceX, node->sliceY = sliceY;
    pictureChanged_ = false;
  }
  // Where the picture lies, in the item's units.
  const double L = inset_ - reachPx / dpr, T = inset_ + offsetY_ - reachPx / dpr;
  const double R = width() - inset_ + reachPx / dpr, B = height() - inset_ + offsetY_ + reachPx / dpr;
  // One axis of the picture over [from, to]: its cuts, and the texture
  // coordinate of a point between them, linear between two cuts.
  struct axis {
    double from, to, slice;  // slice in item units, 0 when drawn whole
    double picture;           // the picture's length in device pixels
    int slicePx;
    double dpr;
    std::vector<double> cuts;
    float at(double p) const {
      if (slice <= 0) return static_cast<float>((p - from) / (to - from));
      if (p <= from + slice + 1e-9) return static_cast<float>((p - from) * dpr / picture);
      if (p >= to - slice - 1e-9) return static_cast<float>(1 - (to - p) * dpr / picture);
      // The repeating pixels, clear of the slices' filtering.
      const double t = (p - from - slice) / (to - from - 2 * slice);
      return static_cast<float>((slicePx + 0.5 + t * (repeating - 1)) / picture);
    }
  };
  const auto axisOf = [&](double from, double to, int box, int slicePx) {
    axis a{from, to, slicePx / dpr, static_cast<double>(box + 2 * reachPx), slicePx, dpr, {from, to}};
    if (slicePx > 0) a.cuts.insert(a.cuts.end(), {from + a.slice, to - a.slice});
    return a;
  };
  axis ax = axisOf(L, R, node->boxW, node->sliceX), ay = axisOf(T, B, node->boxH, node->sliceY);
  // What an opaque rounded box over the item surely hides: its box less the
  // corners' cut, and a pixel for the antialiased rim.
  double hx0 = 0, hx1 = 0, hy0 = 0, hy1 = 0;
  bool hole = false;
  if (covered_ >= 0) {
    const double m = covered_ * (1 - M_SQRT1_2) + 1;
    hx0 = std::max(L, m), hx1 = std::min(R, width() - m);
    hy0 = std::max(T, m), hy1 = std::min(B, height() - m);
    if (hx1 > hx0 && hy1 > hy0) {
      ax.cuts.insert(ax.cuts.end(), {hx0, hx1});
      ay.cuts.insert(ay.cuts.end(), {hy0, hy1});
      hole = true;
    }
  }
  for (axis* a : {&ax, &ay}) {
    std::sort(a->cuts.begin(), a->cuts.end());
    a->cuts.erase(std::unique(a->cuts.begin(), a->cuts.end(), [](double p, double q) { return q - p < 1e-6; }),
                  a->cuts.end());
  }
  const auto hidden = [&](size_t col, size_t row) {
    const double cx = (ax.cuts[col] + ax.cuts[col + 1]) / 2, cy = (ay.cuts[row] + ay.cuts[row + 1]) / 2;
    return hole && cx > hx0 && cx < hx1 && cy > hy0 && cy < hy1;
  };
  int cells = 0;
  for (size_t row = 0; row + 1 < ay.cuts.size(); ++row)
    for (size_t col = 0; col + 1 < ax.cuts.size(); ++col) cells += hidden(col, row) ? 0 : 1;
  QSGGeometry& g = node->geometry;
  g.allocate(cells * 6);
  auto* v = g.vertexDataAsTexturedPoint2D();
  int at = 0;
  for (size_t row = 0; row + 1 < ay.cuts.size(); ++row) {
    for (size_t col = 0; col + 1 < ax.cuts.size(); ++col) {
      if (hidden(col, row)) continue;
      const double x0 = ax.cuts[col], x1 = ax.cuts[col + 1], y0 = ay.cuts[row], y1 = ay.cuts[row + 1];
      // Each cell lies within one piece, so its coordinates are linear.
      const float u0 = ax.at(x0), u1 = ax.at(x1), w0 = ay.at(y0), w1 = ay.at(y1);
      const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
      const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
      v[at++].set(fx0, fy0, u0, w0);
      v[at++].set(fx1, fy0, u1, w0);
      v[at++].set(fx0, fy1, u0, w1);
      v[at++].set(fx1, fy0, u1, w0);
      v[at++].set(fx1, fy1, u1, w1);
      v[at++].set(fx0, fy1, u0, w1);
    }
  }
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  return node;
}

}  // namespace vozo::app::kit

#include "moc_box_shadow.cpp"
