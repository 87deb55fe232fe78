/*
 * Connects FogMaterial to its compiled shaders: the scene graph creates one FogShader for the
 * material type, then has it copy a material's fields into the uniform block before drawing.
 */
#include "app/artwork/fog_material.h"

#include "app/artwork/uniform_block.h"

#include <QSGMaterialShader>

#include <array>
#include <cstring>

namespace vozo::app {
namespace {

// Offsets in the std140 uniform block of fog.vert and fog.frag.
constexpr int kTime = 68, kBass = 72, kSize = 80, kDeep = 96, kFog = 112;
constexpr int kBlock = 128;

class FogShader : public QSGMaterialShader {
 public:
  FogShader() {
    setShaderFileName(VertexStage, QStringLiteral(":/vozo/artwork/fog.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/vozo/artwork/fog.frag.qsb"));
  }

  bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override {
    uniformBlock block(state, kBlock);
    const auto* m = static_cast<const FogMaterial*>(newMaterial);
    auto put = [&block](int offset, std::initializer_list<float> values) { block.put(offset, values); };
    put(kTime, {m->time});
    put(kBass, {m->bass});
    put(kSize, {float(m->size.width()), float(m->size.height())});
    put(kDeep, {float(m->deep.redF()), float(m->deep.greenF()), float(m->deep.blueF()), 1.f});
    put(kFog, {float(m->fog.redF()), float(m->fog.greenF()), float(m->fog.blueF()), 1.f});
    return true;
  }
};

}  // namespace

QSGMaterialType* FogMaterial::type() const {
  // The address is the identity, so all fog materials must return this same object to share a
  // shader.
  static QSGMaterialType kind;
  return &kind;
}

QSGMaterialShader* FogMaterial::createShader(QSGRendererInterface::RenderMode) const { return new FogShader; }

// Equal materials may be drawn in one batch with one set of uniforms, so each field that
// updateUniformData writes has to be compared here.
int FogMaterial::compare(const QSGMaterial* other) const {
  const auto* o = static_cast<const FogMaterial*>(other);
  const std::array<float, 4> mine{time, bass, float(size.width()), float(size.height())};
  const std::array<float, 4> theirs{o->time, o->bass, float(o->size.width()), float(o->size.height())};
  if (mine != theirs) return mine < theirs ? -1 : 1;
  if (deep != o->deep) return deep.rgba() < o->deep.rgba() ? -1 : 1;
  if (fog != o->fog) return fog.rgba() < o->fog.rgba() ? -1 : 1;
  return 0;
}

}  // namespace vozo::app
