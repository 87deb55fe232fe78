// Icon: one icon of the set drawn in a colour at the window's pixel density.
// Bound to a button, it plays its motion when the button is hovered, pressed
// or activated with Enter, and shows the still icon otherwise.
//
//   Icon { name: "heart"; button: root }
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "app/icon/svg.h"
#include "app/kit/icon_motion_player.h"

namespace vozo::app::kit {

class IconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(Icon)
  // The icon's name in the set ("heart", "outline/heart"); empty draws nothing.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // Whether the name is one of the set.
  Q_PROPERTY(bool known READ known NOTIFY nameChanged)
  // The button whose hover, press and Enter play the icon's motion.
  Q_PROPERTY(QQuickItem* button READ button WRITE setButton NOTIFY buttonChanged)
  // Whether a motion plays, how far it is and where it ends, in ms.
  Q_PROPERTY(bool playing READ playing NOTIFY motionChanged)
  Q_PROPERTY(double motionTime READ motionTime NOTIFY motionChanged)
  Q_PROPERTY(double motionEnd READ motionEnd NOTIFY motionChanged)

 public:
  explicit IconItem(QQuickItem* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool known() const { return svg_ != nullptr; }
  // Draws this drawing instead of a named icon (for icons not in the set).
  void setSvg(icon::SvgRef svg);
  QQuickItem* button() const { return button_; }
  void setButton(QQuickItem* button);
  bool playing() const { return player_ && player_->playing(); }
  double motionTime() const;
  double motionEnd() const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void nameChanged();
  void colorChanged();
  void buttonChanged();
  void motionChanged();

 private:
  QString name_;
  QColor color_{Qt::black};
  icon::SvgRef svg_;
  QPointer<QQuickItem> button_;
  IconMotionPlayer* player_ = nullptr;
};

}  // namespace vozo::app::kit
