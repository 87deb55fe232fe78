// The fog shader as a scene-graph material: one quad whose fragments compute
// the fog of a canvas of `size` pixels.
#pragma once

#include <QColor>
#include <QSGMaterial>
#include <QSizeF>

namespace vozo::app {

class FogMaterial : public QSGMaterial {
 public:
  QSGMaterialType* type() const override;
  QSGMaterialShader* createShader(QSGRendererInterface::RenderMode mode) const override;
  int compare(const QSGMaterial* other) const override;

  float time = 0;  // the fog's clock
  float bass = 0;  // 0-1
  QSizeF size;     // the canvas, in its pixels
  QColor deep;
  QColor fog;
};

}  // namespace vozo::app
