// The burst of strokes around a stage word (or a Tilt word's first letter)
// the moment it is sung. It asks for frames only inside the 0.6 s burst,
// and once after it to clear the last one; outside it paints nothing.
//
//   StageSparks { anchors.fill: word; anchors.margins: -m; margin: m
//                 elapsed: (pos - start) / 1000; color: glow; seed: start }
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class StageSparks : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // Seconds since the word's start; negative before it.
  Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
  // The line's last word bursts bigger.
  Q_PROPERTY(bool last READ last WRITE setLast NOTIFY lastChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // The word's start in whole milliseconds.
  Q_PROPERTY(double seed READ seed WRITE setSeed NOTIFY seedChanged)
  // The room around the word's box, as far as the strokes reach: the word's
  // box is this item less the margin on every side.
  Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)

 public:
  explicit StageSparks(QQuickItem* parent = nullptr);

  double elapsed() const { return elapsed_; }
  void setElapsed(double e);
  bool last() const { return last_; }
  void setLast(bool l);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  double seed() const { return seed_; }
  void setSeed(double s);
  double margin() const { return margin_; }
  void setMargin(double m);

  void paint(QPainter* p) override;

  // Repaints asked for, and strokes drawn in the last paint (tests).
  int repaints() const { return repaints_; }
  int drawn() const { return drawn_; }

 Q_SIGNALS:
  void elapsedChanged();
  void lastChanged();
  void colorChanged();
  void seedChanged();
  void marginChanged();

 private:
  void changed();

  double elapsed_ = -1;
  bool last_ = false;
  QColor color_{255, 255, 255};
  double seed_ = 0;
  double margin_ = 0;
  bool wasActive_ = false;
  int repaints_ = 0;
  int drawn_ = 0;
};

}  // namespace vozo::app
