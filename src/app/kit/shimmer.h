// The loading placeholders' painter: grey bones crossed by a band of light
// that sweeps the whole window in 1.1 s of every 1.6 s. The phase comes
// from the wall clock, so every bone of every window moves in step.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace vozo::app::kit {

// Percent widths that make neighbouring placeholder lines differ.
int boneWidth(int i);
// Where the sweep is now: 0 … 1.6 s.
std::chrono::nanoseconds shimmerPhase(std::chrono::system_clock::time_point now);
// The wall clock the bones read; tests stop it.
extern std::function<std::chrono::system_clock::time_point()> shimmerClock;

// A bone's resting colour and the colour at the centre of its band.
struct shimmerColors {
  QColor base, sheen;
};
// Pages, drawers and the plug-in market: the band lighter than the bone on
// the light theme, brighter on the dark one.
shimmerColors pageShimmer(bool dark);
// The now-playing view, over its own dark backdrop in both themes.
shimmerColors npShimmer();

class Bone : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  // The now-playing colours instead of the page's.
  Q_PROPERTY(bool np READ np WRITE setNp NOTIFY changed)
  // Whether the bone has asked for another frame.
  Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

 public:
  explicit Bone(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  double radius() const { return radius_; }
  void setRadius(double r);
  bool np() const { return np_; }
  void setNp(bool on);
  bool animating() const { return next_.isActive(); }

 Q_SIGNALS:
  void changed();
  void animatingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void again(int ms);
  double radius_ = 0;
  bool np_ = false;
  QTimer next_;
};

}  // namespace vozo::app::kit
