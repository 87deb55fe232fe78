/*
 * Holds what lies over the pages and how the player bar stands, and answers Escape, window
 * activation and the player snapshot from that state. Now playing and peek keep their own open
 * flags; the constructor listens to both, stamps each opening from one shared counter and passes
 * the change on as overlayChanged. Dialogs register a function instead, which hasOverlayOpen asks
 * afresh. escape combines the stamps with hasOverlayOpen to pick one thing to do per press.
 */
#include "app/core/shell.h"

#include <QQuickItem>

#include <algorithm>

#include "app/core/app.h"
#include "app/core/menu.h"
#include "app/core/menus.h"
#include "app/core/sign_in_window.h"
#include "app/core/tray.h"
#include "app/core/updates.h"
#include "app/core/router.h"
#include "app/core/home_decks.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/peek.h"
#include "app/core/player_state.h"
#include "app/core/store.h"
#include "player/player.h"

namespace vozo::app {

Shell::Shell(App& app) : QObject(&app), app_(app) {
  // Connected before any view binds, so the stamps are there when views
  // read them.
  connect(app.nowPlaying(), &NowPlaying::openChanged, this, [this] {
    // Only openings take a number. If now playing opens as 1 and peek opens over it as 2, Escape
    // closes peek first. Closing leaves the old stamp behind, so a stamp means something only
    // while its overlay is open.
    if (app_.nowPlaying()->isOpen()) npOpenedAt_ = ++openCount_;
    Q_EMIT overlayChanged();
  });
  connect(app.peek(), &Peek::openChanged, this, [this] {
    if (app_.peek()->isOpen()) peekOpenedAt_ = ++openCount_;
    Q_EMIT overlayChanged();
  });
  // overlayOpen has its own notify signal, so without these two its bindings would go stale when
  // search or account moves.
  connect(this, &Shell::searchOpenChanged, this, &Shell::overlayChanged);
  connect(this, &Shell::accountOpenChanged, this, &Shell::overlayChanged);
  updates_ = std::make_unique<Updates>(this);
  menus_ = std::make_unique<Menus>([&app] { return appMenu(app); },
                                   [&app](std::string_view role) { performRole(app, role); }, this);
  tray_ = std::make_unique<Tray>([&app] { return trayMenuOf(app); }, this);
  connect(tray_.get(), &Tray::clicked, &app, &App::showMain);
  // The main window is asked for at each sign-in, not captured here, so it need not exist yet.
  signIn_ = std::make_unique<SignIn>([&app](const std::function<void()>& f) { app.runOnMain(f); },
                                     [&app]() -> QWindow* { return app.win(); }, this);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
Shell::~Shell() = default;

void Shell::setToast(const std::string& text) { store(this, toast_, text, &Shell::toastChanged); }
void Shell::setAccountOpen(bool on) { store(this, accountOpen_, on, &Shell::accountOpenChanged); }
void Shell::setSearchOpen(bool on) { store(this, searchOpen_, on, &Shell::searchOpenChanged); }
void Shell::setUnderBottom(bool on) { store(this, underBottom_, on, &Shell::underBottomChanged); }
void Shell::setBarExpanded(bool on) { store(this, barExpanded_, on, &Shell::barExpandedChanged); }
void Shell::setPageBottom(int px) { store(this, pageBottom_, px, &Shell::pageBottomChanged); }
void Shell::setPlaybarVisible(bool on) { store(this, playbarVisible_, on, &Shell::playbarVisibleChanged); }
void Shell::setPlaybarSnap(bool on) { store(this, playbarSnap_, on, &Shell::playbarSnapChanged); }

// A dialog that forgets overlaysMoved is still counted here, but bindings on overlayOpen do not
// hear of it.
bool Shell::hasOverlayOpen() const {
  return app_.nowPlaying()->isOpen() || app_.peek()->isOpen() || searchOpen_ || accountOpen_ ||
         std::any_of(dialogs_.begin(), dialogs_.end(), [](const auto& d) { return d(); });
}

void Shell::escape() {
  // With both open the later stamp wins; with only peek open the stamps do not matter.
  if (app_.peek()->isOpen() && (!app_.nowPlaying()->isOpen() || peekOpenedAt_ > npOpenedAt_)) {
    app_.peek()->closePeek();
    return;
  }
  if (app_.nowPlaying()->isOpen()) {
    app_.nowPlaying()->setOpen(false);
    return;
  }
  // An open card of the home feed's link deck closes first.
  if (!hasOverlayOpen() && HomeDecks::of(app_)->takeEscape()) return;
  // Search, account or a dialog still open stops this step too, so the page underneath stays.
  if (app_.router().shown().page != Page::Home && !hasOverlayOpen()) app_.router().detailBack();
}

// wasBehind_ starts false, so the first activation at start-up freshens nothing, nor does a
// repeated active call.
void Shell::windowActive(bool active) {
  if (active && wasBehind_) app_.pageLoads()->freshen();
  wasBehind_ = !active;
}

void Shell::snapPlaybar() {
  // The view shrinks back into the bar: the bar must be there at once.
  if (!app_.settings().growFromCover || !app_.ps()->hasTrack()) return;
  // Set before the bar becomes visible, so whatever reacts to that already finds the slide turned
  // off.
  setPlaybarSnap(true);
  setPlaybarVisible(true);
}

bool Shell::takesText(QQuickItem* item) const {
  // Text inputs ask for the input method while they are editable.
  return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

// Without a player the track fields keep their defaults; volume and now playing are filled in
// either way.
void Shell::syncWindows() {
  playerSig now;
  const auto& pl = app_.pl();
  if (pl) {
    // The zero byte keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise give
    // the same track.
    if (auto t = pl->Current()) now.track = t->Source + '\0' + t->ID;
    now.playing = pl->Playing();
    now.loading = pl->Loading();
    now.shuffle = pl->Shuffle();
    now.repeat = static_cast<int>(pl->Repeat());
  }
  now.volume = app_.volume();
  now.nowPlaying = app_.nowPlaying()->isOpen();
  if (pl) now.err = pl->Err();
  windowSync_.store(std::move(now));
}

}  // namespace vozo::app

#include "moc_shell.cpp"
