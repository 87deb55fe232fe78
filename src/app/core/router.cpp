/*
 * Navigation is a shown route between two stacks, history_ behind it and forward_ ahead. Opening a
 * route pushes the shown one and empties the forward stack; going back or forward moves one route
 * across. These moves end in show, which settles the source, activates its library, publishes the
 * route and then calls load to fetch what the page needs.
 */
#include "app/core/router.h"

#include "app/core/app.h"
#include "app/core/sources.h"
#include "app/core/browses.h"
#include "app/core/library_pages.h"
#include "app/core/now_playing.h"
#include "app/core/page_loads.h"
#include "app/core/peek.h"
#include "app/core/podcasts.h"
#include "app/core/radio.h"
#include "app/core/playlists.h"
#include "app/core/plugin_page.h"
#include "app/core/search.h"
#include "app/core/shell.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

route homeOf(Library* lib) {
  route r;
  if (lib) r.src = lib->id;
  return r;
}

}  // namespace

Router::Router(App& app) : QObject(&app), app_(app) {}

void Router::openPlugins() {
  app_.showMain();
  route r;
  r.page = Page::Plugins;
  open(r);
}

void Router::open(route r) {
  app_.nowPlaying()->setOpen(false);
  app_.peek()->closePeek();
  // Filled in before the comparison, so a route given without a source still counts as the one
  // shown and adds no duplicate to the history.
  if (r.src.empty()) r.src = route_.src;
  if (r == route_) return;
  history_.push_back(route_);
  forward_.clear();
  show(std::move(r));
}

void Router::show(route r) {
  if (r.src.empty()) r.src = route_.src;
  app_.pluginPage()->setMarked({});
  Library* lib = app_.sources()->libOf(r.src);
  if (!lib) {
    // With no enabled library at all the home route keeps an empty source.
    r = homeOf(app_.sources()->libs().empty() ? nullptr : app_.sources()->current());
    lib = app_.sources()->libOf(r.src);
  }
  // The library is activated before routeChanged goes out, so that listeners reading the current
  // library meet the one this route belongs to.
  app_.sources()->activate(lib);
  // An unchanged route emits nothing, but still goes on to load, which lets its page refresh.
  if (!(r == route_)) setRoute(r);
  if (r.page == Page::Search && lib) {
    app_.search()->setQuery(r.query);
    lib->searched = r;
    lib->bumpPage();
  }
  load(r);
}

void Router::load(const route& r) {
  Library* lib = app_.sources()->libOf(r.src);
  if (!lib) return;
  switch (r.page) {
    case Page::Home:
      app_.pageLoads()->freshenHome();
      break;
    case Page::Playlists: {
      // With no playlists under mine but some saved, the first tab would be empty, so the second
      // is shown.
      if (app_.playlists()->tab() == 0 && lib->mine.empty() && !lib->saved.empty()) app_.playlists()->setTab(1);
      const auto never = std::chrono::steady_clock::time_point{};
      // A default time point marks a list not fetched yet, which is not refreshed from here. One
      // fetched 31 seconds ago is loaded again; one of 30 seconds or less is kept.
      if (lib->mineAt != never && app_.clock() - lib->mineAt > 30s) app_.pageLoads()->loadMine(lib);
      break;
    }
    case Page::Playlist:
      app_.pageLoads()->loadPlaylist(lib, r.id, false);
      break;
    case Page::Liked:
      if (lib->likedPaged.loaded) app_.pageLoads()->freshenLiked(lib);
      else app_.pageLoads()->loadLikedPage(lib);
      break;
    case Page::Search:
      app_.search()->loadSearch(false, r);
      break;
    case Page::Browse:
      app_.browses()->loadBrowse(lib, r.id, false);
      break;
    case Page::Section:
      if (!r.id.empty()) app_.browses()->loadBrowse(lib, r.id, false);
      break;
    case Page::Artist:
      app_.libraryPages()->loadArtist(lib, r.id);
      break;
    case Page::Album:
      app_.libraryPages()->loadAlbum(lib, r.id);
      break;
    case Page::SavedAlbums:
      if (!lib->savedAlbumsPaged.loaded) app_.libraryPages()->loadSavedAlbums(lib);
      break;
    case Page::Stations:
      Radio::of(app_)->loadStations(lib);
      break;
    case Page::Show:
      Podcasts::of(app_)->loadShow(lib, r.id);
      break;
    case Page::Shows:
      Podcasts::of(app_)->loadSubscribed(lib);
      break;
    case Page::Plugins:
      if (r.id == "community") app_.pluginPage()->loadCommunity();
      break;
    default:
      // The other pages' loaders come with their pages.
      break;
  }
}

