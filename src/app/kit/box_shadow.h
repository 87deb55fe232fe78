// BoxShadow: the blurred shadow of a rounded box, the item's box shrunk by
// `inset` on every side and moved down by `y`, in `color`. The Gaussian
// matches the graphical effects' drop shadow of that radius: a deviation of
// (radius + 1) / 3.3333 over at most `reach` pixels either side, where the
// shadow also ends.
//
// The blur is worked out once on the CPU per look and size and kept in a
// picture shared by every item of that look, so a shadow that moves, scales
// or fades costs one textured draw and nothing is blurred or compiled again.
// A side longer than its two corners' reach is drawn from a picture of a
// shorter box, its repeating middle stretched: the same pixels, and a window-
// high shadow blurs no more than a small one.
// `covered` names the corner radius of an opaque box filling the item that
// is drawn over the shadow; the part of the shadow it hides is then not drawn.
//
//   BoxShadow { anchors.fill: cover; inset: 6; y: 10; blur: 12; corner: 20; color: "#30000000" }
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace vozo::app::kit {

class BoxShadow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY lookChanged)
  // Named apart from the item's own y, which places the item.
  Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY lookChanged)
  Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY lookChanged)
  Q_PROPERTY(int reach READ reach WRITE setReach NOTIFY lookChanged)
  Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY lookChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
  // Negative: nothing covers the shadow.
  Q_PROPERTY(qreal covered READ covered WRITE setCovered NOTIFY lookChanged)

 public:
  explicit BoxShadow(QQuickItem* parent = nullptr);

  qreal inset() const { return inset_; }
  void setInset(qreal v) { set(inset_, v); }
  qreal offsetY() const { return offsetY_; }
  void setOffsetY(qreal v) { set(offsetY_, v); }
  qreal blur() const { return blur_; }
  void setBlur(qreal v) { set(blur_, v); }
  int reach() const { return reach_; }
  void setReach(int v);
  qreal corner() const { return corner_; }
  void setCorner(qreal v) { set(corner_, v); }
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  qreal covered() const { return covered_; }
  void setCovered(qreal v) { set(covered_, v); }

  // The shadow's picture for a box of w × h device pixels (already shrunk by
  // the inset), premultiplied, `reach` pixels wider on every side. Shared:
  // the same look and size give the same image. The corner is clamped to
  // half the shorter side.
  static QImage picture(int w, int h, double corner, double blur, int reach, QColor color);

 Q_SIGNALS:
  void lookChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void set(qreal& field, qreal v);

  qreal inset_ = 0, offsetY_ = 0, blur_ = 0, corner_ = 0, covered_ = -1;
  int reach_ = 16;
  QColor color_ = Qt::black;
  bool pictureChanged_ = true;
  QTimer settle_;
};

}  // namespace vozo::app::kit
