#include "app/core/frame_clock.h"

#include <QThread>

#include <algorithm>

#include "app/core/app.h"

namespace vozo::app {

using std::chrono::nanoseconds;

FrameClock::FrameClock(Now now) : now_(std::move(now)) {}

namespace {
// Keeps the application's clock as a child of the record.
class holder : public QObject {
 public:
  explicit holder(App& app) : QObject(&app), clock([&app] { return app.clock().time_since_epoch(); }) {
    setObjectName(QStringLiteral("vozo-frame-clock"));
  }
  FrameClock clock;
};
}  // namespace

FrameClock& FrameClock::of(App& app) {
  for (QObject* c : app.children())
    if (auto* h = dynamic_cast<holder*>(c)) return h->clock;
  return (new holder(app))->clock;
}

// The clock's time never runs back behind its last tick: a tick comes when
// the view timer says so, even where `now` is a test's clock that stands.
nanoseconds FrameClock::present() const { return std::max(now_(), last_); }

void FrameClock::want(QQuickItem* item, nanoseconds after) {
  const nanoseconds now = present();
  add({item, item, nullptr, now + std::max(after, nanoseconds(0))}, now);
}

void FrameClock::want(const void* key, nanoseconds after, std::function<void()> fire) {
  const nanoseconds now = present();
  add({key, nullptr, std::move(fire), now + std::max(after, nanoseconds(0))}, now);
}

bool FrameClock::waits(const void* key) const {
  return std::any_of(wishes_.begin(), wishes_.end(), [key](const wish& w) { return w.key == key; });
}

void FrameClock::add(wish w, nanoseconds now) {
  auto it = std::find_if(wishes_.begin(), wishes_.end(), [&](const wish& o) { return o.key == w.key; });
  if (it != wishes_.end()) {
    *it = std::move(w);
  } else {
    wishes_.push_back(std::move(w));
  }
  schedule(now);
}

void FrameClock::schedule(nanoseconds now) {
  if (wishes_.empty()) {
    timer_.stop();
    return;
  }
  nanoseconds first = nanoseconds::max();
  for (const wish& w : wishes_) first = std::min(first, w.due);
  const nanoseconds at = std::max(first, last_ + kFrame);
  if (timer_.active() && at == armedFor_) return;
  armedFor_ = at;
  timer_.start(std::max(at - now, nanoseconds(0)));
}

void FrameClock::tick() {
  const nanoseconds now = std::max(present(), armedFor_);
  last_ = now;
  ++ticks;
  std::vector<wish> due;
  // The next tick comes a frame from now at the soonest: what falls due
  // before then is painted now, a little early, rather than that late.
  const nanoseconds horizon = now + kFrame;
  for (auto it = wishes_.begin(); it != wishes_.end();) {
    if (it->due <= horizon) {
      due.push_back(std::move(*it));
      it = wishes_.erase(it);
    } else {
      ++it;
    }
  }
  schedule(now);
  // Repainting asks again from paint(), which comes later, in the frame.
  for (wish& w : due) {
    if (w.fire) {
      w.fire();
    } else if (w.item) {
      w.item->update();
    }
  }
}

void askFrame(QQuickItem* item, ViewTimer& own, nanoseconds after) {
  // Painters paint on the render thread; the clock and the timers live on
  // the items' own.
  if (QThread::currentThread() != item->thread()) {
    QMetaObject::invokeMethod(item, [item, &own, after] { askFrame(item, own, after); }, Qt::QueuedConnection);
    return;
  }
  if (App* a = App::instance()) {
    own.stop();
    FrameClock::of(*a).want(item, after);
    return;
  }
  own.start(std::max(after, FrameClock::kFrame));
}

}  // namespace vozo::app
