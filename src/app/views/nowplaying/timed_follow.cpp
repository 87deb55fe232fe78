#include "app/views/nowplaying/timed_follow.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariant>

#include <algorithm>

#include "app/kit/motion_value.h"
#include "app/core/app.h"
#include "app/views/nowplaying/np_views.h"

namespace vozo::app {

namespace {

// The current line rests this far down the visible height.
constexpr double kRest = 0.3;

double number(const QQuickItem* item, const char* name) { return item->property(name).toDouble(); }

bool hasMethod(const QObject* o, const char* signature) {
  return o->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

// Where the list's place is kept; none without an application record.
NpViews* record() {
  App* app = App::instance();
  return app ? NpViews::of(*app) : nullptr;
}

}  // namespace

TimedFollow::TimedFollow(QObject* parent) : QObject(parent) {
  connect(this, &TimedFollow::viewScrolled, this, &TimedFollow::offsetMoved);
}

TimedFollow::~TimedFollow() {
  for (const auto& c : retry_) disconnect(c);
  delete glide_;
}

void TimedFollow::setView(QQuickItem* v) {
  if (v == view_) return;
  if (view_) disconnect(view_, nullptr, this, nullptr);
  delete glide_;
  view_ = v;
  if (v) {
    // Parented after it is made, so that it hears of the window it ticks on.
    glide_ = new kit::MotionValue();
    glide_->setParent(v);
    glide_->setParentItem(v);
    glide_->setObjectName(QStringLiteral("glide"));
    glide_->setCurve(kit::motionSpec::springOf(500, 0));
    glide_->jumpTo(number(v, "contentY"));
    connect(glide_, &kit::MotionValue::valueChanged, this, [this] {
      if (glide_ && !glide_->atRest()) setOffset(glide_->value().toDouble());
    });
    connect(glide_, &kit::MotionValue::atRestChanged, this, [this] {
      if (glide_ && glide_->atRest()) setOffset(glide_->value().toDouble());
    });
    // Flickable's type is not public: its offset's notifier is found by
    // the property and relayed through a signal of ours.
    const QMetaObject* type = v->metaObject();
    if (int at = type->indexOfProperty("contentY"); at >= 0 && type->property(at).hasNotifySignal()) {
      connect(v, type->property(at).notifySignal(), this, QMetaMethod::fromSignal(&TimedFollow::viewScrolled));
    }
  }
  Q_EMIT viewChanged();
  if (complete_) follow();
}

void TimedFollow::setIndex(int i) {
  if (i == index_) return;
  index_ = i;
  Q_EMIT indexChanged();
  if (complete_) follow();
}

void TimedFollow::setCount(int n) {
  if (n == count_) return;
  count_ = n;
  Q_EMIT countChanged();
  if (complete_) follow();
}

void TimedFollow::setTrack(const QString& key) {
  if (key == track_) return;
  track_ = key;
  Q_EMIT trackChanged();
}

void TimedFollow::componentComplete() {
  complete_ = true;
  NpViews* place = record();
  if (place && view_) {
    const std::string key = track_.toStdString();
    // Another track's lines: start at the top and scroll even to line -1.
    if (key != place->lyricTrack) {
      place->lyricTrack = key;
      place->lyricAt = -2;
      place->lyricScroll = 0;
    }
    setOffset(place->lyricScroll);
    glide_->jumpTo(place->lyricScroll);
  }
  follow();
}

void TimedFollow::enter(int i, QQuickItem* row) {
  rows_[i] = row;
  if (waiting_ && i == index_) retry();
}

void TimedFollow::leave(int i, QQuickItem* row) {
  if (rows_.value(i) == row) rows_.remove(i);
}

void TimedFollow::follow() {
  NpViews* place = record();
  if (!place || !view_) return;
  if (index_ == place->lyricAt && place->lyricAt != -2) {
    setWaiting(false);
    return;
  }
  if (scrollStep()) {
    setWaiting(false);
    return;
  }
  setWaiting(true);
  watchGeometry();
}

void TimedFollow::retry() {
  if (!waiting_) return;
  if (scrollStep()) {
    setWaiting(false);
    return;
  }
  // The line may have been built since: watch its geometry too.
  watchGeometry();
}

void TimedFollow::watchGeometry() {
  for (const auto& c : retry_) disconnect(c);
  retry_.clear();
  retry_.append(connect(view_, &QQuickItem::heightChanged, this, &TimedFollow::retry));
  if (QQuickItem* row = rows_.value(index_)) {
    retry_.append(connect(row, &QQuickItem::yChanged, this, &TimedFollow::retry));
    retry_.append(connect(row, &QQuickItem::heightChanged, this, &TimedFollow::retry));
  }
}

void TimedFollow::setWaiting(bool on) {
  if (!on) {
    for (const auto& c : retry_) disconnect(c);
    retry_.clear();
  }
  if (on == waiting_) return;
  waiting_ = on;
  Q_EMIT waitingChanged();
}

bool TimedFollow::scrollStep() {
  NpViews* place = record();
  const double h = view_->height();
  if (h <= 0) return false;
  double target = 0;
  if (index_ >= 0) {
    QQuickItem* row = rows_.value(index_);
    if (!row && hasMethod(view_, "positionViewAtIndex(int,int)")) {
      // A list builds only the rows near its view: bring the line's
      // neighbourhood in, and glide once its row is built and entered.
      QMetaObject::invokeMethod(view_, "positionViewAtIndex", Q_ARG(int, index_), Q_ARG(int, 0));
      row = rows_.value(index_);
    }
    if (!row || row->height() <= 0) return false;
    // A column or a list places its rows when it is next polished: place
    // them now, so that a row just built is not read at the top.
    if (QQuickItem* parent = row->parentItem(); parent && hasMethod(parent, "forceLayout()")) {
      QMetaObject::invokeMethod(parent, "forceLayout");
    } else if (hasMethod(view_, "forceLayout()")) {
      QMetaObject::invokeMethod(view_, "forceLayout");
    }
    auto* content = view_->property("contentItem").value<QQuickItem*>();
    // The row's laid-out top, not its scaled one: its scale does not move y.
    const double top = row->parentItem() && content ? row->parentItem()->mapToItem(content, QPointF(0, row->y())).y()
                                                    : row->y();
    target = top - kRest * h;
  }
  // A list's content may start above 0 as its rows' heights become known.
  const double origin = number(view_, "originY");
  const double most = std::max(origin, origin + number(view_, "contentHeight") + number(view_, "topMargin") +
                                           number(view_, "bottomMargin") - h);
  target = std::clamp(target, origin, most);
  place->lyricAt = index_;
  glideTo(target);
  return true;
}

void TimedFollow::glideTo(double y) {
  // A glide under way keeps its speed; a still one starts where the user
  // left the list.
  if (glide_->atRest())
    glide_->run(number(view_, "contentY"), y);
  else
    glide_->setTarget(y);
  // Under reduced motion the glide jumps.
  if (glide_->atRest()) setOffset(y);
}

void TimedFollow::setOffset(double y) {
  if (!view_) return;
  writing_ = true;
  view_->setProperty("contentY", y);
  writing_ = false;
  if (NpViews* place = record()) place->lyricScroll = y;
}

void TimedFollow::offsetMoved() {
  const double y = number(view_, "contentY");
  if (NpViews* place = record()) place->lyricScroll = y;
  if (writing_ || !glide_ || glide_->atRest()) return;
  glide_->jumpTo(y);
}

}  // namespace vozo::app

#include "moc_timed_follow.cpp"
