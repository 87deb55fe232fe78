#include "app/kit/box_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace vozo::app::kit {

namespace {

// The nine pieces and the texture they share, which the node owns so that
// the scene graph lets both go together on its own thread.
class ShadowNode : public QSGNode {
 public:
  std::unique_ptr<QSGTexture> texture;
  BoxShadow::picture shape;
};

// One pass of a normalised Gaussian along rows (step 1) or columns (step n).
void blurPass(const std::vector<float>& from, std::vector<float>& to, int n, bool rows,
              const std::vector<float>& kernel) {
  const int reach = static_cast<int>(kernel.size() / 2);
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      float sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int c = b + k;
        if (c < 0 || c >= n) continue;
        sum += kernel[static_cast<size_t>(k + reach)] *
               from[static_cast<size_t>(rows ? a * n + c : c * n + a)];
      }
      to[static_cast<size_t>(rows ? a * n + b : b * n + a)] = sum;
    }
  }
}

}  // namespace

BoxShadow::BoxShadow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void BoxShadow::changed() {
  lookDirty_ = true;
  Q_EMIT lookChanged();
  update();
}

void BoxShadow::setCorner(qreal v) {
  if (qFuzzyCompare(v, corner_)) return;
  corner_ = v;
  changed();
}

void BoxShadow::setBlur(qreal v) {
  if (qFuzzyCompare(v, blur_)) return;
  blur_ = v;
  changed();
}

void BoxShadow::setXOffset(qreal v) {
  if (qFuzzyCompare(v, xOffset_)) return;
  xOffset_ = v;
  changed();
}

void BoxShadow::setYOffset(qreal v) {
  if (qFuzzyCompare(v, yOffset_)) return;
  yOffset_ = v;
  changed();
}

void BoxShadow::setColor(const QColor& v) {
  if (v == color_) return;
  color_ = v;
  changed();
}

BoxShadow::picture BoxShadow::pictureOf(int corner, int blur, QRgb color) {
  static std::mutex lock;
  // Guarded by lock.
  static std::map<std::tuple<int, int, QRgb>, picture> made;
  const std::lock_guard<std::mutex> hold(lock);
  const auto key = std::make_tuple(corner, blur, color);
  if (auto it = made.find(key); it != made.end()) return it->second;

  picture p;
  p.pad = std::max(0, blur);
  // Past the corner's arc and the blur's reach inside the box, every row of
  // an edge is the same: one slice holds the corner and its spread.
  p.slice = p.pad + corner + p.pad;
  p.middle = 4;
  const int n = 2 * p.slice + p.middle;

  QImage box(n, n, QImage::Format_ARGB32_Premultiplied);
  box.fill(Qt::transparent);
  {
    QPainter paint(&box);
    paint.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(p.pad, p.pad, n - 2 * p.pad, n - 2 * p.pad), corner, corner);
    paint.fillPath(path, Qt::black);
  }
  std::vector<float> alpha(static_cast<size_t>(n) * n), across(alpha.size());
  for (int y = 0; y < n; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(box.constScanLine(y));
    for (int x = 0; x < n; ++x) alpha[static_cast<size_t>(y * n + x)] = qAlpha(line[x]) / 255.0f;
  }
  if (blur > 0) {
    const float deviation = (static_cast<float>(blur) + 1) / 3.3333f;
    std::vector<float> kernel(static_cast<size_t>(2 * blur + 1));
    float total = 0;
    for (int k = -blur; k <= blur; ++k) {
      const float w = std::exp(-0.5f * static_cast<float>(k * k) / (deviation * deviation));
      kernel[static_cast<size_t>(k + blur)] = w;
      total += w;
    }
    for (float& w : kernel) w /= total;
    blurPass(alpha, across, n, true, kernel);
    blurPass(across, alpha, n, false, kernel);
  }
  p.image = QImage(n, n, QImage::Format_ARGB32_Premultiplied);
  const float a = qAlpha(color) / 255.0f;
  for (int y = 0; y < n; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(p.image.scanLine(y));
    for (int x = 0; x < n; ++x) {
      const float v = std::clamp(alpha[static_cast<size_t>(y * n + x)], 0.0f, 1.0f) * a;
      line[x] = qRgba(qRound(qRed(color) * v), qRound(qGreen(color) * v), qRound(qBlue(color) * v), qRound(255 * v));
    }
  }
  made.emplace(key, p);
  return p;
}

QSGNode* BoxShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<ShadowNode*>(old);
  if (width() <= 0 || height() <= 0 || color_.alpha() == 0) {
    delete node;
    return nullptr;
  }
  if (node == nullptr) {
    node = new ShadowNode;
    for (int i = 0; i < 9; ++i) {
      QSGImageNode* piece = window()->createImageNode();
      piece->setOwnsTexture(false);
      piece->setFiltering(QSGTexture::Linear);
      node->appendChildNode(piece);
    }
    lookDirty_ = true;
  }
  if (lookDirty_) {
    node->shape = pictureOf(qRound(corner_), qRound(blur_), color_.rgba());
    std::unique_ptr<QSGTexture> made(window()->createTextureFromImage(node->shape.image));
    for (QSGNode* c = node->firstChild(); c != nullptr; c = c->nextSibling())
      static_cast<QSGImageNode*>(c)->setTexture(made.get());
    node->texture = std::move(made);
    lookDirty_ = false;
  }

  const BoxShadow::picture& p = node->shape;
  const qreal n = p.image.width();
  // Edges of the pieces in the item, across or down: a box too small for
  // two slices shares what room it has, and its middle goes.
  const auto cuts = [&](qreal from, qreal length, qreal out[4]) {
    const qreal whole = length + 2 * p.pad;
    const qreal s = std::min<qreal>(p.slice, whole / 2);
    out[0] = from - p.pad;
    out[1] = out[0] + s;
    out[3] = out[0] + whole;
    out[2] = out[3] - s;
  };
  // The same in the picture: the slices as far as they are drawn, and for
  // the stretched middle only its repeating pixels, clear of the filtering
  // of its neighbours.
  const auto source = [&](int piece, const qreal out[4], qreal& from, qreal& to) {
    if (piece == 0) {
      from = 0;
      to = out[1] - out[0];
    } else if (piece == 1) {
      from = p.slice + 1;
      to = p.slice + p.middle - 1;
    } else {
      from = n - (out[3] - out[2]);
      to = n;
    }
  };
  qreal ox[4], oy[4];
  cuts(xOffset_, width(), ox);
  cuts(yOffset_, height(), oy);
  QSGNode* c = node->firstChild();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col, c = c->nextSibling()) {
      qreal sx0, sx1, sy0, sy1;
      source(col, ox, sx0, sx1);
      source(row, oy, sy0, sy1);
      auto* piece = static_cast<QSGImageNode*>(c);
      piece->setRect(QRectF(QPointF(ox[col], oy[row]), QPointF(ox[col + 1], oy[row + 1])));
      piece->setSourceRect(QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1)));
    }
  }
  return node;
}

}  // namespace vozo::app::kit

#include "moc_box_shadow.cpp"
