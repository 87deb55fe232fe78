// What the root view and the window's keys ask of the record: the watches
// the view sets up, the like batch after it is built, Escape, and the button
// that fixes why a page cannot show. UI thread only.
#include <QQuickItem>

#include "app/core/app.h"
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
void App::setPlaybarVisible(bool on) { store(this, playbarVisible_, on, &App::playbarVisibleChanged); }
void App::setPlaybarSnap(bool on) { store(this, playbarSnap_, on, &App::playbarSnapChanged); }

void App::stampOverlays() {
  // Connected before any view binds, so the stamps are there when views
  // read them.
  connect(this, &App::nowPlayingChanged, this, [this] {
    if (nowPlaying_) npOpenedAt_ = ++openCount_;
    Q_EMIT overlayChanged();
  });
  connect(this, &App::peekOpenChanged, this, [this] {
    if (peekOpen_) peekOpenedAt_ = ++openCount_;
    Q_EMIT overlayChanged();
  });
  connect(this, &App::searchOpenChanged, this, &App::overlayChanged);
  connect(this, &App::accountOpenChanged, this, &App::overlayChanged);
}

bool App::hasOverlayOpen() const {
  return nowPlaying_ || peekOpen_ || searchOpen_ || accountOpen_ || std::any_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return d(); });
}

void App::shownChanged(bool shown) {
  syncNPButtons(shown);
  if (!shown) snapPlaybar();
}

void App::syncNPButtons(bool open) { store(this, npOpen_, open, &App::npOpenChanged); }

void App::snapPlaybar() {
  // The view shrinks back into the bar: the bar must be there at once.
  if (!settings.growFromCover || !ps_.hasTrack()) return;
  setPlaybarSnap(true);
  setPlaybarVisible(true);
}

void App::askLikes() {
  likesQueued = false;
  for (Library* lib : libs_) {
    if (lib->wantLikes.empty()) continue;
    std::vector<std::string> ids;
    ids.swap(lib->wantLikes);
    askLiked(lib, std::move(ids));
  }
}

void App::escape() {
  if (peekOpen_ && (!nowPlaying_ || peekOpenedAt_ > npOpenedAt_)) {
    closePeek();
    return;
  }
  if (nowPlaying_) {
    setNowPlaying(false);
    return;
  }
  if (router_->shown().page != Page::Home && !hasOverlayOpen()) router_->detailBack();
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

QString App::remedy(Library* lib) const {
  if (!lib) return {};
  if (lib->signedOut()) return QStringLiteral("sign-in");
  if (lib->needsSetup) return QStringLiteral("setup");
  return {};
}

void App::applyRemedy(Library* lib) {
  const QString what = remedy(lib);
  if (what == QLatin1String("sign-in")) {
    promptSignIn(lib);
  } else if (what == QLatin1String("setup")) {
    openPlugins();
    openPluginDetail(lib);
  }
}

}  // namespace vozo::app
