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

namespace vozo::app {

// A frosted-glass capsule: fill, white sheen from top to bottom, rim.
class FrostedCapsuleItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal radius MEMBER radius_ NOTIFY changed)
  Q_PROPERTY(qreal topHighlight MEMBER top_ NOTIFY changed)
  Q_PROPERTY(qreal bottomHighlight MEMBER bottom_ NOTIFY changed)
  Q_PROPERTY(QColor fill MEMBER fill_ NOTIFY changed)
  Q_PROPERTY(QColor rim MEMBER rim_ NOTIFY changed)

 public:
  explicit FrostedCapsuleItem(QQuickItem* parent = nullptr);
  void paint(QPainter* p) override;

 Q_SIGNALS:
  void changed();

 private:
  qreal radius_ = 22, top_ = 0.1, bottom_ = 0.02;
  QColor fill_{0x38, 0x38, 0x3e, 214}, rim_{255, 255, 255, 41};
};

}  // namespace vozo::app
