/*
 * Turns the values given to show() into one textured quad whose look is decided by shader
 * uniforms. show() stores them and asks for a repaint; the scene graph then calls updatePaintNode,
 * which copies them with the item's size into the node's material, and the shader class writes
 * that material into the uniform block. The glow texture is made on a node's first pass and kept
 * as long as the node.
 */
#include "app/views/home/daily_layer.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/artwork/uniform_block.h"
#include "app/views/home/daily_paint.h"

namespace vozo::app {
namespace {

// Offsets in the std140 uniform block of daily_layer.vert and .frag. The
// matrix (0) and opacity (64) come first.
constexpr int kRadius = 68, kRipple = 72, kLit = 76, kSize = 80, kCentre = 88, kGlowRect = 96, kGlowColour = 112,
              kBandLine = 128, kBandAt = 144, kBandAlpha = 160;
// The last vec4 starts at 160 and takes 16 bytes: 160 + 16 = 176.
constexpr int kBlock = 176;

class layerShader;

// One card's layer: nothing to batch with.
class layerMaterial : public soloMaterial<layerShader> {
 public:
  QSGTexture* glow = nullptr;  // owned by the node
  QSizeF size;
  float ripple = 0;
  QPointF centre;
  QRectF glowRect;
  QColor glowColour;
  bool lit = false;
  QPointF bandFrom, bandTo;
  std::array<float, 3> bandAt{}, bandAlpha{};
};

class layerShader : public QSGMaterialShader {
 public:
  layerShader() {
    setShaderFileName(VertexStage, QStringLiteral(":/vozo/home/daily_layer.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/vozo/home/daily_layer.frag.qsb"));
  }

  bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override {
    uniformBlock block(state, kBlock);
    const auto* m = static_cast<const layerMaterial*>(newMaterial);
    const auto put = [&block](int offset, std::initializer_list<float> values) { block.put(offset, values); };
    // The same corner radius that the painted backdrop clips to and its edge is stroked with.
    put(kRadius, {24});
    put(kRipple, {m->ripple});
    put(kLit, {m->lit ? 1.f : 0.f});
    put(kSize, {float(m->size.width()), float(m->size.height())});
    put(kCentre, {float(m->centre.x()), float(m->centre.y())});
    put(kGlowRect, {float(m->glowRect.x()), float(m->glowRect.y()), float(m->glowRect.width()),
                    float(m->glowRect.height())});
    const QColor& c = m->glowColour;
    const float a = c.alphaF();
    // Colour is premultiplied by alpha: white at alpha 0.32 goes in as 0.32 in all four parts.
    put(kGlowColour, {c.redF() * a, c.greenF() * a, c.blueF() * a, a});
    put(kBandLine, {float(m->bandFrom.x()), float(m->bandFrom.y()), float(m->bandTo.x()), float(m->bandTo.y())});
    put(kBandAt, {m->bandAt[0], m->bandAt[1], m->bandAt[2], 0});
    put(kBandAlpha, {m->bandAlpha[0], m->bandAlpha[1], m->bandAlpha[2], 0});
    return true;
  }

  void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* newMaterial,
                          QSGMaterial*) override {
    if (binding != 1) return;
    auto* m = static_cast<layerMaterial*>(newMaterial);
    if (!m->glow) return;
    // Queues the pending upload into this frame's batch, so the pixels are there when the quad
    // samples them.
    m->glow->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = m->glow;
  }
};


// Geometry and material are members, so the node's ownership flags stay unset; setting them would
// delete both twice.
class layerNode : public QSGGeometryNode {
 public:
  layerNode() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4) {
    setGeometry(&geometry_);
    setMaterial(&material);
  }
  layerMaterial material;
  std::unique_ptr<QSGTexture> glow;

 private:
  QSGGeometry geometry_;
};

}  // namespace

DailyLayer::DailyLayer(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void DailyLayer::show(const looks& l) {
  if (l == looks_) return;
  looks_ = l;
  update();
}

// Runs while the UI thread is blocked for the sync, so looks_ can be read without a lock.
QSGNode* DailyLayer::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<layerNode*>(old);
  if (!node) node = new layerNode;
  layerMaterial& m = node->material;
  // The glow's blurred picture is the same wherever the record sits and in
  // whatever colour: made once in white, placed and tinted by the shader.
  const dailyShadow glow = dailyGlow(box, looks_.centreX, looks_.light);
  // The glow's square is always 120 wide, 180 with its spread; a margin of 211 a side makes 602,
  // stored at 1/17.5 scale as 35 × 35 pixels. Only its rect follows centreX.
  const shadowPicture picture = roundShadowPicture(glow.rect, glow.radius, glow.blur, glow.spread, Qt::white);
  if (!node->glow && !picture.image.isNull()) {
    node->glow.reset(window()->createTextureFromImage(picture.image));
    node->glow->setFiltering(QSGTexture::Linear);
    m.glow = node->glow.get();
  }
  m.size = box.size();
  m.ripple = static_cast<float>(looks_.ripple);
  m.centre = QPointF(looks_.centreX, box.center().y());
  m.glowRect = picture.rect;
  m.glowColour = glow.colour;
  const std::optional<QLinearGradient> band = dailySweepGradient(box, looks_.sweep);
  // At sweep 0 or 1 there is no band; the old band values stay in the material, marked unlit.
  m.lit = band.has_value();
  if (band) {
    m.bandFrom = band->start();
    m.bandTo = band->finalStop();
    const QGradientStops stops = band->stops();
    for (size_t i = 0; i < 3; ++i) {
      // Clamped stops that fall on one place replace each other, so there may be fewer than three.
      // At sweep 0.1 the first two both land on 0, leaving 0 and 0.02; the last is then repeated.
      const QGradientStop& s = stops[std::min<qsizetype>(static_cast<qsizetype>(i), stops.size() - 1)];
      m.bandAt[i] = static_cast<float>(s.first);
      m.bandAlpha[i] = static_cast<float>(s.second.alphaF());
    }
  }
  QSGGeometry::updateTexturedRectGeometry(node->geometry(), box, QRectF(0, 0, 1, 1));
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  return node;
}

}  // namespace vozo::app
