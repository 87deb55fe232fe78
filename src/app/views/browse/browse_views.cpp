/*
 * Feeds the album, artist and saved-albums pages from a library's cached data. Each view picks its
 * library, and its id where it has one, from the shown route when it is built, then copies the
 * cache into its own fields in refresh(), which runs again on pageRevChanged. User actions go the
 * other way, through libraryPages(), and show up once the cache changes and a refresh reads it.
 * Songs reach the track list and play buttons through share(), while albums reach the grid through
 * AlbumRows, which cuts them into rows of five.
 */
#include "app/views/browse/browse_views.h"

#include <QQmlEngine>

#include "app/core/app.h"
#include "app/core/router.h"
#include "app/core/sources.h"
#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/kit/kit.h"
#include "player/player.h"

namespace vozo::app::browse {

namespace {

// Prefers the library of the shown route's source and falls back to the current one. The result
// may be null, so the views test lib_ before using it.
Library* shownLibrary(App& a) {
  Library* lib = a.sources()->libOf(a.router().shown().src);
  return lib != nullptr ? lib : a.sources()->current();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Whether the page of that kind and id in lib is still the one shown: a page
// on its way out must not load into the cache.
bool stillShown(const Library* lib, Page kind, const std::string& id) {
  App* a = App::instance();
  if (a == nullptr || lib == nullptr) return false;
  const route& r = a->router().shown();
  // Kind, id and source are compared together, since the next route may differ in just one of
  // them.
  return r.page == kind && r.id == id && r.src == lib->id;
}

// Gives the list and the play buttons one shared, immutable copy, so that both always work on the
// same songs in the same order.
void share(kit::TrackListModel& model, PlayPair& buttons, const std::vector<music::Track>& tracks) {
  // A refresh can come from a change that leaves the songs alone, such as a new language. Equal
  // songs then cost neither a copy nor a setTracks call.
  if (model.tracks() && *model.tracks() == tracks) return;
  auto shared = std::make_shared<const std::vector<music::Track>>(tracks);
  model.setTracks(shared);
  buttons.setTracks(shared);
}

}  // namespace

std::string albumImage(const music::AlbumPage& p) {
  if (p.Album.ImageURL.empty() && !p.Tracks.empty()) return p.Tracks.front().Album.ImageURL;
  return p.Album.ImageURL;
}

QVariantMap albumCardRecord(const music::Album& a, bool onArtistPage, bool actions) {
  return {{"id", q(a.ID)},
          {"name", q(a.Name)},
          {"image", q(a.ImageURL)},
          {"subtitle", q(albumSubtitle(a, onArtistPage))},
          {"actions", actions}};
}

namespace {

// Whether two albums make the same card: what it shows and opens.
bool sameCard(const music::Album& a, const music::Album& b) {
  // Saved is left out because albumCardRecord does not carry it, so setAlbums treats albums that
  // differ only there as the same.
  return a.ID == b.ID && a.Name == b.Name && a.ImageURL == b.ImageURL && a.Released == b.Released &&
         a.Artists == b.Artists;
}

}  // namespace

void AlbumRows::setAlbums(std::vector<music::Album> albums, bool onArtistPage, bool actions) {
  const int before = rowCount();
  // Both flags affect every card, so a change in either forces a reset. Otherwise the old list
  // must be a prefix of the new one. Going from 7 to 12 albums leaves row 0 alone, refreshes row
  // 1, which fills from two cards to five, and adds row 2.
  const bool grows = onArtistPage == onArtistPage_ && actions == actions_ && albums.size() >= albums_.size() &&
                     std::equal(albums_.begin(), albums_.end(), albums.begin(), sameCard);
  if (grows && albums.size() == albums_.size()) return;
  if (!grows) {
    beginResetModel();
    albums_ = std::move(albums);
    onArtistPage_ = onArtistPage, actions_ = actions;
    endResetModel();
    Q_EMIT albumsChanged();
    return;
  }
  albums_ = std::move(albums);
  const int after = rowCount();
  // The last row before may have filled up.
  if (before > 0) Q_EMIT dataChanged(index(before - 1), index(before - 1));
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    endInsertRows();
  }
  Q_EMIT albumsChanged();
}

int AlbumRows::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Rounds up so that a part-filled last row counts: 11 albums give (11 + 4) / 5 = 3 rows.
  return static_cast<int>((albums_.size() + columns - 1) / columns);
}

QVariant AlbumRows::data(const QModelIndex& index, int role) const {
  if (role != CardsRole || !index.isValid()) return {};
  QVariantList row;
  const size_t from = static_cast<size_t>(index.row()) * columns;
  // The last row stops at the end of the list: with 11 albums, row 2 starts at index 10 and holds
  // one card.
  for (size_t i = from; i < std::min(albums_.size(), from + columns); ++i)
    row.push_back(albumCardRecord(albums_[i], onArtistPage_, actions_));
  return row;
}

// The library and id are taken once, from the route shown at construction, so the view stays with
// its own page when the router moves on. Without an App it keeps its initial loading state.
AlbumView::AlbumView(QObject* parent) : QObject(parent) {
  // The model and buttons are members of this view, so the QML engine must not take ownership and
  // delete them.
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&buttons_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  id_ = a->router().shown().id;
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &AlbumView::refresh);
  // The meta line's counts are words of the language shown.
  if (kit::Kit* k = kit::Kit::instance()) connect(k, &kit::Kit::languageChanged, this, &AlbumView::refresh);
  refresh();
}

