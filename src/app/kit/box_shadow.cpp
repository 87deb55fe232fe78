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
  QSizeF pictureSize;  // in item units
};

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
  const int half = static_cast<int>(std::ceil(blur - 0.5));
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
  connect(&settle_, &QTimer::timeout, this, [this] {
    pictureChanged_ = true;
    update();
  });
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
  if (pictureChanged_) {
    const QImage pic = picture(static_cast<int>(std::round(boxW * dpr)), static_cast<int>(std::round(boxH * dpr)),
                               corner_ * dpr, blur_ * dpr, reachPx, color_);
    node->texture.reset(window()->createTextureFromImage(pic));
    node->material.setTexture(node->texture.get());
    node->pictureSize = QSizeF(pic.width() / dpr, pic.height() / dpr);
    pictureChanged_ = false;
  }
  // Where the picture lies, in the item's units.
  const double L = inset_ - reachPx / dpr, T = inset_ + offsetY_ - reachPx / dpr;
  const double R = width() - inset_ + reachPx / dpr, B = height() - inset_ + offsetY_ + reachPx / dpr;
  // What an opaque rounded box over the item surely hides: its box less the
  // corners' cut, and a pixel for the antialiased rim.
  double xs[4] = {L, L, R, R}, ys[4] = {T, T, B, B};
  bool hole = false;
  if (covered_ >= 0) {
    const double m = covered_ * (1 - M_SQRT1_2) + 1;
    const double hx0 = std::max(L, m), hx1 = std::min(R, width() - m);
    const double hy0 = std::max(T, m), hy1 = std::min(B, height() - m);
    if (hx1 > hx0 && hy1 > hy0) {
      xs[1] = hx0, xs[2] = hx1, ys[1] = hy0, ys[2] = hy1;
      hole = true;
    }
  }
  QSGGeometry& g = node->geometry;
  g.allocate(hole ? 8 * 6 : 6);
  auto* v = g.vertexDataAsTexturedPoint2D();
  const auto u = [&](double x) { return static_cast<float>((x - L) / (R - L)); };
  const auto w = [&](double y) { return static_cast<float>((y - T) / (B - T)); };
  int at = 0;
  const auto quad = [&](double x0, double y0, double x1, double y1) {
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
    const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    v[at++].set(fx0, fy0, u(x0), w(y0));
    v[at++].set(fx1, fy0, u(x1), w(y0));
    v[at++].set(fx0, fy1, u(x0), w(y1));
    v[at++].set(fx1, fy0, u(x1), w(y0));
    v[at++].set(fx1, fy1, u(x1), w(y1));
    v[at++].set(fx0, fy1, u(x0), w(y1));
  };
  if (!hole) {
    quad(L, T, R, B);
  } else {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1) continue;
        quad(xs[col], ys[row], xs[col + 1], ys[row + 1]);
      }
    }
  }
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  return node;
}

}  // namespace vozo::app::kit

#include "moc_box_shadow.cpp"
