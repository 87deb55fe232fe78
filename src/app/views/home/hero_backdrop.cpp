/*
 * Hands the item's size and two colours to a shader that draws the whole rectangle. A setter or a
 * resize only asks for an update; the scene graph then calls updatePaintNode, which copies the
 * values into the node's material, and updateUniformData writes them from there to the uniform
 * block. The renderer thus reads the material and never the item's own fields.
 */
#include "app/views/home/hero_backdrop.h"

#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>

#include "app/artwork/uniform_block.h"

namespace vozo::app {
namespace {

// Offsets in the std140 uniform block of hero_backdrop.vert and .frag,
// after the matrix (0) and the opacity (64).
constexpr int kSize = 72, kBase = 80, kGlow = 96;
// The last vector starts at 96 and takes 16 bytes, so the block ends at 112. In std140 the
// two-float size must start on a multiple of 8 and the four-float colours on multiples of 16; the
// shaders' block must keep the same order.
constexpr int kBlock = 112;

class heroShader;

class heroMaterial : public soloMaterial<heroShader> {
 public:
  QSizeF size;
  QColor base, glow;
};

class heroShader : public QSGMaterialShader {
 public:
  heroShader() {
    setShaderFileName(VertexStage, QStringLiteral(":/vozo/home/hero_backdrop.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/vozo/home/hero_backdrop.frag.qsb"));
  }

  bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override {
    uniformBlock block(state, kBlock);
    const auto* m = static_cast<const heroMaterial*>(newMaterial);
    block.put(kSize, {float(m->size.width()), float(m->size.height())});
    block.put(kBase, {m->base.redF(), m->base.greenF(), m->base.blueF(), 1});
    block.put(kGlow, {m->glow.redF(), m->glow.greenF(), m->glow.blueF(), 1});
    return true;
  }
};

class heroNode : public QSGGeometryNode {
 public:
  // Geometry and material are members, so the ownership flags stay unset: with them the node would
  // delete memory that is part of itself.
  heroNode() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4) {
    setGeometry(&geometry_);
    setMaterial(&material);
  }
  heroMaterial material;

 private:
  QSGGeometry geometry_;
};

}  // namespace

HeroBackdrop::HeroBackdrop(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void HeroBackdrop::setBase(const QColor& c) {
  if (base_ == c) return;
  base_ = c;
  Q_EMIT changed();
  update();
}

void HeroBackdrop::setGlow(const QColor& c) {
  if (glow_ == c) return;
  glow_ = c;
  Q_EMIT changed();
  update();
}

void HeroBackdrop::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  if (now.size() != before.size()) update();
}

QSGNode* HeroBackdrop::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) {
    // Returning null drops the node from the scene, and the item must delete the old one itself.
    // The next non-empty size comes in with a null old node and builds a new one.
    delete old;
    return nullptr;
  }
  auto* node = static_cast<heroNode*>(old);
  if (!node) node = new heroNode;
  node->material.size = box.size();
  node->material.base = base_;
  node->material.glow = glow_;
  QSGGeometry::updateTexturedRectGeometry(node->geometry(), box, QRectF(0, 0, 1, 1));
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  ++paints_;
  return node;
}

}  // namespace vozo::app
