// The views' delayed work (the App's `runLater`) on a clock the test moves:
// nothing fires until `advance` passes its time.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "app/core/app.h"

namespace vozo::app::testing {

struct viewTimers {
  std::chrono::nanoseconds viewNow{0};
  std::multimap<std::chrono::nanoseconds, std::function<void()>> timers;

  void hook(App& app) {
    app.setRunLater([this](std::chrono::nanoseconds d, std::function<void()> f) { timers.emplace(viewNow + d, std::move(f)); });
  }
  // Runs what falls due, in time order, with `viewNow` at each one's time.
  void advance(std::chrono::nanoseconds d) {
    const std::chrono::nanoseconds end = viewNow + d;
    while (!timers.empty() && timers.begin()->first <= end) {
      auto f = std::move(timers.begin()->second);
      viewNow = timers.begin()->first;
      timers.erase(timers.begin());
      f();
    }
    viewNow = end;
  }
};

}  // namespace vozo::app::testing
