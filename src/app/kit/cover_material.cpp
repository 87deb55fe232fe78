/*
 * Draws a cover as one scene-graph quad: the material carries the texture, the geometry and the
 * fill, and its shader copies them into the uniform block and binds the texture for each draw. The
 * renderer asks type() and compare() which materials may share a batch, so whatever the shader
 * reads from the material has to take part in compare(). coverRect is a separate helper that works
 * out the value meant for the material's uv.
 */
#include "app/kit/cover_material.h"

#include "app/artwork/uniform_block.h"

#include <QSGMaterialShader>
#include <QSGTexture>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace vozo::app::kit {
namespace {

// Offsets in the std140 uniform block of cover.vert and cover.frag.
// The matrix (0) and opacity (64) come first.
constexpr int kRadius = 68, kFillOpacity = 72, kImageOpacity = 76, kSize = 80, kUv = 96, kFrom = 112, kTo = 128;
// The last member, kTo, is a vec4 of 16 bytes at 128, so the block ends at 144. A new member has
// to follow std140 alignment, as kUv does by starting at 96 although kSize ends at 88.
constexpr int kBlock = 144;

class CoverShader : public QSGMaterialShader {
 public:
  CoverShader() {
    setShaderFileName(VertexStage, QStringLiteral(":/vozo/kit/cover.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/vozo/kit/cover.frag.qsb"));
  }

  bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override {
    uniformBlock block(state, kBlock);
    const auto* m = static_cast<const CoverMaterial*>(newMaterial);
    auto put = [&block](int offset, std::initializer_list<float> values) { block.put(offset, values); };
    put(kRadius, {m->radius});
    put(kFillOpacity, {m->fillOpacity});
    put(kImageOpacity, {m->imageOpacity});
    put(kSize, {float(m->size.width()), float(m->size.height())});
    put(kUv, {float(m->uv.x()), float(m->uv.y()), float(m->uv.width()), float(m->uv.height())});
    // The fill's corners go premultiplied, as the texture's pixels are.
    for (const auto& [offset, c] : {std::pair{kFrom, m->from}, std::pair{kTo, m->to}}) {
      // Each channel is scaled by alpha: red at half opacity is written as (0.5, 0, 0, 0.5).
      const float a = c.alphaF();
      put(offset, {c.redF() * a, c.greenF() * a, c.blueF() * a, a});
    }
    // True tells the renderer that the uniform data changed and must be uploaded.
    return true;
  }

  void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* newMaterial,
                          QSGMaterial*) override {
    // The cover's texture is the sampler at binding 1; for another binding the slot is left as it
    // was.
    if (binding != 1) return;
    auto* m = static_cast<CoverMaterial*>(newMaterial);
    if (!m->texture) return;
    // Pending uploads of the texture have to be queued in this frame's batch before the draw
    // samples it.
    m->texture->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = m->texture;
  }
};

}  // namespace

// Without blending the quad would count as opaque, and its rounded corners and translucent fill
// would not show what lies behind.
CoverMaterial::CoverMaterial() { setFlag(Blending); }

QSGMaterialType* CoverMaterial::type() const {
  // The address of this static is the identity of the material type, so it has to be the same
  // object for every CoverMaterial.
  static QSGMaterialType kind;
  return &kind;
}

QSGMaterialShader* CoverMaterial::createShader(QSGRendererInterface::RenderMode) const { return new CoverShader; }

// Gives a total order in which 0 means that two covers draw with identical state and can be
// merged. The texture is compared first, then the values written to the uniform block.
int CoverMaterial::compare(const QSGMaterial* other) const {
  const auto* o = static_cast<const CoverMaterial*>(other);
  if (texture != o->texture) return texture < o->texture ? -1 : 1;
  // Colours are compared as 8-bit RGBA, so two that differ by less than one such step count as
  // equal.
  const auto mine = std::tuple(radius, fillOpacity, imageOpacity, uv.x(), uv.y(), uv.width(), uv.height(),
                               size.width(), size.height(), from.rgba(), to.rgba());
  const auto theirs = std::tuple(o->radius, o->fillOpacity, o->imageOpacity, o->uv.x(), o->uv.y(), o->uv.width(),
                                 o->uv.height(), o->size.width(), o->size.height(), o->from.rgba(), o->to.rgba());
  if (mine != theirs) return mine < theirs ? -1 : 1;
  return 0;
}

QRectF coverRect(QSizeF picture, QSizeF box) {
  // An empty picture or box would divide by zero below; the whole texture is used instead.
  if (picture.isEmpty() || box.isEmpty()) return {0, 0, 1, 1};
  // The larger ratio fills the box on both axes and crops the other one. A 200 × 100 picture in a
  // 100 × 100 box gets scale 1, w = 0.5 and h = 1, so the result is x 0.25, y 0 and the middle
  // half is shown.
  const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
  const double w = box.width() / scale / picture.width();
  const double h = box.height() / scale / picture.height();
  return {(1 - w) / 2, (1 - h) / 2, w, h};
}

}  // namespace vozo::app::kit
