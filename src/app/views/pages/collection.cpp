/*
 * Turns what a library holds for one playlist or for the liked songs into page state, and passes
 * the user's actions on as signals or page loads. Each view picks its library once, when it is
 * built, then listens to that library's revision signals and reads the data afresh on each of
 * them. Loads return nothing here, so a page learns of new data through those signals. The track
 * models get a new shared list only when the songs differ.
 */
#include "app/views/pages/collection.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include <QQmlEngine>

#include "app/kit/small_pieces.h"
#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/page_loads.h"
#include "app/core/playlist_edits.h"
#include "app/core/playlists.h"
#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app::pages {

std::string collectionCoverURL(const music::Playlist& p) {
  if (p.ImageURL.empty() && !p.Tracks.empty()) return p.Tracks.front().Album.ImageURL;
  return p.ImageURL;
}

std::string playlistMeta(const music::Playlist& p) {
  std::vector<std::string> parts;
  if (!p.Owner.empty()) parts.push_back(p.Owner);
  parts.push_back(i18n::Songs(static_cast<int64_t>(p.Tracks.size())));
  // Durations are summed as 64-bit milliseconds. A total of 0 leaves the length part out of the
  // line.
  const int64_t total = std::accumulate(p.Tracks.begin(), p.Tracks.end(), int64_t{0},
                                        [](int64_t sum, const music::Track& t) { return sum + t.Duration; });
  if (total > 0) parts.push_back(kit::clock(std::chrono::milliseconds(total)));
  std::string line;
  for (const std::string& part : parts) line += (line.empty() ? "" : " · ") + part;
  return line;
}

namespace {
// The library of the route shown: the current one when it names none.
Library* shownLibrary(App& a) {
  // The result can still be null when no library is current, so both views check it before use.
  Library* lib = a.sources()->libOf(a.router().shown().src);
  return lib != nullptr ? lib : a.sources()->current();
}

bool listed(const std::vector<music::Playlist>& lists, const std::string& id) {
  return std::any_of(lists.begin(), lists.end(), [&](const music::Playlist& p) { return p.ID == id; });
}
}  // namespace

bool savable(const Library& lib, const music::Playlist& p) {
  // Being listed in `lib.mine` counts as much as the `Mine` flag, so an own playlist that reaches
  // here without the flag is still not offered for saving.
  return lib.can("savePlaylist") && !p.Mine && !listed(lib.mine, p.ID);
}

bool isSaved(const Library& lib, const music::Playlist& p) { return p.Saved || listed(lib.saved, p.ID); }

// The result points into `lib.mine`, so it holds only until that list changes; a caller that goes
// on to change the library needs a copy.
const music::Playlist* editable(const Library& lib, const std::string& id) {
  if (!lib.can("renamePlaylist") && !lib.can("deletePlaylist")) return nullptr;
  auto it = std::find_if(lib.mine.begin(), lib.mine.end(),
                         [&](const music::Playlist& p) { return p.ID == id && !p.Fixed; });
  return it == lib.mine.end() ? nullptr : &*it;
}

PlaylistView::PlaylistView(QObject* parent) : QObject(parent) {
  // Read through properties; the page must never take them over.
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&buttons_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  id_ = a->router().shown().id;
  // The rows' song menus act on this playlist.
  model_.setPlaylist(QString::fromStdString(id_));
  if (lib_) {
    connect(lib_, &Library::plRevChanged, this, &PlaylistView::refresh);
    connect(lib_, &Library::mineRevChanged, this, &PlaylistView::refresh);
  }
  // Fills the state at once, since the signals connected above tell only of later changes.
  refresh();
}

QString PlaylistView::description() const {
  std::string d = p_.Description;
  // Each line-break character becomes one space, so a "\r\n" leaves two spaces inside the text;
  // only the ends are trimmed.
  std::replace(d.begin(), d.end(), '\n', ' ');
  std::replace(d.begin(), d.end(), '\r', ' ');
  return QString::fromStdString(d).trimmed();
}

