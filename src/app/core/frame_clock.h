// The views' one frame clock for steady motion while music plays. Every
// moving painter of the player bars, and the queue wall's sway, asks it for
// its next repaint; it repaints all that are due at one tick, and ticks at
// most 30 times a second. Painters that each kept a timer of their own made
// the window draw once for each of them, their rates adding up.
#pragma once

#include <QPointer>
#include <QQuickItem>

#include <chrono>
#include <functional>
#include <vector>

#include "app/core/view_timer.h"

namespace vozo::app {

class App;

class FrameClock {
 public:
  // The shortest time between two ticks.
  static constexpr std::chrono::nanoseconds kFrame{33'333'334};
  // The steady time now; the view timer (App's `runLater`) schedules ticks.
  using Now = std::function<std::chrono::nanoseconds()>;

  explicit FrameClock(Now now);
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // The application's one, on its `clock`, made on first use; it ends with
  // the application.
  static FrameClock& of(App& app);

  // Repaints the item at the first tick `after` from now or later; replaces
  // its earlier wish, since the item's last paint knows best when it next
  // changes. A wish due less than a frame after a tick is served by it.
  void want(QQuickItem* item, std::chrono::nanoseconds after);
  // Calls the function at a tick instead of repainting an item (painters
  // made without a window, tests).
  void want(const void* key, std::chrono::nanoseconds after, std::function<void()> fire);

  // Ticks so far, and the items waiting (tests, benchmarks).
  int ticks = 0;
  size_t waiting() const { return wishes_.size(); }
  bool waits(const void* key) const;

 private:
  struct wish {
    const void* key;
    QPointer<QQuickItem> item;
    std::function<void()> fire;
    std::chrono::nanoseconds due;
  };
  std::chrono::nanoseconds present() const;
  void add(wish w, std::chrono::nanoseconds now);
  void schedule(std::chrono::nanoseconds now);
  void tick();

  Now now_;
  std::vector<wish> wishes_;
  std::chrono::nanoseconds last_{std::chrono::nanoseconds::min() / 2};
  std::chrono::nanoseconds armedFor_{0};
  ViewTimer timer_{[this] { tick(); }};
};

// Asks the application's frame clock to repaint the item; without an
// application (a painter on its own), the item's own timer.
void askFrame(QQuickItem* item, ViewTimer& own, std::chrono::nanoseconds after);

}  // namespace vozo::app
