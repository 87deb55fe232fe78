// A strip of the wall pane that lays the now-playing backdrop over what
// lies beneath it, more or less opaque down its height: the frosted strip
// where the wall meets the song card (full at the top, gone by 85 %) and
// the foot under the bar (clear at the top, 70 % from 90 % down). Tiles
// passing under them fade into the view's background.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vozo::app {

class Backdrop;

// The backdrop's opacity at t (0 at a strip's top, 1 at its bottom).
double wallFrostAlpha(double t);
double wallFootAlpha(double t);

class WallStrip : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
  // Frost or Foot.
  Q_PROPERTY(Profile profile READ profile WRITE setProfile NOTIFY profileChanged)

 public:
  enum Profile { Frost, Foot };
  Q_ENUM(Profile)

  explicit WallStrip(QQuickItem* parent = nullptr);

  QQuickItem* backdrop() const;
  void setBackdrop(QQuickItem* b);
  Profile profile() const { return profile_; }
  void setProfile(Profile p);

  void paint(QPainter* painter) override;

 protected:
  void geometryChange(const QRectF& now, const QRectF& before) override;

 Q_SIGNALS:
  void backdropChanged();
  void profileChanged();

 private:
  QPointer<Backdrop> backdrop_;
  QMetaObject::Connection drawn_;
  Profile profile_ = Frost;
};

}  // namespace vozo::app
