/*
 * Probes a source's capabilities once at construction, stores and trims fetched playlists, and
 * drops the page caches on request. The caches are plain fields that signal nothing themselves:
 * each bump raises a revision counter and emits its signal, so code that changes a field has to
 * call the matching bump afterwards.
 */
#include "app/core/library.h"

#include "i18n/i18n.h"
#include "player/player.h"

namespace vozo::app {

std::set<std::string> probeCaps(music::Source& src) {
  std::set<std::string> caps;
  for (std::string_view name : music::kCapabilities) {
    if (src.Can(name)) caps.emplace(name);
  }
  return caps;
}

// `source` is copied into src, not moved, because probeCaps still reads it after that, in member
// order.
Library::Library(std::shared_ptr<music::Source> source, QObject* parent)
    : QObject(parent), id(source->Info().ID), src(source), caps(probeCaps(*source)) {}

std::string Library::name() const {
  if (id == "local") return i18n::T("Local Files");
  return src->Info().Name;
}

void Library::cachePlaylist(const std::string& pid, music::Playlist p, std::chrono::steady_clock::time_point at,
                            const std::string& onScreen) {
  playlists[pid] = std::move(p);
  plAt[pid] = at;
  trimCache(playlists, pid, onScreen);
  // The times of playlists the trim dropped go too, so plAt keeps no key without a playlist.
  for (auto it = plAt.begin(); it != plAt.end();) {
    if (playlists.count(it->first)) ++it;
    else it = plAt.erase(it);
  }
  bumpPl();
}

QString Library::remedy() const {
  if (signedOut()) return QStringLiteral("sign-in");
  if (needsSetup) return QStringLiteral("setup");
  return {};
}

void Library::bumpAccount() { ++accountRev_; Q_EMIT accountRevChanged(); }
void Library::bumpMine() { ++mineRev_; Q_EMIT mineRevChanged(); }
void Library::bumpHome() { ++homeRev_; Q_EMIT homeRevChanged(); }
void Library::bumpLiked() { ++likedRev_; Q_EMIT likedRevChanged(); }
void Library::bumpPl() { ++plRev_; Q_EMIT plRevChanged(); }
void Library::bumpPage() { ++pageRev_; Q_EMIT pageRevChanged(); }

void Library::forget() {
  ++epoch;
  playWhenLoaded.clear();
  playlists = {};
  loadingPl = {};
  plAt = {};
  freshPl = {};
  plErr = {};
  artists = {};
  albums = {};
  shows = {};
  browses = {};
  searches = {};
  liked.clear();
  likedList.clear();
  likedPaged.loaded = likedPaged.loading = likedPaged.more = false;
  likedPaged.err.clear();
  likedAt = {};
  likedFresh = false;
  playingAlbums.clear();
  savedAlbums.clear();
  savedAlbumsPaged = {};
  ++savedAlbumsGen;
  subscribed.clear();
  subscribedOnce = false;
  stations.clear();
  stationsOnce = false;
  bumpLiked();
  bumpPl();
  bumpPage();
}

// The NUL byte keeps the parts apart: "a" with "bc" and "ab" with "c" give different keys.
std::string searchKey(const route& r) { return r.kind + '\0' + r.query; }

}  // namespace vozo::app

#include "moc_library.cpp"
