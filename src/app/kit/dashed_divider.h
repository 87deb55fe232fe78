// The dashed line between sections: dashes 4 wide every 8 along the top of
// its line, the last one cut at the right edge. Its colour is a light/dark
// pair resolved when it paints, so it follows the appearance.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace vozo::app::kit {

class DashPainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // A colour pair as Kit.colour reads it ("pageRule", "#light/#dark").
  Q_PROPERTY(QString colour READ colour WRITE setColour NOTIFY colourChanged)

 public:
  explicit DashPainter(QQuickItem* parent = nullptr);

  QString colour() const { return colour_; }
  void setColour(const QString& colour);

  // The dashes along a line of that width: [start, end) pairs.
  static std::vector<std::pair<double, double>> dashes(double width);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void colourChanged();

 private:
  QString colour_;
};

}  // namespace vozo::app::kit