// An entry that holds an album wins even if it is loading again, an entry with neither album nor
// load under way is a failure, and the rest counts as loading. Only the first branch writes the
// name, picture and songs, so in the other states those keep their last values and state_ tells
// whether they count.
void AlbumView::refresh() {
  if (!lib_) {
    state_ = 2;
    Q_EMIT changed();
    return;
  }
  auto it = lib_->albums.find(id_);
  if (it != lib_->albums.end() && it->second.album) {
    const music::AlbumPage& p = *it->second.album;
    state_ = 0;
    name_ = q(p.Album.Name);
    image_ = q(albumImage(p));
    meta_ = spanList(albumMeta(lib_, p));
    canSave_ = lib_->can("saveAlbum");
    saved_ = p.Album.Saved;
    share(model_, buttons_, p.Tracks);
  } else if (it != lib_->albums.end() && !it->second.loading) {
    state_ = 2;
    err_ = q(it->second.err);
  } else {
    state_ = 1;
    // An entry that exists here is already loading and needs no second request; only a missing one
    // is asked for.
    if (it == lib_->albums.end() && stillShown(lib_, Page::Album, id_)) {
      // The cache forgot it while shown: load rather than wait for nothing.
      Q_EMIT changed();
      if (App* a = App::instance()) a->libraryPages()->loadAlbum(lib_, id_);
      return;
    }
  }
  Q_EMIT changed();
}

void AlbumView::retry() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->loadAlbum(lib_, id_);
}

void AlbumView::toggleSave() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->toggleAlbumSaved(lib_, id_);
}

void AlbumView::openLink(const QVariantMap& span) {
  if (App* a = App::instance()) a->libraryPages()->openSpan(span);
}

ArtistView::ArtistView(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&buttons_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  id_ = a->router().shown().id;
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &ArtistView::refresh);
  // The meta line's counts are words of the language shown.
  if (kit::Kit* k = kit::Kit::instance()) connect(k, &kit::Kit::languageChanged, this, &ArtistView::refresh);
  refresh();
}

// Makes the same three-way choice as AlbumView::refresh. The tab is read from the cache entry, so
// setTab does not touch tab_ itself but goes through the library pages and comes back here.
void ArtistView::refresh() {
  if (!lib_) {
    state_ = 2;
    Q_EMIT changed();
    return;
  }
  auto it = lib_->artists.find(id_);
  if (it != lib_->artists.end() && it->second.page) {
    const music::ArtistPage& p = *it->second.page;
    state_ = 0;
    name_ = q(p.Artist.Name);
    image_ = q(p.Artist.ImageURL);
    counts_ = q(artistCounts(p));
    hasTracks_ = !p.Tracks.empty();
    hasAlbums_ = !p.Albums.empty();
    tab_ = it->second.tab;
    canFollow_ = lib_->can("followArtist");
    followed_ = p.Artist.Following;
    share(model_, buttons_, p.Tracks);
    // Safe to call on each refresh: setAlbums returns without a signal when the cards are
    // unchanged.
    rows_.setAlbums(p.Albums, true, lib_->can("album"));
  } else if (it != lib_->artists.end() && !it->second.loading) {
    state_ = 2;
    err_ = q(it->second.err);
  } else {
    state_ = 1;
    if (it == lib_->artists.end() && stillShown(lib_, Page::Artist, id_)) {
      // Emitted here because the return below skips the emit at the end.
      Q_EMIT changed();
      if (App* a = App::instance()) a->libraryPages()->loadArtist(lib_, id_);
      return;
    }
  }
  Q_EMIT changed();
}

void ArtistView::setTab(int tab) {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->setArtistTab(lib_, id_, tab);
}

void ArtistView::retry() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->loadArtist(lib_, id_);
}

void ArtistView::toggleFollow() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->toggleFollow(lib_, id_);
}

SavedAlbumsView::SavedAlbumsView(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
  App* a = App::instance();
  if (a == nullptr) return;
  lib_ = shownLibrary(*a);
  if (lib_) connect(lib_, &Library::pageRevChanged, this, &SavedAlbumsView::refresh);
  refresh();
}

// Copies the paging flags on every revision. With no library they stay false and nothing is
// emitted.
void SavedAlbumsView::refresh() {
  if (!lib_) return;
  const paged& p = lib_->savedAlbumsPaged;
  loaded_ = p.loaded;
  loading_ = p.loading;
  more_ = p.more;
  err_ = q(p.err);
  if (static_cast<size_t>(rows_.albumCount()) != lib_->savedAlbums.size() || lib_->savedAlbums.empty()) {
    rows_.setAlbums(lib_->savedAlbums, false, lib_->can("album"));
  }
  Q_EMIT changed();
}

void SavedAlbumsView::loadMore() {
  if (App* a = App::instance(); a && lib_) a->libraryPages()->loadSavedAlbums(lib_);
}

}  // namespace vozo::app::browse

#include "moc_browse_views.cpp"
