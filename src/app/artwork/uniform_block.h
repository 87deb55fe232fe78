// Writing a material's std140 uniform block, which starts with the scene
// graph's matrix (offset 0) and opacity (offset 64), for the shaders of
// the artwork and the kit.
#pragma once

#include <QSGMaterial>
#include <QSGMaterialShader>

#include <cstring>
#include <initializer_list>

namespace vozo::app {

class uniformBlock {
 public:
  // The block of this render pass, at least `size` bytes; writes the matrix
  // and the opacity when they changed.
  uniformBlock(QSGMaterialShader::RenderState& state, int size) : at_(state.uniformData()->data()) {
    Q_ASSERT(state.uniformData()->size() >= size);
    if (state.isMatrixDirty()) std::memcpy(at_, state.combinedMatrix().constData(), 64);
    if (state.isOpacityDirty()) {
      const float opacity = state.opacity();
      std::memcpy(at_ + 64, &opacity, 4);
    }
  }
  void put(int offset, std::initializer_list<float> values) {
    std::memcpy(at_ + offset, values.begin(), values.size() * sizeof(float));
  }

 private:
  char* at_;
};

// A material of a kind of its own, drawn by Shader, that batches with no
// other: each item's uniforms are its own.
template <class Shader>
class soloMaterial : public QSGMaterial {
 public:
  soloMaterial() { setFlag(Blending); }
  QSGMaterialType* type() const override {
    static QSGMaterialType kind;
    return &kind;
  }
  QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override { return new Shader; }
  int compare(const QSGMaterial* other) const override { return this == other ? 0 : this < other ? -1 : 1; }
};

}  // namespace vozo::app
