// The blurred shadow of a rounded box filling this item, drawn as nine
// pieces of one small picture of a blurred box: corners as they are, edges
// and middle stretched. The picture is blurred once per look for the whole
// run, so a shadow costs no blur pass when it is made, and moving or fading
// it redraws only a texture.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vozo::app::kit {

class BoxShadow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The box's corner radius.
  Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY lookChanged)
  // How far the shadow spreads past the box's edges, as a drop shadow's
  // radius: its Gaussian's deviation is (blur + 1) / 3.3333.
  Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY lookChanged)
  Q_PROPERTY(qreal xOffset READ xOffset WRITE setXOffset NOTIFY lookChanged)
  Q_PROPERTY(qreal yOffset READ yOffset WRITE setYOffset NOTIFY lookChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)

 public:
  explicit BoxShadow(QQuickItem* parent = nullptr);

  qreal corner() const { return corner_; }
  qreal blur() const { return blur_; }
  qreal xOffset() const { return xOffset_; }
  qreal yOffset() const { return yOffset_; }
  QColor color() const { return color_; }
  void setCorner(qreal v);
  void setBlur(qreal v);
  void setXOffset(qreal v);
  void setYOffset(qreal v);
  void setColor(const QColor& v);

  // The picture of a blurred box with those looks: `slice` pixels of
  // shadow and box on every side of a middle of `middle` pixels, whose rows
  // and columns repeat along the box's edges. Made once per look; any
  // thread.
  struct picture {
    QImage image;
    int slice = 0, middle = 0;
    int pad = 0;  // of the slice, the part outside the box
  };
  static picture pictureOf(int corner, int blur, QRgb color);

 Q_SIGNALS:
  void lookChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

 private:
  void changed();

  qreal corner_ = 0, blur_ = 0, xOffset_ = 0, yOffset_ = 0;
  QColor color_ = Qt::black;
  bool lookDirty_ = true;
};

}  // namespace vozo::app::kit