void Router::forgetRoutes(const std::function<bool(const route&)>& gone) {
  std::erase_if(history_, gone);
  std::erase_if(forward_, gone);
}

void Router::leave(Library* lib) {
  route r = homeOf(lib);
  if (!history_.empty()) {
    r = history_.back();
    history_.pop_back();
  }
  show(std::move(r));
}

// Peels off one layer per call: now playing first, then one step of the peek, and only then the
// page. With history [A, B] and C shown, the page step leaves [A], puts C on the forward stack and
// shows B.
void Router::back() {
  if (app_.nowPlaying()->isOpen()) {
    app_.nowPlaying()->setOpen(false);
    return;
  }
  if (app_.peek()->isOpen()) {
    app_.peek()->popPeek();
    return;
  }
  if (history_.empty()) return;
  forward_.push_back(route_);
  route r = history_.back();
  history_.pop_back();
  show(std::move(r));
}

void Router::goForward() {
  if (forward_.empty()) return;
  history_.push_back(route_);
  route r = forward_.back();
  forward_.pop_back();
  app_.nowPlaying()->setOpen(false);
  show(std::move(r));
}

void Router::detailBack() {
  if (!history_.empty()) back();
  else open(homeOf(app_.sources()->current()));
}

void Router::detailClose() {
  if (history_.empty()) {
    open(homeOf(app_.sources()->current()));
    return;
  }
  // With no enabled library nothing below can pick a page.
  if (app_.sources()->libs().empty()) return;
  size_t found = history_.size();
  // Walks from the newest entry down; testing before the decrement ends the loop at 0 without
  // wrapping the unsigned index.
  for (size_t i = history_.size(); i-- > 0;) {
    Library* lib = app_.sources()->libOf(history_[i].src);
    if (isCategoryRoute(lib ? lib : app_.sources()->current(), history_[i])) {
      found = i;
      break;
    }
  }
  if (found == history_.size()) {
    open(homeOf(app_.sources()->current()));
    return;
  }
  if (found + 1 == history_.size()) {
    back();
    return;
  }
  // The pages skipped over are dropped from both stacks. With history [Home, Album, Artist] and
  // only Home a category, the history ends empty, Home is shown and going forward returns to the
  // page just closed.
  forward_.push_back(route_);
  route r = history_[found];
  history_.resize(found);
  show(std::move(r));
}

// Marking the new route as already scrolled makes takeScrollReset answer false for it, which keeps
// the offset.
void Router::retarget(const route& r) {
  setRoute(r);
  scrolled_ = r;
}

bool Router::isCategoryRoute(Library* lib, const route& r) const {
  if (r.page == Page::Home) return true;
  return categories_ && categories_(lib, r);
}

// Asking uses up the answer: the first call for a route records it and returns true, and repeated
// calls return false until another route is shown.
bool Router::takeScrollReset() {
  if (scrolled_ && *scrolled_ == route_) return false;
  scrolled_ = route_;
  return true;
}

void Router::setPageScroll(double y) {
  if (pageScroll_ == y) return;
  pageScroll_ = y;
  Q_EMIT pageScrollChanged();
}

QUrl Router::pageOf(Page kind) const {
  auto it = pages_.find(kind);
  return it == pages_.end() ? QUrl() : it->second;
}

void Router::setRoute(const route& r) {
  route_ = r;
  Q_EMIT routeChanged();
}

}  // namespace vozo::app
