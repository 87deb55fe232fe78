// The current source, switching between sources, and where failed source
// calls end: a sign-in prompt, the plug-ins page, or a message.
#include <QSignalBlocker>

#include "app/core/app.h"
#include "app/core/browses.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/session.h"
#include "app/core/search.h"
#include "app/core/shell.h"
#include "i18n/i18n.h"
#include "local/local.h"
#include "music/log.h"
#include "player/player.h"

namespace vozo::app {

Library* App::libOf(const std::string& id) const {
  for (Library* l : libs_) {
    if (l->id == id) return l;
  }
  return nullptr;
}

Library* App::trackLib(const music::Track& t) const {
  if (Library* l = libOf(t.Source)) return l;
  return current_;
}

std::shared_ptr<music::Source> App::sourceByID(const std::string& id) const {
  Library* l = libOf(id);
  return l ? l->src : nullptr;
}

void App::boot() {
  if (booted_) return;
  booted_ = true;
  keepCheckingPlugins();
  startLibrary(current_);
  session_->restore();
  if (local_) local_->Rescan();
}

void App::startLibrary(Library* lib) {
  if (!lib || lib->started) return;
  lib->started = true;
  pageLoads_->loadAccount(lib);
  pageLoads_->loadMine(lib);
  pageLoads_->loadHome(lib);
}

void App::activate(Library* lib) {
  if (!lib || lib == current_) return;
  current_ = lib;
  Q_EMIT librarySwitched();
  settings_.source = lib->id;
  (void)settings_.save();
  search_->dismissSuggestions();
  search_->cancelQuickSearch();
  shell_->setAccountOpen(false);
  shell_->setSearchOpen(false);
  startLibrary(lib);
}

void App::switchSource(const std::string& id) {
  Library* lib = libOf(id);
  if (!lib || lib == current_) return;
  route home;
  home.src = id;
  router_->open(home);
}

void App::leaveSource() {
  if (libs_.empty()) return;
  Library* first = libs_.front();
  if (router_->shown().page != Page::Plugins || nowPlaying_->isOpen()) {
    switchSource(first->id);
    return;
  }
  activate(first);
  route r = router_->shown();
  r.src = first->id;
  router_->retarget(r);
}

std::string App::problem(Library* lib, const Error& err, const std::string& message) {
  log::Printf("source %s: %s: %v", lib ? lib->id : std::string(), message, err);
  if (lib && Is(err, music::ErrSignIn)) {
    lib->needsSignIn = true;
    lib->bumpAccount();
    if (!lib->askedSignIn) {
      lib->askedSignIn = true;
      promptSignIn(lib);
    }
  } else if (lib && Is(err, music::ErrSetup)) {
    lib->needsSetup = true;
    lib->setupReason = music::Reason(err);
    lib->bumpAccount();
    if (!lib->askedSetup) {
      lib->askedSetup = true;
      openPlugins();
    }
  }
  return problemText(lib, err, message);
}

std::string App::problemText(const Library* lib, const Error& err, const std::string& message) {
  if (!lib) return message + ": " + err.Message();
  if (Is(err, music::ErrSignIn)) return i18n::Tf("Sign in to %s to see this", lib->name());
  if (Is(err, music::ErrSetup)) {
    std::string reason = music::Reason(err);
    if (!reason.empty()) return reason;
    return i18n::Tf("%s needs setting up first", lib->name());
  }
  if (Is(err, music::ErrUnsupported)) return message;
  return message + ": " + err.Message();
}

void App::actionFailed(Library* lib, const Error& err, const std::string& message) {
  log::Printf("source %s: %s: %v", lib ? lib->id : std::string(), message, err);
  if (lib && Is(err, music::ErrSignIn)) {
    promptSignIn(lib);
    return;
  }
  if (lib && Is(err, music::ErrSetup)) {
    lib->needsSetup = true;
    lib->setupReason = music::Reason(err);
    lib->bumpAccount();
    openPlugins();
    return;
  }
  shell_->setToast(message);
}

void App::sourceFailed(const std::string& id, const Error& err) {
  Library* lib = libOf(id);
  if (!lib) return;
  (void)problem(lib, err, i18n::T("Couldn't play this song"));
}

void App::libraryChanged(Library* lib) {
  if (!lib) return;
  auto home = std::move(lib->home);
  auto browses = std::move(lib->browses);
  auto liked = std::move(lib->liked);
  // The shown page keeps its data, so it does not flash empty while it reloads.
  const bool shown = router_->shown().src == lib->id;
  std::optional<music::Playlist> keptPl;
  std::shared_ptr<searchData> keptSearch;
  std::optional<artistData> keptArtist;
  std::optional<albumData> keptAlbum;
  std::vector<music::Track> keptLiked;
  paged keptLikedPaged;
  if (shown) {
    if (router_->shown().page == Page::Playlist && lib->playlists.count(router_->shown().id)) keptPl = lib->playlists[router_->shown().id];
    if (router_->shown().page == Page::Search && lib->searches.count(searchKey(router_->shown()))) keptSearch = lib->searches[searchKey(router_->shown())];
    if (router_->shown().page == Page::Artist && lib->artists.count(router_->shown().id)) keptArtist = lib->artists[router_->shown().id];
    if (router_->shown().page == Page::Album && lib->albums.count(router_->shown().id)) keptAlbum = lib->albums[router_->shown().id];
    if (router_->shown().page == Page::Liked) {
      keptLiked = lib->likedList;
      keptLikedPaged = lib->likedPaged;
    }
  }
  {
    // The views hear of the change only once the shown page's data is back:
    // told in between, a page would find its data gone and stay empty.
    const QSignalBlocker quiet(lib);
    lib->forget();
  }
  lib->home = std::move(home);
  lib->browses = std::move(browses);
  lib->liked = std::move(liked);
  if (keptPl) lib->playlists[router_->shown().id] = *keptPl;
  if (keptSearch) lib->searches[searchKey(router_->shown())] = keptSearch;
  // Requests under way belong to the former content; their answers are dropped.
  if (keptArtist && keptArtist->page) {
    keptArtist->loading = keptArtist->following = false;
    lib->artists[router_->shown().id] = *keptArtist;
  }
  if (keptAlbum && keptAlbum->album) {
    keptAlbum->loading = keptAlbum->saving = false;
    lib->albums[router_->shown().id] = *keptAlbum;
  }
  if (shown && router_->shown().page == Page::Liked) {
    lib->likedList = std::move(keptLiked);
    lib->likedPaged = keptLikedPaged;
    // A page request under way belongs to the former content; its answer is dropped.
    lib->likedPaged.loading = false;
  }
  lib->bumpLiked();
  lib->bumpPl();
  lib->bumpPage();
  for (auto it = lib->browses.begin(); it != lib->browses.end();) {
    const bool shownPage = shown && router_->shown().page == Page::Browse && router_->shown().id == it->first;
    // A request under way belongs to the former content; its answer is dropped.
    if (shownPage) it->second.loading = false;
    it = shownPage ? std::next(it) : lib->browses.erase(it);
  }
  pageLoads_->loadMine(lib);
  pageLoads_->loadHome(lib);
  if (shown) reload(router_->shown());
}

void App::reload(const route& r) {
  if (r.page == Page::Browse) {
    if (Library* lib = libOf(r.src)) browses_->loadBrowse(lib, r.id, true);
    return;
  }
  router_->load(r);
}

}  // namespace vozo::app
