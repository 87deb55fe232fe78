// Where a cover of the playlists carousel stands at a distance from the
// front, and the sizes the carousel and the compact gallery take from the
// window's content size.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

struct coverflowPlace {
  int z = 0;
  double x = 0;
  double y = 0;
  double scale = 1;
  double opacity = 1;
};
// d: signed distance of the item from the front in items; size: the cover
// size; range: how far items show (2.5 with more than four, else 1.55).
coverflowPlace coverflowPose(double d, double size, double range);

// The cover size for a window content size w × h; 340 while either is not
// positive, else clamped to 200 … 368.
double carouselCoverSize(double w, double h);
// The reach of a carousel of n items.
double carouselRange(int n);
// A compact gallery card's width for n items (one or two).
double compactCardWidth(double w, double h, int n);

// A cover's pose for QML: set `delta`, `size` and `range`, read the rest.
class CoverflowPose : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double delta READ delta WRITE setDelta NOTIFY changed)
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
  Q_PROPERTY(double range READ range WRITE setRange NOTIFY changed)
  Q_PROPERTY(int z READ z NOTIFY changed)
  Q_PROPERTY(double x READ x NOTIFY changed)
  Q_PROPERTY(double y READ y NOTIFY changed)
  Q_PROPERTY(double scale READ scale NOTIFY changed)
  Q_PROPERTY(double opacity READ opacity NOTIFY changed)

 public:
  using QObject::QObject;
  double delta() const { return d_; }
  void setDelta(double d) { set(d_, d); }
  double size() const { return size_; }
  void setSize(double s) { set(size_, s); }
  double range() const { return range_; }
  void setRange(double r) { set(range_, r); }
  int z() const { return pose_.z; }
  double x() const { return pose_.x; }
  double y() const { return pose_.y; }
  double scale() const { return pose_.scale; }
  double opacity() const { return pose_.opacity; }

 Q_SIGNALS:
  void changed();

 private:
  void set(double& field, double v);

  double d_ = 0, size_ = 340, range_ = 2.5;
  coverflowPlace pose_;
};

// The carousel's and the gallery's sizes for QML.
class CarouselSizes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static double coverSize(double w, double h) { return carouselCoverSize(w, h); }
  Q_INVOKABLE static double rangeOf(int n) { return carouselRange(n); }
  Q_INVOKABLE static double compactWidth(double w, double h, int n) { return compactCardWidth(w, h, n); }
};

}  // namespace vozo::app
