// The daily card's moving layer: the glow behind the record, the rings
// around it and the band of light a hover sweeps, drawn by one shader over
// the still backdrop, so that a turn or a sweep paints nothing on the UI
// thread and uploads no texture.
#pragma once

#include <QColor>
#include <QQuickItem>

#include <array>

namespace vozo::app {

class DailyLayer : public QQuickItem {
 public:
  explicit DailyLayer(QQuickItem* parent);

  // What the layer shows: the record's centre across the card, the rings'
  // whole-pixel ripple, the sweep (0 … 1) and the glow's tint.
  struct looks {
    double centreX = 0, ripple = 0, sweep = 0;
    QColor light;
    bool operator==(const looks&) const = default;
  };
  void show(const looks& l);

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

 private:
  looks looks_;
};

}  // namespace vozo::app
