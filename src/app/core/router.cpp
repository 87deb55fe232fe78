// The router: the one place the window shows, the places before it and the
// places left by going back. UI thread only.
#include "app/core/app.h"
#include "app/core/nav_items.h"

namespace vozo::app {

using namespace std::chrono_literals;

namespace {

route homeOf(Library* lib) {
  route r;
  if (lib) r.src = lib->id;
  return r;
}

}  // namespace

void App::open(route r) {
  setNowPlaying(false);
  closePeek();
  if (r.src.empty()) r.src = route_.src;
  if (r == route_) return;
  history_.push_back(route_);
  forward_.clear();
  show(std::move(r));
}

void App::show(route r) {
  if (r.src.empty()) r.src = route_.src;
  if (!installMarked.empty()) {
    installMarked.clear();
    ++installRev;
  }
  Library* lib = libOf(r.src);
  if (!lib) {
    // With no enabled library at all the home route keeps an empty source.
    r = homeOf(libs_.empty() ? nullptr : current_);
    lib = libOf(r.src);
  }
  activate(lib);
  if (!(r == route_)) setRoute(r);
  if (r.page == 3 && lib) {
    setQuery(r.query);
    lib->searched = r;
    lib->bumpPage();
  }
  load(r);
}

void App::load(const route& r) {
  Library* lib = libOf(r.src);
  if (!lib) return;
  switch (r.page) {
    case 0:
      freshenHome();
      break;
    case 1: {
      if (playlistsTab_ == 0 && lib->mine.empty() && !lib->saved.empty()) setPlaylistsTab(1);
      const auto never = std::chrono::steady_clock::time_point{};
      if (lib->mineAt != never && clock() - lib->mineAt > 30s) loadMine(lib);
      break;
    }
    case 2:
      loadPlaylist(lib, r.id, false);
      break;
    case 9:
      if (lib->likedPaged.loaded) freshenLiked(lib);
      else loadLikedPage(lib);
      break;
    case 3:
      loadSearch(false, r);
      break;
    case 11:
      loadBrowse(lib, r.id, false);
      break;
    case 12:
      if (!r.id.empty()) loadBrowse(lib, r.id, false);
      break;
    default:
      // The other pages' loaders come with their pages.
      break;
  }
}

void App::back() {
  if (nowPlaying_) {
    setNowPlaying(false);
    return;
  }
  if (peekOpen_) {
    popPeek();
    return;
  }
  if (history_.empty()) return;
  forward_.push_back(route_);
  route r = history_.back();
  history_.pop_back();
  show(std::move(r));
}

void App::goForward() {
  if (forward_.empty()) return;
  history_.push_back(route_);
  route r = forward_.back();
  forward_.pop_back();
  setNowPlaying(false);
  show(std::move(r));
}

void App::detailBack() {
  if (!history_.empty()) back();
  else open(homeOf(current_));
}

void App::detailClose() {
  if (history_.empty()) {
    open(homeOf(current_));
    return;
  }
  // With no enabled library nothing below can pick a page.
  if (libs_.empty()) return;
  size_t found = history_.size();
  for (size_t i = history_.size(); i-- > 0;) {
    Library* lib = libOf(history_[i].src);
    if (isCategoryRoute(lib ? lib : current_, history_[i])) {
      found = i;
      break;
    }
  }
  if (found == history_.size()) {
    open(homeOf(current_));
    return;
  }
  if (found + 1 == history_.size()) {
    back();
    return;
  }
  forward_.push_back(route_);
  route r = history_[found];
  history_.resize(found);
  show(std::move(r));
}

bool App::isCategoryRoute(Library* lib, const route& r) const {
  if (r.page == 0) return true;
  for (const navItem& item : navItemsOf(lib)) {
    if (item.to.page == r.page && (r.page != 11 || item.to.id == r.id)) return true;
  }
  return false;
}

bool App::hasOverlayOpen() const {
  return nowPlaying_ || peekOpen_ || searchOpen_ || accountOpen_ || std::any_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return d(); });
}

void App::clearSearch() {
  if (current_) {
    current_->searched.reset();
    current_->bumpPage();
  }
  setQuery({});
  dismissSuggestions();
  cancelQuickSearch();
  if (route_.page == 3 && !nowPlaying_) open(route{});
}

QUrl App::pageOf(int kind) const {
  auto it = pages_.find(kind);
  return it == pages_.end() ? QUrl() : it->second;
}

bool App::takeScrollReset() {
  if (scrolled && *scrolled == route_) return false;
  scrolled = route_;
  return true;
}

}  // namespace vozo::app
