// The material of a cover: one quad drawing a texture cover-scaled into a
// rounded rectangle over a fall-back fill, so a list of covers needs no
// layer or mask per cover.
#pragma once

#include <QColor>
#include <QRectF>
#include <QSGMaterial>
#include <QSizeF>

class QSGTexture;

namespace vozo::app::kit {

class CoverMaterial : public QSGMaterial {
 public:
  CoverMaterial();
  QSGMaterialType* type() const override;
  QSGMaterialShader* createShader(QSGRendererInterface::RenderMode mode) const override;
  int compare(const QSGMaterial* other) const override;

  QSGTexture* texture = nullptr;  // not owned; always set
  QRectF uv{0, 0, 1, 1};          // the texture's part that covers the box
  QSizeF size;                    // the box
  float radius = 0;
  float fillOpacity = 1;
  float imageOpacity = 0;
  QColor from, to;  // the fill's corners
};

// The part of a w × h picture that, scaled uniformly by the larger ratio and
// centred, covers a box of `box`: in texture coordinates (0 to 1).
QRectF coverRect(QSizeF picture, QSizeF box);

}  // namespace vozo::app::kit
