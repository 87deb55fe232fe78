// The two chevrons that bring a hidden player bar back: they breathe upward
// while shown, faster under the pointer.
#pragma once

#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

#include "app/core/view_timer.h"

namespace vozo::app {

class ChevronsItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hovered MEMBER hovered_ NOTIFY changed)
  // The chevrons' pop, 0 … 1; frames run only while it shows.
  Q_PROPERTY(double pop MEMBER pop_ NOTIFY changed)

 public:
  explicit ChevronsItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void paintBox(QPainter& p, const QRectF& box, double seconds);

  std::function<void(std::chrono::nanoseconds)> requestFrame;

 Q_SIGNALS:
  void changed();

 private:
  bool hovered_ = false;
  double pop_ = 0;
  QElapsedTimer since_;
  ViewTimer next_{[this] { update(); }};
};

}  // namespace vozo::app