// The cached playlist is looked for first, so it stays on show even while a load runs or after one
// has failed. Next comes a running load, then a stored error. When the library has none of these,
// the method asks for the load itself.
void PlaylistView::refresh() {
  App* a = App::instance();
  if (!lib_ || a == nullptr) {
    state_ = 2;
    Q_EMIT changed();
    return;
  }
  Library& lib = *lib_;
  if (auto it = lib.playlists.find(id_); it != lib.playlists.end()) {
    state_ = 0;
    // Compares the songs themselves, so a revision that touched only the name or the saved state
    // leaves the rows alone. The rows and the buttons then share one copy.
    if (!model_.tracks() || *model_.tracks() != it->second.Tracks) {
      auto shared = std::make_shared<const std::vector<music::Track>>(it->second.Tracks);
      model_.setTracks(shared);
      buttons_.setTracks(shared);
    }
    p_ = it->second;
    canSave_ = savable(lib, p_);
    saved_ = isSaved(lib, p_);
    canEdit_ = editable(lib, id_) != nullptr;
  } else if (lib.loadingPl.count(id_) && lib.loadingPl.at(id_)) {
    state_ = 1;
  } else if (auto e = lib.plErr.find(id_); e != lib.plErr.end()) {
    state_ = 2;
    err_ = e->second;
  } else {
    // Built before its load ran, or the cache forgot it: load rather than
    // show an empty failure.
    state_ = 1;
    // The loading state is told before the load is asked for, so if the load calls back into here
    // at once, its newer state is the last one told.
    Q_EMIT changed();
    a->pageLoads()->loadPlaylist(&lib, id_, false);
    return;
  }
  Q_EMIT changed();
}

void PlaylistView::retry() {
  App* a = App::instance();
  if (a != nullptr && lib_) a->pageLoads()->loadPlaylist(lib_, id_, false);
}

void PlaylistView::toggleSave() {
  App* a = App::instance();
  // Only a playlist on show can be toggled, because in the other states `p_` may be empty or left
  // from an earlier refresh.
  if (a != nullptr && lib_ && state_ == 0) Q_EMIT a->playlists()->saveToggleAsked(lib_, p_);
}

QVariantList PlaylistView::menu() const {
  QVariantList items;
  if (!lib_ || !canEdit_) return items;
  for (const playlistAction& a : playlistMenu(*lib_, p_)) {
    items.push_back(QVariantMap{{"text", QString::fromStdString(a.text)}, {"act", QString::fromStdString(a.act)}});
  }
  return items;
}

void PlaylistView::pickMenu(const QString& act) {
  App* a = App::instance();
  if (a == nullptr || !lib_) return;
  // Looked up again because the library may have changed since the menu was built; a playlist that
  // is gone or no longer editable ends here.
  const music::Playlist* own = editable(*lib_, id_);
  if (own == nullptr) return;
  // A copy: the action may change the list it came from.
  const music::Playlist p = *own;
  if (act == QLatin1String("rename")) Q_EMIT a->playlists()->renameAsked(lib_, p);
  else if (act == QLatin1String("delete")) Q_EMIT a->playlists()->deleteAsked(lib_, p);
}

LikedView::LikedView(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  if (lib_) connect(lib_, &Library::likedRevChanged, this, &LikedView::refresh);
  refresh();
}

void LikedView::refresh() {
  if (!lib_) {
    state_ = 2;
    Q_EMIT changed();
    return;
  }
  const Library& lib = *lib_;
  const paged& p = lib.likedPaged;
  loading_ = p.loading;
  more_ = p.more;
  err_ = p.err;
  // Once a page has loaded, the songs held win over an error from a later page: the state stays 0
  // and the message is still handed out through `err_`. Before that, an error gives 2 and no error
  // gives 1.
  if (p.loaded) state_ = lib.likedList.empty() ? 3 : 0;
  else state_ = p.err.empty() ? 1 : 2;
  // Nothing held and nothing asked (an answer for a former account was
  // dropped): ask, once the library has finished telling its views.
  if (!p.loaded && !p.loading && p.err.empty()) QMetaObject::invokeMethod(this, &LikedView::loadMore, Qt::QueuedConnection);
  // Pages only append, and a refresh replaces: a new share only when the
  // songs held changed.
  if (!model_.tracks() || model_.tracks()->size() != lib.likedList.size() || *model_.tracks() != lib.likedList) {
    model_.setTracks(std::make_shared<const std::vector<music::Track>>(lib.likedList));
  }
  Q_EMIT changed();
}

void LikedView::loadMore() {
  App* a = App::instance();
  if (a != nullptr && lib_) a->pageLoads()->loadLikedPage(lib_);
}

}  // namespace vozo::app::pages

#include "moc_collection.cpp"
