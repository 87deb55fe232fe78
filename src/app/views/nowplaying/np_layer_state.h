// The now-playing layer's behaviour: the open progress and the pull shift
// (two animators handed in by the layer), their mirrors on the record, plain
// mode, the mounted memo, the open and close watch, and the pull to close.
// UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "app/kit/motion_value.h"
#include "app/views/nowplaying/pull.h"

namespace vozo::app {

class App;

class NpLayerState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // The view is asked for over a loaded track.
  Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
  // The window's height, which the pull is measured against.
  Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
  Q_PROPERTY(vozo::app::kit::MotionValue* progress READ progress WRITE setProgress NOTIFY animatorsChanged)
  Q_PROPERTY(vozo::app::kit::MotionValue* shift READ shift WRITE setShift NOTIFY animatorsChanged)
  Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)

 public:
  explicit NpLayerState(QObject* parent = nullptr);

  bool open() const { return open_; }
  void setOpen(bool open);
  double height() const { return height_; }
  void setHeight(double h);
  kit::MotionValue* progress() const { return progress_; }
  void setProgress(kit::MotionValue* a);
  kit::MotionValue* shift() const { return shift_; }
  void setShift(kit::MotionValue* a);
  bool mounted() const { return mounted_; }

  // The layer's pointer in window Y; only the primary button pulls.
  Q_INVOKABLE void press(int button, double y);
  Q_INVOKABLE void move(double y);
  // A cancel ends the pull like a release.
  Q_INVOKABLE void release();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void openChanged();
  void heightChanged();
  void animatorsChanged();
  void mountedChanged();

 private:
  void animateProgress(double target, double velocity);
  void springShiftBack();
  void updateStill();
  void updateMounted();
  double h() const;

  App& app_;
  bool open_ = false;
  double height_ = 1;
  QPointer<kit::MotionValue> progress_;
  QPointer<kit::MotionValue> shift_;
  bool complete_ = false;
  bool mounted_ = false;
  bool closingByPull_ = false;
  pullGesture pull_;
};

}  // namespace vozo::app
