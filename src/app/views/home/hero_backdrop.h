// The radio hero panel's background: a 125° gradient base → glow → base
// with a soft white light at the upper right, in a rounded rectangle.
// Drawn by a shader from the two colours, so a colour that tweens costs the
// UI thread no paint and the frame no texture upload.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class HeroBackdrop : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY changed)
  Q_PROPERTY(QColor glow READ glow WRITE setGlow NOTIFY changed)
  // Looks handed to the scene graph so far (tests, benchmarks).
  Q_PROPERTY(int paints READ paints NOTIFY changed)

 public:
  explicit HeroBackdrop(QQuickItem* parent = nullptr);
  QColor base() const { return base_; }
  void setBase(const QColor& c);
  QColor glow() const { return glow_; }
  void setGlow(const QColor& c);
  int paints() const { return paints_; }

 Q_SIGNALS:
  void changed();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  QColor base_{"#333333"}, glow_{"#555555"};
  int paints_ = 0;
};

}  // namespace vozo::app
