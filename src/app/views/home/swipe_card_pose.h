// How a station card of the radio hero's deck stands at a signed distance
// from the front: it swings out, lifts and sinks behind the next one while
// the deck turns, and fades beyond 1.85 places. 32-bit arithmetic, as the
// poses are handed to the scene graph.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

struct swipeCardPlace {
  float x = 0;
  float y = 0;
  float scale = 1;
  float rotate = 0;
  float dim = 0;
  float opacity = 1;
  int z = 60;
};
swipeCardPlace radioSwipeCardPose(float delta);

// A card's pose for QML: set `delta`, read the rest.
class SwipeCardPose : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double delta READ delta WRITE setDelta NOTIFY changed)
  Q_PROPERTY(double x READ x NOTIFY changed)
  Q_PROPERTY(double y READ y NOTIFY changed)
  Q_PROPERTY(double scale READ scale NOTIFY changed)
  Q_PROPERTY(double rotate READ rotate NOTIFY changed)
  Q_PROPERTY(double dim READ dim NOTIFY changed)
  Q_PROPERTY(double opacity READ opacity NOTIFY changed)
  Q_PROPERTY(int z READ z NOTIFY changed)

 public:
  using QObject::QObject;
  double delta() const { return delta_; }
  void setDelta(double d);
  double x() const { return pose_.x; }
  double y() const { return pose_.y; }
  double scale() const { return pose_.scale; }
  double rotate() const { return pose_.rotate; }
  double dim() const { return pose_.dim; }
  double opacity() const { return pose_.opacity; }
  int z() const { return pose_.z; }

 Q_SIGNALS:
  void changed();

 private:
  double delta_ = 0;
  swipeCardPlace pose_;
};

}  // namespace vozo::app
