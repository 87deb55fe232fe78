// The painters of the volume sliders: the popover's vertical one (track,
// level in the play-head yellow, thumb) and the horizontal row's.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class VolumeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal level MEMBER level_ NOTIFY changed)
  Q_PROPERTY(bool vertical MEMBER vertical_ NOTIFY changed)
  Q_PROPERTY(bool pressed MEMBER pressed_ NOTIFY changed)
  Q_PROPERTY(qreal thickness MEMBER thickness_ NOTIFY changed)
  Q_PROPERTY(QColor color MEMBER colour_ NOTIFY changed)
  Q_PROPERTY(QColor trackColor MEMBER track_ NOTIFY changed)

 public:
  explicit VolumeItem(QQuickItem* parent = nullptr);
  void paint(QPainter* p) override;

 Q_SIGNALS:
  void changed();

 private:
  qreal level_ = 0;
  bool vertical_ = false;
  bool pressed_ = false;
  qreal thickness_ = 4;
  QColor colour_{255, 255, 255, 179};
  QColor track_{255, 255, 255, 46};
};

}  // namespace vozo::app
