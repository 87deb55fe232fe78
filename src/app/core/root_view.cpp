// What the root view and the window's keys ask of the record: the watches
// the view sets up, the like batch after it is built, Escape, and the button
// that fixes why a page cannot show. UI thread only.
#include <QQuickItem>

#include "app/core/app.h"
#include "app/core/shell.h"
#include "player/player.h"

namespace vozo::app {

namespace {

template <class T, class Signal>
void store(App* app, T& field, T value, Signal changed) {
  if (field == value) return;
  field = value;
  (app->*changed)();
}

}  // namespace

void App::setNpT(double t) { store(this, npT_, t, &App::npTChanged); }
void App::setNpShift(double px) { store(this, npShift_, px, &App::npShiftChanged); }
void App::setNpHeld(bool on) { store(this, npHeld_, on, &App::npHeldChanged); }

void App::shownChanged(bool shown) {
  syncNPButtons(shown);
  if (!shown) shell_->snapPlaybar();
}

void App::syncNPButtons(bool open) { store(this, npOpen_, open, &App::npOpenChanged); }

void App::askLikes() {
  likesQueued = false;
  for (Library* lib : libs_) {
    if (lib->wantLikes.empty()) continue;
    std::vector<std::string> ids;
    ids.swap(lib->wantLikes);
    askLiked(lib, std::move(ids));
  }
}

bool App::takesText(QQuickItem* item) const {
  // Text inputs ask for the input method while they are editable.
  return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

void App::togglePlay() {
  if (pl_) pl_->TogglePlay();
}

void App::chooseTab(int n) {
  if (!nowPlaying_ || !ps_.hasTrack()) return;
  const std::vector<int> tabs = npTabs();
  if (n >= 1 && n <= static_cast<int>(tabs.size())) choosePane(tabs[n - 1]);
}

void App::applyRemedy(Library* lib) {
  if (!lib) return;
  const QString what = lib->remedy();
  if (what == QLatin1String("sign-in")) {
    promptSignIn(lib);
  } else if (what == QLatin1String("setup")) {
    openPlugins();
    openPluginDetail(lib);
  }
}

}  // namespace vozo::app
