// Icon: one icon of the set drawn in a colour at the window's pixel density.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "app/icon/svg.h"

namespace vozo::app::kit {

class IconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(Icon)
  // The icon's name in the set ("heart", "outline/heart"); empty draws nothing.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // Whether the name is one of the set.
  Q_PROPERTY(bool known READ known NOTIFY nameChanged)

 public:
  explicit IconItem(QQuickItem* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool known() const { return svg_ != nullptr; }
  // Draws this drawing instead of a named icon (for icons not in the set).
  void setSvg(icon::SvgRef svg);

  void paint(QPainter* painter) override;

 signals:
  void nameChanged();
  void colorChanged();

 private:
  QString name_;
  QColor color_{Qt::black};
  icon::SvgRef svg_;
};

}  // namespace vozo::app::kit
